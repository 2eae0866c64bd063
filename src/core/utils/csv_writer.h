#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>

namespace zentrova {

// Writes a CSV file as spreadsheets on a Turkish desktop open it: UTF-8 with a byte-order
// mark, ";" between fields, LF after every row (the last one included).
//
// A field that holds ";", '"', CR or LF is put in double quotes with its quotes doubled, so
// no text can add a column or a row. A text cell that starts with "=", "+", "-" or "@" gets
// a leading "'", so a spreadsheet shows it as text and never runs it as a formula; number
// cells are written as numbers the Turkish way (decimal comma, no grouping) and never changed.
class CsvWriter {
 public:
  static constexpr char16_t kSeparator = u';';

  CsvWriter() = default;

  // A text cell (quoted and neutralised where needed).
  CsvWriter& text(const QString& value);
  // A digit string that must stay text: a phone, a barcode, a code. Digits alone (a leading
  // "+" allowed) are written as the constant text formula ="05321234567", which a Turkish
  // spreadsheet shows as the text itself, leading zeros and every digit kept; it is built
  // only from those characters, so it runs nothing. Anything else is a text cell.
  CsvWriter& code(const QString& value);
  // A number with exactly `decimals` decimals after a comma, no grouping, "-" when negative
  // (1250.5 → "1250,50"), as a Turkish spreadsheet reads a number. A magnitude of 10^21 or
  // more takes the shortest exponent form; "NaN", "Infinity" and "-Infinity" for values that
  // are not finite.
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

  // The field as written: quoted when needed, neutralised when `isText`.
  static QString field(const QString& value, bool isText = true);

 private:
  void append(const QString& field);

  QString done_;
  QString current_;
  bool rowStarted_ = false;
  int rows_ = 0;
};

// The time stamp of an export's file name: the local time as year, two-digit month and day,
// "_", two-digit hour (0-23) and minute. 7 March 2024 09:05 → "20240307_0905".
QString csvTimestamp(const QDateTime& localTime);

}  // namespace zentrova
