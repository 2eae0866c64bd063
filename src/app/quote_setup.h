#pragma once

#include <QPointer>
#include <memory>

#include "core/lock/owner_lock_services.h"
#include "core/overlays/messenger.h"
#include "core/router/app_routes.h"
#include "core/router/router.h"

namespace zentrova {

class AppContext;
class FeatureProviders;
class SessionContext;

// Plugs the quotation screens (list, editor, preview) into the route table, for the owner's
// and the staff member's paths alike.
void installQuotes(router::AppScreens& screens, AppContext& context, SessionContext& session,
                   FeatureProviders& providers, const MessengerKey& messenger,
                   const std::shared_ptr<QPointer<router::Router>>& routerSlot, const OwnerLockServices& ownerLock);

}  // namespace zentrova
