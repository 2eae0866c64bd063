/*
 * Builds the dashboard's bundle of live values from the application's feature providers, and
 * offers the one guarded way to open a customer's statement. dashboardDataFrom reads each value
 * from the customer, dashboard, settings and notification providers, then adds the three values
 * the caller hands in. The sheets call pushCustomerStatement when a row or button leads to a
 * customer.
 */
#include "features/dashboard/presentation/dashboard_services.h"

#include "core/application/feature_providers.h"
#include "core/application/settings_providers.h"
#include "features/customers/application/customer_providers.h"
#include "features/dashboard/application/dashboard_providers.h"
#include "features/notifications/application/notification_providers.h"
#include "platform/docstore/path.h"

namespace zentrova {

// The customer, dashboard and settings providers are fetched with get and taken as registered.
// Only the notification providers are checked with has first, so the bundle can also be built in a
// setup that has no notifications.
DashboardData dashboardDataFrom(FeatureProviders& providers,
                                state::LivePtr<state::AsyncValue<QSet<QString>>> disabledModules,
                                state::LivePtr<bool> amountsMasked, state::LivePtr<theme::ThemeMode> themeMode) {
  CustomerProviders& customers = providers.get<CustomerProviders>();
  DashboardProviders& dashboard = providers.get<DashboardProviders>();
  DashboardData d;
  d.customers = customers.customersStreamProvider();
  d.entries = customers.allTransactionsStreamProvider();
  d.dueDates = dashboard.customerDueDatesProvider();
  d.overdueCount = dashboard.overdueCustomerCountProvider();
  d.entryFiguresReady = dashboard.entryFiguresReadyProvider();
  d.thisMonthCollections = dashboard.thisMonthCollectionsProvider();
  d.sparklines = dashboard.dashboardSparklinesProvider();
  d.newCustomersThisMonth = dashboard.newCustomersThisMonthProvider();
  d.overdueTrend = dashboard.overdueTrendProvider();
  d.collectionsTrend = dashboard.collectionsTrendProvider();
  d.dailySummary = dashboard.dailySummaryProvider();
  d.dailySummaryReady = dashboard.dailySummaryReadyProvider();
  d.newestEntries = dashboard.newestEntriesProvider();
  d.weeklyCollections = dashboard.weeklyCollectionsChartProvider();
  d.unreadable = dashboard.unreadableProvider();
  // The three caller-supplied values are moved in as they are; nothing here reads or derives them.
  d.disabledModules = std::move(disabledModules);
  d.amountsMasked = std::move(amountsMasked);
  d.businessProfile = providers.get<SettingsProviders>().businessProfileStreamProvider();
  d.themeMode = std::move(themeMode);
  // Without notification providers the count is a fixed live 0, so the field holds a live value
  // either way.
  d.unreadNotifications = providers.has<NotificationProviders>()
                              ? providers.get<NotificationProviders>().unreadNotificationCountProvider()
                              : state::Live<int>::create(0);
  return d;
}

void pushCustomerStatement(const DashboardServices& services, const QString& customerId) {
  // The id becomes part of a location and then of a store path: only a valid segment goes.
  if (!docstore::isValidSegment(customerId) || !services.navigator.push) return;
  services.navigator.push(QStringLiteral("/customers/") + customerId);
}

}  // namespace zentrova
