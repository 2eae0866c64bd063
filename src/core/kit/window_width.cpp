/*
 * Decides wide or narrow layout from the width of a widget's top-level window, and keeps a screen
 * told of it by filtering resize, show and re-parent events on both.
 */
#include "core/kit/window_width.h"

#include <QEvent>
#include <QWidget>

namespace zentrova {

bool isWideWindow(const QWidget* widget) {
  return widget && isWideWidth(widget->window()->width());
}

WideLayoutWatch::WideLayoutWatch(QWidget* screen, std::function<void(bool)> apply)
    : QObject(screen), screen_(screen), apply_(std::move(apply)) {
  screen_->installEventFilter(this);
  watchWindow();
}

bool WideLayoutWatch::isWide() const {
  return known_ ? wide_ : isWideWindow(screen_);
}

void WideLayoutWatch::watchWindow() {
  QWidget* window = screen_->window();
  if (window == window_) return;
  if (window_) window_->removeEventFilter(this);
  window_ = window;
  // The constructor already filters the screen, so a screen that is its own window gets no second
  // filter.
  if (window_ && window_ != screen_) window_->installEventFilter(this);
}

void WideLayoutWatch::update() {
  watchWindow();
  const bool wide = isWideWindow(screen_);
  // The first call always reports; later ones report only when the width rule is crossed.
  if (known_ && wide == wide_) return;
  known_ = true;
  wide_ = wide;
  if (apply_) apply_(wide);
}

bool WideLayoutWatch::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::ParentChange:
      if (watched == screen_ || watched == window_) update();
      break;
    default:
      break;
  }
  return false;
}

}  // namespace zentrova
