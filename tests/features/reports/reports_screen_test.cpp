/*
 * Exercises ReportsScreen through a Fixture that fills ReportsServices with ready live lists (one
 * 500 debt an hour before a fixed clock), a live masking flag and recording print and share
 * services. Each test sets the services first and then builds the screen, because the screen reads
 * them when it is constructed. A test then either calls refreshNow to compute figures at once or
 * waits with waitUntil for the figures and charts that come on later event turns. Results are read
 * back through the screen's query methods (chipSelected, figures, statValue, visibleTexts) or
 * through child widgets found by object name. Changing a kept Live pointer after construction
 * shows whether the screen follows that value.
 */
#include <gtest/gtest.h>

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChartView>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QLabel>
#include <QPrinter>
#include <QToolTip>
#include <QTabWidget>
#include <QToolButton>

#include "core/kit/app_bar.h"
#include "core/kit/kit_switch.h"
#include "core/text/formatters.h"
#include "features/reports/presentation/reports_screen.h"
#include "platform/print/print_service.h"
#include "platform/share/share_service.h"
#include "platform/state/background_derived.h"
#include "test_support.h"

using zentrova::testing::need;

using namespace zentrova;

// GCC 12 reports a false "maybe uninitialized" for the empty list inside a loading or failed
// AsyncValue once it is inlined here.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

// Fixed clock handed to the screen through services.now, so the month period, hour offsets and
// export file names do not depend on the run time; rapor_20260310_1200 comes from this value.
const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0));

// The print dialog the machine lacks: records what it was asked, and whether the export menu
// was usable meanwhile.
class RecordingPrint : public PrintService {
 public:
  // The paint callback is ignored, so nothing is drawn. The name is recorded, then the during hook
  // runs while the export is still in progress, and only then is done called with false and a null
  // pointer.
  void print(QWidget*, const QString& name, std::function<void(QPrinter&)>, PrintDone done) override {
    names << name;
    if (during) during();
    if (done) done(false, nullptr);
  }
  QStringList names;
  // Optional hook a test sets to look at the screen from inside the print call.
  std::function<void()> during;
};

class RecordingShare : public ShareService {
 public:
  // Always reports success without recording the text.
  ShareOutcome shareText(const QString&) override { return ShareOutcome::shared; }
  // Records the file name, MIME type and byte count of each shared file, then completes at once as
  // shared.
  void shareFile(QWidget*, const QByteArray& bytes, const QString& fileName, const QString& mime,
                 ShareDone done) override {
    files << fileName;
    mimes << mime;
    sizes << bytes.size();
    if (done) done(ShareOutcome::shared);
  }
  QStringList files, mimes;
  QList<qsizetype> sizes;
};

// Wraps a value as a ready AsyncValue in a new Live. Each call makes its own Live, so a test that
// must change a value after building the screen creates the Live itself and keeps the pointer.
template <typename T>
state::LivePtr<state::AsyncValue<T>> live(T value) {
  return state::Live<state::AsyncValue<T>>::create(state::AsyncValue<T>::data(std::move(value)));
}

// Members are declared before any screen in each test, so the recording services and lists outlive
// every screen that points at them.
struct Fixture {
  ReportsServices services;
  RecordingPrint printer;
  RecordingShare share;
  state::LivePtr<bool> masked = state::Live<bool>::create(false);
  Fixture() {
    LedgerTransaction debt;
    debt.id = "d1";
    debt.customerId = "c1";
    debt.amount = 500;
    debt.date = kNow.addSecs(-3600);
    // One line item: 0.5 kg of product p1. This 0.5 is the best seller's quantity that later tests
    // scale bars against.
    debt.items = {TransactionItem{"p1", "Simit", 0.5, "kg", 20, 0}};
    services.entries = live(LedgerTransactionList{debt});
    services.sales = live(SaleList{});
    services.expenses = live(ExpenseList{});
    services.products = live(ProductList{});
    services.customers = live(CustomerList{});
    // The same Live is kept in masked, so setting it later masks the amounts of a screen that is
    // already built.
    services.amountsMasked = masked;
    services.businessProfile = live(BusinessProfile{});
    services.now = [] { return kNow; };
    services.print = &printer;
    services.share = &share;
  }
};

