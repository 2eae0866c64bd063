/*
 * Builds a quotation's PDF asynchronously. buildQuotePdf first fetches the logo, but only when the
 * quotation shows it and the profile has one. renderOnWorker then loads the fonts on the calling
 * thread and renders on the global thread pool. Each result reaches `done` through a queued call
 * or a zero-delay timer, so `done` never runs inside the caller. A QPointer guard together with
 * the hasContext flag makes a null context mean "always deliver" and a destroyed context mean
 * "drop the result". loadQuoteLogo uses the same delivery path for the logo alone.
 */
#include "features/quotes/pdf/quote_pdf.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <memory>

#include "core/pdf/pdf_layout.h"
#include "features/quotes/pdf/quote_pdf_builder.h"

namespace zentrova {

namespace {

// The bytes go through logoPng before decoding; bytes it cannot convert leave `logo` empty, and
// the PDF is drawn without one. A PdfError keeps its own message, and any other exception becomes
// a generic Turkish message, so no exception escapes the worker.
QuotePdfResult render(const BusinessProfile& profile, const Quotation& quote, const std::optional<QByteArray>& logoBytes) {
  try {
    std::optional<QImage> logo;
    if (logoBytes)
      if (const std::optional<QByteArray> png = logoPng(*logoBytes)) logo = QImage::fromData(*png, "PNG");
    return {renderQuotePdf(profile, quote, logo), {}};
  } catch (const pdf::PdfError& e) {
    return {{}, e.message()};
  } catch (const std::exception&) {
    return {{}, QStringLiteral("Teklif PDF'i oluşturulamadı.")};
  }
}

void renderOnWorker(BusinessProfile profile, Quotation quote, std::optional<QByteArray> logoBytes, QObject* context,
                    std::function<void(const QuotePdfResult&)> done) {
  QPointer<QObject> guard(context);
  // Needed because a QPointer to null and a QPointer to a deleted object both read as null; the
  // flag tells "no context given" apart from "context destroyed".
  const bool hasContext = context != nullptr;
  // Fonts are registered here, on the GUI thread, before the worker uses them.
  try {
    (void)pdf::Fonts::load();
  } catch (const pdf::PdfError& e) {
    QTimer::singleShot(0, [guard, hasContext, done = std::move(done), error = e.message()] {
      if (!hasContext || guard) done({{}, error});
    });
    return;
  }
  QThreadPool::globalInstance()->start([profile = std::move(profile), quote = std::move(quote),
                                        logoBytes = std::move(logoBytes), guard, hasContext, done = std::move(done)] {
    QuotePdfResult result = render(profile, quote, logoBytes);
    // Back on the GUI thread; the context is checked there, where it is destroyed.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, hasContext, done, result = std::move(result)] {
          if (hasContext && !guard) return;
          done(result);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace

void loadQuoteLogo(const BusinessProfile& profile, const Quotation& quote, const LogoSources& sources,
                   http::Client& client, QObject* context, std::function<void(std::optional<QImage>)> done) {
  QPointer<QObject> guard(context);
  const bool hasContext = context != nullptr;
  if (!quote.showLogo || !profile.hasLogo()) {
    QTimer::singleShot(0, [guard, hasContext, done = std::move(done)] {
      if (!hasContext || guard) done(std::nullopt);
    });
    return;
  }
  fetchLogoBytes(*profile.logoUrl, sources, client, context,
                 [guard, hasContext, done = std::move(done)](std::optional<QByteArray> bytes) {
                   if (hasContext && !guard) return;
                   std::optional<QImage> logo;
                   if (bytes)
                     if (const std::optional<QByteArray> png = logoPng(*bytes)) logo = QImage::fromData(*png, "PNG");
                   done(logo);
                 });
}

void buildQuotePdf(const BusinessProfile& profile, const Quotation& quote, const LogoSources& sources,
                   http::Client& client, QObject* context, std::function<void(const QuotePdfResult&)> done) {
  if (!quote.showLogo || !profile.hasLogo()) return renderOnWorker(profile, quote, std::nullopt, context, std::move(done));
  QPointer<QObject> guard(context);
  const bool hasContext = context != nullptr;
  fetchLogoBytes(*profile.logoUrl, sources, client, context,
                 [profile, quote, guard, hasContext, done = std::move(done)](std::optional<QByteArray> bytes) mutable {
                   if (hasContext && !guard) return;
                   // Passes the context that was just checked to be alive, so the render stage
                   // drops its result under the same condition as the logo stage.
                   renderOnWorker(std::move(profile), std::move(quote), std::move(bytes), guard.data(), std::move(done));
                 });
}

}  // namespace zentrova
