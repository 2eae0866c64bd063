/*
 * Prints a business receipt in two steps: it first fetches the profile's logo within a capped
 * timeout, then loads the fonts, builds the PDF document and hands a paint callback to the print
 * service. The outcome reaches the caller through one callback. Without a logo, the answer still
 * comes later from the event loop rather than during the call. The fonts and the document live in
 * shared pointers so the paint callback can outlive this call.
 */
#include "core/pdf/receipt_actions.h"

#include <QPointer>
#include <algorithm>
#include <memory>
#include <QTimer>
#include <QWidget>

#include "core/data/error_text.h"
#include "core/text/file_names.h"

namespace zentrova {

QString receiptFileName(const ReceiptData& data) {
  return safeFileName(data.fileName.isEmpty() ? data.title : data.fileName, QStringLiteral(".pdf"),
                      QStringLiteral("fis"));
}

void loadReceiptLogo(LogoImageLoader& loader, const BusinessProfile& profile, QObject* context, int timeoutMs,
                     std::function<void(const QByteArray&)> done) {
  if (!profile.hasLogo()) {
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    QTimer::singleShot(0, [guard, hasContext, done = std::move(done)] {
      // A null context has no owner to watch, so done runs; with a context, done runs only while
      // the context is still alive.
      if (!hasContext || guard) done({});
    });
    return;
  }
  // The caller's timeout is capped at the loader's own limit; the smaller of the two is used.
  loader.load(*profile.logoUrl, context, std::move(done), std::min(timeoutMs, LogoImageLoader::kTimeoutMs));
}

namespace {
ReceiptActionResult failure(const QString& error) { return {ShareOutcome::failed, error}; }
}  // namespace

void printReceipt(QWidget* parent, const ReceiptData& data, const BusinessProfile& profile, LogoImageLoader& loader,
                  PrintService& printer, ReceiptActionCallback done, const ReceiptOptions& options) {
  QPointer<QWidget> guard(parent);
  // printer is captured by reference, so the print service must outlive the logo load.
  loadReceiptLogo(loader, profile, parent, options.logoTimeoutMs, [guard, data, profile, &printer, done, options](const QByteArray& logo) {
    try {
      auto fonts = std::make_shared<const pdf::Fonts>(pdf::Fonts::load(options.fontDir));
      auto document = std::make_shared<const pdf::Document>(
          buildReceiptDocument(data, profile, QImage::fromData(logo), options));
      printer.print(
          guard, receiptFileName(data), [document, fonts](QPrinter& target) { document->print(target, *fonts); },
          [done](bool printed, std::exception_ptr error) {
            ReceiptActionResult result;
            // An error becomes failed with its text; otherwise printed true maps to shared and
            // false to cancelled.
            if (error)
              result = failure(errorText(error));
            else
              result.outcome = printed ? ShareOutcome::shared : ShareOutcome::cancelled;
            if (done) done(result);
          });
    } catch (...) {
      // A PdfError from Fonts::load, or any throw from building, is reported as failed instead of
      // escaping the logo callback.
      if (done) done(failure(errorText(std::current_exception())));
    }
  });
}

}  // namespace zentrova
