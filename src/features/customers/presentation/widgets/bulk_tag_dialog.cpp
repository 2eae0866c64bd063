/*
 * Builds the bulk tag dialog body and opens it as an overlay. Each TagInput reports its whole tag
 * list through a callback. That callback stores the list in add_ or remove_ and calls refresh,
 * which writes both lists back and enables "Uygula" only while either one is non-empty.
 * openBulkTagDialog wires the buttons: cancel pops the overlay; apply reads both lists, pops, then
 * calls the caller's function.
 */
#include "features/customers/presentation/widgets/bulk_tag_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/text/formatters.h"
#include "features/customers/presentation/widgets/tag_input.h"

namespace zentrova {

BulkTagDialog::BulkTagDialog(int customerCount, QWidget* parent)
    : DialogBody(Formatters::count(customerCount) + QStringLiteral(" Müşteriye Etiket Uygula"), {}, parent) {
  setObjectName(QStringLiteral("bulkTagDialog"));
  auto* fields = new QWidget(this);
  auto* v = new QVBoxLayout(fields);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(8);
  auto heading = [&](const QString& text) {
    auto* l = new QLabel(text, fields);
    l->setTextFormat(Qt::PlainText);
    l->setFont(kit::fontPx(font(), 13, QFont::DemiBold));
    v->addWidget(l);
  };
  heading(QStringLiteral("Eklenecek etiketler"));
  // Only the add field gets the customer tag suggestions; the remove field gets an empty list.
  addInput_ = new TagInput(
      {},
      [this](const QStringList& tags) {
        add_ = tags;
        refresh();
      },
      customerTagSuggestions(), fields);
  addInput_->setObjectName(QStringLiteral("addTags"));
  v->addWidget(addInput_);
  v->addSpacing(8);
  heading(QStringLiteral("Kaldırılacak etiketler"));
  removeInput_ = new TagInput(
      {},
      [this](const QStringList& tags) {
        remove_ = tags;
        refresh();
      },
      {}, fields);
  removeInput_->setObjectName(QStringLiteral("removeTags"));
  v->addWidget(removeInput_);
  addContent(fields);
  cancel_ = addAction(QStringLiteral("Vazgeç"), false);
  apply_ = addAction(QStringLiteral("Uygula"), true);
  // Focusing the dialog puts the cursor straight into the add field.
  setFocusProxy(addInput_->field());
  // Both lists start empty, so "Uygula" starts disabled.
  refresh();
}

void BulkTagDialog::keyPressEvent(QKeyEvent* event) {
  // Only a bare Return or Enter is swallowed; with any modifier the key goes on to DialogBody.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  DialogBody::keyPressEvent(event);
}

void BulkTagDialog::refresh() {
  addInput_->setTags(add_);
  removeInput_->setTags(remove_);
  apply_->setEnabled(!add_.isEmpty() || !remove_.isEmpty());
}

OverlayDialog* openBulkTagDialog(QWidget* from, int customerCount,
                                 std::function<void(const QStringList& add, const QStringList& remove)> apply) {
  if (!from || !from->window()) return nullptr;
  auto* body = new BulkTagDialog(customerCount);
  auto* dialog = new OverlayDialog(from->window(), body);
  dialog->setAsksBeforeDiscard(true);
  body->cancelButton()->setOnClick([dialog] { dialog->pop(); });
  body->applyButton()->setOnClick([dialog, body, apply = std::move(apply)] {
    // The lists are read before pop(true), and apply runs only after the dialog has been popped.
    const QStringList add = body->addTags(), remove = body->removeTags();
    dialog->pop(true);
    if (apply) apply(add, remove);
  });
  dialog->open();
  return dialog;
}

}  // namespace zentrova
