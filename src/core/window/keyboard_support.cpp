#include "core/window/keyboard_support.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>

#include "core/kit/keyboard_focus.h"
#include "core/overlays/overlay_route.h"

namespace zentrova {

namespace {

bool isTextInput(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QComboBox*>(w);
}

bool wantsRing(const QWidget* w) {
  if (!w || isTextInput(w) || w->property("ownFocusRing").toBool()) return false;
  // A sheet or panel takes the keyboard itself while it opens; that is not a control.
  if (dynamic_cast<const OverlayRoute*>(w)) return false;
  return w->isWindow() == false;
}

}  // namespace

// Drawn as a sibling above the control, so it moves and scrolls with it.
class KeyboardSupport::Ring : public QWidget {
 public:
  explicit Ring(QWidget* target) : QWidget(target->parentWidget()), target_(target) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    follow();
    show();
  }
  QWidget* target() const { return target_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == target_) {
      switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
          follow();
          break;
        case QEvent::Hide:
          hide();
          break;
        default:
          break;
      }
    }
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    if (!target_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A theme-coloured core between two lines of the window colour: one of them stands out
    // on whatever is behind (a white page, the dark sidebar, a filled selection).
    const QRectF r = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
    const qreal radius = std::min<qreal>(14, std::min(r.width(), r.height()) / 2);
    // The window's colours, not the control's: a dark sidebar or a filled tile keeps the ring
    // in the theme's own contrast.
    const QPalette& pal = target_->window()->palette();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(pal.color(QPalette::Window), 5));
    p.drawRoundedRect(r, radius, radius);
    p.setPen(QPen(pal.color(QPalette::Highlight), 2));
    p.drawRoundedRect(r, radius, radius);
  }

 private:
  void follow() {
    if (!target_ || !parentWidget()) return;
    // Around the control; where its parent would clip that, just inside its edge.
    setGeometry(target_->geometry()
                    .adjusted(-kFocusRingOutset, -kFocusRingOutset, kFocusRingOutset, kFocusRingOutset)
                    .intersected(parentWidget()->rect()));
    setVisible(target_->isVisible());
    raise();
  }

  QPointer<QWidget> target_;
};

KeyboardSupport::KeyboardSupport() {
  if (qApp) qApp->installEventFilter(this);
}

KeyboardSupport::~KeyboardSupport() {
  if (qApp) qApp->removeEventFilter(this);
  hideRing();
}

bool KeyboardSupport::isKeyboardFocus(Qt::FocusReason reason) { return zentrova::isKeyboardFocus(reason); }

QWidget* KeyboardSupport::ringTarget() const {
  return ring_ && ring_->isVisible() ? ring_->target() : nullptr;
}

void KeyboardSupport::showRing(QWidget* target) {
  hideRing();
  if (!target->parentWidget()) return;
  ring_ = new Ring(target);
}

void KeyboardSupport::hideRing() {
  if (!ring_) return;
  ring_->hide();
  ring_->deleteLater();
  ring_ = nullptr;
}

void KeyboardSupport::parkFocus(QWidget* disabled) {
  // Qt has just moved the keyboard on from the control being disabled (to the next Tab stop).
  if (disabled != focusBefore_ || !focusNow_ || disabled->isAncestorOf(focusNow_)) return;
  OverlayRoute* route = OverlayRoute::of(disabled);
  if (!route || !route->isPresent() || !route->isAncestorOf(focusNow_)) return;
  parkedFrom_ = disabled;
  parkedOn_ = route;
  route->setFocus(Qt::OtherFocusReason);
}

void KeyboardSupport::unparkFocus(QWidget* enabled) {
  if (!parkedFrom_ || enabled != parkedFrom_) return;
  QWidget* from = parkedFrom_;
  QWidget* on = parkedOn_;
  parkedFrom_ = nullptr;
  parkedOn_ = nullptr;
  // Only while the keyboard is still where it was handed (no key or click moved it).
  if (on && QApplication::focusWidget() == on) returnKeyboardTo(from);
}

