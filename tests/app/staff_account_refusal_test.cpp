/*
 * Checks that a staff member's generated sign-in address, typed at the owner's sign-in, is
 * refused. The account is signed out again, a label points to "Personel Girişi", the route stays
 * on `/login`, and the business directory gains no entry.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "app/application.h"
#include "core/data/staff_credentials.h"
#include "features/auth/presentation/auth_landing_screen.h"
#include "features/auth/presentation/widgets/auth_text_field.h"
#include "app_test_options.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// The staff member's sign-in address typed into the owner's sign-in: signed out again, told
// to use "Personel Girişi", and no business is opened for the account.
TEST(StaffAccountRefusalTest, TheStaffAddressAtTheOwnersSignInIsTurnedAway) {
  TempDir dir;
  Application app(appTestOptions(dir));
  app.window().resize(1280, 800);
  app.window().show();
  app.context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app.router().location() == "/home"; }));
  const QString businessId = app.session().businessUid()->get().value();
  app.session().staffRepository().addStaffAccount(businessId, "Ayşe", "parola1", {{"sales", true}}, "555 111 22 33");
  app.context().authRepository().signOut();
  ASSERT_TRUE(waitUntil([&] { return app.router().location() == "/login"; }));

  auto* landing = dynamic_cast<AuthLandingScreen*>(app.router().currentPage());
  ASSERT_NE(landing, nullptr);
  // Builds the member's sign-in address from the business number, the phone and the configured
  // staff domain, the same address staff sign-in uses.
  landing->emailField()->setText(
      staffEmailForBusinessAndPhone(businessId, "555 111 22 33", app.context().config().staffEmailDomain));
  landing->passwordField()->setText("parola1");
  QStringList visited;
  // Collects every route reached after submitting, so the test can show `/home` was never visited.
  auto listener = app.router().addListener([&] { visited << app.router().location(); });
  landing->submit();

  auto refusalShown = [&] {
    for (auto* label : app.window().findChildren<QLabel*>())
      if (label->isVisible() && label->text().contains("“Personel Girişi”")) return true;
    return false;
  };
  ASSERT_TRUE(waitUntil(refusalShown));
  // The refusal is shown and the sign-in is also undone; both are waited for separately.
  ASSERT_TRUE(waitUntil([&] { return !app.context().authService().currentUser(); }));
  drainEvents();
  EXPECT_EQ(app.router().location(), "/login");
  EXPECT_FALSE(visited.contains("/home")) << "the shell never showed for the account";
  // The directory still holds only the owner's business, so the staff account claimed none.
  EXPECT_EQ(app.context().database().collection("businessDirectory").get().size(), 1u) << "nothing claimed";
}

}  // namespace
}  // namespace zentrova::testing
