#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "core/application/active_staff_profile.h"
#include "core/overlays/messenger.h"
#include "core/services/owner_auth.h"
#include "core/services/privacy_mode.h"
#include "platform/state/live.h"

namespace zentrova {

// What the lock buttons, the PIN dialogs and the idle watcher use. The controllers belong
// to the AppContext and must outlive every widget given these.
struct OwnerLockServices {
  OwnerAuthController* ownerAuth = nullptr;
  PrivacyModeController* privacy = nullptr;
  // Present while a staff member is signed in on the device.
  state::LivePtr<std::optional<ActiveStaffProfile>> staffProfile;
  MessengerKey messenger;
  // Pushes the owner PIN settings page over `from`; `closed` runs once it has gone.
  std::function<void(QWidget* from, std::function<void()> closed)> openOwnerPasswordScreen;

  bool staffSignedIn() const { return staffProfile && staffProfile->get().has_value(); }
  void showSnackBar(const QString& text) const {
    if (Messenger* m = messenger.currentState()) m->showSnackBar(text);
  }
};

}  // namespace zentrova
