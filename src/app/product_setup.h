#pragma once

#include <QPointer>
#include <memory>

#include "core/lock/owner_lock_services.h"
#include "core/overlays/messenger.h"
#include "core/router/app_routes.h"
#include "core/router/router.h"
#include "core/shell/app_shell_services.h"
#include "features/products/presentation/product_screen_services.h"

namespace zentrova {

class AppContext;
class FeatureProviders;

// What the product screens are wired to in the running application.
ProductScreenServices makeProductScreenServices(AppContext& app, FeatureProviders& providers,
                                                const MessengerKey& messenger, const OwnerLockServices& ownerLock,
                                                std::shared_ptr<QPointer<router::Router>> router);

// "/products" and "/staff-products" show the product list; the add button opens the product sheet.
void installProducts(router::AppScreens& screens, shell::AppShellServices& shellServices,
                     const ProductScreenServices& services);

}  // namespace zentrova
