/*
 * Builds the dashboard's services from a DashboardWiring and installs the dashboard route and the
 * shell's quick-actions action. Each call to makeDashboardServices yields a fresh set, whose
 * callbacks hold pointers into the wiring's app, session and providers. Most of them look up the
 * providers when they are used. The notification panel's transaction and overdue entries call
 * makeDashboardServices again through a pointer to the wiring. The wiring must therefore outlive
 * every panel and sheet; installDashboard keeps it alive through shared_ptr captures.
 */
#include "app/dashboard_setup.h"

#include "app/scanner_setup.h"

#include "core/application/app_context.h"
#include "core/application/device_settings_providers.h"
#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/application/settings_providers.h"
#include "app/feedback_setup.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/widgets/customer_picker_sheet.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/dashboard_sheets.h"
#include "features/notifications/application/notification_providers.h"
#include "features/notifications/presentation/notification_panel.h"
#include "features/notifications/presentation/notification_record_sheets.h"
#include "features/dashboard/presentation/quick_actions.h"
#include "features/products/application/product_providers.h"
#include "features/products/application/scan_lookup.h"
#include "features/products/presentation/widgets/add_edit_product_sheet.h"
#include "features/products/presentation/widgets/product_quick_lookup_sheet.h"
#include "features/sales/application/sale_providers.h"
#include "features/settings/presentation/admin_feedback_screen.h"
#include "features/settings/presentation/business_profile_screen.h"
#include "features/settings/presentation/help_center_screen.h"
#include "features/settings/presentation/feedback_screen.h"

