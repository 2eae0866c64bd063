#include "features/dashboard/application/dashboard_providers.h"

#include "features/customers/application/customer_providers.h"
#include "features/sales/application/sale_providers.h"

namespace zentrova {

using state::AsyncValue;

DashboardProviders::DashboardProviders(DashboardSources sources, std::shared_ptr<const Clock> clock)
    : sources_(std::move(sources)), clock_(std::move(clock)) {}

DashboardProviders::~DashboardProviders() = default;

state::LivePtr<DashboardEntryFigures> DashboardProviders::entryFigures() {
  if (!entries_)
    entries_ = state::derive(
        [clock = clock_](const AsyncValue<LedgerTransactionList>& all) {
          return dashboardEntryFigures(dataOrEmpty(all), clock->now(), all.hasValue());
        },
        sources_.customers().allTransactionsStreamProvider());
  return entries_;
}

state::LivePtr<DashboardCustomerFigures> DashboardProviders::customerFigures() {
  if (!customers_)
    customers_ = state::derive(
        [clock = clock_](const AsyncValue<CustomerList>& customers) {
          return dashboardCustomerFigures(dataOrEmpty(customers), clock->now());
        },
        sources_.customers().customersStreamProvider());
  return customers_;
}

state::LivePtr<TodaySales> DashboardProviders::todaySalesFigures() {
  if (!todaySales_)
    todaySales_ = state::derive(
        [clock = clock_](const AsyncValue<SaleList>& sales) { return todaySales(dataOrEmpty(sales), clock->now()); },
        sources_.sales().salesStreamProvider());
  return todaySales_;
}

state::LivePtr<DashboardSparklines> DashboardProviders::dashboardSparklinesProvider() {
  if (!sparklines_)
    sparklines_ = state::derive(
        [](const DashboardEntryFigures& e, const DashboardCustomerFigures& c, const int& overdue) {
          return dashboardSparklines(e, c, overdue);
        },
        entryFigures(), customerFigures(), sources_.customers().overdueCustomerCountProvider());
  return sparklines_;
}

state::LivePtr<int> DashboardProviders::newCustomersThisMonthProvider() {
  if (!newCustomersThisMonth_)
    newCustomersThisMonth_ =
        state::derive([](const DashboardCustomerFigures& c) { return c.newThisMonth; }, customerFigures());
  return newCustomersThisMonth_;
}

state::LivePtr<std::optional<MonthlyTrend>> DashboardProviders::overdueTrendProvider() {
  if (!overdueTrend_) {
    CustomerProviders& customers = sources_.customers();
    overdueTrend_ = state::derive(
        [clock = clock_](const AsyncValue<CustomerList>& list, const CustomerDateMap& due) {
          return std::optional<MonthlyTrend>(overdueTrend(dataOrEmpty(list), due, clock->now()));
        },
        customers.customersStreamProvider(), customers.customerDueDatesProvider());
  }
  return overdueTrend_;
}

state::LivePtr<std::optional<MonthlyTrend>> DashboardProviders::collectionsTrendProvider() {
  if (!collectionsTrend_)
    collectionsTrend_ =
        state::derive([](const DashboardEntryFigures& e) { return collectionsTrend(e); }, entryFigures());
  return collectionsTrend_;
}

state::LivePtr<std::optional<MonthlyTrend>> DashboardProviders::receivablesTrendProvider() {
  if (!receivablesTrend_)
    receivablesTrend_ =
        state::derive([](const DashboardEntryFigures& e) { return receivablesTrend(e); }, entryFigures());
  return receivablesTrend_;
}

state::LivePtr<DailySummary> DashboardProviders::dailySummaryProvider() {
  if (!dailySummary_)
    dailySummary_ = state::derive(
        [](const DashboardEntryFigures& e, const TodaySales& s, const DashboardCustomerFigures& c) {
          return dailySummary(e, s, c);
        },
        entryFigures(), todaySalesFigures(), customerFigures());
  return dailySummary_;
}

state::LivePtr<WeeklyCollections> DashboardProviders::weeklyCollectionsChartProvider() {
  if (!weeklyCollections_)
    weeklyCollections_ =
        state::derive([](const DashboardEntryFigures& e) { return weeklyCollectionsChart(e); }, entryFigures());
  return weeklyCollections_;
}

}  // namespace zentrova
