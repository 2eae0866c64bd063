#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "app/application.h"
#include "core/shell/app_shell.h"
#include "core/shell/shell_add_button.h"
#include "core/shell/shell_bottom_bar.h"
#include "core/window/detail_pane.h"
#include "features/settings/presentation/settings_screen.h"
#include "core/lock/app_lock_button.h"
#include "core/lock/lock_transition_overlay.h"
#include "core/lock/privacy_lock_button.h"
#include "features/auth/presentation/owner_login_screen.h"
#include "features/auth/presentation/owner_password_screen.h"
#include "features/auth/presentation/privacy_mode_screen.h"
#include "features/auth/presentation/widgets/auth_check_box.h"
#include "features/auth/presentation/widgets/auth_text_field.h"
#include "features/auth/presentation/widgets/busy_button.h"
#include "app_test_options.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

void pressKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

template <typename W>
W* findIn(QWidget* root) {
  if (!root) return nullptr;
  if (auto* w = dynamic_cast<W*>(root)) return w;
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* w = dynamic_cast<W*>(child); w && w->isVisible()) return w;
  return nullptr;
}

QAbstractButton* buttonLabelled(QWidget* root, const QString& text) {
  for (auto* b : root->findChildren<QAbstractButton*>())
    if (b->isVisible() && (b->text() == text || b->accessibleName() == text)) return b;
  return nullptr;
}

// With ZENTROVA_SCREENSHOTS=<dir>, each step is saved at 1280×800 and 420×860, light and
// dark, for a look by eye; otherwise nothing is saved.
class Shots {
 public:
  explicit Shots(Application& app) : app_(app), dir_(qEnvironmentVariable("ZENTROVA_SCREENSHOTS")) {
    if (!dir_.isEmpty()) QDir().mkpath(dir_);
  }
  void take(const QString& name) {
    if (dir_.isEmpty()) return;
    for (const auto& [w, h, tag] : {std::tuple{1280, 800, "wide"}, std::tuple{420, 860, "narrow"}}) {
      app_.window().resize(w, h);
      for (const auto mode : {theme::ThemeMode::Light, theme::ThemeMode::Dark}) {
        app_.window().themeMode().setThemeMode(mode);
        waitUntil([] { return false; }, 500);
        const QString file = QStringLiteral("%1/%2-%3-%4.png")
                                 .arg(dir_, name, QString::fromLatin1(tag),
                                      mode == theme::ThemeMode::Light ? QStringLiteral("light") : QStringLiteral("dark"));
        app_.window().grab().save(file);
        // The rest of a long page, scrolled to its end.
        for (auto* area : app_.window().findChildren<QScrollArea*>()) {
          if (!area->isVisible() || area->verticalScrollBar()->maximum() == 0) continue;
          area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
          waitUntil([] { return false; }, 100);
          app_.window().grab().save(QString(file).replace(QStringLiteral(".png"), QStringLiteral("-end.png")));
          area->verticalScrollBar()->setValue(0);
          break;
        }
      }
    }
    app_.window().themeMode().setThemeMode(theme::ThemeMode::Light);
    app_.window().resize(1280, 800);
    waitUntil([] { return false; }, 300);
  }

 private:
  Application& app_;
  QString dir_;
};

// Whether the shell's bottom bar or add button shows anywhere in the window.
bool shellChromeShows(QWidget* window) {
  for (QWidget* w : window->findChildren<QWidget*>())
    if ((dynamic_cast<shell::ShellBottomBar*>(w) || dynamic_cast<shell::ShellAddButton*>(w)) && w->isVisible()) return true;
  return false;
}

// Back on the page's own bar.
void pressBack(QWidget* page) {
  for (auto* b : page->findChildren<QAbstractButton*>())
    if (b->isVisible() && b->toolTip() == "Geri") {
      b->click();
      return;
    }
  ADD_FAILURE() << "no back button";
}

