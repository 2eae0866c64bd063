/*
 * Implements the record bounds. The is* predicates test a value; the require* wrappers turn a
 * failed test into an invalid-argument DatabaseException with the form's message; the plain*
 * cleaners reshape text before its length is checked. Amounts go through kurusOf, which takes a
 * fast path when the double already sits on a kuruş and otherwise defers to Formatters::kurus.
 * roundToKurus converts the result back with liraOf.
 */
#include "core/data/record_limits.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/data/kurus.h"
#include "core/text/plain_text.h"
#include "core/text/formatters.h"
#include "platform/docstore/error.h"

namespace zentrova::limits {

namespace {

// Every require* below fails through here, with ErrorCode::InvalidArgument.
void require(bool ok, const QString& message) {
  if (!ok) throw docstore::DatabaseException(docstore::ErrorCode::InvalidArgument, message);
}

}  // namespace

bool isPrice(double v) { return std::isfinite(v) && v >= 0 && v <= kMaxPrice; }
bool isEnteredStock(double v) { return std::isfinite(v) && v >= 0 && v <= kMaxStock; }
bool isStock(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxStock; }
bool isQuantity(double v) { return std::isfinite(v) && v > 0 && v <= kMaxQuantity; }
bool isQuoteQuantity(double v) {
  // At most three decimals: the quotation prints the quantity itself, so every row multiplies out.
  if (!isQuantity(v)) return false;
  // For example, 1.25 gives 1250 and passes, while 1.2345 gives 1234.5, which is 0.5 away from the
  // nearest integer, and fails.
  const double thousandths = v * 1000.0;
  // The product carries the binary error of the decimal typed, a few units of its last place.
  const double slack = std::max(1e-6, thousandths * 8 * std::numeric_limits<double>::epsilon());
  return std::fabs(thousandths - std::round(thousandths)) <= slack;
}
bool isPositiveAmount(double v) { return std::isfinite(v) && v > 0 && v <= kMaxPrice; }
bool isRate(double v) { return std::isfinite(v) && v >= 0 && v <= kMaxRate; }
bool isDueDays(std::int64_t v) { return v >= 0 && v <= kMaxDueDays; }

bool isBirthDate(const QDateTime& v, const QDateTime& now) {
  // An invalid QDateTime fails first, so a null date is never compared with now.
  return v.isValid() && v.date().year() >= 1900 && v <= now;
}

QString tooLongMessage(const QString& what, qsizetype maxLength) {
  return QStringLiteral("%1 en fazla %2 karakter olabilir").arg(what).arg(maxLength);
}

std::optional<QString> plainLine(const QString& text, qsizetype maxLength) {
  // Two units more than allowed tell a text that was cut from one that fits, even when the cut
  // drops half a surrogate pair.
  QString plain = plainSingleLine(text, maxLength + 2);
  if (plain.size() > maxLength) return std::nullopt;
  return plain;
}

std::optional<QString> plainNote(const QString& text, qsizetype maxLength) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    // Invisible format characters are dropped before anything else, so they never count toward the
    // length.
    if (isInvisibleFormat(c.unicode())) continue;
    if (c == u'\n' || c == u'\t') {
      out += c;
    } else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
      out += u'\n';
    } else if (c.category() != QChar::Other_Control) {
      out += c;
    }
  }
  // Trimming comes after the filtering, so a text made only of control characters ends up empty
  // rather than failing.
  out = out.trimmed();
  if (out.size() > maxLength) return std::nullopt;
  return out;
}

void requirePrice(double v) { require(isPrice(v), kInvalidPriceMessage); }
void requireEnteredStock(double v) { require(isEnteredStock(v), kInvalidStockMessage); }
void requireStock(double v) { require(isStock(v), kInvalidStockMessage); }
void requireQuantity(double v) { require(isQuantity(v), kInvalidQuantityMessage); }
void requireQuoteQuantity(double v) {
  require(isQuantity(v), kInvalidQuantityMessage);
  require(isQuoteQuantity(v), kQuantityDecimalsMessage);
}
void requireAmount(double v) { require(isPrice(v), kInvalidAmountMessage); }
void requirePositiveAmount(double v, const QString& message) { require(isPositiveAmount(v), message); }
void requireVatRate(double v) { require(isRate(v), kInvalidVatRateMessage); }
void requireRate(double v, const QString& message) { require(isRate(v), message); }

QString requireName(const QString& text, const QString& requiredMessage, const QString& what) {
  const std::optional<QString> plain = plainLine(text, kMaxNameLength);
  // Length is checked before emptiness, so an overlong name gets the length message.
  require(plain.has_value(), tooLongMessage(what, kMaxNameLength));
  require(!plain->isEmpty(), requiredMessage);
  return *plain;
}

QString requireLine(const QString& text, const QString& what, qsizetype maxLength) {
  const std::optional<QString> plain = plainLine(text, maxLength);
  require(plain.has_value(), tooLongMessage(what, maxLength));
  return *plain;
}

std::optional<QString> requireLine(const std::optional<QString>& text, const QString& what, qsizetype maxLength) {
  if (!text) return std::nullopt;
  return requireLine(*text, what, maxLength);
}

void requireLineText(const QString& text, const QString& what, qsizetype maxLength) {
  // Nothing is cleaned here, so the length is checked on the raw text.
  require(text.size() <= maxLength, tooLongMessage(what, maxLength));
  const bool plain = std::none_of(text.begin(), text.end(), [](QChar c) {
    return isDirectionMark(c.unicode()) || c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
  });
  require(plain, what + QStringLiteral(" geçersiz karakter içeriyor"));
}

std::optional<QString> requireNote(const std::optional<QString>& text, const QString& what) {
  if (!text) return std::nullopt;
  const std::optional<QString> plain = plainNote(*text);
  require(plain.has_value(), tooLongMessage(what, kMaxNoteLength));
  return plain;
}

double roundToKurus(double v) {
  // Magnitudes of 10^15 and above are returned unchanged instead of going through kurusOf; they
  // lie far above kMaxPrice, so the checks refuse them.
  if (!std::isfinite(v) || std::fabs(v) >= 1e15) return v;
  return liraOf(kurusOf(v));
}

std::int64_t kurusOf(double v) {
  if (!std::isfinite(v)) return 0;
  // Most amounts already lie on a kuruş: k / 100 is then the very double they are, and
  // the decimal rounding (which costs a text conversion) is needed only for the rest.
  const double cents = v * 100.0;
  const double whole = std::round(cents);
  // For example, 36.26 gives cents within 1e-6 of 3626 and returns 3626 directly. 1.005 gives
  // about 100.49999, nearly 0.5 off, so it goes to Formatters::kurus. The 1e15 bound keeps cents
  // near 10^17 at most, well inside int64 for the cast.
  if (std::fabs(v) < 1e15 && std::fabs(cents - whole) < 1e-6) return static_cast<std::int64_t>(whole);
  return Formatters::kurus(v);
}

}  // namespace zentrova::limits
