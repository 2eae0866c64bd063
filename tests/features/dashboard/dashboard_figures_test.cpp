/*
 * Checks the dashboard's pure figure functions against hand-built entries, customers and sales
 * dated around a fixed "now". Small builders make dated ledger entries, customers and sales;
 * `newestFirst` orders entries the way the streams hand them over. The entry figures feed the
 * trends, the weekly series, the chart and the daily summary, while customer figures and
 * `todaySales` feed the summary and sparklines. The cases cover empty and loading input, day and
 * month edges, January against December, and clock changes in two real zones.
 */
#include <gtest/gtest.h>

#include "features/dashboard/application/dashboard_figures.h"
#include "test_support.h"

using namespace zentrova;

namespace {

// Builds a local wall-clock time; the noon default keeps a bare date well away from midnight, so
// only cases that pass an hour test day edges.
QDateTime at(int year, int month, int day, int hour = 12, int minute = 0) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// The id joins the time in milliseconds and the amount, which keeps the entries within each table
// here distinct.
LedgerTransaction entry(TransactionType type, double amount, const QDateTime& date, const QString& customer = "c1") {
  LedgerTransaction t;
  t.id = QString::number(date.toMSecsSinceEpoch()) + QString::number(amount);
  t.customerId = customer;
  t.type = type;
  t.amount = amount;
  t.date = date;
  return t;
}
LedgerTransaction debt(double amount, const QDateTime& date) { return entry(TransactionType::debt, amount, date); }
LedgerTransaction payment(double amount, const QDateTime& date) { return entry(TransactionType::payment, amount, date); }

Customer customer(const QString& id, double balance, std::optional<QDateTime> created = std::nullopt) {
  Customer c;
  c.id = id;
  c.name = id;
  c.balance = balance;
  c.createdAt = created;
  return c;
}

// A cancelled sale is cancelled at its own time, and a positive `returned` adds one return of that
// amount on the same date; `amount` stays as given either way.
Sale sale(double amount, const QDateTime& date, bool cancelled = false, double returned = 0) {
  Sale s;
  s.id = QString::number(date.toMSecsSinceEpoch());
  s.amount = amount;
  s.date = date;
  if (cancelled) s.cancelledAt = date;
  if (returned > 0) s.returns.append(SaleReturn{{}, returned, date, std::nullopt});
  return s;
}

// Newest first, as the streams deliver them.
LedgerTransactionList newestFirst(QList<LedgerTransaction> list) {
  // Sorts by date, latest first; `std::sort` is not stable, so entries with equal dates end up in
  // no set order.
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.date > b.date; });
  return LedgerTransactionList(list);
}

// The expected change is (current − previous) / |previous| × 100, e.g. 112.5 against 100 gives
// 12.5 / 100 = 12.5 %; a zero previous month gives no percentage and is not an increase, even when
// current is 80.
TEST(MonthlyTrend, PercentChangeAndDirection) {
  struct Case {
    double current, previous;
    std::optional<double> change;
    bool increase;
  };
  const Case cases[] = {
      {50, 50, 0.0, true},         // no change still counts as an increase
      {80, 0, std::nullopt, false},  // nothing last month: no percentage
      {0, 0, std::nullopt, false},
      {-100, -200, 50.0, true},    // divided by |previous|
      {75, 100, -25.0, false},
      {112.5, 100, 12.5, true},
  };
  for (const Case& c : cases) {
    const MonthlyTrend t{c.current, c.previous};
    // Presence is compared first, so the value is dereferenced only when a percentage is expected.
    EXPECT_EQ(t.percentChange().has_value(), c.change.has_value()) << c.current << " / " << c.previous;
    if (c.change) {
      EXPECT_DOUBLE_EQ(*t.percentChange(), *c.change);
    }
    EXPECT_EQ(t.isIncrease(), c.increase) << c.current << " / " << c.previous;
  }
}

TEST(DashboardFigures, EmptyListsGiveZerosAndNoPercentages) {
  const QDateTime now = at(2026, 3, 15, 10);
  const auto e = dashboardEntryFigures({}, now);
  const auto c = dashboardCustomerFigures({}, now);
  const auto s = dashboardSparklines(e, c, 0);
  for (const WeekSeries& series : {s.receivableChange, s.customerCount, s.overdueCount, s.collections})
    EXPECT_EQ(series, WeekSeries(7, 0.0));
  // Once entries count as loaded, the collections trend exists even with no entries; only its
  // percentage is missing.
  ASSERT_TRUE(collectionsTrend(e));
  EXPECT_FALSE(collectionsTrend(e)->percentChange());
  EXPECT_FALSE(collectionsTrend(e)->isIncrease());
  EXPECT_FALSE(receivablesTrend(e)->isIncrease());
  EXPECT_FALSE(overdueTrend({}, {}, now).percentChange());
  EXPECT_EQ(dailySummary(e, todaySales({}, now), c), DailySummary{});
  // While the entries load, the month trends are none and the rest counts them as empty.
  const auto loading = dashboardEntryFigures({}, now, false);
  EXPECT_FALSE(collectionsTrend(loading));
  EXPECT_FALSE(receivablesTrend(loading));
  // The chart still has its seven days while the entries load.
  EXPECT_EQ(weeklyCollectionsChart(loading).size(), 7);
}

