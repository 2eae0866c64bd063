#pragma once

#include <QString>
#include <QStringList>

namespace zentrova {

// Whether `digits` (8, 12, 13 or 14 digits: EAN-8, UPC-A, EAN-13, GTIN-14) ends in the check
// digit of the rest (weights 3 and 1 from the right).
bool hasValidGtinCheckDigit(const QString& digits);
// The check digit for the digits before it.
int gtinCheckDigit(const QString& digitsWithoutCheck);

// A scanned or typed code in the form we store: trimmed, and a UPC-A code (12 digits, valid
// check digit) in its EAN-13 form with a leading 0, which is how the label prints it and how
// a reader of EAN-13 gives it. Anything else stays as it is.
QString normalizedBarcode(const QString& code);

// The forms a stored code may have been saved in: the normalised code, and for an EAN-13 that
// begins with 0 its 12-digit UPC-A form too (codes stored before normalisation).
QStringList barcodeLookupForms(const QString& code);

}  // namespace zentrova
