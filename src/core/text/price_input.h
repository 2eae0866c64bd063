#pragma once

#include <QString>

#include "core/text/number_input.h"

namespace zentrova {

// A price typed into a form, which may be 0: otherwise parseAmountInput's checks (at most
// kMaxAmountInput, whole kuruş, digits only). A price of 12,345 would show as ₺12,35 and
// charge 3 × 12,345 = ₺37,04.
AmountInput parsePriceInput(const QString& text);

// The message under a price field with more than two decimals.
inline const QString kPriceDecimalsMessage = QStringLiteral("Fiyata en fazla 2 ondalık yazın");

}  // namespace zentrova
