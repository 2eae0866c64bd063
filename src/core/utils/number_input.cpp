/*
 * Turns typed text into numbers. Both parsers first reduce the text to trimmed ASCII with commas
 * as points, then check its shape by hand before std::from_chars reads it, so from_chars alone
 * never decides what passes. parseAmountInput builds on parseDecimalInput and adds the range check
 * and the two messages.
 */
#include "core/utils/number_input.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace zentrova {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The trimmed text with "," → "." as ASCII; empty when it holds anything else.
std::string asciiForm(const QString& text) {
  const QString trimmed = text.trimmed();
  std::string out;
  out.reserve(static_cast<std::size_t>(trimmed.size()));
  for (const QChar ch : trimmed) {
    const char16_t u = ch.unicode();
    // Any non-ASCII code unit, such as a non-breaking space inside the text or a non-Latin digit,
    // empties the result, and both callers treat an empty string as a refusal.
    if (u >= 0x80) return {};
    // Every comma becomes a point, so "1,5" reads as 1.5, but "1,000.5" becomes "1.000.5" and
    // later fails the shape check.
    out.push_back(u == ',' ? '.' : static_cast<char>(u));
  }
  return out;
}

// [+-]digits[.digits][e[+-]digits], with digits on at least one side of the point.
bool isPlainDecimal(const std::string& s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t intDigits = 0;
  while (i < n && isDigit(s[i])) ++i, ++intDigits;
  std::size_t fracDigits = 0;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && isDigit(s[i])) ++i, ++fracDigits;
  }
  // A sign or a point on its own, such as "-" or ".", is refused here.
  if (intDigits + fracDigits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < n && isDigit(s[i])) ++i, ++expDigits;
    // An exponent marker needs digits after it, so "1e" and "1e+" fail.
    if (expDigits == 0) return false;
  }
  // Anything left over fails, such as the "x" in "5x" or a second point.
  return i == n;
}

}  // namespace

std::optional<double> parseDecimalInput(const QString& text) {
  std::string s = asciiForm(text);
  if (s.empty() || !isPlainDecimal(s)) return std::nullopt;
  // from_chars takes no leading "+".
  const char* begin = s.data();
  if (*begin == '+') ++begin;
  double value = 0.0;
  const auto result = std::from_chars(begin, s.data() + s.size(), value, std::chars_format::general);
  // The whole string must be consumed; an out-of-range value such as "1e400" also returns none
  // here.
  if (result.ec != std::errc() || result.ptr != s.data() + s.size()) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::int64_t> parseWholeNumberInput(const QString& text) {
  std::string s = asciiForm(text);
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
  // Only ASCII digits may follow the sign, so "5.0" and "1e3" fail here.
  for (const char* p = digits; p != end; ++p)
    if (!isDigit(*p)) return std::nullopt;
  std::int64_t value = 0;
  const auto result = std::from_chars(begin, end, value);
  // Values beyond 64 bits give result_out_of_range, so "9223372036854775808" returns none.
  if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

AmountInput parseAmountInput(const QString& text) {
  // The blank check runs on the raw text first, so a blank text gets the "required" message rather
  // than the invalid one.
  if (text.trimmed().isEmpty()) return {std::nullopt, kAmountRequiredMessage};
  const auto value = parseDecimalInput(text);
  // The !(x > 0) form refuses 0, -0 and negatives. For example, "0,00" gets the invalid message,
  // "1e12" passes, and "1000000000000.5" fails.
  if (!value || !(*value > 0.0) || *value > kMaxAmountInput) return {std::nullopt, kAmountInvalidMessage};
  return {*value, {}};
}

}  // namespace zentrova
