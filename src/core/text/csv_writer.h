#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>

namespace zentrova {

// Writes a CSV file as spreadsheets on a Turkish desktop open it: UTF-8 with a byte-order
// mark, ";" between fields, LF after every row (the last one included). It reads right both
// with ";" alone and through an import dialog that splits at "," ";" and tab, evaluates no
// formulas and detects no dates (LibreOffice Calc's defaults):
//
// - every text field is put in double quotes with its quotes doubled, so no text adds a
//   column or a row, whatever the separators;
// - a text that a spreadsheet would turn into something else (a number, a date, a formula:
//   "0012", "1.250", "12-03", "1E5", "3/4", "Mart 2026", "=1+1") starts with kTextMark, an
//   invisible word joiner: the cell stays the text, every digit kept, and runs nothing. An
//   ordinary text ("-5 TL indirim yapıldı", "SAT-0012") is written as it is. No form without
//   a mark stays text both with Calc's defaults and with "Özel sayıları algıla"; every text
//   Zentrova reads from a file or a field drops the mark again (withoutInvisibleFormat);
// - a number has a decimal comma and no grouping, in quotes when it has decimals (a comma
//   splits an unquoted field), so it is read as the number in both;
// - a date and time is "dd.MM.yyyy HH:mm", a date where dates are detected ("Özel sayıları
//   algıla", which the hint names), its text where not.
class CsvWriter {
 public:
  static constexpr char16_t kSeparator = u';';
  static constexpr char16_t kTextMark = u'\u2060';

  CsvWriter() = default;

  // A text cell (quoted, and marked where needed).
  CsvWriter& text(const QString& value);
  // A phone, a barcode, a code: a text cell, so "0532…" and "00123" keep every digit.
  CsvWriter& code(const QString& value) { return text(value); }
  // A local date and time, "05.03.2024 14:07".
  CsvWriter& dateTime(const QDateTime& localTime);
  // A number with exactly `decimals` decimals after a comma, no grouping, "-" when negative
  // (1250.5 → "1250,50", in quotes), as a Turkish spreadsheet reads a number. With 2 decimals
  // it is an amount, rounded to the kuruş as Formatters::currency shows it (1.005 → "1,01"). A magnitude of
  // 10^21 or more takes the shortest exponent form; "NaN", "Infinity" and "-Infinity" for
  // values that are not finite.
  CsvWriter& number(double value, int decimals = 2);
  CsvWriter& integer(std::int64_t value);
  // Ends the current row.
  CsvWriter& endRow();
  // A whole row of text cells (a header).
  CsvWriter& row(const QStringList& texts);

  // Rows ended so far.
  int rowCount() const { return rows_; }
  // The file: the byte-order mark and every ended row in UTF-8. A row not yet ended is left out.
  QByteArray bytes() const;

  // Whether a spreadsheet would read the text as a number, date, time, truth value or formula.
  static bool readsAsNonText(const QString& value);

 private:
  void append(const QString& field);
  // A text field written straight onto the current row.
  void appendText(const QString& value);

  QString done_;
  QString current_;
  bool rowStarted_ = false;
  int rows_ = 0;
};

// The time stamp of an export's file name: the local time as year, two-digit month and day,
// "_", two-digit hour (0-23) and minute. 7 March 2024 09:05 → "20240307_0905".
QString csvTimestamp(const QDateTime& localTime);

// What the export says after a CSV file is saved: what to choose when a spreadsheet asks.
// Every option a user must choose for dates to open as dates; phones and codes stay text either way.
inline const QString kCsvOpenHint = QStringLiteral(
    "Tablo programı sorarsa: karakter kümesi UTF-8, dil Türkçe, ayırıcı noktalı virgül (;), metin ayırıcı \" "
    "ve «Özel sayıları algıla» seçin; tarihler tarih olarak açılır. Telefonlar ve kodlar metin olarak kalır.");

}  // namespace zentrova
