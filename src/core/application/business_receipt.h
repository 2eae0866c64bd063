#pragma once

#include "core/pdf/receipt_actions.h"

class QWidget;

namespace zentrova {

class SettingsProviders;

// Offers `data` as a receipt PDF of the current business: once its profile has arrived (a
// failed read counts as an empty profile, the receipt still goes), the PDF is built on a
// worker and handed to `share`. `done` runs once (a failure carries its text), unless
// `parent` is gone first.
void shareBusinessReceipt(QWidget* parent, const ReceiptData& data, SettingsProviders& settings, ShareService& share,
                          ReceiptActionCallback done);
// The same through the print dialog of `printer`.
void printBusinessReceipt(QWidget* parent, const ReceiptData& data, SettingsProviders& settings, PrintService& printer,
                          ReceiptActionCallback done);

}  // namespace zentrova
