/*
 * Checks the feed logic behind the transactions screen against a fixed now (Wednesday 11 March
 * 2026). It covers the filter state's active count and chips, filterFeed's date and due tests at
 * their edges, and sortFeed's orders. It also covers grouping the shown entries into one row per
 * customer, either through debtorRows or through a DebtorCollector fed during filterFeed's own
 * walk. Further tests check that a chunked list read whole matches the same rows listed one by
 * one, that kept CustomerPlaces change no result, and that balance figures, the side panel and the
 * per-chunk AuthorNames come out as expected.
 */
#include "features/customers/application/transactions_feed_logic.h"

#include <gtest/gtest.h>

namespace zentrova {
namespace {

// Wednesday 11 March 2026, 15:00.
const QDateTime kNow(QDate(2026, 3, 11), QTime(15, 0));

// Defaults to 12:00, so a date given by day alone falls mid-day, away from the day edges.
QDateTime at(int y, int m, int d, int h = 12, int min = 0, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}

LedgerTransaction entry(const QString& id, TransactionType type, const QDateTime& date, double amount,
                        const QString& customerId, std::optional<QDateTime> due = std::nullopt,
                        std::optional<QString> name = std::nullopt) {
  LedgerTransaction e;
  e.id = id;
  e.type = type;
  e.date = date;
  e.amount = amount;
  e.customerId = customerId;
  e.dueDate = due;
  e.customerName = name;
  // Only payments get a method (cash). Debts have none, which is why the cash filter later keeps
  // only p1.
  if (type == TransactionType::payment) e.paymentMethod = PaymentMethod::cash;
  return e;
}
const auto kDebt = TransactionType::debt;
const auto kPay = TransactionType::payment;

// Reads through pointerList, which whole and listed rows both answer in the same way.
QStringList ids(const LedgerRows& rows) {
  QStringList out;
  for (const LedgerTransaction* e : rows.pointerList()) out << e->id;
  return out;
}

Customer customer(const QString& id, double balance, const QString& name = {}) {
  Customer c;
  c.id = id;
  c.name = name.isEmpty() ? id : name;
  c.balance = balance;
  return c;
}

TEST(TransactionsFeedFilterStateTest, CountsAndChips) {
  // The defaults have nothing active. Each case applies its Changes on top of them.
  const auto& d = TransactionsFeedFilterState::defaults();
  EXPECT_TRUE(d.isEmpty());
  EXPECT_EQ(d.activeCount(), 0);
  struct Case {
    const char* what;
    TransactionsFeedFilterState::Changes c;
    int count;
    QStringList chips;
  };
  TransactionsFeedFilterState::Changes minOnly;
  minOnly.minAmount = 99.5;
  TransactionsFeedFilterState::Changes maxOnly;
  maxOnly.maxAmount = 500;
  TransactionsFeedFilterState::Changes oldest;
  oldest.sortOption = TransactionSortOption::oldest;
  TransactionsFeedFilterState::Changes every;
  every.typeFilter = TransactionTypeFilter::payment;
  every.dateFilter = TransactionDateFilter::custom;
  every.customDateRange = CustomerDayRange{QDate(2026, 3, 1), QDate(2026, 3, 3)};
  every.dueStatus = TransactionDueStatus::overdue;
  every.customerId = "c1";
  every.customerName = "Ali";
  every.minAmount = 12.5;
  every.maxAmount = 20;
  every.paymentMethod = PaymentMethod::check;
  every.performedBy = "Ayşe";
  every.sortOption = TransactionSortOption::mostOverdue;
  // Amount chips round to whole lira: 99.5 shows as 100 and 12.5 as 13. "every" sets ten fields
  // but counts 8, because date filter and range make one chip, customer id and name make one, and
  // min and max make one.
  const Case cases[] = {
      {"minimum alone", minOnly, 1, {"100₺ - "}},
      {"maximum alone", maxOnly, 1, {" - 500₺"}},
      {"sort alone", oldest, 1, {"Sıralama: En Eski"}},
      {"everything", every, 8,
       {"Tür: Tahsilat", "01.03.2026 - 03.03.2026", "Vade: Vadesi Geçti", "Ali", "13₺ - 20₺", "Ödeme: Çek",
        "Yapan: Ayşe", "Sıralama: Vadesi En Çok Geçen"}},
  };
  for (const Case& c : cases) {
    const auto s = d.copyWith(c.c);
    EXPECT_EQ(s.activeCount(), c.count) << c.what;
    EXPECT_FALSE(s.isEmpty()) << c.what;
    QStringList labels;
    for (const auto& chip : s.activeChips()) labels << chip.label;
    EXPECT_EQ(labels, c.chips) << c.what;
  }
  const auto full = d.copyWith(every);
  const auto chips = full.activeChips();
  // Each chip's reset clears every field behind it: the date chip clears the range, the customer
  // chip clears the name, and the amount chip clears both bounds.
  EXPECT_FALSE(chips[1].reset().customDateRange) << "the date chip drops the range";
  EXPECT_FALSE(chips[3].reset().customerName);
  EXPECT_FALSE(chips[4].reset().minAmount || chips[4].reset().maxAmount);
}

TEST(TransactionsFeedLogicTest, DateAndDueTestsOnTheirEdges) {
  const CustomerDayRange march1to3{QDate(2026, 3, 1), QDate(2026, 3, 3)};
  struct DateCase {
    const char* what;
    QDateTime date;
    TransactionDateFilter filter;
    std::optional<CustomerDayRange> range;
    bool passes;
  };
  // With now on Wednesday 11 March, the week starts Monday 9 March 00:00 and has no end (1 May
  // passes). The month stops before 1 April. A custom range keeps its end day up to 23:59:59.000
  // but not half a second later.
  const DateCase dates[] = {
      {"today, this morning", at(2026, 3, 11, 0), TransactionDateFilter::today, {}, true},
      {"today, tomorrow", at(2026, 3, 12, 0), TransactionDateFilter::today, {}, false},
      {"week, Monday 00:00", at(2026, 3, 9, 0), TransactionDateFilter::week, {}, true},
      {"week, later", at(2026, 5, 1), TransactionDateFilter::week, {}, true},
      {"week, Sunday before", at(2026, 3, 8, 23, 59, 59), TransactionDateFilter::week, {}, false},
      {"month, next month", at(2026, 4, 1, 0), TransactionDateFilter::month, {}, false},
      {"range end 23:59:59", at(2026, 3, 3, 23, 59, 59), TransactionDateFilter::custom, march1to3, true},
      {"range end 23:59:59.500", at(2026, 3, 3, 23, 59, 59, 500), TransactionDateFilter::custom, march1to3, false},
      {"range start", at(2026, 3, 1, 0), TransactionDateFilter::custom, march1to3, true},
      {"before range", at(2026, 2, 28, 23, 59), TransactionDateFilter::custom, march1to3, false},
  };
  for (const DateCase& c : dates) {
    TransactionsFeedFilterState f;
    f.dateFilter = c.filter;
    f.customDateRange = c.range;
    const LedgerTransactionList one{entry("e", kDebt, c.date, 100, "c1")};
    EXPECT_EQ(filterFeed(one, {}, f, kNow).size() == 1, c.passes) << c.what;
  }

  struct DueCase {
    const char* what;
    std::optional<QDateTime> due;
    TransactionDueStatus status;
    bool passes;
  };
  // Due today runs from today 00:00 to the day's end. Overdue means due before today 00:00, and
  // not yet due starts tomorrow 00:00. An entry without a due date passes only noDueDate and all.
  const DueCase dues[] = {
      {"due today 00:00 is due today", at(2026, 3, 11, 0), TransactionDueStatus::dueToday, true},
      {"due today 00:00 is not overdue", at(2026, 3, 11, 0), TransactionDueStatus::overdue, false},
      {"due today 23:00 is due today", at(2026, 3, 11, 23), TransactionDueStatus::dueToday, true},
      {"due yesterday is overdue", at(2026, 3, 10, 23, 59), TransactionDueStatus::overdue, true},
      {"due tomorrow not yet", at(2026, 3, 12, 0), TransactionDueStatus::notYetDue, true},
      {"due tomorrow is not today", at(2026, 3, 12, 0), TransactionDueStatus::dueToday, false},
      {"none passes noDueDate", std::nullopt, TransactionDueStatus::noDueDate, true},
      {"none fails overdue", std::nullopt, TransactionDueStatus::overdue, false},
      {"none passes all", std::nullopt, TransactionDueStatus::all, true},
      {"a date fails noDueDate", at(2026, 3, 12, 0), TransactionDueStatus::noDueDate, false},
  };
  for (const DueCase& c : dues) {
    TransactionsFeedFilterState f;
    f.dueStatus = c.status;
    const LedgerTransactionList one{entry("e", kDebt, kNow, 100, "c1", c.due)};
    EXPECT_EQ(filterFeed(one, {}, f, kNow).size() == 1, c.passes) << c.what;
  }
}

TEST(TransactionsFeedLogicTest, FilterSortAndDebtorRows) {
  // Six entries, newest first. "gone" is a customer absent from the customer list below, and d5
  // has neither a customer nor a name.
  const LedgerTransactionList all{
      entry("d1", kDebt, at(2026, 3, 11, 10), 300, "a", at(2026, 3, 20), QStringLiteral("Ali")),
      entry("p1", kPay, at(2026, 3, 10), 50, "b", std::nullopt, QStringLiteral("Berk")),
      entry("d2", kDebt, at(2026, 3, 9), 20, "b", at(2026, 3, 1), QStringLiteral("Berk")),
      entry("d3", kDebt, at(2026, 3, 8), 70, "gone", at(2026, 2, 1), QStringLiteral("Silinen")),
      entry("d4", kDebt, at(2026, 3, 7), 10, "c", std::nullopt, QStringLiteral("Cem")),
      entry("d5", kDebt, at(2026, 3, 6), 15, "", std::nullopt, std::nullopt),
  };
  auto shown = [&](const QString& q, const TransactionsFeedFilterState::Changes& c) {
    const auto f = TransactionsFeedFilterState::defaults().copyWith(c);
    return ids(sortFeed(filterFeed(all, q, f, kNow), f.sortOption));
  };
  TransactionsFeedFilterState::Changes none;
  // With no changes, the default sort keeps the newest first.
  EXPECT_EQ(shown({}, none), QStringList({"d1", "p1", "d2", "d3", "d4", "d5"}));
  TransactionsFeedFilterState::Changes payments;
  payments.typeFilter = TransactionTypeFilter::payment;
  EXPECT_EQ(shown({}, payments), QStringList({"p1"}));
  TransactionsFeedFilterState::Changes cash;
  cash.paymentMethod = PaymentMethod::cash;
  EXPECT_EQ(shown({}, cash), QStringList({"p1"})) << "no debt has a method";
  TransactionsFeedFilterState::Changes overdue;
  overdue.dueStatus = TransactionDueStatus::overdue;
  // Due 1 March (d2) and 1 February (d3) are before 11 March. d1, due 20 March, is not overdue,
  // and entries without a due date fail.
  EXPECT_EQ(shown({}, overdue), QStringList({"d2", "d3"}));
  // The search matches customer names regardless of case: "BERK" finds p1 and d2.
  EXPECT_EQ(shown("BERK", none), QStringList({"p1", "d2"}));
  EXPECT_EQ(shown("0", none), QStringList()) << "amounts are not searched";
  TransactionsFeedFilterState::Changes bounds;
  bounds.minAmount = 20;
  bounds.maxAmount = 70;
  // Both bounds are inclusive: 20 (d2), 50 (p1) and 70 (d3) stay, while 300, 10 and 15 drop out.
  EXPECT_EQ(shown({}, bounds), QStringList({"p1", "d2", "d3"}));
  TransactionsFeedFilterState::Changes mostOverdue;
  mostOverdue.sortOption = TransactionSortOption::mostOverdue;
  const QStringList byDue = shown({}, mostOverdue);
  // Earliest due first: 1 February, then 1 March, then 20 March. Entries without a due date follow
  // in no fixed order, so they are compared as a set.
  EXPECT_EQ(byDue.mid(0, 3), QStringList({"d3", "d2", "d1"}));
  EXPECT_EQ(QSet<QString>(byDue.begin() + 3, byDue.end()), QSet<QString>({"p1", "d4", "d5"})) << "no due date last";

  // b's balance is negative yet it still gets a row. "gone" and the empty customer id get none.
  const CustomerList customers{customer("a", 300), customer("b", -30), customer("c", 10)};
  CustomerDateMap dueDates{{"a", at(2026, 3, 20)}, {"b", at(2026, 3, 1)}};
  auto rows = [&](TransactionSortOption sort, const LedgerRows& from) {
    QStringList out;
    // A row prints as customer id @ day of its latest shown entry.
    for (const DebtorRow& r : debtorRows(from, customers, dueDates, sort)) out << r->id + "@" + r.lastDate.toString("d");
    return out;
  };
  const LedgerRows everything = filterFeed(all, {}, {}, kNow);
  // By latest date: a (d1, day 11), b (p1, day 10), c (d4, day 7).
  EXPECT_EQ(rows(TransactionSortOption::newest, everything), QStringList({"a@11", "b@10", "c@7"}))
      << "trashed and unknown customers and entries without a customer are skipped";
  EXPECT_EQ(rows(TransactionSortOption::oldest, everything), QStringList({"c@7", "b@10", "a@11"}));
  // Amount orders go by balance: a 300, c 10, b -30; amountLow is the reverse. mostOverdue uses
  // dueDates instead: b (1 March) before a (20 March), and c has no due date so it comes last.
  EXPECT_EQ(rows(TransactionSortOption::amountHigh, everything), QStringList({"a@11", "c@7", "b@10"}));
  EXPECT_EQ(rows(TransactionSortOption::amountLow, everything), QStringList({"b@10", "c@7", "a@11"}));
  EXPECT_EQ(rows(TransactionSortOption::mostOverdue, everything), QStringList({"b@10", "a@11", "c@7"}));
  // The latest date is among the shown entries only.
  TransactionsFeedFilterState debts;
  debts.typeFilter = TransactionTypeFilter::debt;
  // With payments filtered out, b's latest date becomes d2's day 9 instead of p1's day 10.
  EXPECT_EQ(rows(TransactionSortOption::newest, filterFeed(all, {}, debts, kNow)), QStringList({"a@11", "b@9", "c@7"}));
  // Rows already reordered (by amount, oldest first) give the same rows per customer as the
  // live list's order.
  for (TransactionSortOption reorder : {TransactionSortOption::amountLow, TransactionSortOption::oldest})
    for (TransactionSortOption sort : {TransactionSortOption::newest, TransactionSortOption::amountHigh})
      EXPECT_EQ(rows(sort, sortFeed(everything, reorder)), rows(sort, everything));
  EXPECT_EQ(rows(TransactionSortOption::newest, sortFeed(filterFeed(all, {}, debts, kNow), TransactionSortOption::amountHigh)),
            QStringList({"a@11", "b@9", "c@7"}));

  // Gathered while the entries are filtered (the screen's one walk): the same rows as over the
  // filtered list, whatever the search, filter and order.
  TransactionsFeedFilterState::Changes debtsOnly;
  debtsOnly.typeFilter = TransactionTypeFilter::debt;
  // "yok" matches nothing and "i" matches several names. For every query, filter and sort, the
  // collector's finish must equal debtorRows over the filtered result.
  for (const QString& q : {QString(), QStringLiteral("BERK"), QStringLiteral("i"), QStringLiteral("yok")})
    for (const auto& c : {none, debtsOnly, overdue, bounds})
      for (TransactionSortOption sort : {TransactionSortOption::newest, TransactionSortOption::oldest,
                                         TransactionSortOption::amountHigh, TransactionSortOption::amountLow,
                                         TransactionSortOption::mostOverdue}) {
        const auto f = TransactionsFeedFilterState::defaults().copyWith(c);
        DebtorCollector collector(customers, dueDates, sort);
        const LedgerRows filtered = filterFeed(all, q, f, kNow, nullptr, &collector);
        QStringList gathered;
        for (const DebtorRow& r : collector.finish()) gathered << r->id + "@" + r.lastDate.toString("d");
        EXPECT_EQ(gathered, rows(sort, filtered)) << q.toStdString() << " " << int(sort);
      }

  // Kept instants give the same order.
  LedgerInstants instants;
  // Instants recorded during the walk are passed to sortFeed and must give the same mostOverdue
  // order as sorting without them.
  const LedgerRows kept = filterFeed(all, {}, {}, kNow, &instants);
  EXPECT_EQ(ids(sortFeed(kept, TransactionSortOption::mostOverdue, &instants)).mid(0, 3), QStringList({"d3", "d2", "d1"}));
}

// An unfiltered feed keeps no row list: read through the list's chunks, it gives what the same
// rows listed one by one give, in every order and walk.
TEST(TransactionsFeedLogicTest, AnUnfilteredFeedReadsAsTheSameRowsListed) {
  using Chunk = LedgerTransactionList::Chunk;
  auto made = [](const char* id, TransactionType type, int day, double amount, const char* customerId, const char* by) {
    // Debts fall due on day 20 minus their date's day, so later debts fall due earlier: d1 (day
    // 11) is due on day 9, and d4 (day 6) on day 14.
    LedgerTransaction e = entry(id, type, at(2026, 3, day), amount, customerId,
                                type == kDebt ? std::optional<QDateTime>(at(2026, 3, 20 - day)) : std::nullopt);
    e.createdByName = QString::fromUtf8(by);
    return e;
  };
  // Three chunks hold six entries in all, newest first across them.
  const LedgerTransactionList all = LedgerTransactionList::fromChunks(
      {std::make_shared<const Chunk>(Chunk{made("d1", kDebt, 11, 30, "a", "Zeki"), made("p1", kPay, 10, 50, "b", "Ayşe")}),
       std::make_shared<const Chunk>(Chunk{made("d2", kDebt, 9, 20, "b", "İpek")}),
       std::make_shared<const Chunk>(Chunk{made("d3", kDebt, 8, 70, "c", "Işık"), made("p2", kPay, 7, 5, "a", "Ayşe"),
                                           made("d4", kDebt, 6, 10, "a", "")})});
  // With no query and no filter, every entry passes, so the result is whole: it stands for the
  // list itself. listed holds the same entries as explicit pointers and is not whole.
  const LedgerRows whole = filterFeed(all, {}, {}, kNow);
  ASSERT_TRUE(whole.isWhole());
  std::vector<const LedgerTransaction*> each;
  for (const LedgerTransaction& e : all) each.push_back(&e);
  const LedgerRows listed(all, each);
  EXPECT_FALSE(listed.isWhole());
  ASSERT_EQ(whole.size(), all.size());
  for (qsizetype i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(whole.pointerAt(i), listed.pointerAt(i)) << i;
    // The row at i is the list's own entry at i, the same object and not a copy.
    EXPECT_EQ(&whole[i], &all.at(i)) << i;
  }
  EXPECT_EQ(whole.pointerList(), each);
  EXPECT_EQ(performerNames(whole), performerNames(listed));
  // Names come out once each, and the empty name is left out: Ayşe is on p1 and p2, while d4 has
  // "".
  EXPECT_EQ(performerNames(whole), QStringList({"Ayşe", "Işık", "İpek", "Zeki"}));
  const CustomerList customers{customer("a", 300), customer("b", -30), customer("c", 10)};
  const CustomerDateMap dueDates{{"a", at(2026, 3, 9)}, {"c", at(2026, 3, 12)}};
  auto debtors = [&](const LedgerRows& rows, TransactionSortOption sort) {
    QStringList out;
    for (const DebtorRow& r : debtorRows(rows, customers, dueDates, sort)) out << r->id + "@" + r.lastDate.toString("d");
    return out;
  };
  for (TransactionSortOption sort : {TransactionSortOption::newest, TransactionSortOption::oldest, TransactionSortOption::amountHigh,
                                     TransactionSortOption::amountLow, TransactionSortOption::mostOverdue}) {
    EXPECT_EQ(ids(sortFeed(whole, sort)), ids(sortFeed(listed, sort))) << int(sort);
    EXPECT_EQ(debtors(whole, sort), debtors(listed, sort)) << int(sort);
  }
  // Oldest first turns the whole list around: day 6 (d4) up to day 11 (d1).
  EXPECT_EQ(ids(sortFeed(whole, TransactionSortOption::oldest)), QStringList({"d4", "p2", "d3", "d2", "p1", "d1"}));
  // One entry left out: a list of rows again.
  TransactionsFeedFilterState debts;
  debts.typeFilter = TransactionTypeFilter::debt;
  // Leaving out p1 and p2 drops a single entry from the whole list, and the result becomes an
  // explicit list again.
  const LedgerRows some = filterFeed(all, {}, debts, kNow);
  EXPECT_FALSE(some.isWhole());
  EXPECT_EQ(ids(some), QStringList({"d1", "d2", "d3", "d4"}));
  // An empty list gives empty rows.
  EXPECT_TRUE(filterFeed(LedgerTransactionList(), {}, {}, kNow).isEmpty());
}

// The places the screen keeps across walks give the rows a walk without them gives, whatever
// changed in between: balances, the customers' order and number, an id repeated, new entries.
TEST(TransactionsFeedLogicTest, KeptCustomerPlacesGiveTheRowsOfAFreshWalk) {
  using Chunk = LedgerTransactionList::Chunk;
  // older holds c's entry, one for a missing customer and one with no customer. newer holds a and
  // b, and newest adds d7 for b on day 11.
  const auto older = std::make_shared<const Chunk>(Chunk{entry("d4", kDebt, at(2026, 3, 7), 10, "c"),
                                                         entry("d5", kDebt, at(2026, 3, 6), 15, "gone"),
                                                         entry("d6", kDebt, at(2026, 3, 5), 15, "")});
  const auto newer = std::make_shared<const Chunk>(
      Chunk{entry("d1", kDebt, at(2026, 3, 10), 300, "a"), entry("p1", kPay, at(2026, 3, 9), 50, "b")});
  const auto newest = std::make_shared<const Chunk>(Chunk{entry("d7", kDebt, at(2026, 3, 11), 5, "b")});
  const LedgerTransactionList two = LedgerTransactionList::fromChunks({newer, older});
  const LedgerTransactionList three = LedgerTransactionList::fromChunks({newest, newer, older});
  const struct {
    const char* what;
    LedgerTransactionList entries;
    CustomerList customers;
    QStringList rows;  // id=balance@day, by the highest balance
  } steps[] = {
      {"first walk", two, {customer("a", 300), customer("b", -30), customer("c", 10)}, {"a=300@10", "c=10@7", "b=-30@9"}},
      {"new balances", two, {customer("a", 5), customer("b", 40), customer("c", 10)}, {"b=40@9", "c=10@7", "a=5@10"}},
      {"a customer gone, the rest moved", two, {customer("c", 10), customer("a", 5)}, {"c=10@7", "a=5@10"}},
      {"an id twice: the last is its customer", two, {customer("a", 1), customer("c", 2), customer("a", 7)},
       {"a=7@10", "c=2@7"}},
      {"new entries", three, {customer("a", 1), customer("c", 2), customer("a", 7)}, {"a=7@10", "c=2@7"}},
      {"back again", three, {customer("a", 300), customer("b", -30), customer("c", 10)}, {"a=300@10", "c=10@7", "b=-30@11"}},
  };
  // Carried across all steps. Each step compares a walk with no places against one that reuses
  // what earlier steps kept.
  CustomerPlaces kept;
  for (const auto& step : steps) {
    auto rows = [&](CustomerPlaces* places) {
      DebtorCollector collector(step.customers, {}, TransactionSortOption::amountHigh, places);
      filterFeed(step.entries, {}, {}, kNow, nullptr, &collector);
      QStringList out;
      for (const DebtorRow& r : collector.finish())
        out << r->id + "=" + QString::number(r->balance) + "@" + r.lastDate.toString("d");
      return out;
    };
    EXPECT_EQ(rows(nullptr), step.rows) << step.what;
    EXPECT_EQ(rows(&kept), step.rows) << step.what;
  }
}

TEST(TransactionsFeedLogicTest, FiguresAndSidePanel) {
  // Positive balances give 100+50 = 150 from two customers, and negative ones give 30 from one. c
  // at 0 counts in neither.
  EXPECT_EQ(feedBalanceFigures({customer("a", 100), customer("b", -30), customer("c", 0), customer("d", 50)}),
            (FeedBalanceFigures{150, 2, 30, 1}));

  CustomerList debtors;
  QList<Customer> list;
  // Balances run from 70 down to 10 for ids "0" to "6".
  for (int i = 0; i < 7; ++i) list << customer(QString::number(i), 70 - i * 10);
  debtors = CustomerList(list);
  const Debtors top = topDebtors(debtors);
  CustomerDateMap dues;
  for (int i = 0; i < 7; ++i) dues.insert(QString::number(i), at(2026, 3, 1 + i));
  const DebtSidePanel panel = debtSidePanel(top, upcomingDueEntries(debtors, dues));
  // The total is 280 over all seven debtors, though only 3 are listed on top. The ring has at most
  // 5 sections, and 2 dues are shown while the link counts all 7.
  EXPECT_EQ(panel.total, 70 + 60 + 50 + 40 + 30 + 20 + 10);
  EXPECT_EQ(panel.distribution.size(), 5u);
  EXPECT_EQ(panel.top.size(), 3u);
  EXPECT_EQ(panel.top[0]->id, "0");
  EXPECT_EQ(panel.upcoming.size(), 2u);
  EXPECT_EQ(panel.upcomingLink(), "Tümü (7)");

  QList<Customer> many;
  CustomerDateMap manyDues;
  for (int i = 0; i < 14; ++i) {
    many << customer("m" + QString::number(i), 5);
    manyDues.insert("m" + QString::number(i), at(2026, 3, 1));
  }
  const CustomerList manyList(many);
  // Fourteen customers due on the same day: the link counts all 14.
  EXPECT_EQ(debtSidePanel(topDebtors(manyList), upcomingDueEntries(manyList, manyDues)).upcomingLink(), "Tümü (14)");

  // Empty inputs give a zero total, no sections and no link text.
  const DebtSidePanel empty = debtSidePanel({}, {});
  EXPECT_EQ(empty.total, 0);
  EXPECT_TRUE(empty.distribution.empty());
  EXPECT_TRUE(empty.upcomingLink().isEmpty());
}

// The filter panel's authors kept per chunk: the same names as a walk of the whole list, and a
// changed chunk is read again while the others are not.
TEST(TransactionsFeedLogicTest, AuthorNamesFollowTheChunks) {
  // Every entry is for customer "c" on 1 March; only the author differs.
  auto by = [](const QString& id, TransactionType type, std::optional<QString> author) {
    LedgerTransaction e = entry(id, type, at(2026, 3, 1), 10, "c");
    e.createdByName = std::move(author);
    return e;
  };
  using Chunk = QList<LedgerTransaction>;
  const auto first = std::make_shared<const Chunk>(Chunk{by("1", kDebt, "Zeynep"), by("2", kPay, "Ali"), by("3", kPay, "")});
  const auto second = std::make_shared<const Chunk>(Chunk{by("4", kPay, "Çiğdem"), by("5", kDebt, "Ali"), by("6", kDebt, std::nullopt)});
  const auto list = LedgerTransactionList::fromChunks({first, second});
  // AuthorNames(true) reads payments only, so Zeynep (debt 1) and the debt author Ali of entry 5
  // do not count. Ali stays through payment 2.
  AuthorNames all(false), payments(true);
  EXPECT_EQ(all.of(list), performerNames(list));
  EXPECT_EQ(all.of(list), (QStringList{"Ali", "Çiğdem", "Zeynep"}));
  EXPECT_EQ(payments.of(list), (QStringList{"Ali", "Çiğdem"}));

  // The second chunk replaced by one with a new payment author: only it is read again, and a
  // name no chunk holds any more is gone.
  const auto changed = std::make_shared<const Chunk>(Chunk{by("4", kPay, "Berk"), by("5", kDebt, "Ali")});
  const auto next = LedgerTransactionList::fromChunks({first, changed});
  EXPECT_EQ(all.of(next), performerNames(next));
  EXPECT_EQ(payments.of(next), (QStringList{"Ali", "Berk"}));
  // An empty list gives no names.
  EXPECT_EQ(all.of(LedgerTransactionList()), QStringList());
}

}  // namespace
}  // namespace zentrova
