/*
 * Test doubles for the share and print services that keep every request in public lists for the
 * test to read afterwards. The share double answers with the set `outcome`, calling `done` at once
 * rather than later. The print double draws into a real QPrinter writing a PDF to `outputFile_`
 * unless `cancel` is set, then reports success, or the exception the drawing threw, through
 * `done`.
 */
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
  void shareFile(QWidget*, const QByteArray& bytes, const QString& fileName, const QString& mimeType,
                 ShareDone done) override {
    files << bytes;
    fileNames << fileName;
    mimeTypes << mimeType;
    if (done) done(outcome);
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
  void print(QWidget*, const QString& documentName, std::function<void(QPrinter&)> render, PrintDone done) override {
    documentNames << documentName;
    if (cancel) {
      // A cancel reports failure with no exception and never calls `render`, so no file is
      // written.
      if (done) done(false, nullptr);
      return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(outputFile_);
    printer.setDocName(documentName);
    std::exception_ptr error;
    // An exception from drawing is caught and handed to `done`, so it reaches the callback instead
    // of the test.
    try {
      render(printer);
    } catch (...) {
      error = std::current_exception();
    }
    if (done) done(!error, error);
  }
  QStringList documentNames;
  bool cancel = false;

 private:
  QString outputFile_;
};

}  // namespace zentrova::testing
