#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "core/data/settings/business_profile.h"
#include "core/pdf/receipt_pdf_builder.h"
#include "core/services/logo_image_loader.h"
#include "platform/print/print_service.h"
#include "platform/share/share_service.h"

class QObject;
class QWidget;

namespace zentrova {

// The receipt's document name: the title made safe for a file, with ".pdf".
QString receiptFileName(const ReceiptData& data);

// The logo bytes of `profile`, loaded within `timeoutMs`; empty without a logo or when it
// cannot be loaded in time (the receipt is then built without it).
void loadReceiptLogo(LogoImageLoader& loader, const BusinessProfile& profile, QObject* context, int timeoutMs,
                     std::function<void(const QByteArray&)> done);

// What became of a print or save; `error` is set for `failed`.
struct ReceiptActionResult {
  ShareOutcome outcome = ShareOutcome::shared;
  QString error;
};
using ReceiptActionCallback = std::function<void(const ReceiptActionResult&)>;

// Loads the logo, then opens the system print dialog for the receipt under its document name
// (A4 whatever the dialog proposes). `done` runs once, unless `parent` is destroyed first.
void printReceipt(QWidget* parent, const ReceiptData& data, const BusinessProfile& profile, LogoImageLoader& loader,
                  PrintService& printer, ReceiptActionCallback done, const ReceiptOptions& options = {});

}  // namespace zentrova
