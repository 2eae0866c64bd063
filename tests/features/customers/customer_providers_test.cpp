/*
 * Checks that CustomerProviders derives its figures for one business from live ledger streams:
 * overdue counts and sums, collections, summaries, per-customer maps and lists. Each test seeds
 * entries through the fixture's repository, builds the providers and takes handles. It then waits,
 * because values arrive from snapshots asynchronously and read as empty before the first one.
 * While the handles stay alive, tests write, delete, damage entries and switch business to see
 * which figures recompute and when. The clock is a manual one, so time moves only when a test sets
 * or advances it.
 */
#include "features/customers/application/customer_providers.h"
#include "ledger_fixture.h"

using namespace zentrova;
using namespace zentrova::docstore;
using zentrova::testing::drainEvents;
using zentrova::testing::waitUntil;

namespace {

class CustomerProvidersTest : public zentrova::testing::LedgerFixture {
 protected:
  // Every test starts with two customers, c1 and c2, both at zero balance.
  void SetUp() override {
    putCustomer("c1", "Ali", 0);
    putCustomer("c2", "Veli", 0);
  }
  // True once both the customers stream and the all-transactions stream hold a value. Tests use it
  // to know the inputs have arrived before checking that a figure stayed unchanged.
  bool loaded(CustomerProviders& p) {
    return p.customersStreamProvider()->get().hasValue() && p.allTransactionsStreamProvider()->get().hasValue();
  }
};

TEST_F(CustomerProvidersTest, FiguresFollowTheLedger) {
  // The due date lies before the fixture clock's now, so c1 counts as overdue once the snapshot
  // arrives.
  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt, .amount = 50.0,
                       .dueDate = QDateTime(QDate(2026, 3, 14), QTime(0, 0))});
  CustomerProviders p(*db, kBusiness, clock);
  auto overdue = p.overdueCustomerCountProvider();
  auto overdueSum = p.overdueAmountProvider();
  auto today = p.todayCollectionsProvider();
  auto month = p.thisMonthCollectionsProvider();
  auto summary = p.todayTransactionsSummaryProvider();
  auto bought = p.customersBoughtThisMonthProvider();
  auto counts = p.customerTransactionCountsProvider();
  auto last = p.customerLastTransactionDatesProvider();
  auto upcoming = p.upcomingDueEntriesProvider();
  auto top = p.topDebtorsProvider();

  // Before the first snapshot everything counts as empty.
  EXPECT_EQ(overdue->get(), 0);
  // A default-constructed summary is the empty value every figure shows before data arrives.
  EXPECT_EQ(summary->get(), TodayTransactionsSummary{});
  EXPECT_TRUE(counts->get().isEmpty());

  ASSERT_TRUE(waitUntil([&] { return overdue->get() == 1; }));
  EXPECT_EQ(overdueSum->get(), 50.0);
  // The summary counts debts too: a 50 total over 1 entry.
  EXPECT_EQ(summary->get(), (TodayTransactionsSummary{50.0, 1}));
  EXPECT_EQ(bought->get(), QSet<QString>{"c1"});
  // The entry was added without a date, so its time is the clock's now.
  EXPECT_EQ(last->get().value("c1"), clock->now());
  ASSERT_EQ(upcoming->get().size(), 1);
  EXPECT_EQ(upcoming->get()[0].customer->id, "c1");
  ASSERT_EQ(top->get().size(), 1);

  // Moving the clock a minute gives the second entry a later time than the first.
  clock->advanceSecs(60);
  repo.addTransaction({.customerId = "c2", .type = TransactionType::payment, .amount = 20.0});
  // Collections count only payments, so today is 20, not 70. The summary adds both entries: 50 +
  // 20 = 70 over 2.
  ASSERT_TRUE(waitUntil([&] { return today->get() == 20.0; }));
  EXPECT_EQ(month->get(), 20.0);
  EXPECT_EQ(summary->get(), (TodayTransactionsSummary{70.0, 2}));
  EXPECT_EQ(counts->get(), (QHash<QString, int>{{"c1", 1}, {"c2", 1}}));

  // A trashed customer leaves the customer figures; its entries stay in the entry figures.
  repo.deleteCustomer("c1");
  // Deleting c1 drops it from the customer-based figures: the overdue count and sum, upcoming dues
  // and top debtors.
  ASSERT_TRUE(waitUntil([&] { return overdue->get() == 0; }));
  EXPECT_EQ(overdueSum->get(), 0.0);
  EXPECT_TRUE(upcoming->get().isEmpty());
  EXPECT_TRUE(top->get().isEmpty());
  // Entry-based figures still count c1's entry: one transaction for c1, and 2 in the summary.
  EXPECT_EQ(counts->get().value("c1"), 1);
  EXPECT_EQ(summary->get().count, 2);
}

