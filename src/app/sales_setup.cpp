/*
 * Builds the sales screens' services with camera and typed barcode scanning, then installs the
 * sales route and the add-sale action.
 */
#include "app/sales_setup.h"

#include "app/scanner_setup.h"
#include "core/shell/app_shell_services.h"
#include "features/sales/presentation/sales_screen.h"
#include "features/sales/presentation/widgets/sale_sheets.h"

namespace zentrova {

SalesScreenServices makeSalesServices(AppContext& app, SessionContext& session, FeatureProviders& providers,
                                      const MessengerKey& messenger) {
  SalesScreenServices services{app, session, providers, messenger, {}, {}};
  // Both scan lambdas capture the app and providers by reference, so those must outlive the
  // services.
  services.scanBarcodes = [&app, &providers](QWidget* from, ScanLookup lookup,
                                             std::function<void(std::vector<ScannedCartItem>)> done) {
    // Scanner services are built for each scan, from the barcode settings of that moment.
    showContinuousBarcodeScannerScreen(from, scannerServices(app, providers), std::move(lookup), std::move(done));
  };
  services.scanTyped = [&app, &providers](QObject* context, ScanLookup lookup, const QString& code,
                                          std::function<void(std::vector<ScannedCartItem>, const QString&)> done) {
    // A typed code goes through the same lookup as a camera scan and reports its items with the
    // code.
    handleTypedScan(context, scannerServices(app, providers), std::move(lookup), code, std::move(done));
  };
  return services;
}

void installSales(router::AppScreens& screens, shell::AppShellServices& shellServices,
                  const SalesScreenServices& services) {
  // The same screen for the owner's and the staff member's branch.
  screens.pages[router::Screen::Sales] = [services](const router::RouteMatch&) { return new SalesScreen(services); };
  // The add action opens the add-sale sheet from the widget that asked for it.
  shellServices.addActions[shell::AddAction::AddSale] = [services](QWidget* from) { showAddSaleSheet(from, services); };
}

}  // namespace zentrova
