/*
 * Checks the customer figures computed from ledger entries and customers at a fixed now: monthly
 * buyers, last dates, earliest due dates, counts, overdue count and amount, today's and this
 * month's collections, the upcoming due list and top debtors. Table cases pin each rule at its
 * edges. A seeded random run then feeds LedgerFiguresCalculator a chunked list that changes step
 * by step while the clock moves on, and compares every result with a fresh ledgerFigures walk. A
 * last test checks that the calculator returns the previous map itself when a change leaves that
 * map untouched.
 */
#include <gtest/gtest.h>

#include "features/customers/application/customer_figures.h"

#include <random>

using namespace zentrova;

namespace {

// "Now" is Sunday 15 March 2026, 10:00 local time.
const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 0));

// Takes the month first and the year last, defaulting to 2026, so most cases give just a month and
// a day.
QDateTime at(int month, int day, int hour = 12, int minute = 0, int year = 2026) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// The id joins the customer id, the epoch milliseconds and the amount, so entries that differ in
// any of these get different ids.
LedgerTransaction entry(const QString& customerId, TransactionType type, double amount, const QDateTime& date,
                        std::optional<QDateTime> due = std::nullopt) {
  LedgerTransaction t;
  t.id = customerId + QString::number(date.toMSecsSinceEpoch()) + QString::number(amount);
  t.customerId = customerId;
  t.type = type;
  t.amount = amount;
  t.date = date;
  t.dueDate = due;
  return t;
}
LedgerTransaction debt(const QString& c, double amount, const QDateTime& date, std::optional<QDateTime> due = std::nullopt) {
  return entry(c, TransactionType::debt, amount, date, due);
}
LedgerTransaction payment(const QString& c, double amount, const QDateTime& date) {
  return entry(c, TransactionType::payment, amount, date);
}
Customer customer(const QString& id, double balance) {
  Customer c;
  c.id = id;
  c.name = id;
  c.balance = balance;
  return c;
}

// On empty input every figure is empty or zero, and the today summary equals its default.
TEST(CustomerFigures, NothingYetGivesZeros) {
  const QList<LedgerTransaction> none;
  const QList<Customer> nobody;
  EXPECT_TRUE(customersBoughtThisMonth(none, kNow).isEmpty());
  EXPECT_TRUE(customerLastTransactionDates(none).isEmpty());
  EXPECT_TRUE(customerDueDates(none).isEmpty());
  EXPECT_EQ(overdueCustomerCount(nobody, {}, kNow), 0);
  EXPECT_EQ(overdueAmount(nobody, {}, kNow), 0.0);
  EXPECT_EQ(todayCollections(none, kNow), 0.0);
  EXPECT_EQ(todayTransactionsSummary(none, kNow), TodayTransactionsSummary{});
  EXPECT_TRUE(customerTransactionCounts(none).isEmpty());
  EXPECT_TRUE(upcomingDueEntries(nobody, {}).isEmpty());
  EXPECT_TRUE(topDebtors(nobody).isEmpty());
  EXPECT_EQ(thisMonthCollections(none, kNow), 0.0);
}

// An active customer is overdue when its balance is above zero and its earliest due date is at or
// before now. "other" has a balance of 10 but no due date, so it never counts. The overdue amount
// is the balance, not the debt.
TEST(CustomerFigures, Overdue) {
  struct Case {
    const char* name;
    double balance;
    QList<LedgerTransaction> entries;
    bool overdue;
  };
  const QDateTime startOfToday(QDate(2026, 3, 15), QTime(0, 0));
  // Due dates come only from debts, and payments never clear them. In the seventh case the 2025
  // debt was paid off, yet its February 2025 due date stays the earliest and makes the 20 still
  // owed overdue.
  const std::vector<Case> cases = {
      {"owes, due yesterday", 50, {debt("c", 50, at(3, 1), at(3, 14, 0))}, true},
      {"paid up, due yesterday", 0, {debt("c", 50, at(3, 1), at(3, 14, 0))}, false},
      {"in credit, due yesterday", -5, {debt("c", 50, at(3, 1), at(3, 14, 0))}, false},
      {"owes, due tomorrow", 50, {debt("c", 50, at(3, 1), at(3, 16, 0))}, false},
      {"owes, due today (start of the day)", 50, {debt("c", 50, at(3, 1), startOfToday)}, true},
      {"owes, no due date", 50, {debt("c", 50, at(3, 1))}, false},
      {"the earliest due date counts, however long ago it was paid",
       20,
       {debt("c", 100, at(1, 2, 12, 0, 2025), at(2, 1, 0, 0, 2025)), payment("c", 100, at(3, 1, 12, 0, 2025)),
        debt("c", 20, at(3, 10), at(4, 10, 0))},
       true},
      {"a collection's due date is ignored", 50, {entry("c", TransactionType::payment, 5, at(3, 1), at(3, 1, 0)), debt("c", 50, at(3, 2), at(4, 1, 0))}, false},
  };
  for (const auto& c : cases) {
    const auto due = customerDueDates(c.entries);
    const QList<Customer> customers{customer("c", c.balance), customer("other", 10)};
    EXPECT_EQ(overdueCustomerCount(customers, due, kNow), c.overdue ? 1 : 0) << c.name;
    EXPECT_EQ(overdueAmount(customers, due, kNow), c.overdue ? c.balance : 0.0) << c.name;
  }
}

