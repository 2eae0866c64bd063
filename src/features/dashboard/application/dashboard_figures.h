#pragma once

#include <QDateTime>
#include <QList>
#include <array>
#include <optional>

#include "features/customers/application/customer_figures.h"
#include "features/customers/data/models/customer.h"
#include "features/customers/data/models/ledger_transaction.h"
#include "features/sales/data/models/sale.h"

namespace zentrova {

// The home screen's figures. Each is a pure function of the lists and `now` (the device's local
// time, read once per computation); nothing is stored. Entry and sale lists come newest first,
// so the walks over them stop at the first record older than every period they count.

// A value of this period against the period before (this month and last month, or today and
// yesterday). The reports screen builds its own trends from it too.
struct MonthlyTrend {
  double current = 0.0;
  double previous = 0.0;
  // None when `previous` is exactly 0; else the change in percent of |previous|, so a rise
  // from −200 to −100 is +50.
  std::optional<double> percentChange() const;
  // A change of 0 or more; false without one.
  bool isIncrease() const;
  friend bool operator==(const MonthlyTrend&, const MonthlyTrend&) = default;
};

struct DailySummary {
  double totalSales = 0.0;  // stored amounts of today's sales, cancelled and returned ones too
  double totalCollections = 0.0;
  double totalDebts = 0.0;
  int newCustomerCount = 0;
  int transactionCount = 0;  // today's entries and sales
  friend bool operator==(const DailySummary&, const DailySummary&) = default;
};

struct DailyCollectionPoint {
  QDateTime day;  // 00:00 of the day
  double amount = 0.0;
  friend bool operator==(const DailyCollectionPoint&, const DailyCollectionPoint&) = default;
};
using WeeklyCollections = QList<DailyCollectionPoint>;

// Seven values each, index 0 is today − 6 days and index 6 today.
using WeekSeries = QList<double>;
struct DashboardSparklines {
  WeekSeries receivableChange;  // debts minus collections of each day
  WeekSeries customerCount;     // customers that existed at the end of each day
  WeekSeries overdueCount;      // today's overdue count, seven times: there is no history
  WeekSeries collections;
  friend bool operator==(const DashboardSparklines&, const DashboardSparklines&) = default;
};

// --- the one walk over the entries ---

struct DashboardEntryFigures {
  bool loaded = false;  // false while the entries have not arrived
  std::array<QDateTime, 7> days;  // the seven days of the series, see dashboardWeekDays
  std::array<double, 7> receivableChange{};
  std::array<double, 7> collections{};
  MonthlyTrend collectionsTrend;   // collections of this month against last month
  MonthlyTrend receivablesTrend;   // signed amounts of this month against last month
  double todayCollections = 0.0;
  double todayDebts = 0.0;
  int todayEntries = 0;
  friend bool operator==(const DashboardEntryFigures&, const DashboardEntryFigures&) = default;
};
DashboardEntryFigures dashboardEntryFigures(const LedgerTransactionList& entries, const QDateTime& now,
                                            bool loaded = true);

struct DashboardCustomerFigures {
  std::array<double, 7> customerCount{};
  int newThisMonth = 0;
  int newToday = 0;
  friend bool operator==(const DashboardCustomerFigures&, const DashboardCustomerFigures&) = default;
};
DashboardCustomerFigures dashboardCustomerFigures(const CustomerList& customers, const QDateTime& now);

struct TodaySales {
  double total = 0.0;
  int count = 0;
  friend bool operator==(const TodaySales&, const TodaySales&) = default;
};
TodaySales todaySales(const SaleList& sales, const QDateTime& now);

// --- the seven figures ---

DashboardSparklines dashboardSparklines(const DashboardEntryFigures& entries, const DashboardCustomerFigures& customers,
                                        int overdueCustomerCount);
// Overdue customers (positive balance, earliest due date passed) by the month of that due date:
// this month against last month.
MonthlyTrend overdueTrend(const CustomerList& customers, const CustomerDateMap& dueDates, const QDateTime& now);
// None while the entries have not arrived.
std::optional<MonthlyTrend> collectionsTrend(const DashboardEntryFigures& entries);
std::optional<MonthlyTrend> receivablesTrend(const DashboardEntryFigures& entries);
DailySummary dailySummary(const DashboardEntryFigures& entries, const TodaySales& sales,
                          const DashboardCustomerFigures& customers);
WeeklyCollections weeklyCollectionsChart(const DashboardEntryFigures& entries);

// The seven days, oldest first: today − (6 − i) × 24 hours at 00:00.
std::array<QDateTime, 7> dashboardWeekDays(const QDateTime& now);

}  // namespace zentrova
