#pragma once

#include <QWidget>
#include <functional>

#include "core/lock/owner_lock_services.h"
#include "core/shell/app_shell.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

// What the owner lock screen and the PIN and privacy settings screens need.
struct OwnerLockScreenServices {
  OwnerLockServices lock;
  // Bumped after the auto-lock or auto-hide minutes change.
  state::LivePtr<int> idleLockReload;
  // The business's name and logo for the lock screen (optional).
  state::LivePtr<state::AsyncValue<shell::BusinessCard>> business;
  // Loads the business logo: encoded image bytes, or empty; never after `context` has gone.
  std::function<void(const QString& url, QObject* context, std::function<void(const QByteArray&)> done)> loadLogo;
  // Stacks a page without a route (the navigation owns it) and goes back from one.
  std::function<void(QWidget* page)> pushPage;
  std::function<void()> pop;
  // The help centre and the feedback form.
  std::function<void()> openHelpCenter;
  std::function<void()> openFeedback;
};

}  // namespace zentrova
