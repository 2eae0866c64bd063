#pragma once

#include <memory>
#include <optional>

#include "core/router/app_routes.h"
#include "core/shell/app_shell.h"
#include "platform/docstore/docstore.h"

namespace zentrova {
class AppContext;
class SessionContext;
}  // namespace zentrova

namespace zentrova::shell {

// The shell's services from the running application: the session's staff profile,
// disabled modules and staff sign-out, the device preferences, and the business's name for
// the sidebar. `app` and `session` must outlive every shell built with them.
AppShellServices appShellServices(AppContext& app, SessionContext& session);

// Both shell routes render inside AppShell from now on.
void installAppShell(router::AppScreens& screens, std::shared_ptr<const AppShellServices> services);

// The business's name and logo address from its settings document.
BusinessCard businessCardFrom(const docstore::DocumentSnapshot& settings);

}  // namespace zentrova::shell
