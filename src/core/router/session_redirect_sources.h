#pragma once

#include <memory>

#include "core/router/app_router.h"

namespace zentrova {

class AppContext;
class SessionContext;

// The router's inputs taken from the live application: the account state from the
// AppContext, the bootstraps, the saved staff profile and the pending flags from the
// session, the owner lock from the device's OwnerAuthController.
std::shared_ptr<router::RedirectSources> redirectSourcesFor(AppContext& app, SessionContext& session);

}  // namespace zentrova
