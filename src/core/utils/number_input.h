#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace zentrova {

// The one reader of numbers typed by users (amounts, prices, stock, rates, bounds).
//
// The text is trimmed and every "," becomes "."; what is left must be plain ASCII
// [+-]digits[.digits][e[+-]digits] ("5." and ".5" pass too) and read as a finite number.
// Thousands separators, currency signs, blanks inside, other digits than 0-9, hex, "nan" and
// "inf" are refused. None for an empty text or one that does not read.
std::optional<double> parseDecimalInput(const QString& text);

// A whole number: trimmed, [+-]digits, within 64 bits. None otherwise ("5.0" included).
std::optional<std::int64_t> parseWholeNumberInput(const QString& text);

// The largest amount an entry, a price or a payment may have: it keeps every sum of balances
// finite and exact to the kuruş.
inline constexpr double kMaxAmountInput = 1e12;

inline const QString kAmountRequiredMessage = QStringLiteral("Tutar gerekli");
inline const QString kAmountInvalidMessage = QStringLiteral("Geçerli bir tutar girin");

// A typed amount checked: above 0 and at most kMaxAmountInput.
struct AmountInput {
  std::optional<double> value;
  // "Tutar gerekli" for a blank text, "Geçerli bir tutar girin" for anything else that fails;
  // empty when the amount is valid.
  QString error;

  bool isValid() const { return value.has_value(); }
};

AmountInput parseAmountInput(const QString& text);

}  // namespace zentrova
