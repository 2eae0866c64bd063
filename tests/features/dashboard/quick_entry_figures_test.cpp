#include <QDir>

#include "features/customers/ledger_fixture.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/application/transactions_feed_logic.h"
#include "features/dashboard/application/dashboard_providers.h"
#include "features/dashboard/application/quick_entry_figures.h"
#include "features/sales/application/sale_providers.h"
#include "platform/docstore/background_loads.h"
#include "platform/docstore/group_scan.h"

using namespace zentrova;
using zentrova::testing::waitUntil;
using docstore::Timestamp;
using docstore::Value;

namespace {

// The first figures read from the file must equal the same figures over every entry of the
// business, to the kuruş, whatever was written, edited, trashed or restored.
class QuickEntryFiguresTest : public zentrova::testing::LedgerFixture {
 protected:
  QString file() const { return QDir(dir.path()).filePath(docstore::Database::embeddedFileName()); }

  // The dashboard's providers over this business's file, built as the application builds them.
  struct Providers {
    explicit Providers(QuickEntryFiguresTest& t)
        : customers(*t.db, kBusiness, t.clock),
          sales(*t.db, kBusiness),
          dashboard({[this]() -> CustomerProviders& { return customers; }, [this]() -> SaleProviders& { return sales; },
                     t.file(), kBusiness},
                    t.clock) {}
    CustomerProviders customers;
    SaleProviders sales;
    DashboardProviders dashboard;
  };

  std::optional<QuickEntryFigures> quick() {
    std::optional<QuickEntryFigures> got;
    bool answered = false;
    QObject context;
    readQuickEntryFigures(file(), kBusiness, clock->now(), &context, [&](std::optional<QuickEntryFigures> f) {
      got = std::move(f);
      answered = true;
    });
    EXPECT_TRUE(waitUntil([&] { return answered; }));
    return got;
  }

  // Returns whether the read held the newest entries.
  bool expectEqualToEveryEntry(const char* step) {
    SCOPED_TRACE(step);
    const QDateTime now = clock->now();
    QList<LedgerTransaction> all;
    for (const auto& d : db->collectionGroup("transactions").whereEqualTo("uid", kBusiness).orderBy("date", true).get())
      all.append(LedgerTransaction::fromDocument(d, now));
    const LedgerTransactionList list(all);
    const std::optional<QuickEntryFigures> q = quick();
    EXPECT_TRUE(q.has_value());
    if (!q) return false;
    EXPECT_EQ(q->entries, dashboardEntryFigures(list, now));
    const LedgerFigures full = ledgerFigures(list, now);
    EXPECT_EQ(q->ledger.thisMonthCollections, full.thisMonthCollections);
    EXPECT_EQ(q->ledger.todayCollections, full.todayCollections);
    EXPECT_EQ(q->ledger.todayTransactionsSummary, full.todayTransactionsSummary);
    EXPECT_EQ(q->ledger.customerDueDates, full.customerDueDates);
    EXPECT_EQ(q->ledger.customersBoughtThisMonth, full.customersBoughtThisMonth);
    // Every customer's count and latest date, and the credit feed's rows per customer in the
    // order the walk over every entry gives them.
    EXPECT_NE(q->early, nullptr);
    if (!q->early) return false;
    EXPECT_EQ(q->early->figures.customerTransactionCounts, full.customerTransactionCounts);
    EXPECT_EQ(q->early->figures.customerLastTransactionDates, full.customerLastTransactionDates);
    EXPECT_EQ(q->early->figures.customerDueDates, full.customerDueDates);
    QList<Customer> known;
    for (const auto& d : db->collection(business() + "/customers").get()) {
      if (d.id() == QStringLiteral("c2")) continue;  // a customer no longer listed (trashed) has no row
      Customer c;
      c.id = d.id();
      known.append(c);
    }
    const CustomerList customers(known);
    const auto named = [](const DebtorRows& rows) {
      QStringList out;
      for (const DebtorRow& r : rows) out << r->id + "@" + r.lastDate.toString(Qt::ISODateWithMs);
      return out;
    };
    EXPECT_EQ(named(earlyDebtorRows(customers, *q->early)),
              named(debtorRows(LedgerRows::whole(list), customers, {}, TransactionSortOption::newest)));
    // The newest entries, when held, are the list's first five in its order.
    if (!q->newest) return false;
    QStringList held, first;
    for (const LedgerTransaction& t : *q->newest) held << t.id;
    for (qsizetype i = 0; i < std::min<qsizetype>(5, list.size()); ++i) first << list[i].id;
    EXPECT_EQ(held, first);
    return true;
  }

