#pragma once

#include <QString>

namespace zentrova {

// A stock, cart or sold quantity as shown anywhere, the Turkish way: with the decimals it holds,
// up to three, as a receipt prints it (Formatters::lineQuantity): 3 → "3", 994092 → "994.092",
// 2.5 → "2,5", 9.245 → "9,245", −0 → "0"; a fourth decimal is rounded away. "—" for a value
// that is not finite.
QString formatQuantity(double quantity);

// A stored number put back into an input field: the shortest text that reads back to the
// same number, with a decimal comma, no grouping and at least one decimal (150 → "150,0",
// 12.5 → "12,5").
// Very large or very small magnitudes take an exponent ("1e+21"); parseDecimalInput reads
// every form it writes.
QString formatForEditing(double value);
// The same shortest form with a decimal point, as files written for any reader take it
// (2 → "2.0", 1.5 → "1.5", 1e21 → "1e+21").
QString shortestDecimalText(double value);

// A bound or other optional number put back into its field: a whole number without decimals
// or grouping ("1250"), any other as formatForEditing ("12,5"), so the field reads back the
// very number it shows.
QString formatBoundForEditing(double value);

// Fixed-point with exactly `decimals` decimals, a point and no grouping, rounded on the exact
// binary value (1250.5 → "1250.50" with 2); a result that shows only zeros has no minus sign.
// Meant for finite values of ordinary size (the text of 1e300 has 301 digits).
QString fixedPointText(double value, int decimals);

// Rounded to a whole number, half away from zero, without grouping (1234.5 → "1235", −0.4 →
// "0"): the bounds on filter chips, as typed into the filter. "—" for a value that is not finite.
QString wholeNumberText(double value);

}  // namespace zentrova
