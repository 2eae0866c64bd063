/*
 * Registers one factory per feature with the shared FeatureProviders owner, and each factory
 * builds that feature's providers from a FeatureScope. The scope supplies the database, business
 * id, clock, session or app context. The product and dashboard factories also capture the owner
 * itself and reach the customer and sale providers through lambdas. Those lookups therefore happen
 * when the lambdas are called, not when the factory runs.
 */
#include "app/feature_setup.h"

#include <QDir>

#include "core/application/device_settings_providers.h"
#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/application/settings_providers.h"
#include "features/customers/application/customer_providers.h"
#include "features/dashboard/application/dashboard_providers.h"
#include "features/expenses/application/expense_providers.h"
#include "features/notifications/application/notification_providers.h"
#include "features/products/application/product_providers.h"
#include "features/quotes/application/quote_providers.h"
#include "features/sales/application/sale_providers.h"
#include "platform/docstore/database.h"
#include "core/application/app_context.h"

namespace zentrova {

// The product and dashboard factories, and the lambdas they pass on, keep a reference to
// `providers`, so it must outlive all of them.
void addFeatureProviders(FeatureProviders& providers) {
  providers.add<SettingsProviders>([](const FeatureScope& s) {
    return std::make_unique<SettingsProviders>(s.app, s.businessId);
  });
  providers.add<DeviceSettingsProviders>([](const FeatureScope& s) {
    // Device settings are built from the app's preferences alone, with no business id or database.
    return std::make_unique<DeviceSettingsProviders>(s.app.preferences());
  });
  providers.add<CustomerProviders>([](const FeatureScope& s) {
    // Customers also receive the clock and the session's active staff profile, both read from the
    // scope when this factory runs.
    return std::make_unique<CustomerProviders>(s.database, s.businessId, s.clock, s.session.activeStaffProfile());
  });
  providers.add<ExpenseProviders>([](const FeatureScope& s) {
    return std::make_unique<ExpenseProviders>(s.database, s.businessId);
  });
  providers.add<NotificationProviders>([](const FeatureScope& s) {
    return std::make_unique<NotificationProviders>(s.database, s.businessId, s.clock);
  });
  providers.add<SaleProviders>([](const FeatureScope& s) {
    return std::make_unique<SaleProviders>(s.database, s.businessId);
  });
  providers.add<QuoteProviders>([](const FeatureScope& s) {
    return std::make_unique<QuoteProviders>(s.database, s.businessId);
  });
  // After customers and sales: the product sales figures count their lists.
  providers.add<ProductProviders>([&providers](const FeatureScope& s) {
    // Both sales sources are lambdas, so the customer and sale providers are looked up each time a
    // source is called. Barcode lookup hosts come from the app configuration.
    return std::make_unique<ProductProviders>(
        s.database, s.businessId,
        ProductSalesSources{[&providers] { return providers.get<CustomerProviders>().allTransactionsStreamProvider(); },
                            [&providers] { return providers.get<SaleProviders>().salesStreamProvider(); }},
        BarcodeLookupHosts::fromConfig(s.app.config()));
  });
  providers.add<DashboardProviders>([&providers](const FeatureScope& s) {
    // The store file path is empty when a Postgres server is configured. Otherwise it is the
    // embedded file name joined to the data directory, e.g. a data directory "/d" gives "/d/"
    // followed by that name.
    return std::make_unique<DashboardProviders>(
        DashboardSources{[&providers]() -> CustomerProviders& { return providers.get<CustomerProviders>(); },
                         [&providers]() -> SaleProviders& { return providers.get<SaleProviders>(); },
                         !s.app.config().server.postgres.isEmpty() ? QString()
                                                     : QDir(s.app.dataDir()).filePath(docstore::Database::embeddedFileName()),
                         s.businessId},
        s.clock);
  });
}

}  // namespace zentrova
