#include "core/text/csv_writer.h"

#include <QSet>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/text/formatters.h"
#include "core/text/quantity_format.h"
#include "core/text/text_fold.h"


namespace zentrova {

namespace {

QString numberText(double value, int decimals) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  if (std::fabs(value) >= 1e21) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
  }
  // An amount is written as it is shown, rounded on its decimal form (1.005 → "1,01").
  if (decimals == 2 && std::fabs(value) < 1e15) value = Formatters::roundedToKurus(value);
  return fixedPointText(value, decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Words a spreadsheet reads as part of a date, a time or an amount, in Turkish and English.
const QSet<QString>& dateWords() {
  static const QSet<QString> words = [] {
    QSet<QString> w{QStringLiteral("ocak"),    QStringLiteral("şubat"),  QStringLiteral("mart"),  QStringLiteral("nisan"),
                  QStringLiteral("mayis"),   QStringLiteral("haziran"), QStringLiteral("temmuz"), QStringLiteral("ağustos"),
                  QStringLiteral("eylül"),   QStringLiteral("ekim"),   QStringLiteral("kasim"), QStringLiteral("aralik"),
                  QStringLiteral("january"), QStringLiteral("february"), QStringLiteral("march"), QStringLiteral("april"),
                  QStringLiteral("june"),    QStringLiteral("july"),   QStringLiteral("august"), QStringLiteral("september"),
                  QStringLiteral("october"), QStringLiteral("november"), QStringLiteral("december"),
                  QStringLiteral("oca"),     QStringLiteral("şub"),    QStringLiteral("mar"),   QStringLiteral("nis"),
                  QStringLiteral("may"),     QStringLiteral("haz"),    QStringLiteral("tem"),   QStringLiteral("ağu"),
                  QStringLiteral("eyl"),     QStringLiteral("eki"),    QStringLiteral("kas"),   QStringLiteral("ara"),
                  QStringLiteral("jan"),     QStringLiteral("feb"),    QStringLiteral("apr"),   QStringLiteral("jun"),
                  QStringLiteral("jul"),     QStringLiteral("aug"),    QStringLiteral("sep"),   QStringLiteral("oct"),
                  QStringLiteral("nov"),     QStringLiteral("dec"),    QStringLiteral("tl"),    QStringLiteral("am"),
                  QStringLiteral("pm"),      QStringLiteral("e")};
    return w;
  }();
  return words;
}

}  // namespace

bool CsvWriter::readsAsNonText(const QString& value) {
  const QString trimmed = value.trimmed();
  if (trimmed.startsWith(QLatin1Char('='))) return true;
  // Words are compared folded the Turkish way, as written below: "MAYIS", "Mayıs" → "mayis".
  static const QStringList truth{QStringLiteral("doğru"), QStringLiteral("yanliş"), QStringLiteral("true"),
                                 QStringLiteral("false")};
  const bool figures = std::any_of(trimmed.begin(), trimmed.end(),
                                   [](QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); });
  // Most texts (names without a figure) are settled here, without folding.
  if (!figures) {
    if (trimmed.size() > 6 || !QStringLiteral("dDyYtTfF").contains(trimmed.front())) return false;
    return truth.contains(foldForSearch(trimmed));
  }
  // What is left once the words a date may hold are taken out: a text is read as something
  // else when nothing but figures and their marks remain. Reading too much as a number costs
  // only the invisible mark; reading too little would lose the text.
  bool digit = false, word = false;
  QString letters;
  const auto endWord = [&] {
    if (letters.isEmpty()) return;
    // No date word is longer than "september"; a plain ASCII word needs no Turkish folding.
    const bool ascii = std::all_of(letters.begin(), letters.end(), [](QChar ch) { return ch.unicode() < 0x80; });
    if (letters.size() > 9 || !dateWords().contains(ascii ? letters.toLower() : foldForSearch(letters))) word = true;
    letters.clear();
  };
  for (const QChar ch : trimmed) {
    if (word) return false;
    if (ch.isLetter()) {
      letters += ch;
      continue;
    }
    endWord();
    if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
      digit = true;
    } else if (!ch.isSpace() && !QStringLiteral("+-.,/:%()'₺$€").contains(ch)) {
      word = true;
    }
  }
  endWord();
  return digit && !word;
}

void CsvWriter::appendText(const QString& value) {
  if (value.isEmpty()) return;
  current_ += QLatin1Char('"');
  if (readsAsNonText(value)) current_ += QChar(kTextMark);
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
  append({});
  appendText(value);
  return *this;
}

CsvWriter& CsvWriter::dateTime(const QDateTime& localTime) {
  append(Formatters::dateTime(localTime));
  return *this;
}

CsvWriter& CsvWriter::number(double value, int decimals) {
  const QString text = numberText(value, decimals);
  // A number has no quote of its own to double.
  append(text.contains(QLatin1Char(',')) ? QLatin1Char('"') + text + QLatin1Char('"') : text);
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
