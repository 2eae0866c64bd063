#include "core/lock/idle_lock_watcher.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>

#include "core/kit/kit_style.h"

namespace zentrova {

namespace {
constexpr std::int64_t kMicrosPerMinute = 60'000'000;
}

bool isIdleActivity(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
      return true;
    case QEvent::MouseMove:
      return static_cast<const QMouseEvent*>(event)->buttons() != Qt::NoButton;
    default:
      return false;
  }
}

IdleLockWatcher::IdleLockWatcher(OwnerLockServices services, state::LivePtr<int> reload,
                                 std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent), services_(std::move(services)), reload_(std::move(reload)), clock_(std::move(clock)) {
  for (QTimer* t : {&lockWake_, &hideWake_}) {
    t->setSingleShot(true);
    t->setTimerType(Qt::CoarseTimer);
    QObject::connect(t, &QTimer::timeout, this, [this] { checkTimers(); });
  }
  if (reload_) reloadSubscription_ = reload_->subscribe([this](int) { reloadSettings(); });
  qApp->installEventFilter(this);
  reloadSettings();
}

IdleLockWatcher::~IdleLockWatcher() {
  if (qApp) qApp->removeEventFilter(this);
}

void IdleLockWatcher::reloadSettings() {
  lockMinutes_ = services_.ownerAuth ? services_.ownerAuth->getAutoLockMinutes() : std::nullopt;
  hideMinutes_ = services_.privacy ? services_.privacy->getAutoHideMinutes() : std::nullopt;
  resetLockTimer();
  resetHideTimer();
}

void IdleLockWatcher::handleActivity() {
  if (lockMinutes_) resetLockTimer();
  if (hideMinutes_) resetHideTimer();
}

void IdleLockWatcher::resetLockTimer() {
  lockDue_.reset();
  if (lockMinutes_) lockDue_ = clock_->nowMicros() + *lockMinutes_ * kMicrosPerMinute;
  arm(lockWake_, lockDue_);
}

void IdleLockWatcher::resetHideTimer() {
  hideDue_.reset();
  if (hideMinutes_) hideDue_ = clock_->nowMicros() + *hideMinutes_ * kMicrosPerMinute;
  arm(hideWake_, hideDue_);
}

void IdleLockWatcher::arm(QTimer& timer, const std::optional<std::int64_t>& due) {
  timer.stop();
  if (!due) return;
  const std::int64_t leftMs = (*due - clock_->nowMicros()) / 1000;
  // A coarse timer may fire a little early; checkTimers then arms it again for the rest.
  timer.start(static_cast<int>(std::clamp<std::int64_t>(leftMs + 50, 50, 24LL * 3600 * 1000)));
}

void IdleLockWatcher::checkTimers() {
  const std::int64_t now = clock_->nowMicros();
  if (lockDue_ && now >= *lockDue_) {
    // A timer that has fired waits for the next activity.
    lockDue_.reset();
    lockWake_.stop();
    handleLockTimeout();
  } else {
    arm(lockWake_, lockDue_);
  }
  if (hideDue_ && now >= *hideDue_) {
    hideDue_.reset();
    hideWake_.stop();
    handleHideTimeout();
  } else {
    arm(hideWake_, hideDue_);
  }
}

void IdleLockWatcher::handleLockTimeout() {
  if (services_.staffSignedIn() || !services_.ownerAuth) return;
  if (services_.ownerAuth->isOpen() && services_.ownerAuth->hasPassword()) services_.ownerAuth->lock();
}

void IdleLockWatcher::handleHideTimeout() {
  if (services_.staffSignedIn() || !services_.privacy) return;
  services_.privacy->setMasked(true);
}

bool IdleLockWatcher::eventFilter(QObject* watched, QEvent* event) {
  // Seen on the way, never taken: the screens below get every event as usual. A press
  // reaches the filter once per widget it travels through; restarting twice is harmless.
  if (watched->isWidgetType() && isIdleActivity(event)) handleActivity();
  return QObject::eventFilter(watched, event);
}

}  // namespace zentrova
