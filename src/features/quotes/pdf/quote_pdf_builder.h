#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

#include "core/data/settings/business_profile.h"
#include "core/pdf/pdf_layout.h"
#include "features/quotes/data/models/quotation.h"

class QPrinter;

namespace zentrova {

// The quotation as a document in its template style, tinted by its accent colour: A4, 32 pt
// margins, the line table continuing over pages with its header repeated. The logo shows
// when given (not null) and the quotation's `showLogo` is on. Reads nothing else.
pdf::Document quoteDocument(const BusinessProfile& profile, const Quotation& quote, const std::optional<QImage>& logo);

// The PDF bytes; the same input gives the same pages. Throws pdf::PdfError (fonts missing).
// Safe on a worker thread.
QByteArray renderQuotePdf(const BusinessProfile& profile, const Quotation& quote, const std::optional<QImage>& logo,
                          const QString& fontDir = QString::fromLatin1(pdf::Fonts::kDefaultDir));

// The same layout painted on a printer (the print dialog's). Throws pdf::PdfError.
void printQuote(QPrinter& printer, const BusinessProfile& profile, const Quotation& quote,
                const std::optional<QImage>& logo);

// The file name for printing and sharing: characters no file system takes (/ \ : * ? " < > |
// and control characters) become "_", leading dots and trailing dots and blanks go, at most
// 100 characters, "teklif" when nothing is left; then ".pdf".
QString quotePdfFileName(const QString& quoteNumber);

}  // namespace zentrova
