/*
 * Builds CSV text one row at a time. Each typed method turns a value into a single field, and
 * append joins it to the current row. endRow moves that row, with its LF, into the finished text
 * and counts it. bytes emits only the finished rows, as UTF-8 after a byte-order mark.
 */
#include "core/utils/csv_writer.h"

#include <QStringList>
#include <charconv>
#include <cmath>

#include "core/utils/quantity_format.h"


namespace zentrova {

namespace {

bool needsQuotes(const QString& value) {
  for (const QChar ch : value) {
    const char16_t u = ch.unicode();
    if (u == CsvWriter::kSeparator || u == u'"' || u == u'\r' || u == u'\n') return true;
  }
  return false;
}

// An empty string never counts as a formula.
bool startsLikeFormula(const QString& value) {
  if (value.isEmpty()) return false;
  const char16_t u = value.at(0).unicode();
  return u == u'=' || u == u'+' || u == u'-' || u == u'@';
}

// The 10^21 branch uses std::to_chars scientific with no precision, which gives the shortest form
// that reads back as the same double. Smaller values take fixedPointText with its point turned
// into a comma.
QString numberText(double value, int decimals) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  if (std::fabs(value) >= 1e21) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
  }
  return fixedPointText(value, decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

// An empty string or a lone "+" fails because i reaches the size before any digit is seen.
// "+905321234567" passes, and "12a" fails.
bool isDigitString(const QString& value) {
  qsizetype i = value.startsWith(QLatin1Char('+')) ? 1 : 0;
  if (i >= value.size()) return false;
  for (; i < value.size(); ++i)
    if (value.at(i) < QLatin1Char('0') || value.at(i) > QLatin1Char('9')) return false;
  return true;
}

}  // namespace

QString CsvWriter::field(const QString& value, bool isText) {
  // The apostrophe goes in before the quoting check, so a quoted formula-like cell keeps it inside
  // the quotes. code passes isText false so its leading "=" survives.
  QString out = (isText && startsLikeFormula(value)) ? QStringLiteral("'") + value : value;
  if (!needsQuotes(out)) return out;
  // For example, a"b;c becomes "a""b;c".
  out.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return QStringLiteral("\"") + out + QStringLiteral("\"");
}

void CsvWriter::append(const QString& field) {
  // A separator goes only between fields: the first field of a row gets none.
  if (rowStarted_) current_ += kSeparator;
  current_ += field;
  rowStarted_ = true;
}

CsvWriter& CsvWriter::text(const QString& value) {
  append(field(value, true));
  return *this;
}

CsvWriter& CsvWriter::code(const QString& value) {
  if (!isDigitString(value)) return text(value);
  // The formula itself holds quotes, so field wraps it again: 0532 is written as "=""0532""".
  append(field(QStringLiteral("=\"") + value + QStringLiteral("\""), false));
  return *this;
}

CsvWriter& CsvWriter::number(double value, int decimals) {
  append(numberText(value, decimals));
  return *this;
}

CsvWriter& CsvWriter::integer(std::int64_t value) {
  append(QString::number(value));
  return *this;
}

// endRow with no fields still writes a bare LF and counts a row.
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

// EF BB BF is the UTF-8 byte-order mark; current_ is not included.
QByteArray CsvWriter::bytes() const {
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
