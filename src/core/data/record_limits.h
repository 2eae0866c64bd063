#pragma once

#include <QString>

#include "core/utils/number_input.h"

namespace zentrova::limits {

// The bounds a record is written within, whichever way it comes in (a form, a repository call,
// the workbook import, a lookup). Within them every sum of prices, stock and balances stays
// finite and exact to 4 decimals, so a figure never loses a digit nor comes back different
// after a change is undone.
inline constexpr double kMaxPrice = kMaxAmountInput;  // prices and amounts: 0 … 10^12
inline constexpr double kMaxStock = 1e12;             // stock: within ±10^12
inline constexpr double kMaxQuantity = 1e9;           // one line's quantity: above 0, at most 10^9

// The forms' own messages.
inline const QString kInvalidPriceMessage = QStringLiteral("Geçersiz fiyat");
inline const QString kInvalidStockMessage = QStringLiteral("Geçersiz stok");
inline const QString kInvalidQuantityMessage = QStringLiteral("Geçerli miktar gir");
inline const QString kInvalidAmountMessage = kAmountInvalidMessage;
inline const QString kNoLinesMessage = QStringLiteral("En az bir ürün ekleyin");

// A price or amount: finite, 0 … 10^12.
bool isPrice(double v);
// A stock as entered for a product: finite, 0 … 10^12.
bool isEnteredStock(double v);
// A stock after sales and returns moved it: finite, within ±10^12.
bool isStock(double v);
// A line's quantity: finite, above 0, at most 10^9.
bool isQuantity(double v);

// The same rules for the data layer: each fails with invalid-argument and the form's message.
void requirePrice(double v);
void requireEnteredStock(double v);
void requireStock(double v);
void requireQuantity(double v);
void requireAmount(double v);

// An amount of money as it is stored, summed and shown: rounded half away from zero to the
// kuruş on its decimal form, as Formatters::currency shows it (0.005 → 0.01, 1.005 → 1.01,
// 36.26000000000022 → 36.26). Every amount a repository writes and every line total goes
// through it, so a sum of stored amounts is the sum of what is shown. Values that are not
// finite are returned as they are, for the checks above to refuse.
double roundToKurus(double v);

}  // namespace zentrova::limits
