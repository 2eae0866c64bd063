/*
 * Turns doubles into text for display and for input fields. Each function gives "—" for a value
 * that is not finite. fixedPointText and shortestDecimalText write through std::to_chars, which
 * ignores the locale, and the editing and whole-number forms are built on those two.
 */
#include "core/text/quantity_format.h"

#include <charconv>
#include <cmath>

#include "core/text/formatters.h"

namespace zentrova {

namespace {

const QString kNotANumber = QStringLiteral("—");

}  // namespace

QString fixedPointText(double value, int decimals) {
  if (!std::isfinite(value)) return kNotANumber;
  // Decimals are clamped to 0…20. The 400-byte buffer holds the widest fixed text of a finite
  // double with 20 decimals, which is about 331 characters.
  decimals = decimals < 0 ? 0 : (decimals > 20 ? 20 : decimals);
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
  // "-0.004" with 2 decimals writes "-0.00". A text of only zeros and the point loses its sign.
  if (text.startsWith(QLatin1Char('-'))) {
    bool allZero = true;
    for (qsizetype i = 1; i < text.size() && allZero; ++i)
      allZero = text.at(i) == QLatin1Char('0') || text.at(i) == QLatin1Char('.');
    if (allZero) text.remove(0, 1);
  }
  return text;
}

QString formatQuantity(double quantity) { return Formatters::lineQuantity(quantity); }

QString formatForEditing(double value) {
  if (!std::isfinite(value)) return kNotANumber;
  // Read back by the Turkish reader, where a point groups thousands.
  return shortestDecimalText(value).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString shortestDecimalText(double value) {
  if (!std::isfinite(value)) return kNotANumber;
  // Negative zero also compares equal to 0.0, so it gives "0.0" without a sign.
  if (value == 0.0) return QStringLiteral("0.0");
  const double magnitude = std::fabs(value);
  const auto format =
      (magnitude >= 1e21 || magnitude < 1e-6) ? std::chars_format::scientific : std::chars_format::fixed;
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
  // The shortest fixed form of a whole number has no point ("150"), so ".0" is added.
  if (format == std::chars_format::fixed && !text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text;
}

QString formatBoundForEditing(double value) {
  // Below 1e15 a whole double prints without an exponent or decimals. -0.0 gives "0" through
  // fixedPointText.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) return fixedPointText(value, 0);
  return formatForEditing(value);
}

QString wholeNumberText(double value) {
  if (!std::isfinite(value)) return kNotANumber;
  // -0.4 rounds to -0.0, whose "-0" fixedPointText turns into "0".
  return fixedPointText(std::round(value), 0);
}

}  // namespace zentrova
