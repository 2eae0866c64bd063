/*
 * Holds one process-wide lock-button maker in a function-local static and builds buttons from it
 * on request. A missing maker, a throwing maker or null entries all yield fewer buttons, or none.
 */
#include "core/kit/lock_button_slot.h"

#include "core/kit/kit_style.h"

namespace zentrova {

namespace {
LockButtonsFactory& factory() {
  static LockButtonsFactory f;
  return f;
}
}  // namespace

void setLockButtonsFactory(LockButtonsFactory f) { factory() = std::move(f); }

QList<QWidget*> makeLockButtons(QWidget* parent) {
  QList<QWidget*> buttons;
  if (factory()) kit::invokeSafely([&] { buttons = factory()(parent); }, "lock buttons");
  buttons.removeAll(nullptr);
  return buttons;
}

}  // namespace zentrova
