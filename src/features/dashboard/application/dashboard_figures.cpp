/*
 * Computes dashboard figures from ledger entries, customers and sales relative to a given now:
 * month-over-month trends, seven-day series ending today, and today's totals.
 * dashboardEntryFigures and todaySales stop at the first older date, so their input must be newest
 * first. The week is seven local calendar days, oldest at index 0 and today at index 6. The
 * sparkline, summary and chart functions only repackage figures already computed.
 */
#include "features/dashboard/application/dashboard_figures.h"

#include <algorithm>
#include <cmath>

namespace zentrova {

namespace {


// Each month is half-open: its first day is included, the next month's first day is not.
struct Months {
  QDate today;
  QDate thisFirst, nextFirst, previousFirst;
  bool inThis(QDate d) const { return d >= thisFirst && d < nextFirst; }
  bool inPrevious(QDate d) const { return d >= previousFirst && d < thisFirst; }
};

Months monthsOf(const QDateTime& now) {
  Months m;
  m.today = now.toLocalTime().date();
  // An invalid now leaves every date invalid, and callers return empty figures when today is
  // invalid.
  if (!m.today.isValid()) return m;
  m.thisFirst = QDate(m.today.year(), m.today.month(), 1);
  m.nextFirst = m.thisFirst.addMonths(1);
  m.previousFirst = m.thisFirst.addMonths(-1);  // January gives December of the year before
  return m;
}

// The index of the week day that `d` falls on, or -1.
int weekIndex(const std::array<QDate, 7>& dates, QDate d) {
  // The range check comes first, so dates outside the week skip the scan.
  if (d < dates[0] || d > dates[6]) return -1;
  for (int i = 6; i >= 0; --i)
    if (dates[static_cast<std::size_t>(i)] == d) return i;
  return -1;
}

std::array<QDate, 7> datesOf(const std::array<QDateTime, 7>& days) {
  std::array<QDate, 7> out;
  for (std::size_t i = 0; i < 7; ++i) out[i] = days[i].date();
  return out;
}

WeekSeries seriesOf(const std::array<double, 7>& values) {
  return WeekSeries(values.begin(), values.end());
}

}  // namespace

// Dividing by |previous| keeps the sign tied to the direction. Example: 150 against 100 gives +50;
// −50 against −100 also gives +50. A previous of exactly 0 has no percentage.
std::optional<double> MonthlyTrend::percentChange() const {
  if (previous == 0.0) return std::nullopt;
  return (current - previous) / std::abs(previous) * 100.0;
}

bool MonthlyTrend::isIncrease() const {
  const auto change = percentChange();
  // No percentage counts as no increase, and an unchanged value counts as an increase.
  return change && *change >= 0.0;
}

std::array<QDateTime, 7> dashboardWeekDays(const QDateTime& now) {
  const QDateTime local = now.toLocalTime();
  std::array<QDateTime, 7> days;
  // Calendar days: a day of a clock change lasts 23 or 25 hours.
  for (int i = 0; i < 7; ++i) days[static_cast<std::size_t>(i)] = local.date().addDays(i - 6).startOfDay();
  return days;
}

DashboardEntryFigures dashboardEntryFigures(const LedgerTransactionList& entries, const QDateTime& now, bool loaded) {
  DashboardEntryFigures f;
  f.loaded = loaded;
  f.days = dashboardWeekDays(now);
  const Months m = monthsOf(now);
  if (!m.today.isValid()) return f;
  const std::array<QDate, 7> dates = datesOf(f.days);
  // Newest first: nothing older than both last month and the first of the seven days counts.
  const QDate stopBefore = std::min(m.previousFirst, dates[0]);
  for (const LedgerTransaction& t : entries) {
    const QDate d = t.date.date();
    if (!d.isValid()) continue;
    // Example: on 3 March, stopBefore is 1 February, so the first entry dated in January ends the
    // loop.
    if (d < stopBefore) break;
    // Receivables take the signed amount of every entry; collections take the plain amount of
    // non-debt entries only.
    const bool collection = !t.isDebt();
    const double signedAmount = t.signedAmount();
    if (m.inThis(d)) {
      f.receivablesTrend.current += signedAmount;
      if (collection) f.collectionsTrend.current += t.amount;
    } else if (m.inPrevious(d)) {
      f.receivablesTrend.previous += signedAmount;
      if (collection) f.collectionsTrend.previous += t.amount;
    }
    if (const int i = weekIndex(dates, d); i >= 0) {
      f.receivableChange[static_cast<std::size_t>(i)] += signedAmount;
      if (collection) f.collections[static_cast<std::size_t>(i)] += t.amount;
    }
    if (d == m.today) {
      ++f.todayEntries;
      (collection ? f.todayCollections : f.todayDebts) += t.amount;
    }
  }
  return f;
}

DashboardCustomerFigures dashboardCustomerFigures(const CustomerList& customers, const QDateTime& now) {
  DashboardCustomerFigures f;
  const Months m = monthsOf(now);
  if (!m.today.isValid()) return f;
  // Day i counts the customers created up to the start of the next day, that instant included.
  std::array<QDateTime, 7> bounds = dashboardWeekDays(now);
  // Each bound becomes the start of the following day, so bound 6 is the start of tomorrow.
  for (QDateTime& b : bounds) b = b.date().addDays(1).startOfDay();
  const std::array<QDate, 7> boundDates = datesOf(bounds);
  std::array<int, 8> firstDay{};  // customers first counted on day i (7: never)
  for (const Customer& c : customers) {
    if (!c.createdAt || !c.createdAt->isValid()) continue;
    const QDateTime& created = *c.createdAt;
    const QDate d = created.date();
    if (m.inThis(d)) ++f.newThisMonth;
    if (d == m.today) ++f.newToday;
    std::size_t i = 0;
    // Dates alone decide, but on a bound's own date, where the instant does.
    while (i < 7 && (d > boundDates[i] || (d == boundDates[i] && created > bounds[i]))) ++i;
    // Customers created before the week fall into slot 0, so every count includes them. Slot 7
    // collects those created after the last bound and is never summed.
    ++firstDay[i];
  }
  int running = 0;
  for (std::size_t i = 0; i < 7; ++i) {
    running += firstDay[i];
    f.customerCount[i] = running;
  }
  return f;
}

TodaySales todaySales(const SaleList& sales, const QDateTime& now) {
  TodaySales out;
  const QDate today = now.toLocalTime().date();
  for (const Sale& s : sales) {
    const QDate d = s.date.date();
    if (!d.isValid()) continue;
    // Sales are newest first: the first sale before today ends the loop, and later-dated ones are
    // skipped.
    if (d < today) break;
    if (d != today) continue;
    out.total += s.amount;
    ++out.count;
  }
  return out;
}

DashboardSparklines dashboardSparklines(const DashboardEntryFigures& entries, const DashboardCustomerFigures& customers,
                                        int overdueCustomerCount) {
  DashboardSparklines s;
  s.receivableChange = seriesOf(entries.receivableChange);
  s.customerCount = seriesOf(customers.customerCount);
  // The overdue line is flat, repeating today's count on all seven days.
  s.overdueCount = WeekSeries(7, static_cast<double>(overdueCustomerCount));
  s.collections = seriesOf(entries.collections);
  return s;
}

MonthlyTrend overdueTrend(const CustomerList& customers, const CustomerDateMap& dueDates, const QDateTime& now) {
  MonthlyTrend trend;
  const Months m = monthsOf(now);
  if (!m.today.isValid() || dueDates.isEmpty()) return trend;
  for (const Customer& c : customers) {
    if (!(c.balance > 0)) continue;
    const auto it = dueDates.constFind(c.id);
    // Only customers with a positive balance and a due date before now count, bucketed by the
    // month of that due date.
    if (it == dueDates.cend() || !(*it < now)) continue;
    const QDate d = it->date();
    if (m.inThis(d))
      trend.current += 1;
    else if (m.inPrevious(d))
      trend.previous += 1;
  }
  return trend;
}

std::optional<MonthlyTrend> collectionsTrend(const DashboardEntryFigures& entries) {
  // No trend until the entries have loaded, so a partly loaded list cannot show a false zero.
  if (!entries.loaded) return std::nullopt;
  return entries.collectionsTrend;
}

std::optional<MonthlyTrend> receivablesTrend(const DashboardEntryFigures& entries) {
  if (!entries.loaded) return std::nullopt;
  return entries.receivablesTrend;
}

DailySummary dailySummary(const DashboardEntryFigures& entries, const TodaySales& sales,
                          const DashboardCustomerFigures& customers) {
  DailySummary s;
  s.totalSales = sales.total;
  s.totalCollections = entries.todayCollections;
  s.totalDebts = entries.todayDebts;
  s.newCustomerCount = customers.newToday;
  // Ledger entries and sales of today are summed into one transaction count.
  s.transactionCount = entries.todayEntries + sales.count;
  return s;
}

WeeklyCollections weeklyCollectionsChart(const DashboardEntryFigures& entries) {
  WeeklyCollections points;
  points.reserve(7);
  // Pairs each day's start instant with that day's collections, oldest first.
  for (std::size_t i = 0; i < 7; ++i) points.append({entries.days[i], entries.collections[i]});
  return points;
}

}  // namespace zentrova