// "Gizlilik Modu" and "İşletme Şifresi" open as the other settings detail screens do: in the
// pane beside the sidebar, or over the whole narrow window with no bottom bar or add button on
// them; the PIN page asked from the privacy page stacks on it, and back walks back to the hub.
TEST(OwnerLockRoadTest, PinAndPrivacySettingsOpenAsDetailScreens) {
  for (const QSize size : {QSize(1280, 800), QSize(600, 900)}) {
    const bool wide = size.width() >= DetailPaneController::kPaneMinWidth;
    SCOPED_TRACE(wide ? "wide" : "narrow");
    TempDir dir;
    auto app = std::make_unique<Application>(appTestOptions(dir));
    app->window().resize(size);
    app->window().show();
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
    app->context().authRepository().signUpWithEmail("ayse@yilmaz.com.tr", "gizli-123");
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
    app->router().go("/settings");
    ASSERT_TRUE(waitUntil([&] { return buttonLabelled(&app->window(), "Gizlilik Modu"); }));
    ASSERT_TRUE(shellChromeShows(&app->window()) != wide) << "the narrow hub has its bottom bar";
    buttonLabelled(&app->window(), "Gizlilik Modu")->click();
    PrivacyModeScreen* privacy = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (privacy = findIn<PrivacyModeScreen>(&app->window())) != nullptr; }));
    EXPECT_EQ(DetailPane::of(privacy) != nullptr, wide);
    EXPECT_FALSE(shellChromeShows(&app->window()));

    app->ownerLock().services().openOwnerPasswordScreen(privacy, {});
    OwnerPasswordScreen* pin = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (pin = findIn<OwnerPasswordScreen>(&app->window())) != nullptr; }));
    EXPECT_FALSE(privacy->isVisible());
    if (wide) {
      EXPECT_EQ(DetailPane::of(pin), DetailPane::of(privacy));
    }
    EXPECT_FALSE(shellChromeShows(&app->window()));

    pressBack(pin);
    ASSERT_TRUE(waitUntil([&] { return !findIn<OwnerPasswordScreen>(&app->window()) && privacy->isVisible(); }));
    pressBack(privacy);
    ASSERT_TRUE(waitUntil([&] {
      return !findIn<PrivacyModeScreen>(&app->window()) && findIn<SettingsScreen>(&app->window()) != nullptr;
    }));
    EXPECT_FALSE(detailPaneController().isOpen());

    // Straight from the hub, the PIN page too.
    buttonLabelled(&app->window(), "İşletme Şifresi")->click();
    ASSERT_TRUE(waitUntil([&] { return (pin = findIn<OwnerPasswordScreen>(&app->window())) != nullptr; }));
    EXPECT_EQ(DetailPane::of(pin) != nullptr, wide);
    EXPECT_FALSE(shellChromeShows(&app->window()));
    pressBack(pin);
    ASSERT_TRUE(waitUntil([&] { return findIn<SettingsScreen>(&app->window()) != nullptr; }));
    EXPECT_TRUE(shellChromeShows(&app->window()) != wide);
  }
}

