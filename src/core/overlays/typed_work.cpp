#include "core/overlays/typed_work.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTextEdit>
#include <optional>

#include "core/overlays/overlay_dialog.h"

namespace zentrova {

namespace {

// The form's state before its first touch, taken when the touch arrives (an application filter
// sees it before the widget does).
class WorkWatch : public QObject {
 public:
  explicit WorkWatch(QWidget* form) : QObject(form), form_(form) { watch(); }

  std::optional<QVariantList> untouched;

  // The application's events are looked at only until the first touch.
  void watch() {
    untouched.reset();
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (untouched) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::InputMethod:
      case QEvent::Drop:
        break;
      default:
        return false;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && form_ && (w == form_ || form_->isAncestorOf(w))) {
      untouched = workSnapshot(form_);
      qApp->removeEventFilter(this);
    }
    return false;
  }

 private:
  QWidget* form_;
};

class WorkState : public QObject {
 public:
  WorkState(QWidget* widget, std::function<QVariant()> state) : QObject(widget), state(std::move(state)) {}
  std::function<QVariant()> state;
};

// A direct child of `o` of type T (these helpers have no meta-object of their own to find by).
template <typename T>
T* ownChild(const QObject* o) {
  for (QObject* child : o->children())
    if (auto* t = dynamic_cast<T*>(child)) return t;
  return nullptr;
}

WorkWatch* watchOf(const QWidget* form) { return form ? ownChild<WorkWatch>(form) : nullptr; }

// A parent's children in a fixed order: a stack raises the page it shows to the end of its
// children (a tab chosen), which is no change of what the form holds.
QObjectList inOrder(const QWidget* parent) {
  const auto* stack = qobject_cast<const QStackedWidget*>(parent);
  if (!stack) return parent->children();
  QObjectList out;
  for (int i = 0; i < stack->count(); ++i) out << stack->widget(i);
  for (QObject* o : parent->children())
    if (!out.contains(o)) out << o;
  return out;
}

void collect(const QWidget* parent, QVariantList& out) {
  for (const QObject* o : inOrder(parent)) {
    const auto* w = qobject_cast<const QWidget*>(o);
    if (!w || w->isWindow()) continue;
    if (const auto* own = ownChild<WorkState>(w)) {
      out << (own->state ? own->state() : QVariant());
      continue;
    }
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) out << line->text();
    else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) out << plain->toPlainText();
    else if (const auto* rich = qobject_cast<const QTextEdit*>(w)) out << rich->toPlainText();
    else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) out << spin->text();
    else if (const auto* combo = qobject_cast<const QComboBox*>(w)) out << combo->currentIndex() << combo->currentText();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && button->isCheckable())
      out << button->isChecked();
    // A combo box's or spin box's own line edit says nothing more.
    if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)) continue;
    collect(w, out);
  }
}

}  // namespace

void watchTypedWork(QWidget* form) {
  if (form && !watchOf(form)) new WorkWatch(form);
}

void resetTypedWork(QWidget* form) {
  if (WorkWatch* watch = watchOf(form)) watch->watch();
}

bool holdsTypedWork(const QWidget* form) {
  const WorkWatch* watch = watchOf(form);
  return watch && watch->untouched && *watch->untouched != workSnapshot(form);
}

void setWorkState(QWidget* widget, std::function<QVariant()> state) {
  if (!widget) return;
  delete ownChild<WorkState>(widget);
  new WorkState(widget, std::move(state));
}

QVariantList workSnapshot(const QWidget* form) {
  QVariantList out;
  if (!form) return out;
  if (const auto* own = ownChild<WorkState>(form))
    return {own->state ? own->state() : QVariant()};
  collect(form, out);
  return out;
}

OverlayDialog* askBeforeDiscarding(QWidget* from, std::function<void()> discard) {
  return openChoiceDialog(from, QStringLiteral("Kaydetmeden Kapatılsın mı?"),
                          QStringLiteral("Girdiğin bilgiler kaydedilmedi; kapatırsan kaybolur."),
                          QStringLiteral("Düzenlemeye Dön"), QStringLiteral("Vazgeç ve Kapat"), true,
                          [discard = std::move(discard)](bool close) {
                            if (close && discard) discard();
                          });
}

}  // namespace zentrova
