#include "core/kit/keyboard_focus.h"

namespace zentrova {

namespace {
bool keyboardInUse = false;
}  // namespace

void setKeyboardInUse(bool inUse) { keyboardInUse = inUse; }

bool isKeyboardFocus(Qt::FocusReason reason) {
  // Only while the keyboard is in use: a control that a click disabled hands the focus on with
  // a Tab reason too.
  return keyboardInUse && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                           reason == Qt::ShortcutFocusReason || reason == Qt::PopupFocusReason);
}

}  // namespace zentrova
