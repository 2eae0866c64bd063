#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace zentrova {

// The one reader of numbers typed by users (amounts, prices, stock, rates, bounds, imports),
// in the forms a Turkish shop writes them: "." groups thousands, "," marks the decimals.
//
//   "1.250" → 1250, "1.250.000" → 1250000, "1.234,56" → 1234.56, "1250,5" → 1250.5,
//   "12,5" → 12.5, ",5" → 0.5, "1e3" and "2,5e-1" (no grouping with an exponent).
//
// A point is never read as a decimal mark: a text that could mean two amounts ("1.25",
// "12.5", "1,234.5", "1,234,567") is refused as ambiguous rather than guessed. Currency
// signs, blanks inside, other digits than 0-9, hex, "nan" and "inf" are refused.
struct DecimalReading {
  std::optional<double> value;
  // Only digits, signs and separators, but not in a form read one way only.
  bool ambiguous = false;
};

DecimalReading readDecimalInput(const QString& text);

// readDecimalInput's value: none for an empty text or one that does not read.
std::optional<double> parseDecimalInput(const QString& text);

// The message under a number field whose separators do not read one way only.
inline const QString kNumberFormMessage = QStringLiteral("1.250 ya da 1.234,56 biçiminde yazın");

// A number a spreadsheet cell holds as text, for the workbook import, which cannot ask back:
// what readDecimalInput reads, and the forms a sheet leaves a number typed as text in: with a
// lira sign or "TL" and blanks ("₺12,50", "1 234,56 TL"), and with a point before its last one
// or two digits, which no thousands group has, as the decimal mark ("12.50", "1234.5").
// "1.234" stays 1234, as a form reads it; "1,234.56", letters and the like give none.
std::optional<double> parseImportedNumber(const QString& text);

// A whole number: trimmed, [+-]digits, within 64 bits. None otherwise ("5.0" included).
std::optional<std::int64_t> parseWholeNumberInput(const QString& text);

// The largest amount an entry, a price or a payment may have: it keeps every sum of balances
// finite and exact to the kuruş.
inline constexpr double kMaxAmountInput = 1e12;

inline const QString kAmountRequiredMessage = QStringLiteral("Tutar gerekli");
inline const QString kAmountInvalidMessage = QStringLiteral("Geçerli bir tutar girin");
// An amount of money is whole kuruş: "12,345" is refused rather than rounded behind the user's back.
inline const QString kAmountDecimalsMessage = QStringLiteral("Tutara en fazla 2 ondalık yazın");

// A typed amount of money checked: above 0, at most kMaxAmountInput, and whole kuruş.
struct AmountInput {
  std::optional<double> value;
  // "Tutar gerekli" for a blank text; kNumberFormMessage for separators that do not read one
  // way only and for a number written with blanks or a lira sign ("1 250", "₺1.250", "1.250 TL");
  // kAmountDecimalsMessage for more than two decimals ("0,001"); "Geçerli bir tutar girin" for
  // anything else that fails; empty when valid.
  QString error;

  bool isValid() const { return value.has_value(); }
};

AmountInput parseAmountInput(const QString& text);

}  // namespace zentrova