  void putEntry(const QString& customer, const QString& id, const char* type, double amount, const Value& date,
                const Value& due = Value(), const QString& uid = kBusiness) {
    docstore::MapValue data{{"type", type}, {"amount", amount}, {"uid", uid}, {"items", Value(docstore::ArrayValue())}};
    data.set(QStringLiteral("date"), date);
    data.set(QStringLiteral("dueDate"), due);
    entries(customer).doc(id).set(data);
  }
  static Value at(int y, int m, int d, int h = 12) { return Value(QDateTime(QDate(y, m, d), QTime(h, 0))); }
};

TEST_F(QuickEntryFiguresTest, EqualTheFiguresOverEveryEntryAfterWritesEditsTrashAndRestore) {
  putCustomer("c1", "Ali", 0);
  putCustomer("c2", "Ayşe", 0);
  putCustomer("c3", "Can", 0);
  // Old debts whose due dates decide overdue, one of them a year back and long before the window.
  putEntry("c1", "old1", "debt", 100.10, at(2025, 3, 1), at(2025, 4, 1));
  putEntry("c1", "old2", "debt", 50, at(2025, 6, 1), at(2025, 3, 20));
  putEntry("c2", "old3", "payment", 20, at(2025, 5, 1), at(2024, 1, 1));  // a collection's due date counts for nothing
  putEntry("c3", "old4", "debt", 70, at(2025, 12, 30));                    // no due date
  // Last month, the seven days and today.
  putEntry("c1", "feb", "payment", 33.33, at(2026, 2, 10));
  putEntry("c2", "feb2", "debt", 12.5, at(2026, 2, 28, 23), at(2026, 3, 10));
  putEntry("c2", "week", "payment", 7.25, at(2026, 3, 9));
  putEntry("c3", "today", "payment", 19.99, at(2026, 3, 15, 8));
  // A null date reads as now; another business and an entry without a date are not in the list.
  putEntry("c3", "pending", "payment", 5, Value());
  // A customer whose one entry has no time yet: its row sorts after every dated one.
  putCustomer("c4", "Deniz", 0);
  putEntry("c4", "undated", "payment", 3, Value());
  putEntry("c1", "other", "payment", 999, at(2026, 3, 15, 9), Value(), QStringLiteral("baska"));
  entries("c2").doc("nodate").set({{"type", "payment"}, {"amount", 1000}, {"uid", kBusiness}});
  // Four dated entries in the window and one undated: the newest five are not certain yet.
  EXPECT_FALSE(expectEqualToEveryEntry("raw entries"));

  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt, .amount = 80.0,
                       .dueDate = QDateTime(QDate(2026, 3, 1), QTime(0, 0))});
  repo.addTransaction({.customerId = "c2", .type = TransactionType::payment, .amount = 30.45});
  EXPECT_TRUE(expectEqualToEveryEntry("postings"));

  repo.updateTransaction({.customerId = "c1", .transactionId = "feb", .amount = 44.44});
  expectEqualToEveryEntry("an edit");
  repo.deleteTransaction("c2", "week");
  repo.deleteTransaction("c1", "old2");
  expectEqualToEveryEntry("entries in the trash");
  ASSERT_TRUE(repo.restoreTransaction("c2", "week"));
  expectEqualToEveryEntry("a restore");

  // The month's first days: the seven days reach into last month; and a new year.
  for (const QDateTime& now : {QDateTime(QDate(2026, 3, 2), QTime(9, 0)), QDateTime(QDate(2026, 4, 1), QTime(0, 30)),
                               QDateTime(QDate(2027, 1, 3), QTime(18, 0))}) {
    clock->set(now);
    expectEqualToEveryEntry(qPrintable(now.toString(Qt::ISODate)));
  }
}

