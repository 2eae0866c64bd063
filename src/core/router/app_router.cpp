/*
 * Collects the nine live values the app redirect depends on and wires them to the router.
 * RedirectSources takes the auth state and auth bootstrap from AppContext and starts the other
 * seven at fixed values: loaded bootstraps, no staff start path, owner unlocked, nothing pending.
 * read() flattens the current values into a RedirectState without subscribing, and watchAll
 * subscribes a RouterRefresh to every one. AppRouter builds the Router whose redirect calls read()
 * on each navigation. It then creates the refresh and watches the sources, so any change re-runs
 * the redirect.
 */
#include "core/router/app_router.h"

#include "core/application/app_context.h"
#include "core/window/shell_overlays.h"

namespace zentrova::router {

namespace {

// The neutral sources of partial windows know their answer at once, as the application's do.
state::LivePtr<state::AsyncValue<bool>> done() {
  // A value already loaded with true, so these sources never hold the redirect in a loading state.
  return state::Live<state::AsyncValue<bool>>::create(state::AsyncValue<bool>::data(true));
}

}  // namespace

RedirectSources::RedirectSources(const AppContext& context)
    : authState(context.authStateChanges()),
      authBootstrap(context.authBootstrap()),
      staffProfileBootstrap(done()),
      ownerLockBootstrap(done()),
      businessBootstrap(done()),
      staffStartPath(state::Live<std::optional<QString>>::create(std::nullopt)),
      ownerUnlocked(state::Live<bool>::create(true)),
      staffSignInPending(state::Live<bool>::create(false)),
      staffSignOutPending(state::Live<bool>::create(false)) {}

RedirectState RedirectSources::read() const {
  RedirectState s;
  const auto& account = authState->get();
  // Loading wins over any stale value. A missing value or an empty auth state both count as signed
  // out.
  if (account.isLoading()) {
    s.auth = AuthStatus::Loading;
  } else if (const auth::AuthState* user = account.valueOrNull(); user && user->has_value()) {
    s.auth = (*user)->isAnonymous() ? AuthStatus::Anonymous : AuthStatus::SignedIn;
  } else {
    s.auth = AuthStatus::SignedOut;
  }
  s.authBootstrapLoading = authBootstrap->get().isLoading();
  s.staffProfileBootstrapLoading = staffProfileBootstrap->get().isLoading();
  s.businessBootstrapLoading = businessBootstrap->get().isLoading();
  // While the owner-lock bootstrap is loading, the unlocked flag is ignored.
  s.ownerLock = ownerLockBootstrap->get().isLoading() ? OwnerLock::Loading
                : ownerUnlocked->get()                ? OwnerLock::Open
                                                      : OwnerLock::Closed;
  s.staffStartPath = staffStartPath->get();
  s.staffSignInPending = staffSignInPending->get();
  s.staffSignOutPending = staffSignOutPending->get();
  return s;
}

void RedirectSources::watchAll(RouterRefresh& refresh) const {
  refresh.watch(authState);
  refresh.watch(authBootstrap);
  refresh.watch(staffProfileBootstrap);
  refresh.watch(ownerLockBootstrap);
  refresh.watch(businessBootstrap);
  refresh.watch(staffStartPath);
  refresh.watch(ownerUnlocked);
  refresh.watch(staffSignInPending);
  refresh.watch(staffSignOutPending);
}

AppRouter::AppRouter(std::shared_ptr<RedirectSources> sources, const AppScreens& screens, QWidget* parent)
    : sources_(std::move(sources)) {
  // The redirect holds only a weak pointer, so it does not keep the sources alive. Once they are
  // gone it answers nullopt for every location.
  std::weak_ptr<RedirectSources> weak = sources_;
  Router::Options options;
  options.initialLocation = paths::splash;
  options.redirect = [weak](const QString& location) -> std::optional<QString> {
    auto s = weak.lock();
    if (!s) return std::nullopt;
    return appRedirect(s->read(), location);
  };
  // What a shell opened over the window goes with it.
  auto self = std::make_shared<QPointer<Router>>();
  options.shellLeft = [self] {
    if (*self) closeShellOverlays((*self)->window());
  };
  router_ = new Router(appRouteTable(screens), std::move(options), parent);
  *self = router_;
  // The refresh captures a QPointer copy, so a change arriving after the Router is destroyed does
  // nothing.
  refresh_ = std::make_unique<RouterRefresh>([router = router_] {
    if (router) router->refresh();
  });
  // Subscribing comes last, after the Router and refresh exist, so the first notification always
  // has a router to refresh.
  sources_->watchAll(*refresh_);
}

}  // namespace zentrova::router
