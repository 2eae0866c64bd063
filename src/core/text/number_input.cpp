#include "core/text/number_input.h"
#include "core/text/price_input.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

#include "core/text/formatters.h"

namespace zentrova {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The trimmed text as ASCII; empty when it holds anything else.
std::string asciiTrimmed(const QString& text) {
  const QString trimmed = text.trimmed();
  std::string out;
  out.reserve(static_cast<std::size_t>(trimmed.size()));
  for (const QChar ch : trimmed) {
    const char16_t u = ch.unicode();
    if (u >= 0x80) return {};
    out.push_back(static_cast<char>(u));
  }
  return out;
}

bool allDigits(std::string_view s) {
  for (const char c : s)
    if (!isDigit(c)) return false;
  return true;
}

// "1.250.000": a first group of one to three digits without a leading zero, then groups
// of exactly three, each behind a point.
bool isGroupedWhole(std::string_view s) {
  const std::size_t first = s.find('.');
  if (first == std::string_view::npos || first == 0 || first > 3 || s[0] == '0') return false;
  if (!allDigits(s.substr(0, first))) return false;
  std::size_t i = first;
  while (i < s.size()) {
    if (s[i] != '.' || i + 4 > s.size() || !allDigits(s.substr(i + 1, 3))) return false;
    i += 4;
  }
  return true;
}

enum class Form { plain, ambiguous, invalid };

// Rewrites the mantissa as digits[.digits] for from_chars.
Form normaliseMantissa(std::string_view m, std::string& out) {
  for (const char c : m)
    if (!isDigit(c) && c != '.' && c != ',') return Form::invalid;
  const std::size_t comma = m.find(',');
  const bool hasPoint = m.find('.') != std::string_view::npos;
  if (comma != std::string_view::npos && m.find(',', comma + 1) != std::string_view::npos) return Form::ambiguous;
  std::string_view whole = comma == std::string_view::npos ? m : m.substr(0, comma);
  const std::string_view fraction = comma == std::string_view::npos ? std::string_view() : m.substr(comma + 1);
  if (!allDigits(fraction)) return hasPoint ? Form::ambiguous : Form::invalid;
  out.clear();
  if (hasPoint) {
    if (!isGroupedWhole(whole)) return Form::ambiguous;
    for (const char c : whole)
      if (c != '.') out.push_back(c);
  } else {
    if (!allDigits(whole)) return Form::invalid;
    out.append(whole);
  }
  if (out.empty() && fraction.empty()) return Form::invalid;
  if (!fraction.empty()) {
    out.push_back('.');
    out.append(fraction);
  }
  return Form::plain;
}

}  // namespace

DecimalReading readDecimalInput(const QString& text) {
  const std::string s = asciiTrimmed(text);
  if (s.empty()) return {};
  std::string_view rest(s);
  const bool negative = rest.front() == '-';
  if (rest.front() == '+' || rest.front() == '-') rest.remove_prefix(1);

  std::string_view mantissa = rest;
  std::string_view exponent;
  const std::size_t e = rest.find_first_of("eE");
  if (e != std::string_view::npos) {
    mantissa = rest.substr(0, e);
    exponent = rest.substr(e + 1);
    if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) exponent.remove_prefix(1);
    // No grouping with an exponent: "1.250e3" is no one's way of writing a price.
    if (exponent.empty() || !allDigits(exponent) || mantissa.find('.') != std::string_view::npos) return {};
  }

  std::string digits;
  switch (normaliseMantissa(mantissa, digits)) {
    case Form::ambiguous: return {std::nullopt, true};
    case Form::invalid: return {};
    case Form::plain: break;
  }
  std::string number = negative ? std::string("-") + digits : digits;
  if (e != std::string_view::npos) number += 'e' + std::string(rest.substr(e + 1));

  double value = 0.0;
  const char* end = number.data() + number.size();
  const auto result = std::from_chars(number.data(), end, value, std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) return {};
  return {value, false};
}

