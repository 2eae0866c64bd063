/*
 * Builds a semicolon-separated CSV in memory. Each cell method adds one field to current_, endRow
 * moves the row into done_, and bytes prefixes the finished rows with a UTF-8 byte-order mark.
 * Text is quoted with its quotes doubled, and formula-like text gets an apostrophe; numbers go
 * unquoted with a decimal comma.
 */
#include "core/text/csv_writer.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/text/formatters.h"
#include "core/text/quantity_format.h"

namespace zentrova {

namespace {

QString numberText(double value, int decimals) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  // Such magnitudes take the shortest scientific form from to_chars instead of fixed-point text.
  if (std::fabs(value) >= 1e21) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
  }
  // An amount is written as it is shown, rounded on its decimal form (1.005 → "1,01").
  if (decimals == 2 && std::fabs(value) < 1e15) value = Formatters::roundedToKurus(value);
  // With 2 decimals, 1250.5 gives "1250.50", then "1250,50" once the point becomes a comma.
  return fixedPointText(value, decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

}  // namespace

bool CsvWriter::runsAsFormula(const QString& value) {
  const auto first = std::find_if(value.begin(), value.end(), [](QChar ch) { return !ch.isSpace(); });
  if (first == value.end()) return false;
  if (*first == u'=' || *first == u'@') return true;
  // A sign before figures alone ("+90 532 111 22 33", "-5") can only ever give a number.
  if (*first != u'+' && *first != u'-') return false;
  return std::any_of(first, value.end(), [](QChar ch) { return ch.isLetter(); });
}

void CsvWriter::appendText(const QString& value) {
  // An empty text leaves an empty field between separators, not a pair of quotes.
  if (value.isEmpty()) return;
  current_ += QLatin1Char('"');
  // The apostrophe goes inside the quotes, so "=1+1" is written as "'=1+1" quoted.
  if (runsAsFormula(value)) current_ += QLatin1Char('\'');
  if (value.contains(QLatin1Char('"')))
    current_ += QString(value).replace(QStringLiteral("\""), QStringLiteral("\"\""));
  else
    current_ += value;
  current_ += QLatin1Char('"');
}

void CsvWriter::append(const QString& field) {
  if (rowStarted_) current_ += kSeparator;
  current_ += field;
  rowStarted_ = true;
}

CsvWriter& CsvWriter::text(const QString& value) {
  // Appending an empty field writes only the separator and marks the row started, so the quoted
  // text lands right after it.
  append({});
  appendText(value);
  return *this;
}

CsvWriter& CsvWriter::dateTime(const QDateTime& localTime) {
  append(Formatters::dateTime(localTime));
  return *this;
}

CsvWriter& CsvWriter::number(double value, int decimals) {
  // Unquoted: a quoted field is text where the hint's options are chosen.
  append(numberText(value, decimals));
  return *this;
}

CsvWriter& CsvWriter::integer(std::int64_t value) {
  append(QString::number(value));
  return *this;
}

CsvWriter& CsvWriter::endRow() {
  done_ += current_;
  done_ += QLatin1Char('\n');
  current_.clear();
  rowStarted_ = false;
  ++rows_;
  return *this;
}

CsvWriter& CsvWriter::row(const QStringList& texts) {
  for (const QString& t : texts) text(t);
  return endRow();
}

QByteArray CsvWriter::bytes() const {
  // current_ is left out, so a row not yet ended never appears in the bytes.
  QByteArray out("\xEF\xBB\xBF");
  out += done_.toUtf8();
  return out;
}

QString csvTimestamp(const QDateTime& localTime) {
  const QDate d = localTime.date();
  const QTime t = localTime.time();
  return QStringLiteral("%1%2%3_%4%5")
      .arg(d.year())
      .arg(d.month(), 2, 10, QLatin1Char('0'))
      .arg(d.day(), 2, 10, QLatin1Char('0'))
      .arg(t.hour(), 2, 10, QLatin1Char('0'))
      .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

}  // namespace zentrova
