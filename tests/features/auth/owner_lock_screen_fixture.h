/*
 * Provides the shared fixture for the owner login, owner password and privacy mode screen tests.
 * Its constructor wires OwnerLockScreenServices to real OwnerAuthController and
 * PrivacyModeController instances over a temporary preferences file and a manual clock, and to
 * fakes that count password-screen openings, pops and idle-lock reloads. A test calls setPin when
 * it needs a PIN, then show(new Screen(services)), which hands the screen to the fixture's window.
 * Members are declared in dependency order: prefs over dir, auth over prefs and clock, and
 * messenger inside window.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "core/kit/kit_buttons.h"
#include "core/overlays/messenger.h"
#include "core/overlays/overlay_dialog.h"
#include "features/auth/presentation/owner_lock_screen_services.h"
#include "dialog_support.h"
#include "test_support.h"

namespace zentrova::testing {

// A window holding one screen, the device's lock and privacy controllers over a temporary
// preferences file, a settable clock and a messenger.
class OwnerLockScreenFixture : public ::testing::Test {
 protected:
  OwnerLockScreenFixture() {
    // A fixed start time makes the history lines and lockout countdowns that the tests compare
    // predictable.
    clock->set(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::LocalTime));
    window->resize(1280, 800);
    services.lock.ownerAuth = &auth;
    services.lock.privacy = &privacy;
    services.lock.staffProfile = state::Live<std::optional<ActiveStaffProfile>>::create(std::nullopt);
    services.lock.messenger.attach(messenger);
    // The fake runs the test's hook, which may set a PIN, and then calls closed at once. The
    // calling screen's after-close refresh therefore runs inside the same click.
    services.lock.openOwnerPasswordScreen = [this](QWidget*, std::function<void()> closed) {
      ++passwordScreensOpened;
      if (onPasswordScreen) onPasswordScreen();
      if (closed) closed();
    };
    // Starts at 0. Tests expect 1 after a single auto-lock or auto-hide change, showing the idle
    // watcher was told to read the setting again.
    services.idleLockReload = reload;
    services.pop = [this] { ++pops; };
  }

  template <typename Screen>
  Screen* show(Screen* screen) {
    // The window owns the screen from here. drainEvents lets show and layout events settle before
    // the test reads any geometry or visibility.
    screen->setParent(window.get());
    screen->setGeometry(window->rect());
    window->show();
    screen->show();
    drainEvents();
    return screen;
  }

  void setPin(const QString& pin) {
    bool saved = false;
    // setPassword answers through a callback, so the helper waits for a successful save before the
    // test goes on.
    auth.setPassword(pin, nullptr, [&saved](bool ok) { saved = ok; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));
  }

  // Sends a press and a release, so widgets that act on either one, such as a check box toggled by
  // Space, see a whole keystroke.
  static void pressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
  }

  OverlayDialog* topDialog() const { return topDialogOf(window.get()); }
  bool clickDialogAction(const QString& label) { return clickTopDialogAction(window.get(), label); }

  TempDir dir;
  Preferences prefs{dir.file("preferences.ini")};
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  OwnerAuthController auth{prefs, clock, auth::SecretDigestCost{1, 8192}};
  PrivacyModeController privacy{prefs};
  state::LivePtr<int> reload = state::Live<int>::create(0);
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  // The window is the QObject parent and deletes the messenger. It is declared after window so the
  // parent already exists.
  Messenger* messenger = new Messenger(window.get());
  OwnerLockScreenServices services;
  int passwordScreensOpened = 0;
  std::function<void()> onPasswordScreen;
  int pops = 0;
};

}  // namespace zentrova::testing
