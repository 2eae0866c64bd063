/*
 * Turns a row of buttons into a single keyboard stop through an event filter on each button, owned
 * by the first one. Exactly one button has StrongFocus, so Tab reaches it, while the others keep
 * ClickFocus; the stop moves to whichever button gains focus. Arrows, Home and End focus and click
 * the next choice, and printable keys are passed on to the field that follows.
 */
#include "core/kit/choice_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <algorithm>
#include <optional>

namespace zentrova {

namespace {

class ChoiceKeys : public QObject {
 public:
  ChoiceKeys(const std::vector<QAbstractButton*>& choices, int current, QWidget* typing, QObject* parent)
      : QObject(parent), typing_(typing) {
    for (QAbstractButton* b : choices) {
      choices_.emplace_back(b);
      b->installEventFilter(this);
    }
    // An out-of-range current is clamped into the row: 9 in a row of four makes choice 3 the stop,
    // and -1 makes choice 0.
    makeStop(std::clamp(current, 0, int(choices_.size()) - 1));
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const int at = indexOf(watched);
    if (at < 0) return false;
    if (event->type() == QEvent::FocusIn) {
      makeStop(at);
      return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Shift and keypad do not count, so keypad arrows and shifted letters still act; an arrow held
    // with Ctrl or Alt passes through untouched.
    const auto mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    std::optional<int> to;
    switch (key->key()) {
      case Qt::Key_Left:
      case Qt::Key_Up: to = at - 1; break;
      case Qt::Key_Right:
      case Qt::Key_Down: to = at + 1; break;
      case Qt::Key_Home: to = 0; break;
      case Qt::Key_End: to = int(choices_.size()) - 1; break;
      default: break;
    }
    if (to && mods == Qt::NoModifier) {
      // At either end the row stops, as a list does.
      const int index = std::clamp(*to, 0, int(choices_.size()) - 1);
      // At an end the clamped index equals the current one, so nothing is clicked, yet the key is
      // still consumed.
      if (index != at && choices_[std::size_t(index)]) {
        QAbstractButton* next = choices_[std::size_t(index)];
        next->setFocus(Qt::TabFocusReason);
        next->click();
      }
      return true;
    }
    // Text typed here was meant for a field: it goes on to the one that follows.
    const QString text = key->text();
    if (typing_ && mods == Qt::NoModifier && !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace()) {
      QPointer<QWidget> target = typing_;
      target->setFocus(Qt::OtherFocusReason);
      // The key is sent again as a fresh event after the field takes focus, so the first character
      // typed lands there instead of being lost.
      QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), text, key->isAutoRepeat(), ushort(key->count()));
      QApplication::sendEvent(target, &copy);
      return true;
    }
    return false;
  }

 private:
  int indexOf(const QObject* watched) const {
    for (std::size_t i = 0; i < choices_.size(); ++i)
      if (choices_[i] == watched) return int(i);
    return -1;
  }

  // Only one choice takes Tab; the others still take a click.
  void makeStop(int index) {
    for (std::size_t i = 0; i < choices_.size(); ++i)
      if (choices_[i]) choices_[i]->setFocusPolicy(int(i) == index ? Qt::StrongFocus : Qt::ClickFocus);
  }

  std::vector<QPointer<QAbstractButton>> choices_;
  QPointer<QWidget> typing_;
};

}  // namespace

void installChoiceKeys(const std::vector<QAbstractButton*>& choices, int current, QWidget* typing) {
  // Nothing is installed for an empty row or a null first button, since the filter needs that
  // button as its parent.
  if (choices.empty() || !choices.front()) return;
  new ChoiceKeys(choices, current, typing, choices.front());
}

}  // namespace zentrova
