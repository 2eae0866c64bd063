#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "core/overlays/messenger.h"
#include "core/router/app_routes.h"
#include "core/router/router.h"
#include "core/shell/app_shell.h"
#include "core/services/theme_mode.h"
#include "core/window/detail_pane.h"
#include "features/dashboard/presentation/dashboard_services.h"
#include "features/products/presentation/product_screen_services.h"

namespace zentrova {

class AppContext;
class SessionContext;
class FeatureProviders;

// What the home screen is wired to in the running application.
struct DashboardWiring {
  AppContext& app;
  SessionContext& session;
  FeatureProviders& providers;
  MessengerKey messenger;
  std::shared_ptr<QPointer<router::Router>> router;
  // The window's theme mode, there once the window is built.
  std::shared_ptr<theme::ThemeModeNotifier*> themeMode;
  PageBuilder staffManagementScreen;
  // The add-entry sheet of the customers' screens.
  std::function<void(QWidget* context, const QString& customerId, TransactionType type)> addTransaction;
  // The add-sale sheet of the sales screens.
  std::function<void(QWidget* context)> addSale;
  // The product sheets (the scan action's lookup and the direct creation).
  std::shared_ptr<const ProductScreenServices> products;
  // The device's notification settings, for the account menu.
  PageBuilder notificationSettingsScreen;
  // The add-customer sheet of the customers' screens.
  std::function<void(QWidget* context)> addCustomer;
};

// Fresh services over the providers of the moment (a new session has new providers).
DashboardServices makeDashboardServices(const DashboardWiring& wiring);

// "/home" shows the dashboard, and the add button's quick actions open its sheet.
void installDashboard(router::AppScreens& screens, shell::AppShellServices& shellServices,
                      std::shared_ptr<const DashboardWiring> wiring);

}  // namespace zentrova