std::optional<double> parseDecimalInput(const QString& text) { return readDecimalInput(text).value; }

std::optional<std::int64_t> parseWholeNumberInput(const QString& text) {
  std::string s = asciiTrimmed(text);
  if (s.empty()) return std::nullopt;
  const char* begin = s.data();
  const char* end = s.data() + s.size();
  if (*begin == '+') {
    ++begin;
    if (begin != end && *begin == '-') return std::nullopt;
  }
  // from_chars would take "-" alone as nothing read, and no sign after a "+".
  const char* digits = (*begin == '-') ? begin + 1 : begin;
  if (digits == end) return std::nullopt;
  for (const char* p = digits; p != end; ++p)
    if (!isDigit(*p)) return std::nullopt;
  std::int64_t value = 0;
  const auto result = std::from_chars(begin, end, value);
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

namespace {

// The text without blanks (the narrow and no-break ones too) and lira signs, when it had any.
std::optional<QString> withoutDecoration(const QString& text) {
  QString out;
  out.reserve(text.size());
  bool dropped = false;
  const QString trimmed = text.trimmed();
  const bool tl = trimmed.endsWith(QLatin1String("TL"), Qt::CaseInsensitive);
  for (const QChar ch : tl ? trimmed.chopped(2) : trimmed) {
    if (ch.isSpace() || ch == QChar(0x20BA) || ch == QChar(0x202F)) {
      dropped = true;
      continue;
    }
    out += ch;
  }
  if (!dropped && !tl) return std::nullopt;
  return out;
}

}  // namespace

std::optional<double> parseImportedNumber(const QString& text) {
  const QString bare = withoutDecoration(text).value_or(text.trimmed());
  const DecimalReading reading = readDecimalInput(bare);
  if (reading.value || !reading.ambiguous) return reading.value;
  // Only a point before one or two digits, never a group of three: "12.50" has one reading.
  static const QRegularExpression pointDecimal(QStringLiteral("^[+-]?[0-9]+\\.[0-9]{1,2}$"));
  if (!pointDecimal.match(bare).hasMatch()) return std::nullopt;
  QString comma = bare;
  return readDecimalInput(comma.replace(QLatin1Char('.'), QLatin1Char(','))).value;
}

namespace {

// "1e3", "2,5E-1": a number, but money is typed in digits; a stray "e" must not make ₺1.000.
bool isExponentForm(const QString& text) {
  static const QRegularExpression form(QStringLiteral("^[+-]?[0-9.,]*[0-9][0-9.,]*[eE][+-]?[0-9]+$"));
  return form.match(text.trimmed()).hasMatch();
}

AmountInput moneyInput(const QString& text, bool zeroAllowed) {
  if (text.trimmed().isEmpty()) return {std::nullopt, kAmountRequiredMessage};
  if (isExponentForm(text)) return {std::nullopt, kNumberFormMessage};
  const DecimalReading reading = readDecimalInput(text);
  if (!reading.value && !reading.ambiguous) {
    // "1 250", "₺1.250", "1.250 TL": a number, but not in the form the field reads.
    if (const auto bare = withoutDecoration(text); bare && !bare->isEmpty() && readDecimalInput(*bare).value)
      return {std::nullopt, kNumberFormMessage};
  }
  if (reading.ambiguous) return {std::nullopt, kNumberFormMessage};
  const auto& value = reading.value;
  if (!value || !(zeroAllowed ? *value >= 0.0 : *value > 0.0) || *value > kMaxAmountInput)
    return {std::nullopt, kAmountInvalidMessage};
  if (Formatters::roundedToKurus(*value) != *value) return {std::nullopt, kAmountDecimalsMessage};
  // "-0" is a price of 0.
  return {*value == 0.0 ? 0.0 : *value, {}};
}

}  // namespace

AmountInput parseAmountInput(const QString& text) { return moneyInput(text, false); }

AmountInput parsePriceInput(const QString& text) { return moneyInput(text, true); }

}  // namespace zentrova
