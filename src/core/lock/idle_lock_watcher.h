#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/lock/owner_lock_services.h"
#include "platform/clock/clock.h"
#include "platform/state/live.h"

namespace zentrova {

// Closes the owner lock, or masks the amounts, after the configured idle minutes. Only a
// pointer press, a drag or a wheel turn anywhere in the application counts as activity;
// hovering and typing do not. Nothing happens while a staff member is signed in on the
// device. Deadlines are kept on the clock; the wake-up timers only make it look.
class IdleLockWatcher : public QObject {
 public:
  IdleLockWatcher(OwnerLockServices services, state::LivePtr<int> reload, std::shared_ptr<const Clock> clock,
                  QObject* parent = nullptr);
  ~IdleLockWatcher() override;

  // Reads the auto-lock and auto-hide minutes again and restarts both timers.
  void reloadSettings();
  // A press, drag or wheel turn: restarts the timers that are set.
  void handleActivity();
  // Acts on what is due by the clock now (the wake-up timers call it; tests with a settable
  // clock call it after moving the clock).
  void checkTimers();

  std::optional<int> autoLockMinutes() const { return lockMinutes_; }
  std::optional<int> autoHideMinutes() const { return hideMinutes_; }
  bool lockTimerRunning() const { return lockDue_.has_value(); }
  bool hideTimerRunning() const { return hideDue_.has_value(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void resetLockTimer();
  void resetHideTimer();
  void handleLockTimeout();
  void handleHideTimeout();
  void arm(QTimer& timer, const std::optional<std::int64_t>& due);

  OwnerLockServices services_;
  state::LivePtr<int> reload_;
  std::shared_ptr<const Clock> clock_;
  state::Subscription reloadSubscription_;
  std::optional<int> lockMinutes_;
  std::optional<int> hideMinutes_;
  std::optional<std::int64_t> lockDue_;
  std::optional<std::int64_t> hideDue_;
  QTimer lockWake_;
  QTimer hideWake_;
};

// Whether `event` counts as activity: a pointer press, a move with a button held, a wheel
// turn or a touch; never a key.
bool isIdleActivity(const QEvent* event);

}  // namespace zentrova