// One table of dated entries against "now" = Sunday 15 March 2026, 10:00.
TEST(DashboardFigures, EntriesCountForTheirDayAndMonth) {
  // The week is 9–15 March: index 0 is Monday 9 March and index 6 is today.
  const QDateTime now = at(2026, 3, 15, 10);
  const auto figures = dashboardEntryFigures(newestFirst({
                                                 debt(100, at(2026, 3, 15, 0, 0)),     // today at 00:00: today
                                                 payment(30, at(2026, 3, 14, 23, 59)),  // yesterday's last minute
                                                 debt(40, at(2026, 3, 9, 8)),           // day 0 of the week
                                                 payment(5, at(2026, 3, 8, 23, 59)),    // before the week, this month
                                                 payment(70, at(2026, 2, 28, 23, 59)),  // last month
                                                 debt(20, at(2026, 2, 1, 0, 0)),        // last month's first minute
                                                 payment(999, at(2026, 1, 31, 23, 59)), // older than both: not counted
                                             }),
                                             now);
  // 40 owed on the 9th sits at index 0, the 30 paid on the 14th lowers index 5, and today's 100
  // sits at index 6; the 5 on 8 March falls before the week.
  EXPECT_EQ(figures.receivableChange, (std::array<double, 7>{40, 0, 0, 0, 0, -30, 100}));
  EXPECT_EQ(figures.collections, (std::array<double, 7>{0, 0, 0, 0, 0, 30, 0}));
  // This month collects 30 + 5 = 35 and February collects 70; the 999 from January is in neither
  // month.
  EXPECT_EQ(figures.collectionsTrend, (MonthlyTrend{35, 70}));
  // Debts raise the receivable and payments lower it: March is 100 − 30 + 40 − 5 = 105 and
  // February is −70 + 20 = −50.
  EXPECT_EQ(figures.receivablesTrend, (MonthlyTrend{100 - 30 + 40 - 5, -70 + 20}));
  EXPECT_EQ(figures.todayDebts, 100);
  EXPECT_EQ(figures.todayCollections, 0);
  EXPECT_EQ(figures.todayEntries, 1);
  const auto chart = weeklyCollectionsChart(figures);
  ASSERT_EQ(chart.size(), 7);
  // Chart days begin at local midnight.
  EXPECT_EQ(chart.front().day, at(2026, 3, 9, 0));
  EXPECT_EQ(chart.back().day, at(2026, 3, 15, 0));
  EXPECT_EQ(chart[5].amount, 30);
}

// A day of a clock change lasts 23 or 25 hours: the seven days are seven calendar days, and
// an entry on the day of the change counts on that day.
TEST(DashboardFigures, SevenCalendarDaysAcrossClockChanges) {
  // `first` is the expected first of the seven days, and `onTheChange` is a payment time on or
  // around the day the clock moves.
  struct Case {
    const char* zone;
    QDateTime now;
    QDate first;
    QDateTime onTheChange;
  };
  const Case cases[] = {
      {"America/New_York", at(2026, 3, 10, 12), QDate(2026, 3, 4), at(2026, 3, 8, 9)},
      {"America/New_York", at(2026, 3, 10, 0, 30), QDate(2026, 3, 4), at(2026, 3, 8, 23, 30)},
      {"America/New_York", at(2026, 11, 3, 12), QDate(2026, 10, 28), at(2026, 11, 1, 1, 30)},
      {"Europe/Berlin", at(2026, 3, 30, 12), QDate(2026, 3, 24), at(2026, 3, 29, 12)},
      {"Europe/Berlin", at(2026, 10, 26, 23, 59), QDate(2026, 10, 20), at(2026, 10, 25, 23, 30)},
  };
  for (const Case& c : cases) {
    const zentrova::testing::ScopedLocalZone zone(c.zone);
    // Built in the zone, so the wall times are that zone's.
    const QDateTime now(c.now.date(), c.now.time());
    const QDateTime change(c.onTheChange.date(), c.onTheChange.time());
    SCOPED_TRACE(std::string(c.zone) + " " + now.toString(Qt::ISODate).toStdString());
    // Each of the seven days must be a local midnight on consecutive calendar dates, whether the
    // day had 23 or 25 hours.
    const auto days = dashboardWeekDays(now);
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(days[static_cast<std::size_t>(i)].date(), c.first.addDays(i)) << i;
      EXPECT_EQ(days[static_cast<std::size_t>(i)].time(), QTime(0, 0)) << i;
    }
    const auto figures = dashboardEntryFigures(newestFirst({payment(25, change)}), now);
    // The expected slot is counted in calendar days from the first day, not in elapsed hours.
    const auto index = static_cast<std::size_t>(c.first.daysTo(change.date()));
    ASSERT_LT(index, 7u);
    std::array<double, 7> expected{};
    expected[index] = 25;
    EXPECT_EQ(figures.collections, expected);
  }
}

