/*
 * Drives the dashboard screen through the dashboard fixture at chosen widths and checks its
 * layout, which disabled modules hide which pieces, how masking treats amounts against counts,
 * trend and pending states on the stat cards, the recent-entries list and the error body. Tests
 * change the fixture's live disabled-module and masked values, drain events and call refreshNow so
 * the screen has read them before asserting. Some tests build the screen by hand from services()
 * so that one data source can be swapped for a failing, loading or not-ready one.
 */
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

#include "core/kit/app_bar.h"
#include "core/services/privacy_mode.h"
#include "dashboard_fixture.h"

using zentrova::testing::need;

using namespace zentrova;
using zentrova::testing::drainEvents;
using zentrova::testing::waitUntil;

namespace {

class DashboardScreenTest : public zentrova::testing::DashboardFixture {
 protected:
  void SetUp() override {
    // One customer owes 300 and the other nothing; later checks rely on this for "2 müşteri" and
    // for the receivables sheet having a single row.
    putCustomer("c1", "Ali Kaya", 300);
    putCustomer("c2", "Veli Şahin", 0);
  }
  // Keeps the order statCards returns, so comparisons check the cards' order as well as their
  // titles.
  static QStringList titles(const DashboardScreen& s) {
    QStringList out;
    for (StatCard* c : s.statCards()) out << c->title();
    return out;
  }
  // Keeps only the label half of each summary row.
  static QStringList labels(const DashboardScreen& s) {
    QStringList out;
    for (const auto& [label, value] : s.summaryRows()) out << label;
    return out;
  }
};

// 899 and 900 sit on either side of the wide breakpoint: the narrow layout has an app bar and two
// stat columns, and the wide one drops the bar, puts search in the header and uses four columns.
TEST_F(DashboardScreenTest, WideFromNineHundredPixelsNarrowBelowWithTheBar) {
  auto narrow = screenAt(899);
  EXPECT_FALSE(narrow->isWide());
  ASSERT_NE(narrow->appBar(), nullptr);
  // Search toggle, bell, (no lock buttons registered here), the compact chip.
  ASSERT_EQ(narrow->appBar()->actions().size(), 3);
  EXPECT_EQ(narrow->appBar()->actions()[0]->toolTip(), "Müşteri Ara");
  EXPECT_EQ(narrow->appBar()->actions()[1]->toolTip(), "Bildirimler");
  EXPECT_EQ(narrow->appBar()->actions()[2]->toolTip(), "Hesap");
  EXPECT_EQ(narrow->statColumns(), 2);
  EXPECT_EQ(narrow->quickActions()->columns(), 2);
  EXPECT_FALSE(narrow->lowerSectionIsRow());

  auto wide = screenAt(900);
  EXPECT_TRUE(wide->isWide());
  EXPECT_EQ(wide->appBar(), nullptr);
  EXPECT_NE(wide->header()->search(), nullptr);
  EXPECT_EQ(wide->statColumns(), 4);
  EXPECT_TRUE(wide->lowerSectionIsRow());

  // Crossing the width rebuilds the layout.
  wide->resize(899, 800);
  drainEvents();
  EXPECT_FALSE(wide->isWide());
  EXPECT_NE(wide->appBar(), nullptr);
}

// With four modules off, only the customer count card, the two customer summary rows and the
// add-customer action remain and the chart goes; with only sales off, the entry cards, rows, chart
// and the barcode action come back.
TEST_F(DashboardScreenTest, DisabledModulesHideTheirCardsRowsActionsAndChart) {
  auto screen = screenAt(1280);
  EXPECT_EQ(titles(*screen), (QStringList{"Toplam Alacak", "Toplam Müşteri", "Vadesi Geçen", "Bu Ay Tahsilat"}));
  EXPECT_NE(screen->chart(), nullptr);

  // Setting the value and then draining events lets the screen's listeners see the new set before
  // refreshNow rebuilds.
  disabled->set(state::AsyncValue<QSet<QString>>::data({"veresiye", "tahsilat", "satis", "urunler"}));
  drainEvents();
  screen->refreshNow();
  EXPECT_EQ(titles(*screen), QStringList{"Toplam Müşteri"});
  EXPECT_EQ(labels(*screen), (QStringList{"Yeni Müşteri", "İşlem Sayısı"}));
  EXPECT_EQ(screen->chart(), nullptr);
  EXPECT_EQ(screen->quickActions()->titles(), QStringList{"Müşteri Ekle"});

  disabled->set(state::AsyncValue<QSet<QString>>::data({"satis"}));
  drainEvents();
  screen->refreshNow();
  EXPECT_EQ(screen->quickActions()->titles(), (QStringList{"Veresiye Ekle", "Tahsilat Yap", "Barkod Oku", "Müşteri Ekle"}));
  EXPECT_EQ(labels(*screen), (QStringList{"Tahsilat", "Verilen Veresiye", "Yeni Müşteri", "İşlem Sayısı"}));
  EXPECT_NE(screen->chart(), nullptr);
}

TEST_F(DashboardScreenTest, MaskingHidesAmountsButNotCountsAndTheSheetsShowThemInFull) {
  repo.addTransaction({.customerId = "c1", .type = TransactionType::payment, .amount = 40.0});
  auto screen = screenAt(1280);
  // The comma operator runs refreshNow on every poll, so the screen re-reads until the one payment
  // shows in the recent list.
  ASSERT_TRUE(waitUntil([&] { return screen->refreshNow(), screen->recentEntryIds().size() == 1; }));
  EXPECT_TRUE(screen->chart()->chartShown());
  EXPECT_EQ(screen->chartTotal(), "₺40,00");

  // With masking on, the chart is hidden and every money value becomes kMaskedAmount, while the
  // customer count and the transaction count row stay readable.
  masked->set(true);
  drainEvents();
  screen->refreshNow();
  EXPECT_FALSE(screen->chart()->chartShown());
  EXPECT_EQ(screen->chartTotal(), kMaskedAmount);
  EXPECT_EQ(screen->statCard("Toplam Alacak")->valueText(), kMaskedAmount);
  EXPECT_EQ(screen->statCard("Bu Ay Tahsilat")->valueText(), kMaskedAmount);
  EXPECT_EQ(screen->statCard("Toplam Müşteri")->valueText(), "2 müşteri");
  EXPECT_EQ(screen->recentAmounts(), QStringList{kMaskedAmount});
  for (const auto& [label, value] : screen->summaryRows()) {
    if (label == "İşlem Sayısı") {
      EXPECT_EQ(value, "1");
    }
  }

  // The receivables sheet still writes the balance in full.
  showTotalReceivablesSheet(screen.get(), screen->services());
  drainEvents();
  auto* list = need<QListView>(screen->window());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->model()->rowCount(), 1);
  EXPECT_EQ(list->model()->index(0, 0).data(DashboardCustomerModel::BalanceTextRole).toString(), "₺260,00");
  // Shuts the sheet opened over the screen before the screen is destroyed at the end of the test.
  closeAll(screen.get());
}

