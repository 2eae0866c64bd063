/*
 * Walks a seeded shop through sign-in, the account menu, the owner lock screen, a PIN lockout, the
 * business profile, the logo crop and the tax tile, taking one picture at each stop. Each run is
 * one window size and theme taken from the test parameter. Pictures come from `Shots`; when it
 * keeps none, the waits shrink to draining events, so the walk still runs as a plain test. The
 * order matters: the owner PIN is set before locking, and the failed streak is reset before the
 * settings steps.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>

#include "core/lock/owner_password_confirm_dialog.h"
#include "core/lock/privacy_lock_button.h"
#include "core/window/detail_pane.h"
#include "features/auth/presentation/owner_login_screen.h"
#include "features/auth/presentation/widgets/auth_text_field.h"
#include "features/auth/presentation/widgets/busy_button.h"
#include "features/dashboard/presentation/dashboard_header.h"
#include "features/settings/presentation/business_profile_screen.h"
#include "features/settings/presentation/logo_crop_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "seeded_walk.h"

namespace zentrova::testing {
namespace {

// Returns the first visible descendant of type W, searching the whole subtree in `findChildren`
// order, or nullptr when none is visible.
template <typename W>
W* visibleIn(QWidget* root) {
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* w = dynamic_cast<W*>(child); w && w->isVisible()) return w;
  return nullptr;
}

// Parameters are window width, window height and whether the dark theme is used.
class SignInLockScreenshots : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

// For a look by eye with ZENTROVA_SEED_DIR and ZENTROVA_SHOT_DIR (best under Xvfb so that
// popups are caught), else on a small shop seeded for the run: the sign-in landing, the account menu, the lock screen after a wrong PIN, the
// PIN dialog during a lockout, the business profile and the logo crop.
TEST_P(SignInLockScreenshots, Walk) {
  const auto [width, height, dark] = GetParam();
  QString why;
  const QString seed = seedDirectory(&why);
  // Without a seed directory the test stops here and prints the reason that `seedDirectory` filled
  // in.
  ASSERT_FALSE(seed.isEmpty()) << why.toStdString();
  const Shots shots(width, height, dark);
  TempDir dir;
  // Copies the seed into a fresh temporary directory so the run never writes into the seed itself;
  // an empty result from `copySeedFiles` means no errors.
  ASSERT_TRUE(copySeedFiles(seed, dir.path()).isEmpty());
  AppContext::Options options = appTestOptions(dir);
  // Replaces the clock from the test options with a `SystemClock`, so time-based state follows
  // real time during the walk.
  options.clock = std::make_shared<SystemClock>();
  auto app = std::make_unique<Application>(options);
  app->window().themeMode().setThemeMode(dark ? theme::ThemeMode::Dark : theme::ThemeMode::Light);
  app->window().resize(width, height);
  app->window().show();
  // Animations finish before a picture is kept; nothing waits when none are.
  auto settle = [&](int ms) {
    // When no pictures are kept, only pending events are drained and the `ms` wait is skipped.
    if (!shots.kept()) return drainEvents();
    QElapsedTimer t;
    t.start();
    // The predicate turns true once `ms` has passed; the timeout is `ms` plus 2000, so it is not
    // reached first.
    waitUntil([&] { return t.elapsed() > ms; }, ms + 2000);
  };
  auto snap = [&](const QString& name, int settleMs = 600) { shots.take(&app->window(), name, settleMs); };
  // Popups are windows of their own: the screen is grabbed where the platform has one.
  auto snapScreen = [&](const QString& name) {
    // When pictures are not kept, this falls back to the ordinary window shot and skips the screen
    // grab.
    if (!shots.kept()) return shots.take(&app->window(), name);
    settle(600);
    QScreen* screen = QGuiApplication::primaryScreen();
    // `grabWindow(0)` grabs the whole screen, so a menu open in its own window is in the picture;
    // the window alone is grabbed when there is no screen or the grab comes back empty.
    QPixmap all = screen ? screen->grabWindow(0) : QPixmap();
    if (all.isNull()) all = app->window().grab();
    all.save(shots.path(name));
  };

  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  snap("1-landing");

  // The seeded files must hold this owner account; otherwise `/home` never comes and the next
  // assertion fails.
  app->context().authRepository().signInWithEmail("sahip@ornek.com", "bir-sifre");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  settle(800);
  // The account menu step is skipped without failing when no profile chip is visible in this
  // layout.
  if (auto* chip = visibleIn<ProfileChip>(&app->window())) {
    chip->openAccountMenu();
    snapScreen("2-account-menu");
    // Closes every visible top-level `QMenu`, so the open menu does not take the input meant for
    // the later steps.
    for (auto* menu : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<QMenu*>(menu); m && m->isVisible()) m->close();
    drainEvents();
  }

  OwnerAuthController& auth = app->context().ownerAuth();
  bool saved = false;
  // Setting the password is asynchronous; `saved` turns true only when the callback reports
  // success.
  auth.setPassword("2468", nullptr, [&](bool ok) { saved = ok; });
  ASSERT_TRUE(waitUntil([&] { return saved; }));
  // With at most three failed attempts, the single wrong PIN below stays under the limit. The
  // three attempts recorded later reach it.
  ASSERT_TRUE(auth.setMaxFailedAttempts(3));
  auth.lock();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/owner-login"; }));
  OwnerLoginScreen* lock = nullptr;
  // The assignment inside the predicate keeps the lock screen that was found for the steps below.
  ASSERT_TRUE(waitUntil([&] { return (lock = visibleIn<OwnerLoginScreen>(&app->window())) != nullptr; }));
  snap("3-lock");
  lock->pinField()->input()->setText("1111");
  lock->signInButton()->click();
  // Waits until the check has finished and the screen reports a wrong PIN, so the picture shows
  // the error and not the busy state.
  ASSERT_TRUE(waitUntil([&] { return !lock->isBusy() && lock->wrongPin(); }));
  snap("4-lock-wrong-pin");
  lock->pinField()->input()->setText("2468");
  lock->signInButton()->click();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  settle(800);

  // Amounts masked, then three wrong PINs elsewhere: the eye's dialog counts the lockout down.
  app->context().privacyMode().amountsMasked()->set(true);
  // Three failures recorded straight on the controller equal the limit set above, so the PIN
  // dialog opens already in lockout.
  for (int i = 0; i < 3; ++i) auth.recordFailedAttempt();
  if (auto* eye = visibleIn<PrivacyLockButton>(&app->window())) {
    eye->click();
    settle(1500);
    snap("5-pin-dialog-lockout");
    for (auto* d : app->window().findChildren<QWidget*>())
      if (auto* od = dynamic_cast<OverlayDialog*>(d)) od->pop();
    drainEvents();
  }
  // Clears the failed streak so the later steps are not held back by the lockout.
  auth.resetFailedStreak();

  app->router().go("/settings");
  SettingsScreen* hub = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (hub = visibleIn<SettingsScreen>(&app->window())) != nullptr; }));
  hub->openTile("İşletme Profili");
  BusinessProfileScreen* profile = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (profile = visibleIn<BusinessProfileScreen>(&app->window())) != nullptr; }));
  snap("6-profile");
  // A 900×600 image in one colour with a 300×300 square of a second colour. The square spans x
  // 300–600 and y 150–450, which centres it at (450, 300).
  QImage logo(900, 600, QImage::Format_RGB32);
  logo.fill(QColor(0x0F, 0x76, 0x6E));
  for (int y = 150; y < 450; ++y)
    for (int x = 300; x < 600; ++x) logo.setPixel(x, y, qRgb(255, 200, 0));
  // The result callback ignores the crop, since the page is cancelled right after its picture.
  auto* crop = new LogoCropScreen(logo, [](const std::optional<QByteArray>&) {});
  pushDetailPage(profile, crop);
  snap("7-logo-crop");
  crop->cancel();
  drainEvents();
  // The tax tile is opened and pictured without waiting for its screen.
  hub->openTile("Vergi ve Fatura");
  snap("8-tax");
}

// Four runs: 1280×800 and 600×900, each in light and dark.
INSTANTIATE_TEST_SUITE_P(Sizes, SignInLockScreenshots,
                         ::testing::Values(std::tuple{1280, 800, false}, std::tuple{1280, 800, true},
                                           std::tuple{600, 900, false}, std::tuple{600, 900, true}));

}  // namespace
}  // namespace zentrova::testing
