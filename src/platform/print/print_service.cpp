/*
 * Opens a print dialog without blocking, on a shared A4 high-resolution printer. Once the dialog
 * finishes, it runs the caller's render on that printer and reports through done: false and no
 * error on cancel, otherwise whether render finished, with any exception it threw captured and
 * passed on.
 */
#include "platform/print/print_service.h"

#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace zentrova {

void DialogPrintService::print(QWidget* parent, const QString& documentName, std::function<void(QPrinter&)> render,
                               PrintDone done) {
  // The printer outlives its dialog: both go when the dialog is deleted.
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  printer->setDocName(documentName);
  printer->setPageSize(QPageSize(QPageSize::A4));
  auto* dialog = new QPrintDialog(printer.get(), parent ? parent->window() : nullptr);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(documentName);
  // No answer for a page that went while the dialog was open.
  QObject* context = parent ? static_cast<QObject*>(parent) : dialog;
  QObject::connect(dialog, &QDialog::finished, context,
                   [printer, render = std::move(render), done = std::move(done)](int result) {
                     if (result != QDialog::Accepted) {
                       if (done) done(false, nullptr);
                       return;
                     }
                     // An exception from render is caught here rather than escaping the slot, so
                     // printed is true only when nothing was thrown.
                     std::exception_ptr error;
                     try {
                       if (render) render(*printer);
                     } catch (...) {
                       error = std::current_exception();
                     }
                     if (done) done(!error, error);
                   });
  // open() returns at once; the result comes later through finished on the event loop.
  dialog->open();
}

}  // namespace zentrova