TEST_F(DashboardScreenTest, ADashWhenYesterdayOrLastMonthHadNothing) {
  // Only today's entries: yesterday's change is 0, last month had no collections.
  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt, .amount = 100.0});
  repo.addTransaction({.customerId = "c1", .type = TransactionType::payment, .amount = 30.0});
  auto screen = screenAt(1280);
  ASSERT_TRUE(waitUntil([&] { return screen->refreshNow(), screen->recentEntryIds().size() == 2; }));
  StatCard* receivables = screen->statCard("Toplam Alacak");
  // With nothing to compare against, the trend shows a dash, a zero percentage and grey for both
  // icon and text.
  EXPECT_EQ(receivables->trendIcon(), DashIcon::Dash);
  EXPECT_EQ(receivables->trendText(), "%0,0 düne göre");
  EXPECT_EQ(receivables->trendColor(), dash::kGrey);
  EXPECT_EQ(receivables->trendTextColor(), dash::kGrey);
  StatCard* collections = screen->statCard("Bu Ay Tahsilat");
  EXPECT_EQ(collections->trendIcon(), DashIcon::Dash);
  EXPECT_EQ(collections->trendText(), "%0,0 geçen aya göre");
  // The customer count card has no trend icon at all, only a subtitle counting this month's new
  // customers.
  EXPECT_EQ(screen->statCard("Toplam Müşteri")->trendIcon(), std::nullopt);
  EXPECT_EQ(screen->statCard("Toplam Müşteri")->trendText(), "0 yeni müşteri • Bu ay");
  // A card without a trend shows its subtitle muted.
  StatCard* count = screen->statCard("Toplam Müşteri");
  // Muted here means the palette's placeholder text colour.
  EXPECT_EQ(count->trendTextColor(), count->palette().color(QPalette::PlaceholderText));
}

