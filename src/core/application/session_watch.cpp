/*
 * Asks the auth service to recheck its session on every tick of a repeating timer started at
 * construction and each time the watched window is activated.
 */
#include "core/application/session_watch.h"

#include <QEvent>
#include <QWidget>

#include "platform/auth/auth_service.h"

namespace zentrova {

SessionWatch::SessionWatch(auth::AuthService& service, QWidget* window, int intervalMs)
    : service_(service), window_(window) {
  if (window_) window_->installEventFilter(this);
  timer_.setInterval(intervalMs);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { check(); });
  timer_.start();
}

SessionWatch::~SessionWatch() {
  if (window_) window_->removeEventFilter(this);
}

void SessionWatch::check() {
  try {
    service_.checkSessionAsync(this, {});
  } catch (...) {
    // Nothing is known: the next check asks again.
  }
}

bool SessionWatch::eventFilter(QObject* watched, QEvent* event) {
  // The base filter is always called, so activation events still reach the window.
  if (watched == window_ && event->type() == QEvent::WindowActivate) check();
  return QObject::eventFilter(watched, event);
}

}  // namespace zentrova
