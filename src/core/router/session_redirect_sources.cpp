/*
 * Fills one RedirectSources from live values of the app and the session, one field each. The staff
 * start path is the only derived field: it is worked out from the active staff profile and follows
 * that profile as it changes.
 */
#include "core/router/session_redirect_sources.h"

#include "core/application/app_context.h"
#include "core/application/session_context.h"

namespace zentrova {

std::shared_ptr<router::RedirectSources> redirectSourcesFor(AppContext& app, SessionContext& session) {
  auto sources = std::make_shared<router::RedirectSources>(app);
  sources->staffProfileBootstrap = session.staffProfileBootstrap();
  sources->businessBootstrap = session.businessBootstrap();
  sources->staffSignInPending = session.staffSignInPending();
  sources->staffSignOutPending = session.staffSignOutPending();
  sources->ownerLockBootstrap = app.ownerAuth().bootstrap();
  sources->ownerUnlocked = app.ownerAuth().state();
  sources->staffStartPath = state::derive(
      [](const std::optional<ActiveStaffProfile>& profile) -> std::optional<QString> {
        // No active profile gives no start path; otherwise it is the first path that profile's
        // permissions allow.
        if (!profile) return std::nullopt;
        return firstPermittedStaffPath(profile->permissions);
      },
      session.activeStaffProfile());
  return sources;
}

}  // namespace zentrova
