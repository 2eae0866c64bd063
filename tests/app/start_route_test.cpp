#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>

#include "app/application.h"
#include "app/startup_trace.h"
#include "core/data/staff_credentials.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "app_test_options.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// Where a start opens is decided before the window shows: the screen of a saved session at
// once, the sign-in page without one; the splash only while something is still unknown.
class StartRouteTest : public ::testing::Test {
 protected:
  // An owner signed up (and their business made) by an earlier run of the application.
  QString ownerFromAnEarlierRun() {
    Application first(appTestOptions(dir));
    first.context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
    EXPECT_TRUE(waitUntil([&] { return first.router().location() == "/home"; }));
    return first.session().businessUid()->get().value_or(QString());
  }

  // Shows the window of `app` and lets the start run out: every location it moved to.
  QStringList movesAfterShowing(Application& app) {
    QStringList moves;
    auto listener = app.router().addListener([&] { moves << app.router().location(); });
    app.window().resize(1280, 800);
    app.window().show();
    drainEvents();
    return moves;
  }

  TempDir dir;
};

TEST_F(StartRouteTest, ASavedSessionOpensOnTheShellWithItsBusinessAndNeverTheSplash) {
  const QString businessId = ownerFromAnEarlierRun();
  ASSERT_FALSE(businessId.isEmpty());
  Application app(appTestOptions(dir));
  // Not one event handled yet: the dashboard is the page the first frame shows.
  EXPECT_EQ(app.router().location(), "/home");
  EXPECT_EQ(app.session().businessUid()->get(), businessId);
  EXPECT_NE(findDynamic<DashboardScreen>(app.router().currentPage()), nullptr);
  EXPECT_EQ(movesAfterShowing(app), QStringList());
  auto* dashboard = findDynamic<DashboardScreen>(app.router().currentPage());
  ASSERT_NE(dashboard, nullptr);
  EXPECT_TRUE(waitUntil([&] { return !dashboard->isLoading(); }));
  EXPECT_EQ(app.router().location(), "/home");
}

TEST_F(StartRouteTest, ASavedSessionWithAPinOpensOnTheLockScreen) {
  ownerFromAnEarlierRun();
  {
    AppContext context(appTestOptions(dir));
    bool saved = false;
    context.ownerAuth().setPassword("2468", nullptr, [&saved](bool ok) { saved = ok; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));
  }
  Application app(appTestOptions(dir));
  EXPECT_EQ(app.router().location(), "/owner-login");
  EXPECT_EQ(movesAfterShowing(app), QStringList());
}

// Without a session, or with one the accounts no longer know, the sign-in page is the first
// page shown.
TEST_F(StartRouteTest, NoOrAnUnknownSavedSessionOpensOnTheSignInPage) {
  for (const bool unknownSession : {false, true}) {
    SCOPED_TRACE(unknownSession ? "unknown session" : "no session");
    if (unknownSession) {
      ownerFromAnEarlierRun();
      QFile session(QDir(dir.path()).filePath(auth::AuthService::sessionFileName()));
      ASSERT_TRUE(session.open(QIODevice::WriteOnly | QIODevice::Truncate));
      session.write("eski-oturum");
    }
    Application app(appTestOptions(dir));
    EXPECT_EQ(app.router().location(), "/login");
    EXPECT_EQ(movesAfterShowing(app), QStringList());
  }
}

// A staff account's saved session reaches the owner's start: the splash holds while it is
// signed out, the sign-in page follows with the reason, and the shell never shows.
TEST_F(StartRouteTest, AStaffAccountsSavedSessionIsTurnedAwayAtTheStart) {
  const QString businessId = ownerFromAnEarlierRun();
  QString staffEmail;
  {
    Application owner(appTestOptions(dir));
    ASSERT_TRUE(waitUntil([&] { return owner.router().location() == "/home"; }));
    owner.session().staffRepository().addStaffAccount(businessId, "Ayşe", "parola1", {{"sales", true}}, "555 111 22 33");
    staffEmail = staffEmailForBusinessAndPhone(businessId, "555 111 22 33", owner.context().config().staffEmailDomain);
  }
  {
    // Signed in by the accounts alone, as nothing of the application would let it stay.
    AppContext context(appTestOptions(dir));
    context.authRepository().signOut();
    context.authRepository().signInWithEmail(staffEmail, "parola1");
  }
  Application app(appTestOptions(dir));
  EXPECT_EQ(app.router().location(), "/splash");
  const QStringList moves = movesAfterShowing(app);
  ASSERT_TRUE(waitUntil([&] { return app.router().location() == "/login"; }));
  EXPECT_FALSE(moves.contains("/home")) << moves.join(", ").toStdString();
  EXPECT_FALSE(app.context().authService().currentUser().has_value());
  auto refusalShown = [&] {
    for (auto* label : app.window().findChildren<QLabel*>())
      if (label->isVisible() && label->text().contains("“Personel Girişi”")) return true;
    return false;
  };
  EXPECT_TRUE(waitUntil(refusalShown));
}

}  // namespace
}  // namespace zentrova::testing
