/*
 * Tests router::appRedirect against the sources derived from an AppContext and its SessionContext,
 * over the fixture's data directory. Each call reads a fresh snapshot of the sources. A restart is
 * simulated by releasing the sources, the session and the app, in that order, and building all
 * three again over the same directory. The persisted account, business and PIN therefore carry
 * across.
 */
#include <gtest/gtest.h>

#include "core/business_fixture.h"
#include "core/application/session_context.h"
#include "core/router/session_redirect_sources.h"
#include "core/router/redirect.h"

namespace zentrova::testing {
namespace {

class SessionRedirectTest : public BusinessFixture {
 protected:
  std::optional<QString> redirectOf(const QString& location) { return router::appRedirect(sources->read(), location); }

  // Declared before the sources, so the session exists when redirectSourcesFor runs.
  std::unique_ptr<SessionContext> session = std::make_unique<SessionContext>(*app);
  std::shared_ptr<router::RedirectSources> sources = redirectSourcesFor(*app, *session);
};

// The main road through the redirect: nobody → "/login"; a new owner → the splash while the
// business is created, then "/home"; a restart lands on "/home" again with the same business.
TEST_F(SessionRedirectTest, NewOwnerReachesHomeAndKeepsOneBusinessAcrossARestart) {
  // Waits until the auth state is no longer loading, so "/login" reflects a real signed-out state.
  ASSERT_TRUE(waitUntil([&] { return !sources->read().authBootstrapLoading && sources->read().auth != router::AuthStatus::Loading; }));
  ASSERT_TRUE(waitUntil([&] { return redirectOf("/splash") == QString("/login"); }));

  signUp("sahip@dukkan.com");
  ASSERT_TRUE(waitUntil([&] { return session->businessUid()->get().has_value(); }));
  ASSERT_TRUE(waitUntil([&] { return redirectOf("/splash") == QString("/home"); }));
  const QString businessId = *session->businessUid()->get();
  EXPECT_EQ(docIds("businessDirectory"), QStringList{businessId});

  // Released in reverse order of dependency: the sources, then the session, then the app they read
  // from.
  sources.reset();
  session.reset();
  app.reset();
  app = std::make_unique<AppContext>(optionsFor(dir, clock));
  session = std::make_unique<SessionContext>(*app);
  sources = redirectSourcesFor(*app, *session);
  ASSERT_TRUE(waitUntil([&] { return redirectOf("/splash") == QString("/home"); }));
  EXPECT_EQ(session->businessUid()->get(), businessId);
  EXPECT_EQ(docIds("businessDirectory"), QStringList{businessId}) << "no second business";
}

// The device PIN closes the owner area at the next start; the lock screen's unlock opens it.
TEST_F(SessionRedirectTest, AStoredPinSendsTheOwnerToTheLockScreenUntilUnlocked) {
  signUp("sahip@dukkan.com");
  ASSERT_TRUE(waitUntil([&] { return redirectOf("/splash") == QString("/home"); }));
  bool saved = false;
  // The callback's flag reports whether the PIN was stored.
  app->ownerAuth().setPassword("2468", nullptr, [&saved](bool ok) { saved = ok; });
  ASSERT_TRUE(waitUntil([&] { return saved; }));
  EXPECT_EQ(redirectOf("/home"), std::nullopt) << "setting the PIN leaves the area open";

  sources.reset();
  session.reset();
  app.reset();
  app = std::make_unique<AppContext>(optionsFor(dir, clock));
  session = std::make_unique<SessionContext>(*app);
  sources = redirectSourcesFor(*app, *session);
  ASSERT_TRUE(waitUntil([&] { return redirectOf("/splash") == QString("/owner-login"); }));
  EXPECT_EQ(redirectOf("/customers"), QString("/owner-login"));

  bool opened = false;
  // A matching PIN opens the owner area, and the lock screen then redirects to "/home".
  app->ownerAuth().verifyPassword("2468", false, nullptr, [&opened](bool ok) { opened = ok; });
  ASSERT_TRUE(waitUntil([&] { return opened; }));
  EXPECT_EQ(redirectOf("/owner-login"), QString("/home"));
}

}  // namespace
}  // namespace zentrova::testing
