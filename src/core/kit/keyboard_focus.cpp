#include "core/kit/keyboard_focus.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QWidget>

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

namespace {

const char* const kErrorFocusPending = "zentrovaErrorFocusPending";

bool inError(const QWidget* w) { return w->property("error").toBool(); }

void focusFirstFieldInError(QWidget* form) {
  const QWidget* now = QApplication::focusWidget();
  if (now && inError(now) && form->isAncestorOf(now)) return;
  // findChildren walks depth first, children in the order they were placed: the reading order.
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (!inError(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
    w->setFocus(Qt::OtherFocusReason);
    return;
  }
}

}  // namespace

void markFieldError(QWidget* field, bool error) {
  if (!field) return;
  if (inError(field) != error) {
    field->setProperty("error", error);
    // The stylesheet picks the red outline up only on a fresh polish.
    field->style()->unpolish(field);
    field->style()->polish(field);
    field->update();
  }
  if (!error) return;
  // The form: what stands directly in the window (a page's shell, or one sheet or dialog).
  QWidget* form = field;
  while (form->parentWidget() && !form->parentWidget()->isWindow()) form = form->parentWidget();
  // The checks of one save mark their fields in turn; the first one in order is chosen once.
  if (form->property(kErrorFocusPending).toBool()) return;
  form->setProperty(kErrorFocusPending, true);
  QTimer::singleShot(0, form, [guard = QPointer<QWidget>(form)] {
    if (!guard) return;
    guard->setProperty(kErrorFocusPending, QVariant());
    focusFirstFieldInError(guard);
  });
}

}  // namespace zentrova
