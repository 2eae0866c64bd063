#pragma once

#include "core/pdf/receipt_actions.h"

class QWidget;

namespace zentrova {

class SettingsProviders;

// Prints `data` as a receipt of the current business through the print dialog of `printer`,
// once its profile has arrived (a failed read counts as an empty profile, the receipt still
// goes). `done` runs once (a failure carries its text), unless `parent` is gone first.
void printBusinessReceipt(QWidget* parent, const ReceiptData& data, SettingsProviders& settings, PrintService& printer,
                          ReceiptActionCallback done);

}  // namespace zentrova
