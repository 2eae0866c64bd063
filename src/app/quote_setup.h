#pragma once

#include <QPointer>
#include <memory>

#include "core/router/app_routes.h"
#include "core/router/router.h"
#include "core/widgets/messenger.h"
#include "core/widgets/owner_lock_services.h"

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
