#include <QLineEdit>
#include <QListView>

#include "core/widgets/filter_panel_widgets.h"
#include "core/widgets/kit_buttons.h"
#include <QTableView>

#include "features/customers/presentation/customer_list_screen.h"
#include "recording_services.h"
#include "statement_screen_fixture.h"

using namespace zentrova;
using namespace zentrova::testing;

namespace {

class CustomerListScreenTest : public StatementScreenFixture {
 protected:
  CustomerListScreen* open(int width = 1280) {
    host.resize(width, 800);
    auto* screen = show(new CustomerListScreen(services()));
    EXPECT_TRUE(waitUntil([&] { return screen->figures().customerCount == expected; }, 5000));
    return screen;
  }
  void put(const QString& id, const QString& name, double balance, const QString& phone = {}) {
    putCustomer(id, name, balance, phone);
    ++expected;
  }
  int expected = 0;
};

QString cell(QTableView* table, int row, int column) {
  return table->model()->index(row, column).data().toString();
}

}  // namespace

TEST_F(CustomerListScreenTest, PagesSearchesAndMasks) {
  for (int i = 0; i < 25; ++i) put(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Müşteri %1").arg(i, 2, 10, QLatin1Char('0')), i - 5.0, "05321234567");
  auto* screen = open();
  ASSERT_TRUE(screen->isWide());
  EXPECT_EQ(screen->figures().totalReceivable, 175.0);
  EXPECT_EQ(screen->table()->model()->rowCount(), 10);
  screen->setPage(2);
  EXPECT_EQ(screen->table()->model()->rowCount(), 5);
  screen->setPageSize(50);
  EXPECT_EQ(screen->page().shownPage, 0);
  EXPECT_EQ(screen->table()->model()->rowCount(), 25);

  screen->setSearchText(QStringLiteral(" müşteri 1"));
  EXPECT_EQ(screen->filtered().size(), 10);
  screen->setSearchText(QStringLiteral("0532"));  // phones are never searched
  EXPECT_EQ(screen->filtered().size(), 0);
  screen->setSearchText({});

  EXPECT_EQ(cell(screen->table(), 0, 3), "05321234567");
  app->privacyMode().setMasked(true);
  ASSERT_TRUE(waitUntil([&] { return cell(screen->table(), 0, 3) == "••••••••"; }, 3000));
  EXPECT_EQ(cell(screen->table(), 0, 4), "₺ ••••");
  app->privacyMode().setMasked(false);
}

TEST_F(CustomerListScreenTest, NarrowListHasEveryMatchAndNoPaging) {
  for (int i = 0; i < 100; ++i) put(QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Ad %1").arg(i), 10);
  auto* screen = open(899);
  ASSERT_FALSE(screen->isWide());
  EXPECT_EQ(screen->cards()->model()->rowCount(), 100);
}

TEST_F(CustomerListScreenTest, BulkActionsSkipCustomersThatLeftAndCoverHiddenOnes) {
  put("a", "Ali; Veli", 100);
  put("b", "Berk", -20);
  put("c", "Cem", 0);
  auto* screen = open();
  screen->toggleSelected("a");
  screen->toggleSelected("b");
  screen->toggleSelected("c");
  screen->setSearchText("Berk");  // a and c hidden, still selected
  EXPECT_EQ(screen->selection().size(), 3);

  customerRef("c").update({{"deletedAt", docstore::Value(docstore::Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()))}});  // trashed elsewhere
  --expected;
  ASSERT_TRUE(waitUntil([&] { return screen->figures().customerCount == 2; }, 5000));

  screen->exportSelectedCsv();
  auto& share = dynamic_cast<RecordingShareService&>(app->shareService());
  ASSERT_EQ(share.files.size(), 1);
  EXPECT_EQ(share.mimeTypes[0], "text/csv");
  EXPECT_TRUE(share.fileNames[0].startsWith("musteriler_"));
  EXPECT_EQ(share.files[0].count('\n'), 3);  // header and two customers
  EXPECT_TRUE(share.files[0].contains("\"Ali; Veli\";MST-00001"));
  EXPECT_EQ(screen->selection().size(), 3);  // an export keeps the selection

  screen->tagSelected({"vip"}, {});
  EXPECT_TRUE(screen->selection().isEmpty());
  EXPECT_EQ(snackBar(), "2 müşteri güncellendi");
  messenger->clearSnackBars();
  ASSERT_TRUE(waitUntil([&] { return Customer::fromDocument(customerRef("b").get()).tags == QStringList{"vip"}; }, 3000));

  screen->toggleSelected("a");
  screen->toggleSelected("b");
  screen->toggleSelected("c");
  int asked = 0;
  std::int64_t days = 0;
  screen->trashSelected([&](int count, std::int64_t d) {
    asked = count;
    days = d;
    return true;
  });
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(days, 7);
  EXPECT_EQ(snackBar(), "2 müşteri çöp kutusuna taşındı");
  EXPECT_TRUE(screen->selection().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return screen->figures().customerCount == 0; }, 5000));
}

TEST_F(CustomerListScreenTest, FilterPanelAppliesItsWorkingCopyOnly) {
  put("a", "Ali", 100);
  put("b", "Berk", 0);
  auto* screen = open();
  auto tap = [&](QWidget* root, const QString& text) {
    QAbstractButton* b = button(root, text);
    ASSERT_NE(b, nullptr) << text.toStdString();
    b->click();
    drainEvents();
  };

  screen->openFilterPanel();
  auto* panel = dynamic_cast<RightFilterPanel*>(topRoute());
  ASSERT_NE(panel, nullptr);
  tap(panel, "Borcu Olanlar");
  auto* min = panel->findChild<QLineEdit*>("minBalance");
  min->setText("1.500,75");  // thousands separators do not parse
  Q_EMIT min->textEdited(min->text());
  auto* chrome = dynamic_cast<FilterPanelChrome*>(panel->content());
  EXPECT_EQ(chrome->activeCount(), 1);
  min->setText("50");
  Q_EMIT min->textEdited(min->text());
  EXPECT_EQ(chrome->applyButton()->text(), "Filtrele (2)");
  EXPECT_TRUE(screen->filter().isEmpty());  // nothing before applying
  chrome->applyButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !screen->filter().isEmpty(); }, 3000));
  EXPECT_TRUE(screen->filter().onlyWithDebt);
  EXPECT_EQ(screen->filter().minBalance, 50.0);
  EXPECT_EQ(screen->filtered().size(), 1);
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }, 3000));

  // "Temizle", then closing without applying, changes nothing.
  screen->openFilterPanel();
  panel = dynamic_cast<RightFilterPanel*>(topRoute());
  ASSERT_NE(panel, nullptr);
  chrome = dynamic_cast<FilterPanelChrome*>(panel->content());
  EXPECT_EQ(panel->findChild<QLineEdit*>("minBalance")->text(), "50");
  chrome->clearButton()->click();
  chrome->closeButton()->click();
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }, 3000));
  EXPECT_TRUE(screen->filter().onlyWithDebt);
}
