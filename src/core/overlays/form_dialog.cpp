/*
 * Builds form dialog bodies out of labelled input columns and opens them as overlay dialogs whose
 * confirm step checks every field first. Each add call makes an input and passes it to addEntry,
 * which stacks caption, input and a hidden error line in one column. That column goes into the
 * open row or straight into the body, and the input, error label and validator are recorded in
 * entries_ and inputs_ in the same order. validate, errorOf and texts walk entries_ in that order
 * and read each input through textOf. openFormDialog ties buttons and Return keys to one submit
 * step that stores the texts in a shared optional, which reaches done only when the dialog pops
 * with true.
 */
#include "core/kit/keyboard_focus.h"
#include "core/overlays/form_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

#include "core/kit/text_area.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"

namespace zentrova {

FormDialogBody::FormDialogBody(const QString& title, const QString& text, QWidget* parent)
    : DialogBody(title, text, parent) {}

void FormDialogBody::addEntry(const QString& label, QWidget* input, FieldValidator validator) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* caption = new QLabel(label, box);
  caption->setTextFormat(Qt::PlainText);
  caption->setFont(kit::fontPx(font(), 13, QFont::DemiBold));
  // Pressing the caption's mnemonic moves the keyboard focus to the input.
  caption->setBuddy(input);
  column->addWidget(caption);
  // The input's parent must stay this column box: setFieldHelp finds the column through
  // field->parentWidget()->layout().
  input->setParent(box);
  input->setAccessibleName(label);
  column->addWidget(input);
  auto* error = new QLabel(box);
  error->setTextFormat(Qt::PlainText);
  error->setWordWrap(true);
  error->setFont(kit::fontPx(font(), 12));
  QPalette pal = error->palette();
  pal.setColor(QPalette::WindowText, QColor::fromRgb(kit::schemeOf(this).error));
  error->setPalette(pal);
  // The error line stays hidden until validate gives it a non-empty message, and errorOf treats a
  // hidden line as valid.
  error->hide();
  column->addWidget(error);
  // row_ is set only between beginRow and endRow, and stretch 1 gives each field in the row an
  // equal share of its width.
  if (row_) {
    column->addStretch(1);  // fields of a row keep their tops aligned when one shows a message
    row_->addWidget(box, 1);
  } else {
    addContent(box);
  }
  // Both vectors grow together, so index i of fields() is the same field as index i of texts().
  entries_.push_back({input, error, std::move(validator)});
  inputs_.push_back(input);
}

QLineEdit* FormDialogBody::addLineField(const QString& label, const QString& text, FieldValidator validator,
                                        const QString& suffix, const QString& hint) {
  auto* edit = new QLineEdit(text);
  edit->setPlaceholderText(hint);
  edit->setMinimumHeight(40);
  if (!suffix.isEmpty()) {
    auto* s = new QLabel(suffix, edit);
    s->setForegroundRole(QPalette::PlaceholderText);
    // Clicks on the suffix go through to the edit underneath.
    s->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The 28 px right text margin keeps typed text clear of the suffix, which the layout pins 10
    // px from the right edge.
    edit->setTextMargins(0, 0, 28, 0);
    auto* row = new QHBoxLayout(edit);
    row->setContentsMargins(0, 0, 10, 0);
    row->addStretch(1);
    row->addWidget(s);
  }
  addEntry(label, edit, std::move(validator));
  return edit;
}

QPlainTextEdit* FormDialogBody::addTextArea(const QString& label, const QString& text, FieldValidator validator,
                                            int lines, const QString& hint) {
  auto* edit = new TextArea(text, lines);
  edit->setPlaceholderText(hint);
  addEntry(label, edit, std::move(validator));
  return edit;
}

QComboBox* FormDialogBody::addChoiceField(const QString& label, const QStringList& choices, int current) {
  auto* combo = new QComboBox;
  combo->addItems(choices);
  combo->setCurrentIndex(current);
  combo->setMinimumHeight(40);
  // No validator, so validate never shows a message for a drop-down.
  addEntry(label, combo, {});
  return combo;
}

void FormDialogBody::beginRow() {
  auto* box = new QWidget;
  // Later fields go into this row until endRow; calling beginRow again without endRow simply
  // starts a new row.
  row_ = new QHBoxLayout(box);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(12);
  addContent(box);
}

// Only forgets the row; its box and fields stay in the body.
void FormDialogBody::endRow() { row_ = nullptr; }

