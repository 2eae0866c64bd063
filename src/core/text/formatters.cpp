/*
 * Formats dates, money, quantities and rates in Turkish form. roundedCents rounds on the shortest
 * decimal text of a double, and both currency and kurus use it, so printed amounts and summed
 * kuruş agree. unitPrice and shownUnitPrice add price decimals until the printed quantity times
 * the printed price, less the discount, gives the kuruş amount of the held values. Dates are
 * written digit by digit for four-digit years and otherwise go through toString.
 */
#include "core/text/formatters.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "core/text/quantity_format.h"

namespace zentrova {

namespace {

const QString kDateOnlyPattern = QStringLiteral("dd.MM.yyyy");
const QString kDateTimePattern = QStringLiteral("dd.MM.yyyy HH:mm");

// "1234.5" → cents "123450", rounded half away from zero on the decimal text.
std::string roundedCents(double magnitude) {
  // The shortest decimal that reads back as this double, in fixed notation: the amount as
  // it was typed or computed, not its binary expansion. 1e308 takes 309 digits.
  char buffer[512];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed);
  std::string text(buffer, result.ptr);

  const std::size_t point = text.find('.');
  std::string whole = point == std::string::npos ? text : text.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  // Padding to three decimals always gives a rounding digit: 1.5 gives fraction "500" and cents
  // "150".
  fraction.resize(std::max<std::size_t>(fraction.size(), 3), '0');

  std::string cents = whole + fraction.substr(0, 2);
  // For 1.005 the text is "1.005", cents "100", and the third digit "5" lifts it to "101". For
  // 9.995, cents "999" carries through every digit to "000", and the leading "1" gives "1000".
  if (fraction[2] >= '5') {
    std::size_t i = cents.size();
    while (i > 0) {
      --i;
      if (cents[i] == '9') {
        cents[i] = '0';
      } else {
        ++cents[i];
        break;
      }
      if (i == 0) cents.insert(cents.begin(), '1');
    }
  }
  return cents;
}

}  // namespace

namespace {

// Whether a year takes exactly four digits in "yyyy".
bool fourDigitYear(const QDate& date) { return date.isValid() && date.year() >= 1 && date.year() <= 9999; }

void putDigits(QChar*& out, int value, int digits) {
  // The lowest digit is written last, so 7 with 2 digits gives "07"; fourDigitYear keeps years
  // within four digits.
  for (int i = digits - 1; i >= 0; --i, value /= 10) out[i] = QLatin1Char(char('0' + value % 10));
  out += digits;
}

// "dd.MM.yyyy" written digit by digit: a list formats a date per row and cell, and the
// pattern is read afresh at every call of QDate::toString.
void putDate(QChar*& out, const QDate& date) {
  putDigits(out, date.day(), 2);
  *out++ = QLatin1Char('.');
  putDigits(out, date.month(), 2);
  *out++ = QLatin1Char('.');
  putDigits(out, date.year(), 4);
}

}  // namespace

QString Formatters::dateOnly(const QDateTime& value) {
  if (!value.isValid()) return value.toString(kDateOnlyPattern);
  return dateOnly(value.date());
}

QString Formatters::dateOnly(const QDate& value) {
  // Years outside 1 to 9999 do not fit four digits, so they go through QDate::toString.
  if (!fourDigitYear(value)) return value.toString(kDateOnlyPattern);
  QString text(10, Qt::Uninitialized);
  QChar* out = text.data();
  putDate(out, value);
  return text;
}

QString Formatters::dateTime(const QDateTime& value) {
  // An invalid date-time yields an invalid QDate, which fourDigitYear rejects, so toString handles
  // it.
  const QDate date = value.isValid() ? value.date() : QDate();
  if (!fourDigitYear(date)) return value.toString(kDateTimePattern);
  const QTime time = value.time();
  QString text(16, Qt::Uninitialized);
  QChar* out = text.data();
  putDate(out, date);
  *out++ = QLatin1Char(' ');
  putDigits(out, time.hour(), 2);
  *out++ = QLatin1Char(':');
  putDigits(out, time.minute(), 2);
  return text;
}

QString Formatters::currency(double amount) {
  if (!std::isfinite(amount)) return QStringLiteral("—");

  const std::string cents = roundedCents(std::fabs(amount));
  const std::string whole = cents.substr(0, cents.size() - 2);
  // -0.004 gives cents "000", so it prints "₺0,00" without a minus.
  const bool isZero = cents.find_first_not_of('0') == std::string::npos;

  QString text;
  text.reserve(static_cast<qsizetype>(cents.size() + cents.size() / 3 + 4));
  if (amount < 0 && !isZero) text += QLatin1Char('-');
  text += QStringLiteral("₺");
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A point goes before each digit that has a multiple of three digits to its right: "1234567"
    // becomes "1.234.567".
    if (i > 0 && (whole.size() - i) % 3 == 0) text += QLatin1Char('.');
    text += QLatin1Char(whole[i]);
  }
  text += QLatin1Char(',');
  text += QLatin1Char(cents[cents.size() - 2]);
  text += QLatin1Char(cents[cents.size() - 1]);
  return text;
}

