#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/data/settings/business_profile.h"
#include "core/pdf/pdf_layout.h"

namespace zentrova {

// One product line of a receipt (the caller maps its ledger or sale lines to it).
struct ReceiptLine {
  QString productName;
  double quantity = 0.0;
  QString unit;
  double unitPrice = 0.0;
  double discountPercent = 0.0;  // a line discount, printed in its own column
};

// A row between the lines and the total: a discount (negative), a tax.
struct ReceiptAdjustment {
  QString label;
  double amount = 0.0;
};

// What a debt, collection or sale receipt shows.
struct ReceiptData {
  QString title;  // "Veresiye Fişi", "Tahsilat Fişi", "Satış Fişi"; also the document name
  QDateTime date;
  double amount = 0.0;  // the total stated, not the sum of the lines
  std::optional<QString> customerName;
  std::vector<ReceiptLine> items;
  std::optional<QString> note;
  QString amountLabel;  // the caption of the amount without product lines
  QString fileName;     // what a saved copy is called (a sale's number); the title when empty
  std::vector<ReceiptAdjustment> adjustments;  // in order, between the lines' subtotal and the total
  // The lines and adjustments make up the amount (a sale): a kuruş or two that rounding the
  // prices to the kuruş leaves between them is printed as a row of its own, so the page adds up.
  bool linesMakeAmount = false;

  bool hasItems() const { return !items.empty(); }
};

struct ReceiptOptions {
  // How amounts are written: the currency form by default. A privacy mode that hides amounts
  // passes its masked form here.
  std::function<QString(double)> formatAmount;
  QString fontDir = QString::fromLatin1(pdf::Fonts::kDefaultDir);
  // How long the print and share actions wait for the logo before building without it.
  int logoTimeoutMs = 5'000;
};

// Formatters::lineQuantity: 3 → "3", 0.5 → "0,5", 1.255 → "1,255", 1250 → "1.250", so a
// weighed line multiplies out as printed.
QString receiptQuantityText(double quantity);

// A line as the receipt prints it: the unit price to the kuruş, and the quantity printed × that
// price less the discount, to the kuruş.
double receiptUnitPrice(const ReceiptLine& line);
std::int64_t receiptLineKurus(const ReceiptLine& line);

// The receipt as a document: A4, 32 pt margins; lines that do not fit continue on further
// pages with the table header repeated and page numbers at the foot. `logo` may be null.
pdf::Document buildReceiptDocument(const ReceiptData& data, const BusinessProfile& profile, const QImage& logo,
                                   const ReceiptOptions& options = {});

// The PDF bytes. `logoBytes` that do not decode leave the logo out. Throws pdf::PdfError.
// Safe on a worker thread.
QByteArray buildReceiptPdf(const ReceiptData& data, const BusinessProfile& profile, const QByteArray& logoBytes = {},
                           const ReceiptOptions& options = {});

}  // namespace zentrova
