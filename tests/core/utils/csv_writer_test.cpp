/*
 * Checks what CsvWriter writes: a three-byte UTF-8 byte-order mark, then rows of
 * semicolon-separated cells, each row ended by "\n". Numbers use a decimal comma. Text is quoted,
 * and given a leading apostrophe, when its content calls for it. Each case adds cells with chained
 * calls and closes the row with endRow(). It then compares everything after the mark. The last
 * test covers csvTimestamp, the stamp used in file names.
 */
#include "core/utils/csv_writer.h"

#include <gtest/gtest.h>

#include <limits>

namespace zentrova {
namespace {

// Fails the test unless the output opens with the mark, and decodes the rest; mid(3) skips exactly
// the mark's three bytes.
QString textOf(const CsvWriter& csv) {
  const QByteArray bytes = csv.bytes();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "the byte-order mark comes first";
  return QString::fromUtf8(bytes.mid(3));
}

TEST(CsvWriterTest, TextFieldsAreQuotedAndNeutralisedWhereNeeded) {
  struct Case {
    const char* value;
    const char* written;
  };
  // A field is quoted when it holds ";", a quote or a line break, with inner quotes doubled. A
  // leading "=", "+", "-" or "@" gets an apostrophe, but not after a leading space. When both
  // apply, the apostrophe sits inside the quotes, as the HYPERLINK case shows.
  const Case cases[] = {
      {"Ayşe Yılmaz", "Ayşe Yılmaz"},
      {"", ""},
      {"a;b", "\"a;b\""},
      {"6\" boru", "\"6\"\" boru\""},
      {"satır\nsonu", "\"satır\nsonu\""},
      {"satır\r\nsonu", "\"satır\r\nsonu\""},
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"=1+2", "'=1+2"},
      {"+90 555", "'+90 555"},
      {"-5 indirim", "'-5 indirim"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {" =1+2", " =1+2"},
      {"a=b", "a=b"},
  };
  for (const Case& c : cases) {
    CsvWriter csv;
    csv.text(QString::fromUtf8(c.value)).endRow();
    EXPECT_EQ(textOf(csv), QString::fromUtf8(c.written) + "\n") << c.value;
  }
}

TEST(CsvWriterTest, RowsNumbersAndLineEnds) {
  CsvWriter csv;
  csv.row({"Tarih", "Müşteri", "Tutar"});
  csv.text("07.03.2024 09:05").text("Ali; Veli").number(1250.5).endRow();
  // Numbers are never neutralised: a negative amount stays a number.
  csv.text("08.03.2024 10:00").text("-").number(-80).endRow();
  // Numbers default to two decimals and round half away from zero: 0.005 gives "0,01", and -0.0
  // gives "0,00" with no minus sign. The second argument sets the decimals, so 2.675 with 1 gives
  // "2,7".
  csv.integer(-12).number(0.005).number(-0.0).number(2.675, 1).endRow();
  // Very large and non-finite values are not written in fixed digits: 1e21 comes out as "1e+21",
  // with "NaN" and "-Infinity" as words.
  csv.number(1e21).number(std::numeric_limits<double>::quiet_NaN()).number(-std::numeric_limits<double>::infinity())
      .endRow();
  csv.text("yarım");  // a row not ended is not written
  // Five rows are the header plus four ended rows; the unended "yarım" is neither counted nor
  // written.
  EXPECT_EQ(csv.rowCount(), 5);
  EXPECT_EQ(textOf(csv), QStringLiteral("Tarih;Müşteri;Tutar\n"
                                        "07.03.2024 09:05;\"Ali; Veli\";1250,50\n"
                                        "08.03.2024 10:00;'-;-80,00\n"
                                        "-12;0,01;0,00;2,7\n"
                                        "1e+21;NaN;-Infinity\n"));
}

// Phones, barcodes and codes stay text in a spreadsheet: digit strings (a leading "+" allowed)
// as the constant text formula, anything else as a plain text cell, neutralised as ever.
TEST(CsvWriterTest, DigitStringsStayText) {
  const struct {
    const char* value;
    const char* field;
  } cases[] = {
      {"05321234567", "\"=\"\"05321234567\"\"\""},
      {"+905551112233", "\"=\"\"+905551112233\"\"\""},
      {"8690000000001", "\"=\"\"8690000000001\"\"\""},
      {"0532 123 45 67", "0532 123 45 67"},
      {"", ""},
      {"+", "'+"},
      {"=1+1", "'=1+1"},
      {"12a", "12a"},
      {"١٢٣", "١٢٣"},  // other digits are not ours to turn into a formula
  };
  for (const auto& c : cases) {
    CsvWriter csv;
    csv.code(QString::fromUtf8(c.value)).endRow();
    EXPECT_EQ(textOf(csv), QString::fromUtf8(c.field) + QLatin1Char('\n')) << c.value;
  }
}

TEST(CsvWriterTest, EmptyWriterIsTheMarkAlone) { EXPECT_EQ(CsvWriter().bytes(), QByteArray("\xEF\xBB\xBF")); }

TEST(CsvWriterTest, TimestampOfFileNames) {
  struct Case {
    QDateTime time;
    const char* text;
  };
  const Case cases[] = {
      {QDateTime(QDate(2024, 3, 7), QTime(9, 5)), "20240307_0905"},
      {QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)), "20251231_2359"},
      {QDateTime(QDate(2026, 1, 1), QTime(0, 0)), "20260101_0000"},
  };
  // The stamp is yyyyMMdd_HHmm; seconds are dropped, so 23:59:59 gives "2359".
  for (const Case& c : cases) EXPECT_EQ(csvTimestamp(c.time), QString::fromUtf8(c.text));
}

}  // namespace
}  // namespace zentrova