// Month is the default chip. A custom range deselects every chip and shows the clear button, and
// choosing a chip again drops the range.
TEST(ReportsScreen, ChipsRangeAndCompare) {
  Fixture fx;
  ReportsScreen screen(fx.services);
  screen.resize(1280, 800);
  screen.refreshNow();
  EXPECT_TRUE(screen.chipSelected(ReportPeriod::month));
  EXPECT_FALSE(screen.clearButtonShown());
  // February holds no entries, since the only debt is dated 10 March.
  screen.setRange(ReportDateRange{QDate(2026, 2, 1), QDate(2026, 2, 28)});
  screen.refreshNow();
  for (ReportPeriod p : kReportPeriods) EXPECT_FALSE(screen.chipSelected(p));
  EXPECT_EQ(screen.rangeButtonText(), "01.02.2026 - 28.02.2026");
  EXPECT_TRUE(screen.clearButtonShown());
  EXPECT_EQ(screen.figures()->periodLabel, "Özel Tarih Aralığı");
  screen.selectPeriod(ReportPeriod::month);
  screen.refreshNow();
  EXPECT_TRUE(screen.chipSelected(ReportPeriod::month));
  EXPECT_FALSE(screen.selection().range);
  EXPECT_EQ(screen.rangeButtonText(), "Tarih Aralığı");
  // 500 again: the debt one hour before kNow falls inside March.
  EXPECT_EQ(screen.figures()->totalDebt, 500);
  EXPECT_TRUE(screen.statTrend("Toplam Veresiye").isEmpty());  // nothing before: no trend line
}

// "En Çok Satan" shows a weight with every decimal it holds, as the receipt printed it.
TEST(ReportsScreen, TheTopSellersShowEveryDecimalOfTheirQuantity) {
  // 3.255 kg at 20 gives the entry amount 65.1. The label must keep all three decimals with a
  // comma separator.
  Fixture fx;
  LedgerTransaction debt;
  debt.id = "d1";
  debt.customerId = "c1";
  debt.amount = 65.1;
  debt.date = kNow.addSecs(-3600);
  debt.items = {TransactionItem{"p1", "Pirinç", 3.255, "kg", 20, 0}};
  fx.services.entries = live(LedgerTransactionList{debt});
  ReportsScreen screen(fx.services);
  screen.resize(1280, 800);
  // Shown and polled, because the top-seller labels may appear only on a later turn; on failure
  // every label text is printed.
  screen.show();
  screen.refreshNow();
  QStringList texts;
  ASSERT_TRUE(zentrova::testing::waitUntil([&] {
    texts.clear();
    for (QLabel* l : screen.findChildren<QLabel*>()) texts << l->text();
    return texts.contains("3,255 kg");
  })) << texts.join(" | ").toStdString();
  // Guards against rounding to two places.
  EXPECT_FALSE(texts.contains("3,25 kg"));
}

