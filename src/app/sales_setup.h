#pragma once

#include "core/router/app_routes.h"
#include "core/shell/app_shell.h"
#include "features/sales/presentation/sales_screen_services.h"

namespace zentrova {

// The sales screens' services over the application's providers, with the continuous scanner.
SalesScreenServices makeSalesServices(AppContext& app, SessionContext& session, FeatureProviders& providers,
                                      const MessengerKey& messenger);

// "/sales" and "/staff-sales" show the sales list, and the add button on the sales branch
// opens the add-sale sheet.
void installSales(router::AppScreens& screens, shell::AppShellServices& shellServices,
                  const SalesScreenServices& services);

}  // namespace zentrova
