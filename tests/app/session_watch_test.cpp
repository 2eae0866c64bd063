#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>

#include "app/application.h"
#include "platform/auth/account_admin.h"
#include "app_test_options.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// The operator disables the owner's account while the window is open: the next activation
// of the window signs it out and the sign-in page shows; a short interval does the same
// without any activation.
TEST(SessionWatchTest, AnAccountEndedOutsideTheWindowLeavesTheShell) {
  TempDir dir;
  Application app(appTestOptions(dir));
  app.window().resize(1280, 800);
  app.window().show();
  app.context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app.router().location() == "/home"; }));

  auth::AccountAdmin admin(dir.path(), auth::AuthOptions::minimalForTests());
  admin.setDisabled("sahip@dukkan.com", true);
  drainEvents();
  EXPECT_EQ(app.router().location(), "/home") << "nothing checked yet";
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&app.window(), &activate);
  ASSERT_TRUE(waitUntil([&] { return app.router().location() == "/login"; }));

  // Enabled again and signed in; a reset is noticed by the timer alone.
  admin.setDisabled("sahip@dukkan.com", false);
  app.context().authRepository().signInWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app.router().location() == "/home"; }));
  SessionWatch quick(app.context().authService(), nullptr, 20);
  admin.resetPassword("sahip@dukkan.com", "yeni-sifre");
  ASSERT_TRUE(waitUntil([&] { return app.router().location() == "/login"; }));
}

}  // namespace
}  // namespace zentrova::testing