// todayCollections takes payments dated on now's day, so only a's 30 counts and tomorrow's 11 does
// not. thisMonthCollections takes payments anywhere in March 2026, tomorrow included: 30 + 20 + 11
// = 61. The today summary adds today's debts and payments, 100 + 30 over 2 entries.
// customersBoughtThisMonth lists customers with a debt this month, skipping the empty id.
TEST(CustomerFigures, TodayAndThisMonth) {
  const QList<LedgerTransaction> all = {
      payment("a", 30, at(3, 15, 9)),                 // today
      debt("b", 100, at(3, 15, 0, 0)),                // today, first minute
      payment("a", 20, at(3, 2)),                     // this month
      payment("c", 5, at(2, 28, 23, 59)),             // last month
      debt("d", 70, at(2, 28, 23, 59)),               // last day of the previous month
      debt("e", 1, at(3, 1, 0, 0)),                   // first minute of this month
      debt("f", 9, at(3, 15, 12, 0, 2025)),           // same day a year ago
      payment("g", 11, at(3, 16, 0, 0)),              // tomorrow
      entry("", TransactionType::debt, 3, at(3, 3)),  // no customer id
  };
  EXPECT_EQ(todayCollections(all, kNow), 30.0);
  EXPECT_EQ(thisMonthCollections(all, kNow), 61.0) << "month of now, the 16th included";
  EXPECT_EQ(todayTransactionsSummary(all, kNow), (TodayTransactionsSummary{130.0, 2}));
  EXPECT_EQ(customersBoughtThisMonth(all, kNow), (QSet<QString>{"b", "e"}));
}

// The last date is the latest entry of any type, so for a it is the payment on the 12th. The due
// date is the earliest among a's debts (20 March, 1 April, 1 May). b's debt has none, so b is
// absent. Counts include both types.
TEST(CustomerFigures, PerCustomerMaps) {
  const QList<LedgerTransaction> all = {
      debt("a", 10, at(3, 10), at(4, 1, 0)), payment("a", 5, at(3, 12)), debt("a", 10, at(3, 11), at(3, 20, 0)),
      debt("a", 1, at(3, 1), at(5, 1, 0)),   debt("b", 4, at(2, 1)),     payment("b", 4, at(2, 2)),
  };
  EXPECT_EQ(customerLastTransactionDates(all), (CustomerDateMap{{"a", at(3, 12)}, {"b", at(2, 2)}}));
  EXPECT_EQ(customerDueDates(all), (CustomerDateMap{{"a", at(3, 20, 0)}}));
  EXPECT_EQ(customerTransactionCounts(all), (QHash<QString, int>{{"a", 4}, {"b", 2}}));

  // Without the debt that carries the earliest due date, the next one takes its place.
  QList<LedgerTransaction> afterTrash = all;
  // Index 2 is a's debt due on 20 March.
  afterTrash.removeAt(2);
  EXPECT_EQ(customerDueDates(afterTrash).value("a"), at(4, 1, 0));
}

