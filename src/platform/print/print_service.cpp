#include "platform/print/print_service.h"

#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

namespace zentrova {

bool DialogPrintService::print(QWidget* parent, const QString& documentName,
                               const std::function<void(QPrinter&)>& render) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(documentName);
  printer.setPageSize(QPageSize(QPageSize::A4));
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(documentName);
  if (dialog.exec() != QDialog::Accepted) return false;
  render(printer);
  return true;
}

}  // namespace zentrova
