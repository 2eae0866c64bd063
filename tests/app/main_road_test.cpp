/*
 * Drives one application as a user would: sign-up from the landing page, the shell on "/home",
 * sign-out, a refused sign-in, a good sign-in, then a second sign-up after signing out with a
 * sheet open. Each step waits until the router reaches the expected location before touching the
 * next screen's widgets, and checks the stored business and member documents and the providers
 * against what was typed. findWidget searches a widget tree by C++ type; shown narrows that search
 * to the router's current page. The single application runs over a temporary directory with a
 * manual clock.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/application.h"
#include "core/shell/app_shell.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "core/overlays/sheet_visibility.h"
#include "features/auth/presentation/auth_landing_screen.h"
#include "features/auth/presentation/email_auth_screen.h"
#include "features/auth/presentation/widgets/auth_text_field.h"
#include "features/auth/presentation/widgets/busy_button.h"
#include "app_test_options.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {


// Our widgets carry no meta-object, so look them up by C++ type.
template <typename W>
W* findWidget(QWidget* root) {
  // A null root gives nullptr, so shown() works while the router has no current page yet.
  if (!root) return nullptr;
  // The root itself is tried first, so a current page that is itself a W is returned; otherwise
  // the first W in findChildren's recursive order wins.
  if (auto* w = dynamic_cast<W*>(root)) return w;
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* w = dynamic_cast<W*>(child)) return w;
  return nullptr;
}

template <typename W>
W* shown(Application& app) {
  // Only the current page is searched, so the sign-up screen is looked up over the whole window
  // instead.
  return findWidget<W>(app.router().currentPage());
}

// The owner's road by hand: the landing page, sign-up with the shop's names, the shell on
// "/home" over a new business, sign-out, sign-in again, and a wrong password refused.
TEST(MainRoadTest, SignUpLandsInTheShellAndSignInComesBack) {
  // Declared before the application, so the directory outlives it when the test ends.
  TempDir dir;
  // The manual clock fixes the application's time, so nothing in the run depends on the machine's
  // clock.
  auto app = std::make_unique<Application>(
      appTestOptions(dir, std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC))));
  app->window().resize(1280, 800);
  app->window().show();
  // A fresh application starts signed out on "/login".
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  AuthLandingScreen* landing = shown<AuthLandingScreen>(*app);
  ASSERT_NE(landing, nullptr);

  landing->signUpButton()->click();
  EmailAuthScreen* signUp = nullptr;
  // The pointer is assigned inside the predicate, so once the wait succeeds it holds the visible
  // sign-up screen for the following steps.
  ASSERT_TRUE(waitUntil([&] { return (signUp = findWidget<EmailAuthScreen>(&app->window())) && signUp->isVisible(); }));
  ASSERT_TRUE(signUp->isSignUp());
  signUp->fullNameField()->setText("Ayşe Yılmaz");
  signUp->businessNameField()->setText("Yılmaz Hırdavat");
  signUp->emailField()->setText("ayse@yilmaz.com.tr");
  signUp->passwordField()->setText("gizli-123");
  signUp->passwordRepeatField()->setText("gizli-123");
  signUp->submitButton()->click();

  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  ASSERT_TRUE(waitUntil([&] { return findWidget<shell::AppShell>(&app->window()) != nullptr; }));
  // Sign-up must have set the session's business id; it is kept to prove the later sign-in returns
  // to the same business.
  const auto businessId = app->session().businessUid()->get();
  ASSERT_TRUE(businessId.has_value());
  // The business document lives at "businesses/<id>" and must carry the business name typed at
  // sign-up.
  const auto business = app->context().database().doc("businesses/" + *businessId).get();
  EXPECT_EQ(business.getString("name"), "Yılmaz Hırdavat");
  // The member document is keyed by the signed-in user's uid under the business and must carry the
  // typed full name.
  const QString uid = app->context().authStateChanges()->get().value()->uid();
  EXPECT_EQ(app->context().database().doc("businesses/" + *businessId + "/members/" + uid).get().getString("name"),
            "Ayşe Yılmaz");

  // Signing out through the repository, not the UI, checks that the router returns to "/login" on
  // its own.
  app->context().authRepository().signOut();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));

  // The landing page is looked up again rather than reusing the pointer from before sign-up.
  landing = shown<AuthLandingScreen>(*app);
  ASSERT_NE(landing, nullptr);
  landing->emailField()->setText("ayse@yilmaz.com.tr");
  landing->passwordField()->setText("yanlis-sifre");
  landing->submit();
  // The busy state ending with the sign-in button enabled again marks the end of the refused
  // attempt; only then is the location checked to still be "/login".
  ASSERT_TRUE(waitUntil([&] { return !landing->isBusy() && landing->signInButton()->isEnabled(); }));
  EXPECT_EQ(app->router().location(), "/login");
  // The refusal reaches the user as the shared Turkish text.
  ASSERT_TRUE(waitUntil([&] {
    for (auto* label : app->window().findChildren<QLabel*>())
      if (label->isVisible() && label->text() == "E-posta veya şifre hatalı.") return true;
    return false;
  }));

  landing->passwordField()->setText("gizli-123");
  landing->submit();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  // Signing in must reuse the business created at sign-up instead of creating another.
  EXPECT_EQ(app->session().businessUid()->get(), businessId) << "the same business, not a second one";

  // Signing out with a sheet open leaves nothing on the sign-in page, and another owner's
  // sign-up starts a clean shell over their own business.
  auto* shell = findWidget<shell::AppShell>(&app->window());
  ASSERT_NE(shell, nullptr);
  // The sheet visibility controller must count the opened sheet, so the zero count after sign-out
  // shows it was released.
  openSheet(shell, new QLabel("Müşteri Ekle"));
  ASSERT_EQ(sheetVisibilityController().count(), 1);
  app->context().authRepository().signOut();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  drainEvents();
  // After sign-out no overlay route may be present or visible and the sheet count must be back to
  // zero.
  EXPECT_TRUE(OverlayRoute::presentRoutes(&app->window()).isEmpty());
  for (auto* route : app->window().findChildren<QWidget*>())
    EXPECT_FALSE(dynamic_cast<OverlayRoute*>(route) && route->isVisible()) << "a sheet outlived the shell";
  EXPECT_EQ(sheetVisibilityController().count(), 0);

  landing = shown<AuthLandingScreen>(*app);
  ASSERT_NE(landing, nullptr);
  landing->signUpButton()->click();
  ASSERT_TRUE(waitUntil([&] { return (signUp = findWidget<EmailAuthScreen>(&app->window())) && signUp->isVisible(); }));
  signUp->fullNameField()->setText("Can Demir");
  signUp->businessNameField()->setText("Demir Bakkal");
  signUp->emailField()->setText("can@demir.com.tr");
  signUp->passwordField()->setText("gizli-456");
  signUp->passwordRepeatField()->setText("gizli-456");
  signUp->submitButton()->click();
  // Waits for the providers' business id as well as the location, since the checks below read the
  // providers.
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home" && app->providers().businessId(); }));
  const auto second = app->session().businessUid()->get();
  ASSERT_TRUE(second.has_value());
  // A second owner must get a different business, and the providers must follow it and name the
  // new member.
  EXPECT_NE(second, businessId);
  EXPECT_EQ(app->providers().businessId(), second) << "the providers work for the new owner's business";
  EXPECT_EQ(app->providers().actorName(), "Can Demir");
  EXPECT_EQ(sheetVisibilityController().count(), 0);
}

}  // namespace
}  // namespace zentrova::testing
