#pragma once

#include <QString>
#include <exception>
#include <functional>

class QPrinter;
class QWidget;

namespace zentrova {

// Told once when a print ends: whether the document was printed (false: the user cancelled)
// and what `render` threw, if anything.
using PrintDone = std::function<void(bool printed, std::exception_ptr error)>;

// The system print dialog. `render` paints the document on the printer the user chose.
class PrintService {
 public:
  virtual ~PrintService() = default;
  // Returns at once; `done` hears the end later, and never when `parent` went first.
  virtual void print(QWidget* parent, const QString& documentName, std::function<void(QPrinter&)> render,
                     PrintDone done) = 0;
};

// QPrintDialog on an A4 printer named `documentName`, opened without a local event loop.
class DialogPrintService final : public PrintService {
 public:
  void print(QWidget* parent, const QString& documentName, std::function<void(QPrinter&)> render,
             PrintDone done) override;
};

}  // namespace zentrova
