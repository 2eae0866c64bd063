/*
 * Filters every key press in the application and counts only those delivered to the focus widget
 * inside a visible root. Printable keys that arrive within kKeyGapMs of each other build up code_.
 * A Return or Enter that ends such a run of at least kMinimumLength characters is swallowed and
 * the code is passed to onCode. Focus on a text-taking control or outside the root clears the
 * buffer.
 */
#include "features/products/presentation/widgets/wedge_scan_reader.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <utility>

#include "core/kit/kit_style.h"

namespace zentrova {

namespace {

// Where keys are text: the field takes a scan as it takes typing.
bool takesText(const QWidget* w) {
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)) return true;
  if (const auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
  if (const auto* edit = qobject_cast<const QTextEdit*>(w)) return !edit->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
  return false;
}

bool printable(const QKeyEvent* key) {
  // Shift is allowed, so capitals and shifted symbols count. Ctrl, Alt or Meta make the key not
  // printable.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = key->text();
  return text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace();
}

}  // namespace

WedgeScanReader::WedgeScanReader(QWidget* root, std::function<void(const QString& code)> onCode)
    : QObject(root), root_(root), onCode_(std::move(onCode)) {
  qApp->installEventFilter(this);
}

bool WedgeScanReader::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !root_) return false;
  // Each key once: where it is delivered first (the focus widget), not again as it goes up.
  auto* target = qobject_cast<QWidget*>(watched);
  if (!target || target != QApplication::focusWidget()) return false;
  if (!(target == root_ || root_->isAncestorOf(target)) || !root_->isVisible() || takesText(target)) {
    code_.clear();
    return false;
  }
  auto* key = static_cast<QKeyEvent*>(event);
  const quint64 at = key->timestamp();
  // A key is quick only with a non-empty buffer and a timestamp that does not go back. Example:
  // keys at 100, 130 and 170 ms form one run; a key at 240 ms comes 70 ms later and starts a new
  // buffer.
  const bool quick = !code_.isEmpty() && at >= lastKeyAt_ && at - lastKeyAt_ <= kKeyGapMs;
  if (printable(key)) {
    if (!quick) code_.clear();
    code_ += key->text();
    lastKeyAt_ = at;
    // Printable keys still reach the focused control; only the closing Return is ever swallowed.
    return false;
  }
  const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                     (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  // Any non-printable key empties the buffer, whether or not it ends a code.
  const QString code = std::exchange(code_, QString());
  // A slow Return, or one after fewer than four keys (for example "123"), passes through
  // unchanged.
  if (!enter || !quick || code.size() < kMinimumLength) return false;
  kit::invokeSafely([&] { onCode_(code); }, "wedge scan");
  return true;
}

}  // namespace zentrova
