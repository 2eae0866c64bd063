/*
 * Shared base for the lock tests. The constructor shows the window and fills OwnerLockServices
 * with the fixture's auth, privacy, staff profile and messenger, so tests reach everything through
 * services. Members are declared in dependency order: prefs uses dir, auth and privacy use prefs,
 * and auth uses clock.
 */
#pragma once

#include <gtest/gtest.h>

#include <QLabel>

#include "core/kit/kit_buttons.h"
#include "core/lock/owner_lock_services.h"
#include "core/overlays/messenger.h"
#include "core/overlays/overlay_dialog.h"
#include "core/widget_test_helpers.h"
#include "dialog_support.h"

namespace zentrova::testing {

// A window with a messenger, the device's lock and privacy controllers over a temporary
// preferences file, and a settable clock.
class OwnerLockFixture : public ::testing::Test {
 protected:
  OwnerLockFixture() {
    window->resize(900, 700);
    window->show();
    services.ownerAuth = &auth;
    services.privacy = &privacy;
    services.staffProfile = staff;
    services.messenger.attach(messenger);
    // Counts each opening and calls closed at once, so a flow that opens the screen carries on
    // without a screen being shown.
    services.openOwnerPasswordScreen = [this](QWidget*, std::function<void()> closed) {
      ++passwordScreensOpened;
      closed();
    };
    drainEvents();
  }

  // Blocks until the password is saved; ASSERT_TRUE in a void helper fails the test but returns
  // only from this helper.
  void setPin(const QString& pin) {
    bool saved = false;
    auth.setPassword(pin, nullptr, [&saved](bool ok) { saved = ok; });
    ASSERT_TRUE(waitUntil([&] { return saved; }));
  }

  // Placing a profile in the staff live value turns the session into a staff one for the services
  // reading it.
  void signInStaff() {
    ActiveStaffProfile profile;
    profile.name = QStringLiteral("Ayşe");
    profile.businessId = QStringLiteral("123456");
    staff->set(profile);
  }

  OverlayDialog* topDialog() const { return topDialogOf(window.get()); }
  // Empty when no dialog is open or its content is not a DialogBody.
  QString topDialogTitle() const {
    auto* dialog = topDialog();
    auto* body = dialog ? dynamic_cast<DialogBody*>(dialog->content()) : nullptr;
    return body ? body->titleLabel()->text() : QString();
  }
  // Clicks the action labelled `label` of the top dialog.
  bool clickDialogAction(const QString& label) { return clickTopDialogAction(window.get(), label); }

  TempDir dir;
  Preferences prefs{dir.file("preferences.ini")};
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  OwnerAuthController auth{prefs, clock, auth::SecretDigestCost{1, 8192}};
  PrivacyModeController privacy{prefs};
  state::LivePtr<std::optional<ActiveStaffProfile>> staff =
      state::Live<std::optional<ActiveStaffProfile>>::create(std::nullopt);
  // Declared after the controllers, so the window and its children, the messenger among them, are
  // destroyed before them.
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  Messenger* messenger = new Messenger(window.get());
  OwnerLockServices services;
  int passwordScreensOpened = 0;
};

}  // namespace zentrova::testing