// upcomingDueEntries keeps active customers with both a due date and a positive balance, earliest
// first whether past or not. c has no debt, x is not a customer, and e has no due date. topDebtors
// lists customers with a positive balance by descending balance, and the tie between b and d may
// come in either order.
TEST(CustomerFigures, DueListAndTopDebtors) {
  const QList<Customer> customers = {customer("a", 10), customer("b", 30), customer("c", 0), customer("d", 30),
                                     customer("e", 5)};
  const CustomerDateMap due = {{"a", at(4, 1, 0)}, {"b", at(1, 5, 0)}, {"c", at(3, 1, 0)}, {"d", at(3, 20, 0)}, {"x", at(1, 1, 0)}};
  const auto upcoming = upcomingDueEntries(customers, due);
  QStringList order;
  for (const auto& u : upcoming) order << u.customer->id;
  EXPECT_EQ(order, QStringList({"b", "d", "a"})) << "past dates too, earliest first; no due date or no debt: left out";
  EXPECT_EQ(upcoming[0].dueDate, at(1, 5, 0));

  const auto top = topDebtors(customers);
  ASSERT_EQ(top.size(), 4);
  EXPECT_EQ((QSet<QString>{top[0]->id, top[1]->id}), (QSet<QString>{"b", "d"})) << "equal balances, both in";
  EXPECT_EQ(top[2]->id, "a");
  EXPECT_EQ(top[3]->id, "e");
}

TEST(CustomerFigures, EntriesOfTrashedCustomersCountOnlyWhereEntriesDo) {
  // "gone" is in the trash: it is not among the active customers, but its entries are.
  const QList<LedgerTransaction> all = {payment("gone", 25, at(3, 15, 8)), debt("gone", 80, at(3, 1), at(3, 5, 0)),
                                        debt("here", 10, at(3, 2), at(3, 6, 0))};
  const QList<Customer> active = {customer("here", 10)};
  // Entry-based figures still see "gone", but customer-based ones see only "here": one overdue
  // customer with 10 owed.
  const auto due = customerDueDates(all);
  EXPECT_EQ(todayCollections(all, kNow), 25.0);
  EXPECT_EQ(customerTransactionCounts(all).value("gone"), 2);
  EXPECT_EQ(overdueCustomerCount(active, due, kNow), 1);
  EXPECT_EQ(overdueAmount(active, due, kNow), 10.0);
  EXPECT_EQ(upcomingDueEntries(active, due).size(), 1);
  EXPECT_EQ(topDebtors(active).size(), 1);
}

// Compares every field exactly, doubles included; the where text names the seed and step of a
// failure.
void expectSameFigures(const LedgerFigures& got, const LedgerFigures& want, const QString& where) {
  const std::string at = where.toStdString();
  EXPECT_EQ(got.customersBoughtThisMonth, want.customersBoughtThisMonth) << at;
  EXPECT_EQ(got.customerLastTransactionDates, want.customerLastTransactionDates) << at;
  EXPECT_EQ(got.customerDueDates, want.customerDueDates) << at;
  EXPECT_EQ(got.customerTransactionCounts, want.customerTransactionCounts) << at;
  // The same sums in the same order: equal to the last bit.
  EXPECT_EQ(got.todayCollections, want.todayCollections) << at;
  EXPECT_EQ(got.thisMonthCollections, want.thisMonthCollections) << at;
  EXPECT_EQ(got.todayTransactionsSummary, want.todayTransactionsSummary) << at;
}