// A shop's years of entries are walked on a pool thread: the figures arrive without the
// screen waiting, equal the walk done here, and follow a later posting and a period switch.
TEST(ReportsScreen, ALargeBusinessesFiguresArriveFromAWorkerAndStayLive) {
  Fixture fx;
  // Builds n entries one minute apart back from kNow. Amounts cycle through 1 to 7 and customer
  // ids through c0 to c49.
  auto entriesOf = [](int n) {
    QList<LedgerTransaction> list;
    for (int i = 0; i < n; ++i) {
      LedgerTransaction e;
      e.id = QStringLiteral("d%1").arg(i);
      e.customerId = QStringLiteral("c%1").arg(i % 50);
      e.amount = 1 + i % 7;
      e.date = kNow.addSecs(-60 * (i + 1));
      list.append(e);
    }
    return LedgerTransactionList(std::move(list));
  };
  // Ten entries past state::kWalkOffThreadFrom, so the list is big enough to take the pool-thread
  // path.
  const int n = state::kWalkOffThreadFrom + 10;
  auto entries = state::Live<state::AsyncValue<LedgerTransactionList>>::create(
      state::AsyncValue<LedgerTransactionList>::data(entriesOf(n)));
  fx.services.entries = entries;
  QWidget window;
  window.resize(1280, 800);
  auto* screen = new ReportsScreen(fx.services, &window);
  // Reference figures computed here, on the test thread, from the same entries with empty sales,
  // expenses, products and customers and the same clock.
  auto expected = [&](const LedgerTransactionList& list, ReportSelection sel) {
    return computeReportFigures(list, {}, {}, {}, {}, sel, kNow);
  };
  // No refreshNow: the figures must arrive by themselves.
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return screen->figures().has_value(); }));
  EXPECT_EQ(screen->figures()->totalDebt, expected(entriesOf(n), ReportSelection{}).totalDebt);
  EXPECT_EQ(screen->figures()->transactionCount, n);
  // A posting replaces the list in place, and the screen must recompute to n + 1 entries.
  entries->set(state::AsyncValue<LedgerTransactionList>::data(entriesOf(n + 1)));
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return screen->figures() && screen->figures()->transactionCount == n + 1; }));
  EXPECT_EQ(screen->figures()->totalDebt, expected(entriesOf(n + 1), ReportSelection{}).totalDebt);
  ReportSelection week;
  week.period = ReportPeriod::week;
  screen->selectPeriod(ReportPeriod::week);
  const ReportFigures inWeek = expected(entriesOf(n + 1), week);
  // Polled on the period label, because the week figures replace the month ones only after another
  // walk.
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return screen->figures() && screen->figures()->periodLabel == inWeek.periodLabel; }));
  EXPECT_EQ(screen->figures()->totalDebt, inWeek.totalDebt);
  EXPECT_TRUE(screen->chipSelected(ReportPeriod::week));
}

// A period switch draws the tab in front; a tab drawn for an earlier period is drawn again
// when opened, never shown with the old figures.
TEST(ReportsScreen, ATabLeftBehindShowsTheNewPeriodWhenOpened) {
  Fixture fx;
  QWidget window;
  window.resize(1280, 800);
  // Parented to window, which deletes it, so no separate delete is needed.
  auto* screen = new ReportsScreen(fx.services, &window);
  screen->resize(1280, 800);
  screen->refreshNow();
  // "1" counts the fixture's single debt.
  EXPECT_EQ(screen->statValue("İşlem Sayısı"), "1");
  // Leaves the first tab before the range change, so that tab holds figures drawn for March.
  screen->tabs()->setCurrentIndex(1);
  screen->setRange(ReportDateRange{QDate(2026, 2, 1), QDate(2026, 2, 28)});
  screen->refreshNow();
  screen->tabs()->setCurrentIndex(0);
  // "0" on reopening proves the tab was redrawn for the empty February range rather than shown
  // with its March count.
  EXPECT_EQ(screen->statValue("İşlem Sayısı"), "0");
  EXPECT_FALSE(screen->visibleTexts().isEmpty());
}

TEST(ReportsScreen, WidthsMaskingAndScaling) {
  Fixture fx;
  // 900 is the threshold. At 900 the screen is wide with four stat columns and no app bar; at 899
  // it has two columns and an app bar.
  for (int width : {899, 900}) {
    QWidget window;
    window.resize(width, 800);
    auto* screen = new ReportsScreen(fx.services, &window);
    screen->resize(width, 800);
    screen->refreshNow();
    SCOPED_TRACE(width);
    EXPECT_EQ(screen->isWide(), width >= 900);
    EXPECT_EQ(screen->appBar() != nullptr, width < 900);
    EXPECT_EQ(screen->statColumns(), width >= 900 ? 4 : 2);
  }
  ReportsScreen screen(fx.services);
  screen.refreshNow();
  // The best seller sold 0.5: its bar is half full, scaled against 1.
  EXPECT_EQ(screen.topProductFractions(), QList<double>{0.5});
  // Masking hides currency amounts but leaves plain counts such as the transaction count readable.
  fx.masked->set(true);
  screen.refreshNow();
  EXPECT_EQ(screen.statValue("Toplam Veresiye"), "₺ ••••");
  EXPECT_EQ(screen.statValue("İşlem Sayısı"), "1");
  EXPECT_TRUE(screen.visibleTexts().contains("₺ ••••"));
}

