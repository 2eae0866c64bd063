/*
 * Validates and normalises retail barcodes. gtinCheckDigit weighs digits 3 and 1 from the right.
 * hasValidGtinCheckDigit applies it to codes of allowed lengths. normalizedBarcode and
 * barcodeLookupForms build on that check to add or drop a leading 0.
 */
#include "core/text/barcode_code.h"

namespace zentrova {

namespace {

bool allDigits(const QString& s) {
  if (s.isEmpty()) return false;
  for (const QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

int gtinCheckDigit(const QString& digits) {
  int sum = 0;
  // The digit next to the check digit weighs 3, the one before it 1, and so on.
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // Expects ASCII digits only; hasValidGtinCheckDigit checks them with allDigits before calling.
    const int d = digits.at(digits.size() - 1 - i).unicode() - u'0';
    sum += (i % 2 == 0) ? 3 * d : d;
  }
  // A sum of 57 gives (10 - 7) % 10 = 3; the outer % 10 turns a sum ending in 0 into 0 rather than
  // 10.
  return (10 - sum % 10) % 10;
}

bool hasValidGtinCheckDigit(const QString& digits) {
  const qsizetype n = digits.size();
  if ((n != 8 && n != 12 && n != 13 && n != 14) || !allDigits(digits)) return false;
  return gtinCheckDigit(digits.left(n - 1)) == digits.at(n - 1).unicode() - u'0';
}

QString normalizedBarcode(const QString& code) {
  const QString c = code.trimmed();
  if (c.size() == 12 && hasValidGtinCheckDigit(c)) return QStringLiteral("0") + c;
  return c;
}

QStringList barcodeLookupForms(const QString& code) {
  const QString c = normalizedBarcode(code);
  if (c.isEmpty()) return {};
  if (c.size() == 13 && c.startsWith(u'0') && hasValidGtinCheckDigit(c)) return {c, c.mid(1)};
  return {c};
}

}  // namespace zentrova
