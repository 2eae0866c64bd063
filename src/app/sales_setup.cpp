#include "app/sales_setup.h"

#include "app/scanner_setup.h"
#include "core/shell/app_shell_services.h"
#include "features/sales/presentation/widgets/sale_sheets.h"

namespace zentrova {

SalesScreenServices makeSalesServices(AppContext& app, SessionContext& session, FeatureProviders& providers,
                                      const MessengerKey& messenger) {
  SalesScreenServices services{app, session, providers, messenger, {}};
  services.scanBarcodes = [&app, &providers](QWidget* from, ScanLookup lookup,
                                             std::function<void(std::vector<ScannedCartItem>)> done) {
    showContinuousBarcodeScannerScreen(from, scannerServices(app, providers), std::move(lookup), std::move(done));
  };
  return services;
}

void installSales(router::AppScreens&, shell::AppShellServices& shellServices, const SalesScreenServices& services) {
  shellServices.addActions[shell::AddAction::AddSale] = [services](QWidget* from) { showAddSaleSheet(from, services); };
}

}  // namespace zentrova