TEST_F(CustomerProvidersTest, TrashingTheEarliestDebtMovesTheDueDate) {
  const QDateTime first(QDate(2026, 3, 1), QTime(0, 0)), second(QDate(2026, 4, 1), QTime(0, 0));
  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt, .amount = 10.0, .dueDate = first});
  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt, .amount = 10.0, .dueDate = second});
  CustomerProviders p(*db, kBusiness, clock);
  auto due = p.customerDueDatesProvider();
  // The due date shown for a customer is its earliest debt due date, here 1 March rather than 1
  // April.
  ASSERT_TRUE(waitUntil([&] { return due->get().value("c1") == first; }));
  // Deletes only the entry whose due date is the earlier one, leaving the April debt.
  for (const auto& d : entries("c1").get())
    if (d.getDateTime("dueDate") == first) repo.deleteTransaction("c1", d.id());
  ASSERT_TRUE(waitUntil([&] { return due->get().value("c1") == second; }));
}

TEST_F(CustomerProvidersTest, FiguresStayUntilTheirSourcesChange) {
  // One minute before midnight on the last day of a month, so a two-minute step crosses both the
  // day and the month.
  clock->set(QDateTime(QDate(2026, 3, 31), QTime(23, 59)));
  repo.addTransaction({.customerId = "c1", .type = TransactionType::payment, .amount = 15.0});
  CustomerProviders p(*db, kBusiness, clock);
  auto today = p.todayCollectionsProvider();
  auto month = p.thisMonthCollectionsProvider();
  ASSERT_TRUE(waitUntil([&] { return today->get() == 15.0 && month->get() == 15.0; }));

  clock->advanceSecs(120);  // 1 April, 00:01: nothing recomputes on its own
  // Pending events run but nothing recomputes: the figures depend on their source streams, not on
  // the clock.
  drainEvents();
  EXPECT_EQ(today->get(), 15.0);
  EXPECT_EQ(month->get(), 15.0);

  repo.addTransaction({.customerId = "c2", .type = TransactionType::payment, .amount = 4.0});
  // The new payment triggers a recompute dated 1 April. The March payment of 15 drops out of both
  // today and this month, leaving 4 in each.
  ASSERT_TRUE(waitUntil([&] { return today->get() == 4.0; }));
  EXPECT_EQ(month->get(), 4.0);
}

TEST_F(CustomerProvidersTest, OverdueFiguresRecomputeWhenEntriesChangeThoughTheDueDatesDoNot) {
  // The due date is one the fixture clock has not reached yet, so the customer starts out not
  // overdue.
  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt, .amount = 50.0,
                       .dueDate = QDateTime(QDate(2026, 3, 16), QTime(0, 0))});
  CustomerProviders p(*db, kBusiness, clock);
  auto overdue = p.overdueCustomerCountProvider();
  auto overdueSum = p.overdueAmountProvider();
  ASSERT_TRUE(waitUntil([&] { return loaded(p); }));
  // Lets any pending recompute finish before the figure is checked as 0.
  drainEvents();
  EXPECT_EQ(overdue->get(), 0);

  // Two days on, an entry arrives that changes neither a customer nor a due date.
  clock->advanceSecs(2 * 86400);
  // Written with raw store calls as a payment for c2, so neither the customers nor c1's due date
  // change. Overdue still recomputes against the advanced clock and finds the 50 debt past due.
  entries("c2").doc("other").set({{"type", "payment"}, {"amount", 5.0}, {"uid", kBusiness},
                                  {"date", Timestamp::fromDateTime(clock->now())}});
  ASSERT_TRUE(waitUntil([&] { return overdue->get() == 1; }));
  EXPECT_EQ(overdueSum->get(), 50.0);
}