bool KeyboardSupport::isHeldRepeat(QObject* watched, const QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
      break;
    default:
      return false;
  }
  // A key event unhandled by a widget goes on to its parents: it is looked at once.
  // Seen by the window first, then by the widget with the keyboard and its parents.
  auto* to = qobject_cast<QWidget*>(watched);
  if (!to) return false;
  const bool passedOn = key == lastKeyEvent_ && key->type() == lastKeyType_ && to && lastKeyTarget_ &&
                        to->isAncestorOf(lastKeyTarget_);
  lastKeyTarget_ = to;
  if (!passedOn) {
    lastKeyEvent_ = key;
    lastKeyType_ = key->type();
    Hold& hold = holds_[key->key()];
    // Where the platform cannot tell a repeat from a fresh press it sends a release and a press
    // at the same moment, or presses with no release between: those are the key still held.
    // (Only the platform's events carry the time they were made.)
    const quint64 at = key->timestamp();
    if (key->type() == QEvent::KeyPress) {
      const bool repeat = key->isAutoRepeat() || (at != 0 && hold.down) ||
                          (at != 0 && hold.releasedAt != 0 && at >= hold.releasedAt && at - hold.releasedAt <= 15);
      hold.down = true;
      hold.swallowing = repeat;
    } else if (!key->isAutoRepeat()) {
      hold.down = false;
      hold.releasedAt = at;
    }
    // A release goes through: a button a held press never reached is not down and does nothing,
    // and the one the first press reached clicks as it should.
    lastKeyEventHeld_ = key->type() == QEvent::KeyPress && hold.swallowing;
  }
  return lastKeyEventHeld_ && qobject_cast<QAbstractButton*>(watched) != nullptr;
}

bool KeyboardSupport::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Polish:
      // A scroll area around a form or a list is no control of its own: Tab goes through
      // what it holds (and it still scrolls to the focused one), never stops on it.
      if (auto* scroll = qobject_cast<QScrollArea*>(watched); scroll && (scroll->focusPolicy() & Qt::TabFocus))
        scroll->setFocusPolicy(Qt::NoFocus);
      break;
    case QEvent::KeyRelease:
      if (isHeldRepeat(watched, static_cast<QKeyEvent*>(event))) return true;
      break;
    case QEvent::KeyPress: {
      setKeyboardInUse(true);
      auto* key = static_cast<QKeyEvent*>(event);
      if (isHeldRepeat(watched, key)) return true;
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      const auto mods = key->modifiers() & ~Qt::KeypadModifier;
      auto* button = qobject_cast<QAbstractButton*>(watched);
      if (enter && mods == Qt::NoModifier && !key->isAutoRepeat() && button && button->hasFocus() &&
          button->isEnabled() && button->isVisible() && !button->property("ownReturn").toBool()) {
        button->click();
        return true;
      }
      break;
    }
    case QEvent::EnabledChange:
      if (auto* w = qobject_cast<QWidget*>(watched)) {
        if (!w->isEnabled()) parkFocus(w);
        else unparkFocus(w);
      }
      break;
    case QEvent::FocusIn: {
      auto* w = qobject_cast<QWidget*>(watched);
      if (w && w != focusNow_) {
        focusBefore_ = focusNow_;
        focusNow_ = w;
      }
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (w && isKeyboardFocus(reason) && wantsRing(w))
        showRing(w);
      else if (w && w != (ring_ ? ring_->target() : nullptr))
        hideRing();
      break;
    }
    case QEvent::FocusOut:
      if (ring_ && watched == ring_->target()) hideRing();
      break;
    case QEvent::ApplicationDeactivate:
      holds_.clear();  // a release made elsewhere never comes
      break;
    case QEvent::MouseButtonPress:
      setKeyboardInUse(false);
      hideRing();
      break;
    default:
      break;
  }
  return false;
}

}  // namespace zentrova
