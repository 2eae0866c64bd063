#include <gtest/gtest.h>

#include "core/application/app_context.h"
#include "app_test_options.h"
#include "recording_launcher.h"
#include "test_support.h"

using namespace zentrova;
using zentrova::testing::TempDir;
using zentrova::testing::waitUntil;

namespace {


TEST(AppContextTest, AuthStateIsLoadingThenFollowsSignInAndSurvivesARestart) {
  TempDir dir;
  {
    AppContext ctx(zentrova::testing::appTestOptions(dir));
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
  AppContext again(zentrova::testing::appTestOptions(dir));
  ASSERT_TRUE(waitUntil([&] { return again.authStateChanges()->get().hasData(); }));
  ASSERT_TRUE(again.authStateChanges()->get().value().has_value()) << "the sign-in survives a restart";
  again.authRepository().signOut();
  ASSERT_TRUE(waitUntil([&] { return !again.authStateChanges()->get().value().has_value(); }));
}

}  // namespace
