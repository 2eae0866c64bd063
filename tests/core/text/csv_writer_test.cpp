#include "core/text/csv_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace zentrova {
namespace {

QString textOf(const CsvWriter& csv) {
  const QByteArray bytes = csv.bytes();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "the byte-order mark comes first";
  return QString::fromUtf8(bytes.mid(3));
}

// Every text is quoted, so a "," or ";" in it adds no column whichever separators the
// spreadsheet splits at, and goes out exactly as given, nothing invisible added; only a text a
// spreadsheet would run as a formula starts with a visible apostrophe.
TEST(CsvWriterTest, TextIsQuotedAsGivenAndFormulasGetAnApostrophe) {
  struct Case {
    const char* value;
    const char* written;
  };
  const Case cases[] = {
      {"Ayşe Yılmaz", "\"Ayşe Yılmaz\""},
      {"", ""},
      {"a;b", "\"a;b\""},
      {"a,b", "\"a,b\""},
      {"6\" boru", "\"6\"\" boru\""},
      {"satır\nsonu", "\"satır\nsonu\""},
      // Formulas: "=" or "@" first, or a sign before a word.
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"=1+1", "\"'=1+1\""},
      {" =1+2", "\"' =1+2\""},
      {"\t=1+2", "\"'\t=1+2\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"+SUM(A1)", "\"'+SUM(A1)\""},
      {"-A1", "\"'-A1\""},
      {"-5 TL indirim yapıldı", "\"'-5 TL indirim yapıldı\""},
      {"+90 hattı", "\"'+90 hattı\""},
      // Numbers, dates, phones and codes: exactly as given.
      {"1.250", "\"1.250\""},
      {"0012", "\"0012\""},
      {"12-03", "\"12-03\""},
      {"1E5", "\"1E5\""},
      {"3/4", "\"3/4\""},
      {"Mart 2026", "\"Mart 2026\""},
      {"+905551112233", "\"+905551112233\""},
      {"+90 (532) 111-22-33", "\"+90 (532) 111-22-33\""},
      {"-5+3", "\"-5+3\""},
      {"05321234567", "\"05321234567\""},
      {"0532 123 45 67", "\"0532 123 45 67\""},
      {"DOĞRU", "\"DOĞRU\""},
      {"SAT-0012", "\"SAT-0012\""},
      {"MST-00007", "\"MST-00007\""},
      {"a=b", "\"a=b\""},
      {"-", "\"-\""},
  };
  for (const Case& c : cases) {
    CsvWriter csv;
    csv.text(QString::fromUtf8(c.value)).endRow();
    EXPECT_EQ(textOf(csv), QString::fromUtf8(c.written) + "\n") << c.value;
    CsvWriter code;
    code.code(QString::fromUtf8(c.value)).endRow();
    EXPECT_EQ(textOf(code), textOf(csv)) << "a code is a text: " << c.value;
    // No format character (U+2060, U+200B, U+FEFF…) past the byte-order mark.
    const QString written = textOf(csv);
    EXPECT_TRUE(std::none_of(written.begin(), written.end(), [](QChar ch) { return ch.category() == QChar::Other_Format; }))
        << c.value;
  }
}

TEST(CsvWriterTest, RowsNumbersDatesAndLineEnds) {
  CsvWriter csv;
  csv.row({"Tarih", "Müşteri", "Tutar"});
  csv.dateTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5))).text("Ali; Veli").number(1250.5).endRow();
  // Numbers are never quoted nor given an apostrophe: a negative amount stays a number.
  csv.dateTime(QDateTime(QDate(2024, 3, 8), QTime(10, 0))).text("-").number(-80).endRow();
  csv.integer(-12).number(0.005).number(-0.0).number(2.675, 1).number(7, 0).endRow();
  csv.number(1e21).number(std::numeric_limits<double>::quiet_NaN()).number(-std::numeric_limits<double>::infinity())
      .endRow();
  csv.text("yarım");  // a row not ended is not written
  EXPECT_EQ(csv.rowCount(), 5);
  EXPECT_EQ(textOf(csv), QStringLiteral("\"Tarih\";\"Müşteri\";\"Tutar\"\n"
                                        "07.03.2024 09:05;\"Ali; Veli\";1250,50\n"
                                        "08.03.2024 10:00;\"-\";-80,00\n"
                                        "-12;0,01;0,00;2,7;7\n"
                                        "1e+21;NaN;-Infinity\n"));
}

// An amount is written as the screens show it: to the kuruş, rounded on its decimal form.
TEST(CsvWriterTest, AmountsAreWrittenToTheKurusAsShown) {
  CsvWriter csv;
  csv.number(1.005).number(72015.23000000001).number(0.1 + 0.2).number(-2.675).number(88.76000000000001).endRow();
  EXPECT_EQ(textOf(csv), QStringLiteral("1,01;72015,23;0,30;-2,68;88,76\n"));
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
  for (const Case& c : cases) EXPECT_EQ(csvTimestamp(c.time), QString::fromUtf8(c.text));
}

}  // namespace
}  // namespace zentrova