TEST_F(CustomerProvidersTest, ADamagedEntryIsLeftOutAndNamedWhileTheFiguresCountTheRest) {
  repo.addTransaction({.customerId = "c1", .type = TransactionType::payment, .amount = 15.0});
  CustomerProviders p(*db, kBusiness, clock);
  auto all = p.allTransactionsStreamProvider();
  auto mine = p.transactionsStreamProvider("c2");
  auto today = p.todayCollectionsProvider();
  ASSERT_TRUE(waitUntil([&] { return today->get() == 15.0 && mine->get().hasValue(); }));

  // A damaged entry is left out of the lists and named in them; the figures count the rest,
  // and entries after it still come in.
  entries("c2").doc("bad").set({{"uid", kBusiness}, {"date", Timestamp{clock->nowMicros()}}, {"amount", "çok"}, {"type", "payment"}});
  repo.addTransaction({.customerId = "c2", .type = TransactionType::payment, .amount = 2.0});
  // 15 + 2 = 17: the damaged entry is left out, and the valid entry written after it still counts.
  ASSERT_TRUE(waitUntil([&] { return today->get() == 17.0; }));
  ASSERT_TRUE(waitUntil([&] { return mine->get().hasValue() && mine->get().value().size() == 1; }));
  // Both the all-entries list and c2's list keep their value and name the damaged document among
  // their unreadable records, by full path and reason, rather than turning into an error.
  for (const auto* list : {&all->get(), &mine->get()}) {
    EXPECT_FALSE(list->hasError());
    ASSERT_EQ(list->value().unreadable().size(), 1);
    const UnreadableRecord& r = list->value().unreadable().records()[0];
    EXPECT_EQ(r.path, "businesses/" + QString(kBusiness) + "/customers/c2/transactions/bad");
    EXPECT_EQ(r.why, "'amount' alanının türü beklenmedik");
  }
  // Two readable entries remain across the business: c1's 15 and c2's 2.
  EXPECT_EQ(all->get().value().size(), 2);

  // Storing a numeric amount makes the entry readable again: 17 + 5 = 22, and no unreadable
  // records remain.
  entries("c2").doc("bad").update({{"amount", 5.0}});
  ASSERT_TRUE(waitUntil([&] { return today->get() == 22.0; }));
  EXPECT_TRUE(all->get().value().unreadable().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return mine->get().value().size() == 2; }));
  EXPECT_TRUE(mine->get().value().unreadable().isEmpty());
}

TEST_F(CustomerProvidersTest, BusinessChangeKeepsTheOldListsUntilTheNewOnesArrive) {
  repo.addTransaction({.customerId = "c1", .type = TransactionType::payment, .amount = 15.0});
  // A second business with its own customer and a 7.0 payment gives the switch something different
  // to load.
  db->doc("businesses/654321/customers/x").set({{"name", "Xavier"}, {"balance", 0.0}});
  CustomerRepository other(*db, QString("654321"));
  other.addTransaction({.customerId = "x", .type = TransactionType::payment, .amount = 7.0});

  CustomerProviders p(*db, kBusiness, clock);
  auto today = p.todayCollectionsProvider();
  auto customers = p.customersStreamProvider();
  auto mine = p.transactionsStreamProvider("c1");
  ASSERT_TRUE(waitUntil([&] { return today->get() == 15.0 && customers->get().hasValue() && mine->get().hasValue(); }));
  EXPECT_EQ(customers->get().value().size(), 2);

  // The repository switches at once, but figures keep their old values until snapshots for the new
  // business arrive.
  p.setBusinessId(QString("654321"));
  EXPECT_EQ(p.customerRepositoryProvider().businessId(), "654321");
  EXPECT_EQ(today->get(), 15.0) << "until the new list arrives";
  ASSERT_TRUE(waitUntil([&] { return today->get() == 7.0; }));
  // c1 does not exist under the new business, so its entry list becomes empty.
  ASSERT_TRUE(waitUntil([&] { return customers->get().value().size() == 1 && mine->get().value().isEmpty(); }));

  // With no id the repository falls back to "anonymous", which has no payments here, so today's
  // collections fall to 0.
  p.setBusinessId(std::nullopt);
  EXPECT_EQ(p.customerRepositoryProvider().businessId(), "anonymous");
  ASSERT_TRUE(waitUntil([&] { return today->get() == 0.0; }));
}

TEST_F(CustomerProvidersTest, FamiliesAreCachedAndBadIdsBecomeErrors) {
  CustomerProviders p(*db, kBusiness, clock);
  // Per-id providers are cached: the same id returns the same handle and different ids return
  // different ones.
  EXPECT_EQ(p.customerStreamProvider("c1"), p.customerStreamProvider("c1"));
  EXPECT_NE(p.transactionsStreamProvider("c1"), p.transactionsStreamProvider("c2"));
  // An id containing a slash is not a single path segment, so the provider holds an error and no
  // value.
  auto bad = p.transactionsStreamProvider("a/b");
  EXPECT_TRUE(bad->get().hasError());
  EXPECT_FALSE(bad->get().hasValue());
  auto one = p.customerStreamProvider("c1");
  // Waits for the single-customer stream to deliver c1.
  ASSERT_TRUE(waitUntil([&] { return one->get().hasData(); }));
  EXPECT_EQ(one->get().value()->name, "Ali");
}

}  // namespace
