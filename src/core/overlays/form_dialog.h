#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/overlays/overlay_dialog.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace zentrova {

// Checks a field's text: empty when it is fine, else the message shown under the field.
using FieldValidator = std::function<QString(const QString& text)>;

// A dialog body with labelled fields, each with its message line underneath.
class FormDialogBody : public DialogBody {
  Q_OBJECT

 public:
  explicit FormDialogBody(const QString& title, const QString& text = {}, QWidget* parent = nullptr);

  QLineEdit* addLineField(const QString& label, const QString& text, FieldValidator validator = {},
                          const QString& suffix = {}, const QString& hint = {});
  QPlainTextEdit* addTextArea(const QString& label, const QString& text, FieldValidator validator = {},
                              int lines = 5, const QString& hint = {});
  // A drop-down of `choices`; its text is the chosen one.
  QComboBox* addChoiceField(const QString& label, const QStringList& choices, int current = 0);
  // Fields added between beginRow() and endRow() stand side by side and share the width.
  void beginRow();
  void endRow();
  // A small explanation under `field`, above its message.
  void setFieldHelp(QWidget* field, const QString& text);
  // Runs every validator, shows the messages and focuses the first invalid field; true when
  // none failed.
  bool validate();
  // The message under the field, empty when it is shown as valid.
  QString errorOf(const QWidget* field) const;
  // Every field's text in the order added (untrimmed).
  QStringList texts() const;
  const std::vector<QWidget*>& fields() const { return inputs_; }

 private:
  struct Entry {
    QWidget* input;
    QLabel* error;
    FieldValidator validator;
  };
  QHBoxLayout* row_ = nullptr;
  QString textOf(const QWidget* input) const;
  void addEntry(const QString& label, QWidget* input, FieldValidator validator);
  std::vector<Entry> entries_;
  std::vector<QWidget*> inputs_;
};

// Opens `body` (taken over) with a cancel and a confirm action. Confirm closes the dialog only
// when the fields validate; `done` then gets their texts. Cancel, a tap outside and Esc give
// none; Esc asks first once something was typed. Enter in a one-line field moves to the next
// field, a text area included, and in the last one, with no text area after it, confirms.
OverlayDialog* openFormDialog(QWidget* from, FormDialogBody* body, const QString& cancelLabel,
                              const QString& confirmLabel, bool danger,
                              std::function<void(const std::optional<QStringList>&)> done);

// A dialog with only a turning progress ring that neither a tap outside nor Esc closes; the
// caller closes it with pop().
OverlayDialog* openWaitingDialog(QWidget* from);

}  // namespace zentrova
