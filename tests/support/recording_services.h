#pragma once

#include <QByteArray>
#include <QList>
#include <QPrinter>
#include <QString>
#include <QStringList>

#include "platform/print/print_service.h"
#include "platform/share/share_service.h"

namespace zentrova::testing {

// Records what it is asked to share; answers `outcome`.
class RecordingShareService final : public ShareService {
 public:
  ShareOutcome shareText(const QString& text) override {
    texts << text;
    return outcome;
  }
  ShareOutcome shareFile(QWidget*, const QByteArray& bytes, const QString& fileName, const QString& mimeType) override {
    files << bytes;
    fileNames << fileName;
    mimeTypes << mimeType;
    return outcome;
  }
  QStringList texts;
  QList<QByteArray> files;
  QStringList fileNames;
  QStringList mimeTypes;
  ShareOutcome outcome = ShareOutcome::shared;
};

// Stands in for the print dialog: "prints" to a PDF file, or reports a cancel.
class RecordingPrintService final : public PrintService {
 public:
  explicit RecordingPrintService(QString outputFile = {}) : outputFile_(std::move(outputFile)) {}
  bool print(QWidget*, const QString& documentName, const std::function<void(QPrinter&)>& render) override {
    documentNames << documentName;
    if (cancel) return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(outputFile_);
    printer.setDocName(documentName);
    render(printer);
    return true;
  }
  QStringList documentNames;
  bool cancel = false;

 private:
  QString outputFile_;
};

}  // namespace zentrova::testing