TEST_F(DashboardScreenTest, RecentEntriesAreTheFirstFiveOfTheListAndNamesStayPlainText) {
  auto empty = screenAt(1280);
  // A screen over an empty ledger has no recent entries and shows the "Henüz işlem yok" label
  // instead.
  EXPECT_TRUE(empty->recentEntryIds().isEmpty());
  bool noneShown = false;
  for (QLabel* l : empty->findChildren<QLabel*>()) noneShown = noneShown || l->text() == "Henüz işlem yok";
  EXPECT_TRUE(noneShown);

  putCustomer("c3", "<b>x</b>", 0);
  for (int i = 0; i < 7; ++i) {
    // Advancing the clock a minute before each entry gives every entry its own time, so the
    // stream's order is fixed.
    clock->advanceSecs(60);
    // The seventh entry, 10 + 6 = 16, goes to the customer whose name holds markup.
    repo.addTransaction({.customerId = i == 6 ? "c3" : "c1", .type = TransactionType::debt, .amount = 10.0 + i});
  }
  auto screen = screenAt(1280);
  ASSERT_TRUE(waitUntil([&] { return screen->refreshNow(), screen->recentEntryIds().size() == 5; }));
  const auto& list = customers.allTransactionsStreamProvider()->get().value();
  QStringList expected;
  for (int i = 0; i < 5; ++i) expected << list[i].id;
  // The recent list must be exactly the first five ids of the transactions stream, in its order.
  EXPECT_EQ(screen->recentEntryIds(), expected);
  // The seventh entry's 16 comes first, so the newest entry leads the list.
  EXPECT_EQ(screen->recentAmounts().first(), "+₺16,00");
  bool literal = false;
  for (QLabel* l : screen->findChildren<QLabel*>())
    if (l->text() == "<b>x</b>") literal = l->textFormat() == Qt::PlainText;
  EXPECT_TRUE(literal);
}

// A failed customer stream replaces the whole body with the error text built from the failure
// message, and no stat cards are built.
TEST_F(DashboardScreenTest, AFailedCustomerListReplacesTheBody) {
  auto failing = state::Live<state::AsyncValue<CustomerList>>::create(state::AsyncValue<CustomerList>::failure("kapalı"));
  DashboardServices s = services();
  s.data.customers = failing;
  DashboardScreen screen(std::move(s));
  screen.resize(1280, 800);
  screen.show();
  drainEvents();
  EXPECT_EQ(screen.bodyMessage(), "Bir hata oluştu: kapalı");
  EXPECT_TRUE(screen.statCards().empty());
}

}  // namespace

TEST_F(DashboardScreenTest, CardsSummingEntriesWaitForThemInsteadOfShowingZero) {
  repo.addTransaction({.customerId = "c1", .type = TransactionType::payment, .amount = 30.0});
  // The customers are there; the entries' figures are still being walked.
  auto ready = state::Live<bool>::create(false);
  DashboardServices s = services();
  s.data.entryFiguresReady = ready;
  DashboardScreen screen(std::move(s));
  screen.resize(1280, 800);
  screen.show();
  settle(screen);
  screen.refreshNow();
  EXPECT_EQ(screen.statCard("Toplam Müşteri")->valueText(), "2 müşteri");
  EXPECT_FALSE(screen.statCard("Toplam Alacak")->isPending());
  // The overdue and this-month cards stay pending with empty text while the entry figures are not
  // ready.
  for (const char* title : {"Vadesi Geçen", "Bu Ay Tahsilat"}) {
    EXPECT_TRUE(screen.statCard(title)->isPending()) << title;
    EXPECT_EQ(screen.statCard(title)->valueText(), "") << title;
  }
  ready->set(true);
  // Once ready turns true, each poll refreshes until the cards leave pending, showing the 30
  // collected and no overdue customers.
  ASSERT_TRUE(waitUntil([&] { return screen.refreshNow(), !screen.statCard("Bu Ay Tahsilat")->isPending(); }));
  EXPECT_EQ(screen.statCard("Bu Ay Tahsilat")->valueText(), "₺30,00");
  EXPECT_EQ(screen.statCard("Vadesi Geçen")->valueText(), "0 müşteri");
}

// entryFiguresReady starts false while the entries load, turns true once they are walked, and
// stays true when a later entry arrives.
TEST_F(DashboardScreenTest, TheEntriesFiguresAreReadyOnlyOnceTheEntriesArrivedAndWereWalked) {
  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt, .amount = 10.0});
  CustomerProviders fresh{*db, kBusiness, clock};
  auto ready = fresh.entryFiguresReadyProvider();
  EXPECT_FALSE(ready->get());  // the entries are still loading
  ASSERT_TRUE(waitUntil([&] { return ready->get(); }));
  repo.addTransaction({.customerId = "c2", .type = TransactionType::debt, .amount = 5.0});
  drainEvents();
  EXPECT_TRUE(ready->get());
}