// Hovering the month's line shows the nearest day's value; leaving hides it.
TEST(ReportsScreen, MonthlyLineShowsTheHoveredValue) {
  Fixture fx;
  LedgerTransaction early;
  early.id = "d0";
  early.customerId = "c1";
  early.amount = 120;
  // The one entry, 120 on 2 March, so the line is 0 on day 1 and 120 from day 2.
  early.date = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
  fx.services.entries = live(LedgerTransactionList{early});
  QWidget window;
  window.resize(1280, 800);
  auto* screen = new ReportsScreen(fx.services, &window);
  screen->resize(1280, 800);
  screen->refreshNow();
  window.show();
  // need finds the chart by object name; the first series is expected to be the area and the first
  // horizontal axis the day categories.
  auto* view = need<QChartView>(&window, "monthlyNetChangeChart");
  ASSERT_NE(view, nullptr);
  auto* area = qobject_cast<QAreaSeries*>(view->chart()->series().value(0));
  ASSERT_NE(area, nullptr);
  auto* days = qobject_cast<QCategoryAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
  ASSERT_NE(days, nullptr);
  EXPECT_EQ(days->categoriesLabels(), (QStringList{"1", "3", "5", "7", "9"}));  // ten days, every second
  EXPECT_LT(days->min(), 0) << "the 1st stands inside the axis, not on its edge where it is not drawn";
  // 0.8 is nearest to day index 1 (2 March) and 0.2 to index 0 (1 March), which is before the
  // entry and so shows zero.
  Q_EMIT area->hovered(QPointF(0.8, 30), true);  // 2 March, after the debt
  EXPECT_EQ(QToolTip::text(), Formatters::currency(120));
  Q_EMIT area->hovered(QPointF(0.2, 30), true);
  EXPECT_EQ(QToolTip::text(), Formatters::currency(0));
  Q_EMIT area->hovered(QPointF(0.2, 30), false);
  // Polled, because the tooltip fades rather than vanishing at once.
  EXPECT_TRUE(zentrova::testing::waitUntil([] { return !QToolTip::isVisible(); }));  // it fades out
}

// The hour axis reads 0, 3, … 21 at every width, each label under its bar and none on
// another; the stock tiles carry one tint, not a second box behind their labels.
TEST(ReportsScreen, HourLabelsAreReadableAndStockTilesHaveOneTint) {
  Fixture fx;
  QList<Sale> sales;
  // Six sales on 9 March, a quarter past each listed hour, with two of them at 9.
  for (int hour : {0, 9, 9, 13, 21, 23}) {
    Sale sale;
    sale.id = QStringLiteral("s%1").arg(sales.size());
    sale.amount = 10;
    sale.date = QDateTime(QDate(2026, 3, 9), QTime(hour, 15));
    sales.append(sale);
  }
  fx.services.sales = live(SaleList(std::move(sales)));
  // A wide, a narrow and a phone-sized window, each rebuilt from scratch.
  for (int width : {1280, 600, 360}) {
    SCOPED_TRACE(width);
    QWidget window;
    window.resize(width, 800);
    auto* screen = new ReportsScreen(fx.services, &window);
    screen->resize(width, 800);
    screen->refreshNow();
    window.show();
    auto* tabs = need<QTabWidget>(&window);
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(1);  // a tab is drawn when opened
    // The chart exists only after the tab's deferred drawing, so the test polls for it by name.
    ASSERT_TRUE(zentrova::testing::waitUntil([&] { return window.findChild<QWidget*>("hourlySalesChart") != nullptr; }));
    auto* chart = dynamic_cast<HourlySalesChart*>(window.findChild<QWidget*>("hourlySalesChart"));
    ASSERT_NE(chart, nullptr);
    // Narrows the chart to half the window but at least 200 px: 640, 300 and 200 for the three
    // widths.
    chart->resize(std::max(200, width / 2), chart->height());
    const auto labels = chart->hourLabels();
    QStringList texts;
    for (const auto& [label, rect] : labels) texts << label;
    EXPECT_EQ(texts, (QStringList{"0", "3", "6", "9", "12", "15", "18", "21"}));
    // Each label must lie inside the chart and start strictly right of the previous one, so no two
    // overlap.
    for (qsizetype i = 0; i < labels.size(); ++i) {
      const QRectF& r = labels[i].second;
      EXPECT_GE(r.left(), 0) << labels[i].first.toStdString();
      EXPECT_LE(r.right(), chart->width()) << labels[i].first.toStdString();
      EXPECT_LE(r.bottom(), chart->height()) << labels[i].first.toStdString();
      if (i > 0) {
        EXPECT_LT(labels[i - 1].second.right(), r.left()) << labels[i].first.toStdString();
      }
    }

    // The last tab holds the stock tiles; draining events lets it draw before they are counted.
    tabs->setCurrentIndex(tabs->count() - 1);
    zentrova::testing::drainEvents();
    QList<QFrame*> tiles;
    for (QFrame* tile : window.findChildren<QFrame*>("stockTile"))
      if (tile->isVisible()) tiles << tile;
    ASSERT_EQ(tiles.size(), 4);
    for (QFrame* tile : tiles) {
      // Grabbed images are in device pixels, so logical points are scaled by the pixel ratio
      // before sampling.
      const QImage image = tile->grab().toImage();
      const qreal dpr = image.devicePixelRatio();
      auto at = [&](QPointF p) { return image.pixelColor((p * dpr).toPoint()); };
      // Reference tint sampled 3 px below the tile's top edge, halfway across.
      const QColor plain = at(QPointF(tile->width() / 2.0, 3));
      int counts = 0;
      for (QLabel* label : tile->findChildren<QLabel*>()) {
        bool number = false;
        label->text().toInt(&number);
        if (!number) continue;  // the count: short, so its right end is bare background
        ++counts;
        // Sampled 3 px inside the label's right edge at mid-height. A separate box behind the
        // label would change this colour from the tile's own tint.
        const QPointF inside = label->mapTo(tile, QPointF(label->width() - 3, label->height() / 2.0));
        EXPECT_EQ(at(inside), plain) << label->text().toStdString();
      }
      // Exactly one numeric label per tile.
      EXPECT_EQ(counts, 1);
    }
  }
}