TEST(DashboardFigures, JanuaryComparesWithDecemberOfTheYearBefore) {
  // Sunday 3 January 2027: the week runs 28 December to 3 January, so the payment on the 2nd sits
  // at index 5.
  const QDateTime now = at(2027, 1, 3, 9);
  const auto figures = dashboardEntryFigures(newestFirst({payment(10, at(2027, 1, 2)), payment(25, at(2026, 12, 1, 0, 0)),
                                                          payment(7, at(2026, 11, 30, 23, 59))}),
                                             now);
  // December's 25 is the previous month; the 7 on 30 November lies two months back and is left
  // out.
  EXPECT_EQ(figures.collectionsTrend, (MonthlyTrend{10, 25}));
  // The week reaches back into December.
  EXPECT_EQ(figures.collections, (std::array<double, 7>{0, 0, 0, 0, 0, 10, 0}));
}

TEST(DashboardFigures, CustomersCountOnTheirDayUpToTheNextMidnight) {
  const QDateTime now = at(2026, 3, 15, 10);
  const CustomerList customers({
      customer("old", 0, at(2025, 6, 1)),
      customer("midnight", 0, at(2026, 3, 10, 0, 0)),  // counts for 9 March already
      customer("ninth", 0, at(2026, 3, 9, 18)),
      customer("today", 0, at(2026, 3, 15, 9)),
      customer("feb", 0, at(2026, 2, 27)),
      customer("unknown", 0),  // no creation time: never counted
  });
  const auto f = dashboardCustomerFigures(customers, now);
  // On 9 March "old", "feb", "ninth" and "midnight" exist, which makes 4; "today" lifts the last
  // day to 5, and "unknown" is never counted.
  EXPECT_EQ(f.customerCount, (std::array<double, 7>{4, 4, 4, 4, 4, 4, 5}));
  // March creations are "midnight", "ninth" and "today"; only "today" falls on the 15th.
  EXPECT_EQ(f.newThisMonth, 3);
  EXPECT_EQ(f.newToday, 1);
}

TEST(DashboardFigures, TodaysSalesKeepTheirStoredAmount) {
  const QDateTime now = at(2026, 3, 15, 10);
  const SaleList sales({sale(100, at(2026, 3, 15, 9)), sale(40, at(2026, 3, 15, 8), true),
                        sale(60, at(2026, 3, 15, 7), false, 20), sale(500, at(2026, 3, 14, 23, 59))});
  const TodaySales s = todaySales(sales, now);
  // Cancelled and part-returned sales still count at their stored amounts: 100 + 40 + 60 = 200
  // over three sales, and yesterday's 500 is left out.
  EXPECT_EQ(s, (TodaySales{200, 3}));
  const auto e = dashboardEntryFigures(newestFirst({payment(15, at(2026, 3, 15, 8)), debt(35, at(2026, 3, 15, 9))}), now);
  const auto c = dashboardCustomerFigures(CustomerList({customer("a", 0, at(2026, 3, 15, 1))}), now);
  // 15 and 35 are the payment and the debt entered today, and the one customer is the one created
  // at 01:00.
  EXPECT_EQ(dailySummary(e, s, c), (DailySummary{200, 15, 35, 1, 5}));
}

TEST(DashboardFigures, OverdueTrendGroupsByTheMonthOfTheDueDate) {
  const QDateTime now = at(2026, 3, 15, 10);
  const CustomerList customers({customer("march", 100), customer("feb", 50), customer("paid", 0),
                                customer("ahead", 80), customer("noDue", 90), customer("jan", 10)});
  const CustomerDateMap due{{"march", at(2026, 3, 2, 0)},  {"feb", at(2026, 2, 20, 0)}, {"paid", at(2026, 3, 1, 0)},
                            {"ahead", at(2026, 3, 20, 0)}, {"jan", at(2026, 1, 31, 0)}};
  // "march" counts for this month and "feb" for last month; "paid" owes nothing, "ahead" is not
  // yet due, "noDue" has no date and "jan" falls in neither month.
  EXPECT_EQ(overdueTrend(customers, due, now), (MonthlyTrend{1, 1}));
  // With no entries or customers, the overdue sparkline is the given count repeated for all seven
  // days.
  const auto s = dashboardSparklines({}, {}, 3);
  EXPECT_EQ(s.overdueCount, WeekSeries(7, 3.0));
}

}  // namespace
