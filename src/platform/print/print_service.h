#pragma once

#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace zentrova {

// The system print dialog. `render` paints the document on the printer the user chose; it
// may throw, and the error reaches the caller of print().
class PrintService {
 public:
  virtual ~PrintService() = default;
  // Whether the document was printed (false: the user cancelled).
  virtual bool print(QWidget* parent, const QString& documentName, const std::function<void(QPrinter&)>& render) = 0;
};

// QPrintDialog on an A4 printer named `documentName`.
class DialogPrintService final : public PrintService {
 public:
  bool print(QWidget* parent, const QString& documentName, const std::function<void(QPrinter&)>& render) override;
};

}  // namespace zentrova