// Out of line: GCC's inliner otherwise warns about the empty optional inside.
[[gnu::noinline]] state::AsyncValue<LedgerTransactionList> failingEntries() {
  // Failure carrying the message the screen must append to its error text.
  return state::AsyncValue<LedgerTransactionList>::failure("bağlantı yok");
}

// The entries go from loading to failure before the screen exists. The body then shows the
// prefixed message and no figures are computed.
TEST(ReportsScreen, LoadingAndFailureFollowTheEntries) {
  Fixture fx;
  auto failing = state::Live<state::AsyncValue<LedgerTransactionList>>::create(
      state::AsyncValue<LedgerTransactionList>::loading());
  failing->set(failingEntries());
  fx.services.entries = failing;
  ReportsScreen screen(fx.services);
  screen.refreshNow();
  EXPECT_EQ(screen.bodyMessage(), "Bir hata oluştu: bağlantı yok");
  EXPECT_FALSE(screen.figures());
}

TEST(ReportsScreen, ExportsDisableTheMenuAndNameTheirFiles) {
  Fixture fx;
  ReportsScreen screen(fx.services);
  screen.refreshNow();
  bool enabledDuring = true;
  // Captures the export button's state at the moment the print service runs.
  fx.printer.during = [&] { enabledDuring = screen.exportButton()->isEnabled(); };
  screen.exportPdf();
  // Still exporting after exportPdf returns, so the print call happens on a later turn and the
  // menu stays disabled until it finishes.
  EXPECT_TRUE(screen.isExporting());
  EXPECT_FALSE(screen.exportButton()->isEnabled());
  // A ring turns where the icon was while it runs.
  auto* ring = need<QWidget>(screen.exportButton(), "exportProgress");
  ASSERT_NE(ring, nullptr);
  // The progress ring is a child of the export button, shown only while the export runs.
  EXPECT_FALSE(ring->isHidden());
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return !screen.isExporting(); }));
  EXPECT_TRUE(ring->isHidden());
  EXPECT_FALSE(enabledDuring);
  // rapor_ plus kNow as yyyyMMdd_HHmm, with the .pdf extension.
  EXPECT_EQ(fx.printer.names, QStringList{"rapor_20260310_1200.pdf"});
  EXPECT_TRUE(screen.exportButton()->isEnabled());

  // Excel goes through the share service with the xlsx MIME type and non-empty bytes, under the
  // same timestamped name.
  screen.exportExcel();
  EXPECT_FALSE(screen.exportButton()->isEnabled());
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return !screen.isExporting(); }));
  EXPECT_EQ(fx.share.files, QStringList{"rapor_20260310_1200.xlsx"});
  EXPECT_EQ(fx.share.mimes.value(0), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  EXPECT_GT(fx.share.sizes.value(0), 0);
}

}  // namespace

