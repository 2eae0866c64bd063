#pragma once

#include <QPointer>
#include <memory>
#include <optional>

#include "core/router/app_routes.h"
#include "core/router/redirect.h"
#include "core/router/router.h"
#include "core/router/router_refresh.h"
#include "platform/auth/auth_service.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {
class AppContext;
}

namespace zentrova::router {

// The nine values the redirect reads. The account state comes from AppContext; the others
// are stand-ins at neutral values (the three bootstraps done from the start, no
// staff profile, the owner lock open, nothing pending) until the business context
// provides them: replace a stand-in before the AppRouter is built, or set it, and the
// router follows.
struct RedirectSources {
  explicit RedirectSources(const AppContext& context);

  state::LivePtr<state::AsyncValue<auth::AuthState>> authState;
  state::LivePtr<state::AsyncValue<bool>> authBootstrap;
  state::LivePtr<state::AsyncValue<bool>> staffProfileBootstrap;
  state::LivePtr<state::AsyncValue<bool>> ownerLockBootstrap;
  state::LivePtr<state::AsyncValue<bool>> businessBootstrap;
  state::LivePtr<std::optional<QString>> staffStartPath;  // set while a staff profile is saved
  state::LivePtr<bool> ownerUnlocked;
  state::LivePtr<bool> staffSignInPending;
  state::LivePtr<bool> staffSignOutPending;

  // The current values, read without subscribing.
  RedirectState read() const;
  void watchAll(RouterRefresh& refresh) const;
};

// The application's router: the route table, "/splash" first, the redirect over the sources,
// run again whenever one of them changes.
class AppRouter {
 public:
  AppRouter(std::shared_ptr<RedirectSources> sources, const AppScreens& screens, QWidget* parent = nullptr);
  AppRouter(const AppRouter&) = delete;
  AppRouter& operator=(const AppRouter&) = delete;

  Router* router() const { return router_; }
  RouterRefresh& refresh() { return *refresh_; }
  RedirectSources& sources() { return *sources_; }

 private:
  std::shared_ptr<RedirectSources> sources_;
  QPointer<Router> router_;
  std::unique_ptr<RouterRefresh> refresh_;
};

}  // namespace zentrova::router