void FormDialogBody::setFieldHelp(QWidget* field, const QString& text) {
  for (const Entry& e : entries_) {
    if (e.input != field) continue;
    // Returns quietly when the field was never added here or its column is not a vertical box.
    auto* column = qobject_cast<QVBoxLayout*>(field->parentWidget()->layout());
    if (!column) return;
    auto* help = new QLabel(text, field->parentWidget());
    help->setTextFormat(Qt::PlainText);
    help->setWordWrap(true);
    help->setFont(kit::fontPx(font(), 12));
    help->setForegroundRole(QPalette::PlaceholderText);
    // Inserting at the error line's index puts the help above the message; repeated calls stack
    // help lines in call order.
    column->insertWidget(column->indexOf(e.error), help);
    return;
  }
}

// Any other widget reads as an empty string.
QString FormDialogBody::textOf(const QWidget* input) const {
  if (auto* line = qobject_cast<const QLineEdit*>(input)) return line->text();
  if (auto* combo = qobject_cast<const QComboBox*>(input)) return combo->currentText();
  if (auto* area = qobject_cast<const QPlainTextEdit*>(input)) return area->toPlainText();
  return {};
}

bool FormDialogBody::validate() {
  QWidget* firstInvalid = nullptr;
  for (Entry& e : entries_) {
    // Every validator runs, even after one has failed, so all messages are brought up to date in
    // one pass.
    const QString message = e.validator ? e.validator(textOf(e.input)) : QString();
    e.error->setText(message);
    e.error->setVisible(!message.isEmpty());
    markFieldError(e.input, !message.isEmpty());
    if (!message.isEmpty() && !firstInvalid) firstInvalid = e.input;
  }
  // Only the first failing field in the order added gets the focus.
  if (firstInvalid) firstInvalid->setFocus(Qt::OtherFocusReason);
  return firstInvalid == nullptr;
}

QString FormDialogBody::errorOf(const QWidget* field) const {
  for (const Entry& e : entries_)
    if (e.input == field) return e.error->isHidden() ? QString() : e.error->text();
  return {};
}

QStringList FormDialogBody::texts() const {
  QStringList list;
  for (const Entry& e : entries_) list << textOf(e.input);
  return list;
}

OverlayDialog* openFormDialog(QWidget* from, FormDialogBody* body, const QString& cancelLabel,
                              const QString& confirmLabel, bool danger,
                              std::function<void(const std::optional<QStringList>&)> done) {
  // With no window the body is deleted at once and done hears nullopt before the call returns.
  if (!from || !from->window()) {
    delete body;
    if (done) done(std::nullopt);
    return nullptr;
  }
  KitButton* cancel = body->addAction(cancelLabel, false);
  KitButton* confirm = body->addAction(confirmLabel, !danger, danger);
  auto* dialog = new OverlayDialog(from->window(), body);
  dialog->setAsksBeforeDiscard(true);
  // Shared by submit and the result handler; it is filled only by a submit that validates, so
  // cancel leaves it empty.
  auto texts = std::make_shared<std::optional<QStringList>>();
  cancel->setOnClick([dialog] { dialog->pop(false); });
  auto submit = [dialog, body, texts] {
    if (!body->validate()) {
      dialog->relayout();  // the messages take room: the card grows (and scrolls past the window)
      return;
    }
    *texts = body->texts();
    dialog->pop(true);
  };
  confirm->setOnClick(submit);
  const auto& inputs = body->fields();
  // For each one-line field, Return moves to the next one-line field or text area after it; the
  // last such field confirms instead.
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    auto* line = qobject_cast<QLineEdit*>(inputs[i]);
    if (!line) continue;
    // A text of more lines after it takes the keyboard rather than being passed over to submit;
    // its own Return starts a new line and Tab leaves it.
    QWidget* next = nullptr;
    for (std::size_t j = i + 1; j < inputs.size() && !next; ++j)
      if (qobject_cast<QLineEdit*>(inputs[j]) || qobject_cast<QPlainTextEdit*>(inputs[j])) next = inputs[j];
    if (next)
      QObject::connect(line, &QLineEdit::returnPressed, next, [next] { next->setFocus(Qt::TabFocusReason); });
    else
      QObject::connect(line, &QLineEdit::returnPressed, confirm, submit);
  }
  dialog->setResultHandler([done = std::move(done), texts](const QVariant& result) {
    // A false or missing result passes nullopt even if texts were stored.
    if (done) done(result.isValid() && result.toBool() ? *texts : std::nullopt);
  });
  dialog->open();
  if (!inputs.empty()) inputs.front()->setFocus(Qt::PopupFocusReason);
  return dialog;
}

OverlayDialog* openWaitingDialog(QWidget* from) {
  // A window is required here as well; without one nothing is built and nullptr is returned.
  if (!from || !from->window()) return nullptr;
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 24);
  column->addWidget(new CircularProgressIndicator(36, 4, content), 0, Qt::AlignCenter);
  auto* dialog = new OverlayDialog(from->window(), content, false);
  dialog->open();
  return dialog;
}

}  // namespace zentrova