// Thousands of entries fill several of the scan's blocks, read on several threads at once;
// many share an instant, so the order of equal dates (and with it each sum's rounding) counts.
TEST_F(QuickEntryFiguresTest, ManyEntriesReadInLanesGiveTheFiguresOfEveryEntry) {
  const QString note(400, u'n');
  docstore::WriteBatch batch = db->batch();
  for (int c = 0; c < 300; ++c) {
    const QString customer = QStringLiteral("c%1").arg(c, 3, 10, QChar(u'0'));
    batch.set(customerRef(customer), docstore::MapValue{{"name", customer}, {"balance", 0.0}, {"uid", kBusiness}});
    for (int i = 0; i < 12; ++i) {
      const int k = c * 12 + i;
      // Instants from last year to today, a handful of them each shared by hundreds of entries.
      const QDateTime when = QDateTime(QDate(2026, 3, 15).addDays(-(k % 7) * (k % 3 == 0 ? 1 : 53)), QTime(9, 0));
      docstore::MapValue data{{"type", k % 4 == 0 ? "payment" : "debt"},
                              {"amount", 0.1 * (k % 97) + 33.33},
                              {"uid", kBusiness},
                              {"note", note},
                              {"items", Value(docstore::ArrayValue())},
                              {"date", Value(when)}};
      if (k % 4 != 0 && k % 5 == 0)
        data.set(QStringLiteral("dueDate"), Value(QDateTime(when.date().addDays(15 + k % 40), QTime(0, 0))));
      batch.set(entries(customer).doc(QStringLiteral("e%1").arg(i, 2, 10, QChar(u'0'))), data);
    }
  }
  batch.commit();
  EXPECT_TRUE(expectEqualToEveryEntry("several blocks"));
}

TEST_F(QuickEntryFiguresTest, ADamagedEntryOrAMissingFileGivesNoneAndTheFiguresWait) {
  putCustomer("c1", "Ali", 0);
  putEntry("c1", "ok", "payment", 10, at(2026, 3, 14));
  ASSERT_TRUE(quick().has_value());
  // The list's mapping refuses an amount that is text; so do the quick figures.
  entries("c1").doc("bad").set({{"type", "payment"}, {"amount", "on"}, {"uid", kBusiness}, {"date", at(2026, 3, 14)}});
  EXPECT_FALSE(quick().has_value());

  std::optional<QuickEntryFigures> got = QuickEntryFigures{};
  bool answered = false;
  QObject context;
  readQuickEntryFigures(QDir(dir.path()).filePath("yok.db"), kBusiness, clock->now(), &context,
                        [&](std::optional<QuickEntryFigures> f) {
                          got = std::move(f);
                          answered = true;
                        });
  ASSERT_TRUE(waitUntil([&] { return answered; }));
  EXPECT_FALSE(got.has_value());
}

