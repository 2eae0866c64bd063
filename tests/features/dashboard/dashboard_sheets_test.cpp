/*
 * Tests the dashboard's sheets and the row helpers behind them: the sort order of receivable and
 * overdue customers, the month bounds for collections, the entry detail sheet's rows, the refusal
 * of bad customer ids and the draggable list sheet that follows the live customer list. Each test
 * opens sheets over a shown 1000×800 host, and TearDown closes everything on it. The fixture's
 * pushed vector records routes, so navigation is checked without a router.
 */
#include <QLabel>
#include <QListView>

#include "core/kit/kit_buttons.h"
#include "core/overlays/modal_sheet.h"
#include "dashboard_fixture.h"

using zentrova::testing::need;

using namespace zentrova;
using zentrova::testing::drainEvents;
using zentrova::testing::waitUntil;

namespace {

class DashboardSheetsTest : public zentrova::testing::DashboardFixture {
 protected:
  // The host is built and shown as the fixture is made, so every sheet has a visible window to
  // open over.
  std::unique_ptr<QWidget> host = [] {
    auto w = std::make_unique<QWidget>();
    w->resize(1000, 800);
    w->show();
    return w;
  }();
  void TearDown() override { closeAll(host.get()); }

  // The label/value rows of the entry detail sheet.
  QMap<QString, QString> detailRows() {
    QMap<QString, QString> rows;
    const auto labels = host->window()->findChildren<QLabel*>("rowLabel");
    const auto values = host->window()->findChildren<QLabel*>("rowValue");
    // Pairs labels with values by position; any surplus on either side is dropped.
    for (int i = 0; i < labels.size() && i < values.size(); ++i) rows[labels[i]->text()] = values[i]->text();
    return rows;
  }
  // Builds a fixed entry for c1 at 09:30 on 15.03.2026 whose amount is the sum of its items'
  // totals, so it is 0 with no items.
  static LedgerTransaction entry(TransactionType type, QList<TransactionItem> items = {},
                                 std::optional<PaymentMethod> method = std::nullopt) {
    LedgerTransaction t;
    t.id = "t1";
    t.customerId = "c1";
    t.customerName = "Ali";
    t.type = type;
    t.amount = 0;
    for (const auto& i : items) t.amount += i.total();
    t.date = QDateTime(QDate(2026, 3, 15), QTime(9, 30));
    t.items = items;
    t.paymentMethod = method;
    return t;
  }
};

TEST_F(DashboardSheetsTest, ReceivablesLargestFirstOverdueOldestFirst) {
  const CustomerList list({[] { Customer c; c.id = "a"; c.name = "A"; c.balance = 500; return c; }(),
                           [] { Customer c; c.id = "b"; c.name = "B"; c.balance = 1200; return c; }(),
                           [] { Customer c; c.id = "z"; c.name = "Z"; c.balance = 0; return c; }()});
  // Only positive balances become receivable rows, largest first, so 1200 comes before 500; the
  // zero balance is left out here but still counted by allCustomerRows.
  const auto rows = receivableCustomerRows(list);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].customer->id, "b");
  EXPECT_EQ(rows[1].customer->id, "a");
  EXPECT_EQ(allCustomerRows(list).size(), 3) << "a customer with nothing owed is still a customer";

  const QDateTime now(QDate(2026, 3, 15), QTime(12, 0));
  // Due dates 1, 10 and 20 days back: z owes nothing, so only b and a are overdue, with b's older
  // due date first.
  const CustomerDateMap due{{"a", now.addDays(-1)}, {"b", now.addDays(-10)}, {"z", now.addDays(-20)}};
  const auto overdue = overdueCustomerRows(list, due, now);
  ASSERT_EQ(overdue.size(), 2);
  EXPECT_EQ(overdue[0].customer->id, "b");
  // A due date two days ahead is not overdue.
  const auto ahead = overdueCustomerRows(list, {{"a", now.addDays(2)}}, now);
  EXPECT_TRUE(ahead.isEmpty());
  // 74 hours late reads as 3 days and 30 hours as 1 day, so partial days are dropped.
  EXPECT_EQ(overdueDaysText(now.addSecs(-(3 * 24 + 2) * 3600), now), "3 gün gecikti");
  EXPECT_EQ(overdueDaysText(now.addSecs(-30 * 3600), now), "1 gün gecikti");
}