namespace zentrova {

DashboardServices makeDashboardServices(const DashboardWiring& w) {
  // The slot may be empty or hold null. With no notifier, the data gets a new live value fixed at
  // System, and setThemeMode does nothing.
  theme::ThemeModeNotifier* modes = w.themeMode ? *w.themeMode : nullptr;
  // The disabled modules and the masked-amounts state are read once per call, when the data is
  // built.
  DashboardServices s{dashboardDataFrom(w.providers, w.session.disabledModules(), w.app.privacyMode().amountsMasked(),
                                        modes ? modes->state() : state::Live<theme::ThemeMode>::create(theme::ThemeMode::System)),
                      {},
                      w.messenger,
                      {},
                      {},
                      {},
                      {},
                      {},
                      {},
                      {},
                      {}};
  // router is the shared slot; each navigation call does nothing while the slot holds no router.
  auto router = w.router;
  s.navigator.go = [router](const QString& location) {
    if (*router) (*router)->go(location);
  };
  s.navigator.push = [router](const QString& location) {
    if (*router) (*router)->push(location);
  };
  s.navigator.pushOver = [router](const QString& location) {
    if (*router) (*router)->pushOver(location);
  };
  AppContext* app = &w.app;
  s.currentUser = [app] { return app->authService().currentUser(); };
  s.isAdministrator = [app](const QString& email) { return app->config().isAdministrator(email); };
  s.setThemeMode = [modes](theme::ThemeMode mode) {
    if (modes) modes->setThemeMode(mode);
  };
  s.signOut = [app] { app->authRepository().signOut(); };
  // Asked at the moment of use: the providers follow the business and the session.
  FeatureProviders* providers = &w.providers;
  // ProductProviders is fetched on every scan, so a scan after a business switch uses that
  // business's providers.
  s.lookupBarcode = [providers](const QString& code, QObject* context,
                                 std::function<void(const ScanLookupAnswer&)> answer) {
    productScanLookup(providers->get<ProductProviders>())(code, context, std::move(answer));
  };
  s.notFoundAction = [providers] {
    // The not-found action is read from the current barcode settings on each call, not once when
    // the services are built.
    return providers->get<DeviceSettingsProviders>().barcodeSettingsProvider().state()->get().notFoundAction;
  };
  s.loadLogo = [providers](const QString& url, QObject* context, std::function<void(const QByteArray&)> done) {
    providers->get<SettingsProviders>().logoImageLoader().load(url, context, std::move(done));
  };
  AppContext* appContext = &w.app;
  s.hooks.scanBarcode = [appContext, providers](QWidget* context,
                                                std::function<void(const std::optional<QString>&)> scanned) {
    showBarcodeScannerScreen(context, scannerServices(*appContext, *providers), std::move(scanned));
  };
  // A raw pointer to the wiring, valid only while installDashboard's shared_ptr copies are alive.
  const DashboardWiring* wiring = &w;
  s.hooks.notificationPanel = [wiring, providers, messenger = w.messenger](QWidget* context) {
    NotificationProviders& notifications = providers->get<NotificationProviders>();
    NotificationPanelServices p;
    p.notifications = notifications.notificationsStreamProvider();
    p.overdueCount = providers->get<CustomerProviders>().overdueCustomerCountProvider();
    // Masked amounts are taken when the panel opens; the other members read providers per call.
    p.amountsMasked = wiring->app.privacyMode().amountsMasked();
    // Asked at the moment of use: the business may have changed since the panel opened.
    p.markAsRead = [providers, messenger](const QString& id) {
      // The repository call runs through runInBackground, with a fixed error text for the
      // messenger. The providers are looked up only when the task runs.
      runInBackground(messenger, [providers, id] {
        providers->get<NotificationProviders>().notificationRepositoryProvider().markAsRead(id);
      }, QStringLiteral("Bildirim işaretlenemedi"));
    };
    p.markAllAsRead = [providers, messenger](const QStringList& ids) {
      runInBackground(messenger, [providers, ids] {
        providers->get<NotificationProviders>().notificationRepositoryProvider().markAllAsRead(ids);
      }, QStringLiteral("Bildirimler işaretlenemedi"));
    };
    p.messenger = messenger;
    p.fetchTransaction = [providers](const QString& customerId, const QString& entryId) {
      return providers->get<CustomerProviders>().customerRepositoryProvider().fetchTransaction(customerId, entryId);
    };
    p.openTransaction = [wiring](QWidget* from, const LedgerTransaction& entry) {
      // Each opening builds new dashboard services and wraps them in a shared_ptr for the sheet.
      showTransactionDetailSheet(from, std::make_shared<const DashboardServices>(makeDashboardServices(*wiring)), entry);
    };
    p.openOverdueCustomers = [wiring](QWidget* from) {
      showOverdueCustomersSheet(from, std::make_shared<const DashboardServices>(makeDashboardServices(*wiring)));
    };
    p.push = [slot = wiring->router](const QString& location) {
      if (*slot) (*slot)->push(location);
    };
    // The readers are copied into each of the three open callbacks below, so each one keeps the
    // providers pointer on its own.
    NotificationRecordReaders readers;
    readers.fetchSale = [providers](const QString& id) {
      return providers->get<SaleProviders>().saleRepositoryProvider().fetchSale(id);
    };
    readers.fetchProduct = [providers](const QString& id) {
      return providers->get<ProductProviders>().productRepositoryProvider().fetchProduct(id);
    };
    readers.fetchSalesInRange = [providers](const QDateTime& start, const QDateTime& end) {
      return providers->get<SaleProviders>().saleRepositoryProvider().fetchSalesInRange(start, end);
    };
    p.openSale = [readers](QWidget* from, const QString& id) { showSaleDetailFromNotification(from, readers, id); };
    p.openProduct = [readers](QWidget* from, const QString& id) { showProductDetailFromNotification(from, readers, id); };
    p.openReport = [readers](QWidget* from, const QString& label, const QDateTime& start, const QDateTime& end) {
      showReportDetailFromNotification(from, readers, label, start, end);
    };
    showNotificationPanel(context, std::move(p));
  };
  s.hooks.staffManagementScreen = w.staffManagementScreen;
  s.hooks.notificationSettingsScreen = w.notificationSettingsScreen;
  s.hooks.addTransaction = w.addTransaction;
  s.hooks.addSale = w.addSale;
  s.hooks.addCustomer = w.addCustomer;
  // The product hooks are set only when the wiring carries product services; otherwise both stay
  // empty.
  if (auto products = w.products) {
    s.hooks.productQuickLookup = [products](QWidget* context, const QString& code, const std::optional<Product>& product) {
      showProductQuickLookupSheet(context, *products, code, product);
    };
    s.hooks.addProduct = [products](QWidget* context, const std::optional<QString>& initialBarcode) {
      // The sheet opens for a new product (no existing one), prefilled with the scanned barcode
      // when there is one.
      showAddEditProductSheet(context, *products, std::nullopt, initialBarcode);
    };
  }
  s.hooks.pickCustomer = [providers](QWidget* from, std::function<void(const std::optional<Customer>&)> chosen) {
    showCustomerPickerSheet(from, providers->get<CustomerProviders>().customersStreamProvider(), std::move(chosen));
  };
  SessionContext* session = &w.session;
  // The messenger key is copied so the screen builders below do not refer back into the wiring.
  const MessengerKey messenger = w.messenger;
  s.hooks.feedbackScreen = [app, session, providers, messenger] {
    return new FeedbackScreen(makeFeedbackServices(*app, *session, *providers, messenger));
  };
  s.hooks.businessProfileScreen = [app, session, providers, messenger] {
    // Only app, session, providers and messenger are set; the settings' open callbacks stay empty
    // for the profile screen.
    SettingsScreenServices settings;
    settings.app = app;
    settings.session = session;
    settings.providers = providers;
    settings.messenger = messenger;
    return new BusinessProfileScreen(std::move(settings));
  };
  s.hooks.helpCenterScreen = [] { return new HelpCenterScreen; };
  s.hooks.adminFeedbackScreen = [app, session, providers, messenger] {
    return new AdminFeedbackScreen(makeFeedbackServices(*app, *session, *providers, messenger));
  };
  return s;
}

void installDashboard(router::AppScreens& screens, shell::AppShellServices& shellServices,
                      std::shared_ptr<const DashboardWiring> wiring) {
  // Every build of the route makes a new DashboardScreen over fresh services.
  screens.pages[router::Screen::Dashboard] = [wiring](const router::RouteMatch&) {
    return new DashboardScreen(makeDashboardServices(*wiring));
  };
  shellServices.addActions[shell::AddAction::QuickActions] = [wiring](QWidget* context) {
    // The quick-actions sheet gets its own shared set of services, built when the add button is
    // pressed.
    showQuickActionsSheet(context, std::make_shared<const DashboardServices>(makeDashboardServices(*wiring)));
  };
}

}  // namespace zentrova
