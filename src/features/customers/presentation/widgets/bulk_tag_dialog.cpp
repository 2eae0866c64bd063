#include "features/customers/presentation/widgets/bulk_tag_dialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/widgets/kit_style.h"
#include "core/utils/formatters.h"
#include "features/customers/presentation/widgets/tag_input.h"

namespace zentrova {

BulkTagDialog::BulkTagDialog(int customerCount, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("bulkTagDialog"));
  setWindowTitle(Formatters::count(customerCount) + QStringLiteral(" Müşteriye Etiket Uygula"));
  auto* outer = new QVBoxLayout(this);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget(scroll);
  content->setFixedWidth(380);
  auto* v = new QVBoxLayout(content);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(8);
  auto heading = [&](const QString& text) {
    auto* l = new QLabel(text, content);
    l->setTextFormat(Qt::PlainText);
    l->setFont(kit::fontPx(font(), 13, QFont::DemiBold));
    v->addWidget(l);
  };
  heading(QStringLiteral("Eklenecek etiketler"));
  addInput_ = new TagInput(
      {},
      [this](const QStringList& tags) {
        add_ = tags;
        refresh();
      },
      customerTagSuggestions(), content);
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
      {}, content);
  removeInput_->setObjectName(QStringLiteral("removeTags"));
  v->addWidget(removeInput_);
  v->addStretch(1);
  scroll->setWidget(content);
  scroll->setMinimumWidth(380 + 4);
  outer->addWidget(scroll, 1);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("Vazgeç"), QDialogButtonBox::RejectRole);
  apply_ = buttons->addButton(QStringLiteral("Uygula"), QDialogButtonBox::AcceptRole);
  // Enter in a tag field adds the tag; it must not apply the dialog (see keyPressEvent: the
  // button box makes its accepting button the default again when it is shown).
  apply_->setAutoDefault(false);
  apply_->setDefault(false);
  for (QAbstractButton* b : buttons->buttons())
    if (auto* push = qobject_cast<QPushButton*>(b)) push->setAutoDefault(false);
  QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  outer->addWidget(buttons);
  resize(430, 480);
  refresh();
}

void BulkTagDialog::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void BulkTagDialog::refresh() {
  addInput_->setTags(add_);
  removeInput_->setTags(remove_);
  apply_->setEnabled(!add_.isEmpty() || !remove_.isEmpty());
}

}  // namespace zentrova
