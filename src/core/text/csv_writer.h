#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>

namespace zentrova {

// Writes a CSV file as spreadsheets on a Turkish desktop open it: UTF-8 with a byte-order
// mark, ";" between fields, LF after every row (the last one included). Opened with the options
// kCsvOpenHint names (";" alone, quoted fields as text, special numbers detected) every cell is
// what was written:
//
// - every text field is put in double quotes with its quotes doubled, so no text adds a
//   column or a row, and a quoted "0012" or "05321234567" stays that text, every digit kept.
//   Nothing invisible is added: a text goes out exactly as given, save that one a spreadsheet
//   would run as a formula ("=…", "@…", or "+"/"-" followed by words: "-A1", "+SUM(…)") starts
//   with a visible apostrophe. A phone like "+90 532 …" holds no word and is left as it is;
// - a number has a decimal comma, no grouping and no quotes, so it is read as the number;
// - a date and time is "dd.MM.yyyy HH:mm", a date where dates are detected ("Özel sayıları
//   algıla", which the hint names), its text where not.
class CsvWriter {
 public:
  static constexpr char16_t kSeparator = u';';

  CsvWriter() = default;

  // A text cell (quoted; an apostrophe in front of a formula).
  CsvWriter& text(const QString& value);
  // A phone, a barcode, a code: a text cell, so "0532…" and "00123" keep every digit.
  CsvWriter& code(const QString& value) { return text(value); }
  // A local date and time, "05.03.2024 14:07".
  CsvWriter& dateTime(const QDateTime& localTime);
  // A number with exactly `decimals` decimals after a comma, no grouping, "-" when negative
  // (1250.5 → "1250,50"), as a Turkish spreadsheet reads a number. With 2 decimals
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

  // Whether a spreadsheet would run the text as a formula: "=" or "@" first, or "+" or "-"
  // first with a letter somewhere (a function or a cell), spaces in front not counted.
  static bool runsAsFormula(const QString& value);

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

// What the export says after a CSV file is saved: the options to choose when a spreadsheet asks,
// in the words of LibreOffice Calc's Turkish text import dialog.
inline const QString kCsvOpenHint = QStringLiteral(
    "Tablo programı sorarsa şunları seçin: Karakter kümesi «Unikod (UTF-8)», Konum «Türkçe», Ayıran yalnızca "
    "«Noktalı virgül», Karakter sınırlandırıcı \", «Alıntı alanını metin olarak biçimlendir» ve «Özel sayıları "
    "algıla». Telefonlar ve kodlar yazıldığı gibi metin, tutarlar sayı, tarihler tarih olarak açılır.");

}  // namespace zentrova
