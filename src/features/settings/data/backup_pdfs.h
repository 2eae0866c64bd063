#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/data/settings/business_profile.h"
#include "core/pdf/pdf_layout.h"
#include "features/settings/data/backup_workbooks.h"

namespace zentrova {

// What every backup document shares besides its records.
struct BackupPdfContext {
  BusinessProfile profile;  // only the name is read here; the logo comes as bytes
  QByteArray logoBytes;     // encoded image, or empty for none
  QDateTime generatedAt;    // local time shown as "Oluşturulma: …"
  QString fontDir = QString::fromLatin1(pdf::Fonts::kDefaultDir);
};

// The printable backups: A4, 32 pt margins, the header once on the first page, sections with
// tables whose header row repeats on every page. Pure functions of their inputs, safe on a
// worker thread; throw pdf::PdfError when the fonts or the output fail.
QByteArray buildBackupPdf(const CustomerList& customers, const ProductList& products, const SaleList& sales,
                          const LedgerTransactionList& transactions, const BackupPdfContext& context,
                          const ExportProgress& progress = {});
QByteArray buildCustomerListPdf(const CustomerList& customers, const BackupPdfContext& context,
                                const ExportProgress& progress = {});
QByteArray buildDetailedCustomerPdf(const CustomerList& customers, const LedgerTransactionList& transactions,
                                    const BackupPdfContext& context, const ExportProgress& progress = {});

}  // namespace zentrova