// The owner's road through the lock: a PIN set in the settings, the idle timeout closes the
// window, five wrong PINs start a lockout, the right one after it opens the window again,
// and the privacy mode masks amounts.
TEST(OwnerLockRoadTest, PinIdleLockLockoutUnlockAndPrivacy) {
  TempDir dir;
  auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::LocalTime));
  auto app = std::make_unique<Application>(appTestOptions(dir, clock));
  Shots shots(*app);
  app->window().resize(1280, 800);
  app->window().show();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  app->session().pendingSignupInfo()->set(PendingSignupInfo::of("Ayşe Yılmaz", "Yılmaz Hırdavat"));
  app->context().authRepository().signUpWithEmail("ayse@yilmaz.com.tr", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));

  // Settings → "İşletme Şifresi": the first PIN, auto-lock after 5 minutes, a limit of 5.
  app->router().go("/settings");
  ASSERT_TRUE(waitUntil([&] { return buttonLabelled(&app->window(), "İşletme Şifresi"); }));
  buttonLabelled(&app->window(), "İşletme Şifresi")->click();
  OwnerPasswordScreen* pinScreen = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (pinScreen = findIn<OwnerPasswordScreen>(&app->window())) && !pinScreen->isLoading(); }));
  shots.take("owner-password-empty");
  EXPECT_EQ(pinScreen->pinCardTitle()->text(), "Şifre Belirle");
  EXPECT_FALSE(pinScreen->autoLockBox()->isEnabled());
  pinScreen->newPinField()->setText("2468");
  pinScreen->repeatPinField()->setText("2468");
  pinScreen->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return pinScreen->hasPin() && !pinScreen->isSaving(); }));
  EXPECT_EQ(app->window().messenger().currentText(), "Şifre belirlendi");
  pinScreen->autoLockBox()->setCurrentIndex(1);
  pinScreen->attemptsBox()->setCurrentIndex(2);
  EXPECT_EQ(app->context().ownerAuth().getAutoLockMinutes(), 5);
  EXPECT_EQ(app->context().ownerAuth().getMaxFailedAttempts(), 5);
  ASSERT_TRUE(waitUntil([&] { return app->ownerLock().idleWatcher()->autoLockMinutes() == 5; }));
  shots.take("owner-password-set");

  // Five idle minutes: the lock screen.
  app->router().pop();
  clock->advanceSecs(5 * 60);
  app->ownerLock().idleWatcher()->checkTimers();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/owner-login"; }));
  OwnerLoginScreen* lock = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (lock = findIn<OwnerLoginScreen>(&app->window())) != nullptr; }));
  EXPECT_EQ(lock->businessNameLabel()->text(), "Yılmaz Hırdavat");
  shots.take("owner-login");

  // Five wrong PINs, typed and entered: the lockout with its countdown.
  for (int i = 0; i < 5; ++i) {
    lock->pinField()->input()->setText(QStringLiteral("111%1").arg(i));
    pressKey(lock->pinField()->input(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !lock->isBusy() && lock->wrongPin(); })) << i;
    EXPECT_EQ(lock->pinField()->errorText(), "Şifre yanlış");
  }
  ASSERT_TRUE(lock->lockedUntil());
  EXPECT_EQ(lock->lockoutText(), "Çok fazla hatalı deneme. 1 dk 0 sn sonra tekrar dene.");
  EXPECT_FALSE(lock->pinField()->isEnabled());
  EXPECT_FALSE(lock->signInButton()->isEnabled());
  clock->advanceSecs(35);
  lock->tickCountdown();
  EXPECT_EQ(lock->lockoutText(), "Çok fazla hatalı deneme. 25 sn sonra tekrar dene.");
  shots.take("owner-login-lockout");
  clock->advanceSecs(26);
  lock->tickCountdown();
  EXPECT_FALSE(lock->lockedUntil());
  EXPECT_TRUE(lock->signInButton()->isEnabled());

  // The right PIN, remembered, with the mouse: the transition, then "/home".
  lock->pinField()->input()->setText("2468");
  lock->rememberBox()->click();
  lock->signInButton()->click();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  EXPECT_TRUE(app->context().ownerAuth().isOpen());
  EXPECT_EQ(app->context().ownerAuth().failedStreak(), 0);
  EXPECT_TRUE(app->context().preferences().getBool("owner_remember_me"));

  // Privacy: the default switched on masks at once, and the preview shows it.
  app->router().go("/settings");
  ASSERT_TRUE(waitUntil([&] { return buttonLabelled(&app->window(), "Gizlilik Modu"); }));
  buttonLabelled(&app->window(), "Gizlilik Modu")->click();
  PrivacyModeScreen* privacy = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (privacy = findIn<PrivacyModeScreen>(&app->window())) && !privacy->isLoading(); }));
  EXPECT_TRUE(privacy->autoHideBox()->isEnabled());
  EXPECT_EQ(privacy->previewAmounts().front(), "₺ 1.250");
  shots.take("privacy-off");
  privacy->defaultSwitch()->click();
  ASSERT_TRUE(waitUntil([&] { return privacy->previewAmounts().front() == "₺ ••••"; }));
  EXPECT_TRUE(app->context().privacyMode().amountsMasked()->get());
  EXPECT_EQ(privacy->defaultBadge()->text().trimmed(), "Açık");
  shots.take("privacy-on");

  // The bars of the shell's screens end with the two buttons: the eye shows the amounts are
  // hidden, and the lock closes the window again.
  ASSERT_TRUE(app->router().goBack());  // Esc leaves the privacy page for the hub
  ASSERT_TRUE(waitUntil([&] { return buttonLabelled(&app->window(), "Personel Yönetimi"); }));
  buttonLabelled(&app->window(), "Personel Yönetimi")->click();
  AppLockButton* lockButton = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (lockButton = findIn<AppLockButton>(&app->window())) != nullptr; }));
  auto* eye = findIn<PrivacyLockButton>(&app->window());
  ASSERT_NE(eye, nullptr);
  EXPECT_EQ(eye->toolTip(), "Tutarları Göster");
  shots.take("lock-buttons");
  lockButton = findIn<AppLockButton>(&app->window());
  lockButton->click();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/owner-login"; }));
  ASSERT_TRUE(waitUntil([&] { return !findIn<LockTransitionOverlay>(&app->window()); }));
}

}  // namespace
}  // namespace zentrova::testing
