#include <gtest/gtest.h>

#include "core/application/app_context.h"
#include "recording_launcher.h"
#include "test_support.h"

using namespace zentrova;
using zentrova::testing::TempDir;
using zentrova::testing::waitUntil;

namespace {

AppContext::Options optionsFor(const TempDir& dir) {
  AppContext::Options o;
  o.dataDir = dir.path();
  o.config.passwordHash = {1, 8192};
  o.clock = std::make_shared<ManualClock>();
  o.launcher = std::make_shared<zentrova::testing::RecordingLauncher>();
  return o;
}

TEST(AppContextTest, AuthStateIsLoadingThenFollowsSignInAndSurvivesARestart) {
  TempDir dir;
  {
    AppContext ctx(optionsFor(dir));
    EXPECT_TRUE(ctx.authStateChanges()->get().isLoading());
    EXPECT_TRUE(ctx.authBootstrap()->get().isLoading());
    ASSERT_TRUE(waitUntil([&] { return ctx.authStateChanges()->get().hasData(); }));
    EXPECT_FALSE(ctx.authStateChanges()->get().value().has_value());
    ASSERT_TRUE(waitUntil([&] { return ctx.authBootstrap()->get().hasData(); }));
    EXPECT_FALSE(ctx.verificationId()->get().has_value());

    ctx.authRepository().signUpWithEmail("sahip@example.com", "gizli-123");
    ASSERT_TRUE(waitUntil([&] { return ctx.authStateChanges()->get().value().has_value(); }));
    EXPECT_EQ(ctx.authStateChanges()->get().value()->email(), "sahip@example.com");
  }
  AppContext again(optionsFor(dir));
  ASSERT_TRUE(waitUntil([&] { return again.authStateChanges()->get().hasData(); }));
  ASSERT_TRUE(again.authStateChanges()->get().value().has_value()) << "the sign-in survives a restart";
  again.authRepository().signOut();
  ASSERT_TRUE(waitUntil([&] { return !again.authStateChanges()->get().value().has_value(); }));
}

}  // namespace
