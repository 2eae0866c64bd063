/*
 * Turns a start-up exception into the message text and builds the critical box that shows it, with
 * one custom accept button that is also the default button.
 */
#include "core/application/start_failure.h"

#include <QPushButton>

#include "core/data/error_text.h"

namespace zentrova {

QString startFailureText(const std::exception_ptr& error) {
  return QStringLiteral("Zentrova başlatılamadı.\n\n%1").arg(errorText(error));
}

std::unique_ptr<QMessageBox> makeStartFailureBox(const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Zentrova"), text, QMessageBox::NoButton);
  box->setDefaultButton(box->addButton(QStringLiteral("Tamam"), QMessageBox::AcceptRole));
  return box;
}

}  // namespace zentrova
