/*
 * Builds and runs a blocking confirmation dialog: a bold title, a wrapped body, and a
 * right-aligned İptal and confirm pair whose clicks map to reject and accept. The dialog lives on
 * the stack, and every widget in it is its child, so all of them are freed when exec returns.
 */
#include "core/widgets/confirm_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/kit_style.h"

namespace zentrova {

bool confirmDialog(QWidget* parent, const QString& title, const QString& text, const QString& confirmLabel,
                   const QColor& confirmColor) {
  // The dialog is parented to the caller's top-level window rather than to the widget itself; a
  // null parent leaves it free-standing.
  QDialog dialog(parent ? parent->window() : nullptr);
  dialog.setWindowTitle(title);
  dialog.setModal(true);
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(16);
  auto* heading = new QLabel(title, &dialog);
  // Both labels use plain text format, so a title or message containing markup is shown literally.
  heading->setTextFormat(Qt::PlainText);
  heading->setFont(kit::fontPx(heading->font(), 20, QFont::Bold));
  layout->addWidget(heading);
  auto* body = new QLabel(text, &dialog);
  body->setTextFormat(Qt::PlainText);
  body->setWordWrap(true);
  body->setMinimumWidth(320);
  layout->addWidget(body);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QStringLiteral("İptal"), &dialog);
  cancel->setProperty("variant", QStringLiteral("text"));
  auto* confirm = new QPushButton(confirmLabel, &dialog);
  confirm->setProperty("variant", QStringLiteral("filled"));
  // With an invalid colour, the background is left to the filled variant's styling and only the
  // padding is set.
  if (confirmColor.isValid())
    confirm->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; padding: 10px 20px; }").arg(confirmColor.name()));
  else
    confirm->setStyleSheet(QStringLiteral("QPushButton { padding: 10px 20px; }"));
  // As the default button, it is triggered by Enter.
  confirm->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  layout->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace zentrova
