/*
 * Checks that an AppContext knows the saved sign-in as soon as it is constructed, follows later
 * sign-up and sign-out, and restores the session from its data directory on the next construction.
 * A session file overwritten with an unusable token must give a signed-out start instead.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/application/app_context.h"
#include "app_test_options.h"
#include "recording_launcher.h"
#include "test_support.h"

using namespace zentrova;
using zentrova::testing::TempDir;
using zentrova::testing::waitUntil;

namespace {


// The saved session is known from construction (the first screen is decided before the
// window shows); later changes follow the service.
TEST(AppContextTest, AuthStateIsKnownAtOnceThenFollowsSignInAndSurvivesARestart) {
  // Both contexts share this directory, which is how the second one finds the first one's session
  // file.
  TempDir dir;
  {
    // Scoped so the first context is destroyed before the second opens the same directory.
    AppContext ctx(zentrova::testing::appTestOptions(dir));
    // The stream has data at once; an empty value means signed out.
    ASSERT_TRUE(ctx.authStateChanges()->get().hasData());
    EXPECT_FALSE(ctx.authStateChanges()->get().value().has_value());
    EXPECT_TRUE(ctx.authBootstrap()->get().hasData());
    EXPECT_FALSE(ctx.verificationId()->get().has_value());

    ctx.authRepository().signUpWithEmail("sahip@example.com", "gizli-123");
    // The new user reaches the stream later, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return ctx.authStateChanges()->get().value().has_value(); }));
    EXPECT_EQ(ctx.authStateChanges()->get().value()->email(), "sahip@example.com");
  }
  AppContext again(zentrova::testing::appTestOptions(dir));
  ASSERT_TRUE(again.authStateChanges()->get().hasData());
  ASSERT_TRUE(again.authStateChanges()->get().value().has_value()) << "the sign-in survives a restart";
  EXPECT_EQ(again.authStateChanges()->get().value()->email(), "sahip@example.com");
  again.authRepository().signOut();
  ASSERT_TRUE(waitUntil([&] { return !again.authStateChanges()->get().value().has_value(); }));
}

// A session ended by another device (the saved token no longer valid) starts signed out.
TEST(AppContextTest, AnInvalidSavedSessionStartsSignedOut) {
  TempDir dir;
  {
    AppContext ctx(zentrova::testing::appTestOptions(dir));
    ctx.authRepository().signUpWithEmail("sahip@example.com", "gizli-123");
  }
  // The session file lives in the data directory under the name the auth service gives.
  QFile session(QDir(dir.path()).filePath(auth::AuthService::sessionFileName()));
  ASSERT_TRUE(session.exists());
  // Truncate replaces the whole saved token with text that cannot be valid.
  ASSERT_TRUE(session.open(QIODevice::WriteOnly | QIODevice::Truncate));
  session.write("bozuk-anahtar");
  session.close();
  AppContext again(zentrova::testing::appTestOptions(dir));
  ASSERT_TRUE(again.authStateChanges()->get().hasData());
  // The state is still known at once, but as signed out.
  EXPECT_FALSE(again.authStateChanges()->get().value().has_value());
}

}  // namespace