namespace {

// Without refreshNow: the figures follow the lists and the selection on the next turns.
TEST(ReportsScreen, FiguresFollowTheLiveValues) {
  Fixture fx;
  auto entries = state::Live<state::AsyncValue<LedgerTransactionList>>::create(
      state::AsyncValue<LedgerTransactionList>::loading());
  fx.services.entries = entries;
  ReportsScreen screen(fx.services);
  // While the entries are loading, no figures exist even after the pending events have run.
  zentrova::testing::drainEvents();
  EXPECT_FALSE(screen.figures());
  LedgerTransaction debt;
  debt.id = "d1";
  debt.amount = 70;
  debt.date = kNow.addSecs(-60);
  // A debt one minute before kNow, without a customer, still counts toward the total.
  entries->set(state::AsyncValue<LedgerTransactionList>::data(LedgerTransactionList{debt}));
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return screen.figures().has_value(); }));
  EXPECT_EQ(screen.figures()->totalDebt, 70);
  screen.selectPeriod(ReportPeriod::all);
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return screen.figures()->periodLabel == "Tümü"; }));
}

// Drawn on its own turns (as the router's page is), a tab gets its figures first and its charts
// on the turns after: in the end the same charts as drawn at once, also when the figures were
// drawn again before the charts of the first drawing came.
TEST(ReportsScreen, ChartsDrawnOnLaterTurnsEndAsThoseDrawnAtOnce) {
  // Signature of the visible charts, each as object name and series count, sorted so their
  // creation order does not matter.
  auto charts = [](const ReportsScreen& screen) {
    QStringList out;
    for (const QChartView* v : screen.findChildren<QChartView*>())
      if (v->isVisibleTo(&screen)) out << v->objectName() + '/' + QString::number(v->chart()->series().size());
    out.sort();
    return out;
  };
  // A 500 debt three days back and a 200 payment an hour back, both in March, so the collection
  // charts have data.
  auto withCollection = [](Fixture& fx) {
    LedgerTransaction debt;
    debt.id = "d1";
    debt.customerId = "c1";
    debt.amount = 500;
    debt.date = kNow.addDays(-3);
    LedgerTransaction paid;
    paid.id = "k1";
    paid.customerId = "c1";
    paid.type = TransactionType::payment;
    paid.amount = 200;
    paid.date = kNow.addSecs(-3600);
    fx.services.entries = live(LedgerTransactionList{paid, debt});
  };
  Fixture atOnce;
  withCollection(atOnce);
  ReportsScreen reference(atOnce.services);
  reference.resize(1280, 800);
  reference.refreshNow();
  const QStringList expected = charts(reference);
  ASSERT_GE(expected.size(), 1);

  Fixture later;
  withCollection(later);
  QWidget window;
  window.resize(1280, 800);
  // Built without a parent and placed afterwards, as the router does, so the tab draws over later
  // turns.
  auto* screen = new ReportsScreen(later.services);
  screen->setParent(&window);
  screen->resize(1280, 800);
  window.show();
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return screen->figures().has_value(); }));
  // Two quick switches redraw the figures before the first drawing's charts arrive.
  screen->selectPeriod(ReportPeriod::week);
  screen->selectPeriod(ReportPeriod::month);
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return charts(*screen) == expected; }));
  // After the match, draining events checks that no late chart from the first drawing replaces the
  // final ones.
  zentrova::testing::drainEvents();
  EXPECT_EQ(charts(*screen), expected);
  EXPECT_EQ(screen->statValue("Toplam Tahsilat"), reference.statValue("Toplam Tahsilat"));
}

