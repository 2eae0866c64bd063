/*
 * Builds the product screens' services and installs the product list route and the add-product
 * action. Scanner services are rebuilt for each scan, so they reflect the settings of that moment,
 * and page pushes and pops go through the shared router slot.
 */
#include "app/product_setup.h"

#include "app/scanner_setup.h"
#include "core/application/app_context.h"
#include "features/products/presentation/product_list_screen.h"
#include "features/products/presentation/widgets/add_edit_product_sheet.h"

namespace zentrova {

ProductScreenServices makeProductScreenServices(AppContext& app, FeatureProviders& providers,
                                                const MessengerKey& messenger, const OwnerLockServices& ownerLock,
                                                std::shared_ptr<QPointer<router::Router>> router) {
  ProductScreenServices s;
  s.app = &app;
  s.providers = &providers;
  s.messenger = messenger;
  s.ownerLock = ownerLock;
  AppContext* context = &app;
  FeatureProviders* feature = &providers;
  // Only raw pointers are captured, so the app context and providers must outlive the services.
  s.scanBarcode = [context, feature](QWidget* from, std::function<void(const std::optional<QString>&)> scanned) {
    showBarcodeScannerScreen(from, scannerServices(*context, *feature), std::move(scanned));
  };
  // The page is deleted when there is no router, so it is not left without an owner.
  s.pushPage = [router](QWidget* page) {
    if (*router)
      (*router)->pushPage(page);
    else
      delete page;
  };
  // Pops only when the router can pop, so the last page is never removed.
  s.pop = [router] {
    if (*router && (*router)->canPop()) (*router)->pop();
  };
  return s;
}

void installProducts(router::AppScreens& screens, shell::AppShellServices& shellServices,
                     const ProductScreenServices& services) {
  // The same screen for the owner's and the staff member's branch.
  screens.pages[router::Screen::ProductList] = [services](const router::RouteMatch&) {
    return new ProductListScreen(services);
  };
  // The add action opens the sheet from the widget that asked for it, with the same services as
  // the list.
  shellServices.addActions[shell::AddAction::AddProduct] = [services](QWidget* from) {
    showAddEditProductSheet(from, services);
  };
}

}  // namespace zentrova