// A live list changes a chunk at a time: new entries go into the last chunk (or a new one), an
// edit or a trash replaces the one chunk it touches, and every other chunk stays shared. The
// calculator, fed each list in turn while the clock moves on, gives what one walk gives.
TEST(CustomerFigures, CalculatorFollowsChangesAndTheClock) {
  // Each case seeds its own generator, so a failure can be replayed from the seed and step it
  // prints. The chunk size and the number of customers set how often chunks fill and how one
  // customer's entries spread across chunks.
  struct Case {
    unsigned seed;
    int customers;
    qsizetype chunkSize;
    int steps;
    bool invalidDates;  // now and then a due date that is not a valid time
  };
  // Case 4 mixes in invalid due dates, and case 5 has a single customer with chunks of three.
  const Case cases[] = {{1, 3, 4, 300, false}, {2, 20, 16, 400, false}, {3, 50, 64, 300, false},
                        {4, 8, 8, 200, true},  {5, 1, 3, 200, false}};
  for (const Case& c : cases) {
    std::mt19937 rng(c.seed);
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    QDateTime now(QDate(2026, 1, 30), QTime(22, 0));
    int serial = 0;
    auto randomEntry = [&] {
      // Dates from two months back to a day ahead, on the hour, so equal dates happen.
      const QDateTime date = now.addSecs(3600LL * (pick(24 * 62) - 24 * 60));
      std::optional<QDateTime> due;
      // A third of the entries get a due date at midnight, from 5 days before to 34 days after the
      // entry's day.
      if (pick(3) == 0) due = QDateTime(date.date().addDays(pick(40) - 5), QTime(0, 0));
      if (c.invalidDates && pick(25) == 0) due = QDateTime();
      LedgerTransaction t = entry("c" + QString::number(pick(c.customers)),
                                  pick(3) == 0 ? TransactionType::payment : TransactionType::debt, 0.1 * (1 + pick(1000)), date, due);
      // Ids are serial, so every new entry is distinct, and an edit below keeps the old id.
      t.id = QString::number(++serial);
      return t;
    };
    std::vector<LedgerTransactionList::ChunkPtr> chunks;
    LedgerFiguresCalculator calculator;
    for (int step = 0; step < c.steps; ++step) {
      // While there are no chunks, every step adds. Otherwise half the steps add, three in ten
      // edit and two in ten trash.
      const int op = chunks.empty() ? 0 : pick(10);
      if (op < 5) {  // add
        // A full or missing last chunk starts a new one. Otherwise the last chunk is copied, grown
        // and replaced, so lists built earlier never see the change.
        if (chunks.empty() || chunks.back()->size() >= c.chunkSize) {
          chunks.push_back(std::make_shared<const QList<LedgerTransaction>>(QList<LedgerTransaction>{randomEntry()}));
        } else {
          auto grown = *chunks.back();
          grown.append(randomEntry());
          chunks.back() = std::make_shared<const QList<LedgerTransaction>>(std::move(grown));
        }
      } else {  // edit or trash one entry of one chunk
        auto& chunk = chunks[static_cast<std::size_t>(pick(static_cast<int>(chunks.size())))];
        auto changed = *chunk;
        const auto i = static_cast<qsizetype>(pick(static_cast<int>(changed.size())));
        if (op < 8) {
          const QString id = changed[i].id;
          changed[i] = randomEntry();
          changed[i].id = id;
        } else {
          changed.removeAt(i);
        }
        chunk = std::make_shared<const QList<LedgerTransaction>>(std::move(changed));
        // A trash can empty a chunk. Empty chunks are dropped, so fromChunks only ever receives
        // chunks that hold entries.
        std::erase_if(chunks, [](const auto& k) { return k->isEmpty(); });
      }
      // From the start at 30 January 22:00, these jumps soon cross a midnight and the month's end,
      // which changes what counts as today and this month.
      if (pick(4) == 0) now = now.addSecs(60LL * pick(60 * 30));  // up to 30 hours on
      const auto list = LedgerTransactionList::fromChunks(chunks);
      expectSameFigures(calculator.compute(list, now), ledgerFigures(list, now),
                        QString("seed %1, step %2").arg(c.seed).arg(step));
      // Stops at the first mismatch, so one fault does not repeat through every later step.
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace

namespace {

// A payment changes counts and last dates only: the due dates stay the
// very map of the last result, so whoever compares them does so at no cost.
TEST(CustomerFigures, CalculatorKeepsTheMapsAChangeDidNotTouch) {
  const QDateTime now(QDate(2026, 1, 30), QTime(12, 0));
  std::vector<LedgerTransactionList::ChunkPtr> chunks{std::make_shared<const QList<LedgerTransaction>>(QList<LedgerTransaction>{
      entry("a", TransactionType::debt, 10, now.addDays(-1), QDateTime(QDate(2026, 2, 5), QTime(0, 0))),
      entry("b", TransactionType::debt, 20, now.addDays(-2))})};
  LedgerFiguresCalculator calculator;
  const LedgerFigures first = calculator.compute(LedgerTransactionList::fromChunks(chunks), now);
  // The added chunk holds only a payment, which changes b's count and last date but no due date.
  chunks.push_back(std::make_shared<const QList<LedgerTransaction>>(
      QList<LedgerTransaction>{entry("b", TransactionType::payment, 5, now.addSecs(-60))}));
  const auto list = LedgerTransactionList::fromChunks(chunks);
  const LedgerFigures second = calculator.compute(list, now);
  expectSameFigures(second, ledgerFigures(list, now), "after a payment");
  // The due-date map shares its data with the first result, while the counts were rebuilt.
  EXPECT_TRUE(second.customerDueDates.isSharedWith(first.customerDueDates));
  EXPECT_FALSE(second.customerTransactionCounts.isSharedWith(first.customerTransactionCounts));
  // first still holds b's count from before the payment, so building the new result did not change
  // it.
  EXPECT_EQ(first.customerTransactionCounts.value("b"), 1) << "the last result is left as it was";
}

}  // namespace
