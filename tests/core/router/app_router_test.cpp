#include "core/router/app_router.h"

#include <gtest/gtest.h>

#include "core/application/app_context.h"
#include "platform/state/deferred.h"
#include "app_test_options.h"
#include "recording_launcher.h"
#include "test_support.h"

using namespace zentrova;
using namespace zentrova::router;
using zentrova::testing::TempDir;
using zentrova::testing::waitUntil;

namespace {


// The router of a fresh start over `context`, with every location it showed.
struct Started {
  explicit Started(AppContext& context)
      : app(std::make_shared<RedirectSources>(context), AppScreens{}),
        listening(app.router()->addListener([this] { seen << app.router()->location(); })) {
    seen << app.router()->location();
  }
  ~Started() { delete app.router(); }

  Router& router() { return *app.router(); }

  AppRouter app;
  QStringList seen;
  state::Subscription listening;
};

// What the router starts from is known at once: nobody signed in opens on the sign-in page
// itself, never on the splash.
TEST(AppRouterTest, NobodySignedInOpensOnTheSignInPage) {
  TempDir dir;
  AppContext context(zentrova::testing::appTestOptions(dir));
  Started start(context);
  EXPECT_EQ(start.seen, QStringList{"/login"});

  // Signing in moves on by itself, and so does each later change of the watched values.
  context.authRepository().signUpWithEmail("sahip@example.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return start.router().location() == "/home"; }));
  start.app.sources().ownerUnlocked->set(false);
  ASSERT_TRUE(waitUntil([&] { return start.router().location() == "/owner-login"; }));
  start.app.sources().ownerUnlocked->set(true);
  ASSERT_TRUE(waitUntil([&] { return start.router().location() == "/home"; }));
  start.app.sources().staffStartPath->set(QStringLiteral("/staff-sales"));
  ASSERT_TRUE(waitUntil([&] { return start.router().location() == "/staff-sales"; }));
  start.app.sources().staffSignOutPending->set(true);
  ASSERT_TRUE(waitUntil([&] { return start.router().location() == "/splash"; }));
  start.app.sources().staffStartPath->set(std::nullopt);
  context.authRepository().signOut();
  start.app.sources().staffSignOutPending->set(false);
  ASSERT_TRUE(waitUntil([&] { return start.router().location() == "/login"; }));
}

TEST(AppRouterTest, AnOwnerStillSignedInOpensStraightHome) {
  TempDir dir;
  {
    AppContext first(zentrova::testing::appTestOptions(dir));
    first.authRepository().signUpWithEmail("sahip@example.com", "gizli-123");
  }
  AppContext context(zentrova::testing::appTestOptions(dir));
  Started start(context);
  EXPECT_EQ(start.router().location(), "/home");
  // Nothing that arrives later (the service's own first report) moves it.
  bool reported = false;
  auto later = context.authRepository().authStateChanges([&reported](const auth::AuthState&) { reported = true; });
  ASSERT_TRUE(waitUntil([&] { return reported && !state::hasDeferredWork(); }));
  EXPECT_EQ(start.seen, QStringList{"/home"}) << "never the splash nor /login";
}

// A loading source still holds the splash, from the start as later.
TEST(AppRouterTest, ASourceStillLoadingHoldsTheSplash) {
  TempDir dir;
  AppContext context(zentrova::testing::appTestOptions(dir));
  auto sources = std::make_shared<RedirectSources>(context);
  sources->businessBootstrap = state::Live<state::AsyncValue<bool>>::create();
  AppRouter app(sources, AppScreens{});
  EXPECT_EQ(app.router()->location(), "/splash");
  sources->businessBootstrap->set(state::AsyncValue<bool>::data(true));
  ASSERT_TRUE(waitUntil([&] { return app.router()->location() == "/login"; }));
  delete app.router();
}

}  // namespace