TEST_F(DashboardSheetsTest, ThisMonthsCollectionsStopAtTheMonthBounds) {
  auto make = [](TransactionType type, double amount, const QDateTime& date) {
    LedgerTransaction t;
    t.type = type;
    t.amount = amount;
    t.date = date;
    return t;
  };
  const QDateTime firstOfMonth(QDate(2026, 4, 1), QTime(8, 0));
  // A payment at 07:00 on the month's first day, a debt the same morning, and a payment a minute
  // before midnight on the last day of March.
  const LedgerTransactionList all({make(TransactionType::payment, 10, QDateTime(QDate(2026, 4, 1), QTime(7, 0))),
                                   make(TransactionType::debt, 99, QDateTime(QDate(2026, 4, 1), QTime(6, 0))),
                                   make(TransactionType::payment, 20, QDateTime(QDate(2026, 3, 31), QTime(23, 59)))});
  // Only the 10 counts: the debt is no collection and the March payment falls before the month,
  // while the 07:00 payment counts even though it is earlier than the 08:00 given.
  const auto entries = thisMonthCollectionEntries(all, firstOfMonth);
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].amount, 10);
  // From May, no entry belongs to the month.
  EXPECT_TRUE(thisMonthCollectionEntries(all, QDateTime(QDate(2026, 5, 1), QTime(0, 0))).isEmpty());

  // On screen: the empty text on the first day of a month.
  showThisMonthCollectionsSheet(host.get(), shared(), [] { return QDateTime(QDate(2026, 4, 1), QTime(9, 0)); });
  ASSERT_TRUE(waitUntil([&] {
    for (QLabel* l : host->window()->findChildren<QLabel*>())
      if (l->text() == "Bu ay henüz tahsilat yok" && l->isVisible()) return true;
    return false;
  }));
}

TEST_F(DashboardSheetsTest, EntryDetailRowsPaymentMethodQuantitiesAndVat) {
  // 1.5 kg at 40 gives 60 and 2 at 10 gives 20, 80 in all; the last field, 20, is the rate the VAT
  // row uses.
  const TransactionItem half{"p1", "Çay", 1.5, "kg", 40, 20};
  const TransactionItem two{"p2", "Şeker", 2, "adet", 10, 20};
  showTransactionDetailSheet(host.get(), shared(), entry(TransactionType::debt, {half, two}));
  drainEvents();
  auto rows = detailRows();
  EXPECT_EQ(rows.value("Tutar"), "₺80,00");
  EXPECT_EQ(rows.value("Tarih"), "15.03.2026 09:30");
  EXPECT_FALSE(rows.contains("Ödeme Yöntemi")) << "a debt never shows one";
  // VAT included in the price at 20 %: 80 − 80 / 1.2 = 13,33.
  EXPECT_EQ(rows.value("KDV (fiyata dahil)"), "₺13,33");
  QStringList names, totals;
  for (QLabel* l : host->window()->findChildren<QLabel*>("itemName")) names << l->text();
  for (QLabel* l : host->window()->findChildren<QLabel*>("itemTotal")) totals << l->text();
  // Quantities show with a decimal comma and their unit beside the item name.
  EXPECT_EQ(names, (QStringList{"Çay (1,5 kg)", "Şeker (2 adet)"}));
  EXPECT_EQ(totals, (QStringList{"₺60,00", "₺20,00"}));
  closeAll(host.get());

  // A collection with a method shows it; one without shows no row; zero rates show no VAT.
  showTransactionDetailSheet(host.get(), shared(),
                             entry(TransactionType::payment, {{"p3", "Hizmet", 1, "adet", 50, 0}}, PaymentMethod::transfer));
  drainEvents();
  rows = detailRows();
  EXPECT_EQ(rows.value("Ödeme Yöntemi"), "Havale/EFT");
  EXPECT_FALSE(rows.contains("KDV (fiyata dahil)"));
  closeAll(host.get());
  // A payment with no method and no items shows no payment-method row.
  showTransactionDetailSheet(host.get(), shared(), entry(TransactionType::payment));
  drainEvents();
  EXPECT_FALSE(detailRows().contains("Ödeme Yöntemi"));

  // "Müşteriye Git" closes the sheet and opens the statement.
  auto* go = need<KitButton>(host->window(), "toCustomer");
  ASSERT_NE(go, nullptr);
  go->click();
  // pushed records the statement route for c1 that the button opens.
  EXPECT_EQ(pushed, std::vector<QString>{"/customers/c1"});
}

TEST_F(DashboardSheetsTest, AnIdTheStoreRefusesIsNeverPushed) {
  const DashboardServices s = services();
  // Empty, slash-bearing, ".." and "." ids are all refused before any route is pushed; a plain id
  // goes through.
  for (const QString bad : {"", "a/b", "..", "."}) pushCustomerStatement(s, bad);
  EXPECT_TRUE(pushed.empty());
  pushCustomerStatement(s, "c1");
  EXPECT_EQ(pushed, std::vector<QString>{"/customers/c1"});
}

TEST_F(DashboardSheetsTest, ListSheetsUseADraggableHeightAndFollowTheList) {
  putCustomer("c1", "Ali", 500);
  ModalSheet* sheet = showTotalReceivablesSheet(host.get(), shared());
  ASSERT_NE(sheet, nullptr);
  // The list sheet opens at 65 % of the available height.
  EXPECT_DOUBLE_EQ(sheet->currentHeightFraction(), 0.65);
  auto* list = need<QListView>(host->window());
  ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 1; }));
  putCustomer("c2", "Veli", 1200);
  // The list is live: a second customer adds a row, and its larger balance puts it first.
  ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 2; }));
  EXPECT_EQ(list->model()->index(0, 0).data(DashboardCustomerModel::NameRole).toString(), "Veli");
}

}  // namespace