TEST_F(QuickEntryFiguresTest, TheCardsFiguresFromTheFileStayLiveAndEqualTheWalkedOnes) {
  putCustomer("c1", "Ali", 0);
  putEntry("c1", "old", "debt", 40, at(2025, 1, 5), at(2025, 2, 1));
  Providers providers(*this);
  CustomerProviders& customers = providers.customers;
  DashboardProviders& p = providers.dashboard;
  auto ready = p.entryFiguresReadyProvider();
  auto month = p.thisMonthCollectionsProvider();
  auto overdue = p.overdueCustomerCountProvider();
  auto walked = customers.overdueCustomerCountProvider();
  ASSERT_TRUE(waitUntil([&] { return ready->get(); }));
  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt, .amount = 100.0});
  repo.addTransaction({.customerId = "c1", .type = TransactionType::payment, .amount = 12.34});
  ASSERT_TRUE(waitUntil([&] { return month->get() == 12.34 && overdue->get() == 1; }));
  EXPECT_EQ(walked->get(), 1);
  repo.addTransaction({.customerId = "c1", .type = TransactionType::payment, .amount = 87.66});
  ASSERT_TRUE(waitUntil([&] { return month->get() == 100.0; }));
  EXPECT_TRUE(waitUntil([&] { return overdue->get() == walked->get(); }));
}

// While the first figures are read, the entries' and the sales' loads wait; once the customers
// and those figures are in, nothing holds them and the lists arrive.
TEST_F(QuickEntryFiguresTest, TheListsLoadsWaitOnlyUntilTheFirstFiguresAreIn) {
  putCustomer("c1", "Ali", 0);
  putEntry("c1", "e1", "payment", 10, at(2025, 1, 5));
  Providers providers(*this);
  CustomerProviders& customers = providers.customers;
  SaleProviders& sales = providers.sales;
  DashboardProviders& p = providers.dashboard;
  auto ready = p.entryFiguresReadyProvider();
  EXPECT_TRUE(docstore::loadsHeld(QStringLiteral("transactions")));
  EXPECT_TRUE(docstore::loadsHeld(QStringLiteral("sales")));
  auto list = customers.customersStreamProvider();
  ASSERT_TRUE(waitUntil([&] { return ready->get() && list->get().hasValue(); }));
  EXPECT_TRUE(waitUntil([] {
    return !docstore::loadsHeld(QStringLiteral("transactions")) && !docstore::loadsHeld(QStringLiteral("sales"));
  }));
  auto all = customers.allTransactionsStreamProvider();
  auto sold = sales.salesStreamProvider();
  EXPECT_TRUE(waitUntil([&] { return all->get().hasValue() && sold->get().hasValue(); }));
  EXPECT_EQ(all->get().value().size(), 1);
}

// The first figures come before the lists: the daily summary waits for today's sales rather
// than show the entries' part of it, and the newest entries come with the figures.
TEST_F(QuickEntryFiguresTest, TheSummaryWaitsForTheSalesAndTheNewestEntriesComeWithTheFigures) {
  putCustomer("c1", "Ali", 0);
  for (int i = 0; i < 6; ++i) putEntry("c1", QString("e%1").arg(i), "payment", 10 + i, at(2026, 3, 15, 8 + i));
  Providers providers(*this);
  DashboardProviders& p = providers.dashboard;
  auto figures = p.entryFiguresReadyProvider();
  auto summary = p.dailySummaryReadyProvider();
  auto newest = p.newestEntriesProvider();
  auto sold = providers.sales.salesStreamProvider();
  auto all = providers.customers.allTransactionsStreamProvider();
  EXPECT_FALSE(summary->get());
  // The quick read holds the lists' loads: its figures and the newest entries come first.
  ASSERT_TRUE(waitUntil([&] { return figures->get(); }));
  if (all->get().isLoading()) {
    ASSERT_TRUE(newest->get().hasValue());
    QStringList ids;
    for (const LedgerTransaction& t : newest->get().value()) ids << t.id;
    EXPECT_EQ(ids, (QStringList{"e5", "e4", "e3", "e2", "e1"}));
  }
  EXPECT_EQ(summary->get(), !sold->get().isLoading());
  ASSERT_TRUE(waitUntil([&] { return summary->get(); }));
  EXPECT_FALSE(sold->get().isLoading());
  ASSERT_TRUE(waitUntil([&] { return all->get().hasValue(); }));
  EXPECT_EQ(newest->get().value().size(), 6);
}

}  // namespace