// A page built before it is placed (as the router builds it) shows its figures in the layout
// of the window it lands in, and one left unplaced shows them on the next turn.
TEST(ReportsScreen, APageBuiltBeforeItIsPlacedShowsItsFiguresOnce) {
  Fixture fx;
  QWidget window;
  window.resize(1280, 800);
  auto* placed = new ReportsScreen(fx.services);
  // Before it is placed, the unsized page takes the narrow layout.
  EXPECT_FALSE(placed->isWide());
  placed->setParent(&window);
  placed->resize(1280, 800);
  window.show();
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return placed->figures().has_value(); }));
  EXPECT_TRUE(placed->isWide());
  EXPECT_EQ(placed->statColumns(), 4);
  EXPECT_EQ(placed->figures()->totalDebt, 500);

  // Never shown or resized, yet its figures still arrive with the default month chip.
  ReportsScreen alone(fx.services);
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return alone.figures().has_value(); }));
  EXPECT_EQ(alone.figures()->totalDebt, 500);
  EXPECT_TRUE(alone.chipSelected(ReportPeriod::month));
}

}  // namespace

// The header: the comparison is a switch, the buttons stand one height, the range popup opens
// framed under its button, and the ring's total fits its hole even for a large sum.
TEST(ReportsScreen, HeaderControlsRangePopupAndTheRingsTotal) {
  Fixture fx;
  LedgerTransaction big;
  big.id = "d2";
  big.customerId = "c1";
  // A seven-digit total, matched by the customer's balance, to test that the ring's centre text
  // fits.
  big.amount = 1234567.89;
  big.date = kNow.addSecs(-7200);
  fx.services.entries = live(LedgerTransactionList{big});
  Customer owing;
  owing.id = "c1";
  owing.name = "Ayşe Yılmaz";
  owing.balance = 1234567.89;
  fx.services.customers = live(CustomerList{owing});
  QWidget window;
  window.resize(1280, 800);
  auto* screen = new ReportsScreen(fx.services, &window);
  screen->resize(1280, 800);
  window.show();
  screen->refreshNow();
  zentrova::testing::drainEvents();

  auto* compare = need<KitSwitch>(screen, "compareSwitch");
  ASSERT_NE(compare, nullptr);
  // The comparison starts on, and a click turns it off in the selection.
  EXPECT_TRUE(compare->isChecked());
  compare->click();
  EXPECT_FALSE(screen->selection().compare);
  auto* range = need<QPushButton>(screen, "reportRangeButton");
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->height(), screen->exportButton()->height());

  QDialog* popup = screen->pickDateRange();
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return popup->isVisible(); }));
  // The popup's top must be within 8 px of the button's bottom edge in global coordinates and lie
  // wholly inside the available screen area.
  EXPECT_TRUE(popup->windowFlags().testFlag(Qt::Popup));
  const QPoint under = range->mapToGlobal(QPoint(0, range->height()));
  EXPECT_NEAR(popup->geometry().top(), under.y(), 8) << "opens under its button";
  if (const QScreen* display = range->screen()) {
    EXPECT_TRUE(display->availableGeometry().contains(popup->geometry())) << "whole on the screen";
  }
  popup->reject();

  // Several ring centres may exist, so the last visible one is used.
  QLabel* centre = nullptr;
  for (QLabel* l : screen->findChildren<QLabel*>("ringCentre"))
    if (l->isVisible()) centre = l;
  ASSERT_NE(centre, nullptr);
  const QFontMetrics metrics(centre->font());
  for (const QString& line : centre->text().split('\n'))
    EXPECT_LE(metrics.horizontalAdvance(line), centre->width()) << line.toStdString();
  // U+2026 is the ellipsis character, which would mean the total was elided.
  EXPECT_FALSE(centre->text().contains(QChar(0x2026))) << "the total fits whole: " << centre->text().toStdString();
  auto* view = qobject_cast<QChartView*>(centre->parentWidget());
  ASSERT_NE(view, nullptr);
  // Narrower than 55% of the chart view's smaller side, so the text stays within the ring's hole.
  EXPECT_LT(centre->width(), std::min(view->width(), view->height()) * 0.55) << "inside the hole";
}