std::int64_t Formatters::kurus(double amount) {
  // 9e16 lira is 9e18 kuruş, just under the int64 limit; at or above it, and for non-finite
  // amounts, the result is 0.
  if (!std::isfinite(amount) || std::fabs(amount) >= 9.0e16) return 0;
  const std::string cents = roundedCents(std::fabs(amount));
  std::int64_t value = 0;
  std::from_chars(cents.data(), cents.data() + cents.size(), value);
  return amount < 0 ? -value : value;
}

std::int64_t Formatters::lineKurus(double price, double quantity, double discountPercent) {
  const double gross = quantity * price;
  // The discount comes off the unrounded gross, and only the final amount is rounded.
  return kurus(gross - discountPercent * gross / 100.0);
}

namespace {

// The magnitude of `price` as unitPrice prints it, and the decimals it takes (2 to 6): the
// row's amount is worked out from the quantity held, the check from the quantity printed.
std::pair<double, int> printedUnitPrice(double price, double quantity, double discountPercent) {
  const std::int64_t amount = Formatters::lineKurus(price, quantity, discountPercent);
  // The target amount uses the held quantity, but the check uses the quantity lineQuantity prints.
  quantity = Formatters::shownLineQuantity(quantity);
  const double magnitude = std::fabs(price);
  constexpr int kMostDecimals = 6;
  for (int decimals = 2;; ++decimals) {
    // The price exactly as it would be printed, read back for the check.
    const std::string printed = fixedPointText(magnitude, decimals).toStdString();
    double shown = 0.0;
    std::from_chars(printed.data(), printed.data() + printed.size(), shown);
    // Price 327.272727 with quantity 3 targets 98182 kuruş. At 2 decimals, 327.27 × 3 gives 98181,
    // which fails. At 3 decimals, 327.273 × 3 = 981.819 gives 98182 and returns. At 6 decimals the
    // loop returns unconditionally, so it always ends.
    if (decimals == kMostDecimals || Formatters::lineKurus(price < 0 ? -shown : shown, quantity, discountPercent) == amount)
      return {shown, decimals};
  }
}

}  // namespace

QString Formatters::unitPrice(double price, double quantity, double discountPercent) {
  if (!std::isfinite(price)) return QStringLiteral("—");
  auto [shown, decimals] = printedUnitPrice(price, quantity, discountPercent);
  QString text = number(shown, decimals);
  while (decimals > 2 && text.endsWith(QLatin1Char('0'))) {
    text.chop(1);
    --decimals;
  }
  // The sign comes from the held price but is dropped when the printed magnitude is zero.
  const bool zero = shown == 0.0;
  return (price < 0 && !zero ? QStringLiteral("-₺") : QStringLiteral("₺")) + text;
}

double Formatters::shownUnitPrice(double price, double quantity, double discountPercent) {
  if (!std::isfinite(price)) return price;
  const double shown = printedUnitPrice(price, quantity, discountPercent).first;
  return price < 0 ? -shown : shown;
}

QString Formatters::number(double value, int decimals) {
  const QString plain = fixedPointText(value, decimals);
  if (!std::isfinite(value)) return plain;
  const qsizetype sign = plain.startsWith(QLatin1Char('-')) ? 1 : 0;
  qsizetype point = plain.indexOf(QLatin1Char('.'));
  if (point < 0) point = plain.size();
  QString text;
  text.reserve(plain.size() + point / 3 + 1);
  text += plain.left(sign);
  for (qsizetype i = sign; i < point; ++i) {
    // -1234567.5 with 2 decimals gives plain "-1234567.50" with the point at 8, producing
    // "-1.234.567,50".
    if (i > sign && (point - i) % 3 == 0) text += QLatin1Char('.');
    text += plain.at(i);
  }
  if (point < plain.size()) text += QLatin1Char(',') + plain.mid(point + 1);
  return text;
}

QString Formatters::quantity(double value, int decimals) {
  if (std::isfinite(value) && value == std::trunc(value)) return number(value, 0);
  return number(value, decimals);
}

namespace {
constexpr int kLineQuantityDecimals = 3;
}  // namespace

QString Formatters::lineQuantity(double value) {
  QString text = number(value, kLineQuantityDecimals);
  // "0,500" becomes "0,5", and "3,000" loses its zeros and then the comma to give "3".
  if (!std::isfinite(value) || !text.contains(u',')) return text;
  while (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u',')) text.chop(1);
  return text;
}

double Formatters::shownLineQuantity(double value) {
  if (!std::isfinite(value)) return value;
  const std::string printed = fixedPointText(value, kLineQuantityDecimals).toStdString();
  double shown = 0.0;
  std::from_chars(printed.data(), printed.data() + printed.size(), shown);
  return shown;
}

QString Formatters::rate(double value) {
  // One decimal as a rate is mostly written (12,5), two when the stored rate has them (12,55).
  const double tenths = value * 10.0;
  // 12.5 gives exactly 125 tenths, so one decimal is used; 12.55 gives 125.5, so two. quantity
  // then shows a whole rate such as 12 without decimals.
  return quantity(value, std::fabs(tenths - std::round(tenths)) < 1e-6 ? 1 : 2);
}

}  // namespace zentrova
