#include "core/kit/keyboard_focus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QWidget>

namespace zentrova {

namespace {
bool keyboardInUse = false;
const char* const kKeyboardStart = "zentrovaKeyboardStart";

bool takesTyping(const QWidget* w) {
  if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) return false;
  if (const auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
  if (const auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
  return qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

QWidget* firstIn(const QWidget* parent) {
  for (QObject* o : parent->children()) {
    auto* child = qobject_cast<QWidget*>(o);
    if (!child || child->isWindow() || child->isHidden()) continue;
    if (takesTyping(child)) return child;
    if (QWidget* inside = firstIn(child)) return inside;
  }
  return nullptr;
}

// Where the window puts the keyboard on its own when a page comes in: its first Tab stop.
const QWidget* firstStopIn(const QWidget* page) {
  for (const QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
    if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
        !w->focusProxy())
      return w;
  return nullptr;
}

// Takes the page's keyboard on every show.
class FirstFieldOnShow : public QObject {
 public:
  explicit FirstFieldOnShow(QWidget* page) : QObject(page) { page->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) focusFirstFieldOf(static_cast<QWidget*>(watched), false);
    return false;
  }
};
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

void markKeyboardStart(QWidget* area) {
  if (area) area->setProperty(kKeyboardStart, true);
}

bool isKeyboardStart(const QWidget* widget) { return widget && widget->property(kKeyboardStart).toBool(); }

QWidget* firstTextField(const QWidget* root) {
  if (!root) return nullptr;
  return firstIn(root);
}

bool returnKeyboardTo(QWidget* control) {
  if (!control || !control->isVisible() || !control->isEnabled() || !(control->focusPolicy() & Qt::TabFocus))
    return false;
  control->setFocus(keyboardInUse ? Qt::TabFocusReason : Qt::OtherFocusReason);
  return true;
}

void focusFirstFieldWhenShown(QWidget* page) {
  if (page) new FirstFieldOnShow(page);
}

void focusFirstFieldOf(QWidget* page, bool fromControls) {
  QPointer<QWidget> self(page);
  QTimer::singleShot(0, page, [self, fromControls] {
    if (!self || !self->isVisible()) return;
    // A field being typed into (of this page, or of a sheet over it) keeps the keyboard, and so
    // does a control chosen in the page; the page's first stop (the back button), where the
    // window put the keyboard on its own, does not, nor (`fromControls`) the control that
    // changed the form.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && takesTyping(focus)) return;
    if (!fromControls && focus && focus->isVisible() && self->isAncestorOf(focus) && focus != firstStopIn(self))
      return;
    if (QWidget* first = firstTextField(self)) first->setFocus(Qt::OtherFocusReason);
  });
}

}  // namespace zentrova