namespace {

// The card's sparkline: nothing below two values; from two on a rising line in the accent
// colour, the area under it tinted and the corner above it left bare.
TEST(MiniSparklineTest, DrawsTheLineAndItsAreaFromTwoValuesOn) {
  const QColor accent(220, 0, 0);
  QWidget host;
  host.setAutoFillBackground(true);
  QPalette palette = host.palette();
  palette.setColor(QPalette::Window, Qt::white);
  host.setPalette(palette);
  host.resize(64, MiniSparkline::kHeight);
  auto* line = new MiniSparkline(accent, &host);
  line->setGeometry(0, 0, 64, MiniSparkline::kHeight);
  // Tells the accent from the white background: red must exceed green by more than 20.
  auto reddish = [](const QColor& c) { return c.red() - c.green() > 20; };
  auto picture = [&] { return host.grab().toImage(); };

  // A single value draws nothing, so no pixel anywhere may be reddish.
  line->setValues({5});
  QImage image = picture();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_FALSE(reddish(image.pixelColor(x, y))) << x << "," << y;

  line->setValues({0, 10});
  EXPECT_EQ(line->values(), QList<double>({0, 10}));
  image = picture();
  const int h = image.height();
  // 10 is drawn 15 % of the range below the top; 0 as far above the bottom.
  bool strokeNearTopRight = false;
  // Looks for a strong red stroke pixel in rows 1 to 8 of column 61, near the right end where the
  // value 10 is drawn.
  for (int y = 1; y < 9; ++y) {
    const QColor c = image.pixelColor(61, y);
    strokeNearTopRight = strokeNearTopRight || (c.red() > 150 && c.green() < 120);
  }
  EXPECT_TRUE(strokeNearTopRight);
  // Near the bottom at x 48 lies under the rising line, where a light tint is expected: reddish,
  // but with green still above 150.
  const QColor under = image.pixelColor(48, h - 3);
  EXPECT_TRUE(reddish(under) && under.green() > 150) << "a light tint under the line";
  // The top-left corner lies above the line from 0 up to 10 and must stay untinted.
  EXPECT_FALSE(reddish(image.pixelColor(4, 4))) << "above the line stays bare";
}

}  // namespace

// The router builds a page before it places it; the body is then built a part per turn behind
// the spinner. Built that way, the screen must end exactly as one built with the lists there.
TEST_F(DashboardScreenTest, AScreenBuiltUnplacedWhileLoadingEndsWideWithTheSameFigures) {
  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt, .amount = 120.5});
  repo.addTransaction({.customerId = "c2", .type = TransactionType::payment, .amount = 30.25});
  // The reference screen is built with the lists already loaded; the screen built while loading
  // must end up matching it.
  auto reference = screenAt(1280);

  auto arriving = state::Live<state::AsyncValue<CustomerList>>::create(state::AsyncValue<CustomerList>::loading());
  DashboardServices s = services();
  s.data.customers = arriving;
  // Built unplaced, with the customer list still loading.
  auto* screen = new DashboardScreen(std::move(s));
  EXPECT_TRUE(screen->statCards().empty());  // nothing is built before its width is known

  QWidget window;
  window.resize(1280, 800);
  auto* layout = new QVBoxLayout(&window);
  // addWidget reparents the screen to window, which then owns it and deletes it with itself.
  layout->addWidget(screen);
  window.show();
  drainEvents();
  // Placed in a 1280-wide window, the screen goes wide but shows no error and no header while the
  // customers are loading.
  EXPECT_TRUE(screen->isWide());
  EXPECT_EQ(screen->bodyMessage(), "");
  EXPECT_EQ(screen->header(), nullptr);  // still behind the spinner

  // Feeding the loaded customer list lets the body be built; after settling, every card value,
  // summary row, recent entry and chart total must equal the reference's.
  arriving->set(customers.customersStreamProvider()->get());
  settle(*screen);
  ASSERT_FALSE(screen->statCards().empty());
  EXPECT_EQ(titles(*screen), titles(*reference));
  for (StatCard* card : reference->statCards())
    EXPECT_EQ(screen->statCard(card->title())->valueText(), card->valueText()) << card->title().toStdString();
  EXPECT_EQ(screen->summaryRows(), reference->summaryRows());
  EXPECT_EQ(screen->recentEntryIds(), reference->recentEntryIds());
  EXPECT_EQ(screen->recentAmounts(), reference->recentAmounts());
  EXPECT_EQ(screen->chartTotal(), reference->chartTotal());
  EXPECT_TRUE(screen->lowerSectionIsRow());
}
