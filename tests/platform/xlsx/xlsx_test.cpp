/*
 * Tests the spreadsheet writer and reader through round trips. Sheets built with XlsxWriter are
 * saved to bytes and read back with readXlsx, while hand-written worksheet XML packed by buildZip,
 * workbookParts or sheetsWorkbook reaches reader paths the writer never produces. The reader
 * reports failure by throwing XlsxError; readError turns that into its Turkish message, so each
 * refusal case checks for a reason, and the limit tests change single fields of XlsxReadLimits.
 * cellAt looks a cell up by zero-based row and column and gives an empty cell when none is stored.
 */
#include <gtest/gtest.h>

#include <QString>
#include <cmath>

#include "platform/xlsx/xlsx_reader.h"
#include "platform/xlsx/xlsx_writer.h"
#include "test_support.h"
#include "zip_fixture.h"

using namespace zentrova::xlsx;
using zentrova::testing::buildZip;
using zentrova::testing::ScopedCLocale;
using zentrova::testing::zipEntry;
using zentrova::testing::workbookParts;

namespace {

const XlsxCell& cellAt(const XlsxSheet& sheet, int row, int column) {
  // A function-local static, so the returned reference stays valid after the call for cells that
  // are not in the sheet.
  static const XlsxCell empty;
  // Linear search by stored row index, because rows missing from the file are not stored as empty
  // rows.
  for (const XlsxRow& r : sheet.rows)
    if (r.index == row)
      if (const XlsxCell* c = r.cell(column)) return *c;
  return empty;
}

QString readError(const QByteArray& bytes, const XlsxReadLimits& limits = {}) {
  try {
    readXlsx(bytes, limits);
  } catch (const XlsxError& e) {
    return e.message();
  }
  // An empty string means the read succeeded, so every test treats an empty result as "read".
  return {};
}

}  // namespace

TEST(XlsxWriter, WritesOnlyNamedSheetsWithStylesAndTextThatNeverBecomesAFormula) {
  XlsxWriter w;
  w.addSheet(QStringLiteral("Müşteriler"));
  w.writeHeaderRow({QStringLiteral("Ad"), QStringLiteral("Bakiye"), QStringLiteral("Adet")});
  // Text that starts with "=" must come back as a text cell holding the same characters, not as a
  // formula.
  w.writeText(1, 0, QStringLiteral("=HYPERLINK(\"http://x\")"));
  w.writeNumber(1, 1, 12.5);
  w.writeInteger(1, 2, 3);
  QString longText;
  // Builds 40,000 characters by picking, at each position, one of the 15 characters of the
  // literal, mixing Turkish letters into the long text.
  for (int i = 0; i < 40'000; ++i) longText += QChar(u"şğüöçıİabcdefgh"[(i * 7919 + i / 13) % 15]);
  w.writeText(2, 0, longText);
  w.addSheet(QStringLiteral("Ürünler"));
  w.writeHeaderRow({QStringLiteral("Ad")});
  const XlsxWorkbook book = readXlsx(w.save());

  ASSERT_EQ(book.sheets.size(), 2u);
  EXPECT_EQ(book.sheets[0].name, QStringLiteral("Müşteriler"));
  EXPECT_EQ(book.sheets[1].name, QStringLiteral("Ürünler"));
  const XlsxSheet& s = book.sheets[0];
  const XlsxStyle* header = book.style(cellAt(s, 0, 0).style);
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(header->bold);
  // Only the low 24 bits are compared, which leaves out the alpha part of the colour.
  EXPECT_EQ(header->fontColor.rgb() & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(header->fillColor.rgb() & 0xFFFFFF, 0x0F766Eu);
  EXPECT_EQ(cellAt(s, 1, 0).type, XlsxCell::Type::text);
  EXPECT_EQ(cellAt(s, 1, 0).text, QStringLiteral("=HYPERLINK(\"http://x\")"));
  EXPECT_EQ(cellAt(s, 1, 1).number, 12.5);
  EXPECT_EQ(book.style(cellAt(s, 1, 1).style)->numFmtId, 2);
  EXPECT_EQ(book.style(cellAt(s, 1, 2).style)->numFmtId, 1);
  // The 40,000-character text is cut to the writer's limit rather than refused.
  EXPECT_EQ(cellAt(s, 2, 0).text.size(), XlsxWriter::kMaxTextLength);
  // Body text cells either have no style or a style that is not bold, unlike the header.
  EXPECT_FALSE(book.style(cellAt(s, 1, 0).style) && book.style(cellAt(s, 1, 0).style)->bold);
}

TEST(XlsxWriter, ARowPastTheSheetsLastFailsRatherThanCuttingTheFile) {
  XlsxWriter w;
  w.addSheet(QStringLiteral("A"));
  // The last allowed row index itself is accepted.
  EXPECT_NO_THROW(w.writeText(XlsxWriter::kMaxRowIndex, 0, QStringLiteral("son")));
  EXPECT_THROW(w.writeText(XlsxWriter::kMaxRowIndex + 1, 0, QStringLiteral("fazla")), XlsxError);
}

TEST(XlsxReader, PlacesCellsByReferenceAndReadsEveryCellType) {
  // Three shared strings: a plain one, a rich one made of runs, and one using escape sequences.
  const QByteArray shared =
      "<si><t>düz</t></si>"
      "<si><r><rPr><b/></rPr><t>kalın</t></r><r><t xml:space=\"preserve\"> ve ince</t></r><rPh><t>x</t></rPh></si>"
      "<si><t>satır_x000D_sonu _x005F_x</t></si>";
  const QByteArray styles =
      "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy hh:mm\"/></numFmts>"
      "<fonts count=\"1\"><font/></fonts><fills count=\"1\"><fill/></fills>"
      "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs>";
  // Row 2 is absent, so the file has four rows whose zero-based indexes are 0, 2, 3 and 4.
  const QByteArray sheet =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"D1\" t=\"s\"><v>1</v></c></row>"
      "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>2</v></c><c r=\"C3\"><v>42</v></c><c r=\"E3\"><v>1.5</v></c></row>"
      "<row r=\"4\"><c r=\"A4\"><f>SUM(C3:E3)</f><v>43.5</v></c><c r=\"B4\" t=\"str\"><f>A1&amp;\"x\"</f><v>düzx</v></c>"
      "<c r=\"C4\" t=\"b\"><v>1</v></c><c r=\"D4\" t=\"e\"><v>#DIV/0!</v></c>"
      "<c r=\"E4\" t=\"inlineStr\"><is><t>satır içi</t></is></c></row>"
      "<row r=\"5\"><c r=\"A5\" s=\"1\"><v>46084</v></c><c r=\"B5\" s=\"2\"><v>46084.5</v></c>"
      "<c r=\"C5\" t=\"d\"><v>2026-03-03T14:05:00</v></c><c r=\"D5\" s=\"1\"/></row>";
  const XlsxWorkbook book = readXlsx(buildZip(workbookParts(sheet, shared, styles)));
  ASSERT_EQ(book.sheets.size(), 1u);
  const XlsxSheet& s = book.sheets[0];
  ASSERT_EQ(s.rows.size(), 4u);
  // Gaps are kept: the second stored row has index 2, not 1.
  EXPECT_EQ(s.rows[1].index, 2);
  EXPECT_EQ(cellAt(s, 0, 0).text, QStringLiteral("düz"));
  EXPECT_EQ(cellAt(s, 0, 3).text, QStringLiteral("kalın ve ince"));
  EXPECT_FALSE(cellAt(s, 0, 1).hasValue());
  EXPECT_EQ(cellAt(s, 2, 1).text, QStringLiteral("satır\rsonu _x"));
  EXPECT_EQ(cellAt(s, 2, 2).type, XlsxCell::Type::number);
  // A whole number such as 42 is flagged as an integer; 1.5 in E3 is not.
  EXPECT_TRUE(cellAt(s, 2, 2).isInteger);
  EXPECT_FALSE(cellAt(s, 2, 4).isInteger);
  EXPECT_EQ(cellAt(s, 3, 0).number, 43.5);
  EXPECT_EQ(cellAt(s, 3, 1).text, QStringLiteral("düzx"));
  EXPECT_EQ(cellAt(s, 3, 2).type, XlsxCell::Type::boolean);
  EXPECT_EQ(cellAt(s, 3, 3).type, XlsxCell::Type::error);
  EXPECT_EQ(cellAt(s, 3, 4).text, QStringLiteral("satır içi"));
  EXPECT_EQ(cellAt(s, 4, 0).type, XlsxCell::Type::date);
  EXPECT_EQ(cellAt(s, 4, 0).date.date(), QDate(2026, 3, 3));
  // The fraction .5 of the serial number is half a day, so the time reads as 12:00.
  EXPECT_EQ(cellAt(s, 4, 1).date.time(), QTime(12, 0));
  // An ISO date-time text in a cell of type "d" gives the same day as serial 46084 in A5.
  EXPECT_EQ(cellAt(s, 4, 2).date.date(), QDate(2026, 3, 3));
  EXPECT_FALSE(cellAt(s, 4, 3).hasValue());

  const QByteArray sheet1904 = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c></row>";
  // The last argument switches the workbook to the other date epoch, where serial 0 is that
  // epoch's first day.
  const XlsxWorkbook b1904 = readXlsx(buildZip(workbookParts(sheet1904, {}, styles, QStringLiteral("S"), true)));
  EXPECT_EQ(cellAt(b1904.sheets[0], 0, 0).date.date(), QDate(1904, 1, 1));
}

TEST(XlsxReader, RefusesHostileAndBrokenFilesWithATurkishReason) {
  // Seventy MiB of spaces compress to almost nothing, so unpacking them overruns the size and
  // ratio caps.
  QByteArray bomb(70 * 1024 * 1024, ' ');
  QByteArray manyRows;
  for (int i = 1; i <= 60'000; ++i) manyRows += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"A" + QByteArray::number(i) + "\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
  // Nested entity declarations: the reader must refuse the DOCTYPE rather than expand the entity
  // references.
  const QByteArray laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;\">]>"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">"
      "<c r=\"A1\" t=\"inlineStr\"><is><t>&lol2;</t></is></c></row></sheetData></worksheet>";
  auto laughParts = workbookParts({});
  // Swaps the worksheet content of the fourth part for the entity document.
  laughParts[3].second = laughs;
  auto bombParts = workbookParts({});
  bombParts[3].second = "<worksheet><sheetData>" + bomb + "</sheetData></worksheet>";
  auto bombSheet = workbookParts({});
  // A smaller run of eight MiB of spaces in the sheet, which still compresses by a very large
  // ratio.
  bombSheet[3].second = "<worksheet><sheetData>" + QByteArray(8 * 1024 * 1024, ' ') + "</sheetData></worksheet>";
  std::vector<std::pair<QString, QByteArray>> tooMany = workbookParts({});
  // Adds 1001 extra entries beyond the workbook's own parts.
  for (int i = 0; i < 1001; ++i) tooMany.push_back({QStringLiteral("x/%1").arg(i), "x"});
  const QByteArray good = buildZip(workbookParts("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));

  struct Case {
    const char* what;
    QByteArray bytes;
  };
  const std::vector<Case> cases{
      {"empty", {}},
      {"text renamed", "Ad;Telefon\nAli;555\n"},
      {"renamed docx", buildZip({{QStringLiteral("word/document.xml"), "<w:document/>"}})},
      {"empty zip", QByteArray("PK\x05\x06", 4) + QByteArray(18, 0)},
      {"truncated", good.left(good.size() / 2)},
      {"zip bomb part", buildZip(bombParts)},
      {"zip bomb sheet", buildZip(bombSheet)},
      {"billion laughs", buildZip(laughParts)},
      {"shared string out of range",
       buildZip(workbookParts("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>", "<si><t>a</t></si>"))},
      {"column past XFD", buildZip(workbookParts("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"))},
      {"cell ref on another row", buildZip(workbookParts("<row r=\"1\"><c r=\"A2\"><v>1</v></c></row>"))},
      {"row past the last", buildZip(workbookParts("<row r=\"1048577\"><c><v>1</v></c></row>"))},
      {"60,000 rows", buildZip(workbookParts(manyRows))},
      {"malformed xml", buildZip(workbookParts("<row r=\"1\"><c r=\"A1\"><v>1</c></row>"))},
      {"too many entries", buildZip(tooMany)},
      {"over 20 MB", QByteArray(21 * 1024 * 1024, 'P')},
  };
  for (const Case& c : cases) {
    const QString error = readError(c.bytes);
    EXPECT_FALSE(error.isEmpty()) << c.what;
    // The error text must never contain expanded entity text.
    EXPECT_FALSE(error.contains(u"lollol")) << c.what;
  }
  EXPECT_TRUE(readError(good).isEmpty());
  // The size cap holds on its own, whatever the ratio allows.
  XlsxReadLimits noRatio;
  // Even with the ratio check effectively turned off, the 70 MiB part is still refused by the size
  // cap.
  noRatio.maxRatio = 1'000'000;
  EXPECT_FALSE(readError(buildZip(bombParts), noRatio).isEmpty());
}

TEST(XlsxReader, CellReferences) {
  struct Row {
    const char* ref;
    int row, column;
  };
  // Results are zero-based (row, column): Z9 gives row 8 and column 25, and XFD1048576 is the last
  // cell of a sheet.
  for (const Row& r : std::vector<Row>{{"A1", 0, 0}, {"Z9", 8, 25}, {"AA10", 9, 26}, {"XFD1048576", 1048575, 16383}}) {
    const auto p = parseCellReference(QString::fromLatin1(r.ref));
    ASSERT_TRUE(p) << r.ref;
    EXPECT_EQ(p->first, r.row) << r.ref;
    EXPECT_EQ(p->second, r.column) << r.ref;
  }
  // Refused in order: empty, letters only, digits only, row 0, a column past XFD, a row past
  // 1048576, digits before letters, trailing letters, and a non-ASCII letter.
  for (const char* bad : {"", "A", "1", "A0", "XFE1", "A1048577", "1A", "A1B", "Ş1"})
    EXPECT_FALSE(parseCellReference(QString::fromUtf8(bad))) << bad;
}

namespace {

// A workbook of several sheets, each given as its <sheetData> rows.
QByteArray sheetsWorkbook(const std::vector<std::pair<QString, QByteArray>>& sheets) {
  // Relationships from the workbook to its sheets, filled in the loop; relationship ids here live
  // in their own file, so rId1 can also appear in the package relationships.
  QByteArray rels =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  QByteArray list;
  std::vector<std::pair<QString, QByteArray>> parts{
      {QStringLiteral("_rels/.rels"),
       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
       "Target=\"xl/workbook.xml\"/></Relationships>"}};
  for (size_t i = 0; i < sheets.size(); ++i) {
    // Sheets, sheet ids and relationship ids are numbered from 1, so the first sheet is sheet1.xml
    // with id rId1.
    const QByteArray n = QByteArray::number(static_cast<qulonglong>(i + 1));
    rels += "<Relationship Id=\"rId" + n +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
            "Target=\"worksheets/sheet" + n + ".xml\"/>";
    // The sheet name is inserted into the XML as given.
    list += "<sheet name=\"" + sheets[i].first.toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    parts.push_back({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                     "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                     "<sheetData>" + sheets[i].second + "</sheetData></worksheet>"});
  }
  rels += "</Relationships>";
  parts.push_back({QStringLiteral("xl/_rels/workbook.xml.rels"), rels});
  parts.push_back({QStringLiteral("xl/workbook.xml"),
                   "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" +
                       list + "</sheets></workbook>"});
  return buildZip(parts);
}

// Digits that compress only a few times over, so no ratio limit stops them.
QByteArray digits(qsizetype n) {
  QByteArray out(n, '0');
  // A fixed seed makes every run produce the same digits.
  quint32 x = 12345;
  for (qsizetype i = 0; i < n; ++i) {
    // One linear congruential step; the digit is taken from the top eight bits modulo 10.
    x = x * 1664525u + 1013904223u;
    out[i] = static_cast<char>('0' + (x >> 24) % 10);
  }
  return out;
}

QByteArray oneCell(const QByteArray& text) {
  return "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
}

}  // namespace

TEST(XlsxReader, AGiantCellAndAManySheetsBombAreRefusedAndOnlyTheSheetAskedForIsRead) {
  // 32,767 is the largest text a cell may hold, as the error texts below state.
  const QByteArray fits = digits(32'767);
  const QByteArray giant = digits(1'000'000);
  struct Case {
    const char* what;
    QByteArray rows;
    // The expected error only has to appear inside the message, so a case passes whatever wording
    // surrounds it.
    QString error;  // a part of the reason; empty: read
  };
  const std::vector<Case> cases{
      {"a cell of 32,767 characters", oneCell(fits), {}},
      {"one more", oneCell(fits + "1"), QStringLiteral("en çok 32.767 karakter")},
      {"a giant inline cell", oneCell(giant), QStringLiteral("en çok 32.767 karakter")},
      {"a giant number", "<row r=\"1\"><c r=\"A1\"><v>" + giant + "</v></c></row>", QStringLiteral("en çok 32.767 karakter")},
      {"a giant formula text", "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>" + giant + "</v></c></row>",
       QStringLiteral("en çok 32.767 karakter")},
  };
  for (const Case& c : cases) {
    const QString error = readError(sheetsWorkbook({{QStringLiteral("Sayfa1"), c.rows}}));
    if (c.error.isEmpty()) EXPECT_TRUE(error.isEmpty()) << c.what << ": " << error.toStdString();
    else EXPECT_TRUE(error.contains(c.error)) << c.what << ": " << error.toStdString();
  }
  // The same cap applies to a shared string, which is checked as the shared table is read.
  const QString shared = readError(buildZip(workbookParts("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
                                                          "<si><t>" + giant + "</t></si>")));
  EXPECT_TRUE(shared.contains(u"en çok 32.767 karakter")) << shared.toStdString();

  // Twenty sheets of 600,000 characters each, every one within the cell cap: the whole passes
  // no part limit but the total; the one sheet an import asks for is read alone and whole.
  std::vector<std::pair<QString, QByteArray>> sheets{{QStringLiteral("Müşteriler"), oneCell("Ali")}};
  QByteArray bulky;
  // Twenty rows of 30,000 digits give each sheet 600,000 characters.
  for (int r = 1; r <= 20; ++r)
    bulky += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\" t=\"inlineStr\"><is><t>" +
             digits(30'000) + "</t></is></c></row>";
  for (int i = 0; i < 20; ++i) sheets.push_back({QStringLiteral("Bomba%1").arg(i), bulky});
  const QByteArray bomb = sheetsWorkbook(sheets);
  XlsxReadLimits small;
  // With 21 sheets and about 12 million characters in all, a 4 MiB total cap refuses reading the
  // whole workbook.
  small.maxTotalBytes = 4 * 1024 * 1024;
  EXPECT_TRUE(readError(bomb, small).contains(u"izin verilenden çok büyüyor"));
  XlsxReadLimits fewChars;
  // Two million characters is fewer than the bulky sheets hold together, so the text-total check
  // fails instead.
  fewChars.maxTextChars = 2'000'000;
  EXPECT_TRUE(readError(bomb, fewChars).contains(u"metinler izin verilenden çok büyük"));
  // Naming the small sheet makes the reader skip the twenty bulky sheets, so the 4 MiB cap is
  // never reached.
  const XlsxWorkbook one = readXlsx(bomb, small, QStringLiteral("Müşteriler"));
  ASSERT_EQ(one.sheets.size(), 1u);
  EXPECT_EQ(one.sheets[0].name, "Müşteriler");
  EXPECT_EQ(cellAt(one.sheets[0], 0, 0).text, "Ali");
  // A name no sheet has reads the first.
  EXPECT_EQ(readXlsx(bomb, small, QStringLiteral("Ürünler")).sheets.at(0).name, "Müşteriler");
}

TEST(XlsxReader, TheRowLimitHoldsForTheSheetReadAndNamesIt) {
  QByteArray many;
  // One hundred twenty rows, each with a single number cell.
  for (int i = 1; i <= 120; ++i)
    many += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"A" + QByteArray::number(i) + "\"><v>1</v></c></row>";
  const QByteArray book = sheetsWorkbook({{QStringLiteral("Müşteriler"), oneCell("Ali")}, {QStringLiteral("Hareketler"), many}});
  XlsxReadLimits limits;
  limits.maxRows = 100;
  const QString all = readError(book, limits);
  // The message names the sheet in Turkish quotation marks and states the limit of 100.
  EXPECT_TRUE(all.contains(u"“Hareketler”")) << all.toStdString();
  EXPECT_TRUE(all.contains(u"100")) << all.toStdString();
  EXPECT_EQ(readXlsx(book, limits, QStringLiteral("Müşteriler")).sheets.at(0).rows.size(), 1u);
}

TEST(XlsxReader, RowsComeOneByOneAndTheReadStopsAtTheFirstLimitCrossed) {
  QByteArray rows;
  QByteArray shared;
  for (int i = 1; i <= 120; ++i) {
    // Column A takes shared string i % 4 and column B holds i, so row 3 gives index 3, Ümit, and
    // B3 is 3.
    rows += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"A" + QByteArray::number(i) + "\" t=\"s\"><v>" +
            QByteArray::number(i % 4) + "</v></c><c r=\"B" + QByteArray::number(i) + "\"><v>" + QByteArray::number(i) +
            "</v></c></row>";
  }
  for (const char* text : {"Ali", "Ayşe", "Çağrı", "Ümit"}) shared += QByteArray("<si><t>") + text + "</t></si>";
  const QByteArray book = buildZip(workbookParts(rows, shared, {}, QStringLiteral("Müşteriler")));

  // The same rows as the whole read gives, in order, each handed over as it is read.
  const XlsxWorkbook whole = readXlsx(book);
  std::vector<std::pair<int, QString>> streamed;
  // Each row is moved into the callback as soon as it is parsed, with no workbook built up.
  readXlsxRows(book, QStringLiteral("Müşteriler"), [&](XlsxRow&& row) {
    streamed.emplace_back(row.index, row.cell(0)->text + u'|' + row.cell(1)->text);
  });
  ASSERT_EQ(streamed.size(), whole.sheets.at(0).rows.size());
  for (std::size_t i = 0; i < streamed.size(); ++i) {
    const XlsxRow& row = whole.sheets[0].rows[i];
    EXPECT_EQ(streamed[i], std::make_pair(row.index, row.cell(0)->text + u'|' + row.cell(1)->text));
  }
  EXPECT_EQ(streamed[2].second, "Ümit|3");

  // Past the row limit the read fails at the first row too many, not after the sheet.
  XlsxReadLimits fewRows;
  fewRows.maxRows = 100;
  int handed = 0;
  EXPECT_THROW(readXlsxRows(book, QStringLiteral("Müşteriler"), [&](XlsxRow&&) { ++handed; }, fewRows), XlsxError);
  // The callback has received exactly 100 rows when the 101st row throws.
  EXPECT_EQ(handed, 100);

  // The shared texts are bounded in count and in bytes; within both they read.
  struct Case {
    qint64 strings, bytes;
    const char* error;  // empty: read
  };
  const Case cases[] = {
      {4, 21, ""},  // "AliAyşeÇağrıÜmit" is 21 bytes of UTF-8
      {3, 1000, "çok fazla metin var (en çok 3)"},
      {1000, 20, "metinler izin verilenden çok büyük"},
  };
  for (const Case& c : cases) {
    XlsxReadLimits limits;
    limits.maxSharedStrings = c.strings;
    limits.maxSharedStringBytes = c.bytes;
    const QString error = readError(book, limits);
    // An empty expected error means the read must succeed; otherwise the message must contain it.
    EXPECT_TRUE(QByteArray(c.error).isEmpty() ? error.isEmpty() : error.contains(QString::fromUtf8(c.error)))
        << c.strings << " " << c.bytes << ": " << error.toStdString();
  }
}

TEST(XlsxWriter, EmptyTextsAreEmptyTextCellsAndTextColumnsCarryTheirNote) {
  XlsxWriter w;
  w.addSheet(QStringLiteral("Müşteriler"));
  // Column 1 is formatted as text before any cell is written.
  w.setColumnFormat(1, CellFormat::text);
  w.writeHeaderRow({QStringLiteral("Ad"), QStringLiteral("Telefon")});
  // A note is attached to the header cell of the text column.
  w.writeComment(0, 1, QStringLiteral("metin"));
  w.writeText(1, 0, QStringLiteral("Ali"));
  // An empty string is stored as an empty text cell rather than dropped.
  w.writeText(1, 1, QString());
  // NaN has no numeric form in a cell, and it reads back as an empty text cell like the empty
  // string.
  w.writeNumber(1, 2, std::nan(""));
  // A Unicode noncharacter must survive the round trip unchanged.
  w.writeText(1, 3, QStringLiteral("\uFDD0"));
  const XlsxWorkbook book = readXlsx(w.save());
  const XlsxSheet& s = book.sheets.at(0);
  for (int column : {1, 2}) {
    const XlsxCell& c = cellAt(s, 1, column);
    EXPECT_EQ(c.type, XlsxCell::Type::text) << column;
    EXPECT_TRUE(c.text.isEmpty()) << column;
  }
  EXPECT_EQ(cellAt(s, 1, 0).text, "Ali");
  EXPECT_EQ(cellAt(s, 1, 3).text, QStringLiteral("\uFDD0"));
}

// A number is stored in the shortest form that reads back as it: 88.76, not the
// 88.76000000000001 that sixteen significant digits give.
TEST(XlsxWriter, NumbersAreStoredInTheirShortestForm) {
  const std::vector<std::pair<double, QString>> cases{
      {88.76, "88.76"}, {72015.23, "72015.23"}, {0.1, "0.1"}, {-1250.5, "-1250.5"}, {3, "3"},
      {1e-7, "1e-07"}, {195.1, "195.1"}, {1.0 / 3, "0.3333333333333333"}};
  XlsxWriter w;
  w.addSheet(QStringLiteral("Sayfa"));
  // The first number is written before the empty text in the same row and the rest after it, so
  // writing that text must not change how later numbers are stored.
  w.writeNumber(0, 0, cases[0].first);
  w.writeText(0, 1, QString());  // an empty text in the same sheet stays an empty text
  for (int i = 1; i < static_cast<int>(cases.size()); ++i) w.writeNumber(i, 0, cases[static_cast<size_t>(i)].first);
  const XlsxWorkbook book = readXlsx(w.save());
  ASSERT_EQ(book.sheets.size(), 1u);
  for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
    const XlsxCell& c = cellAt(book.sheets[0], i, 0);
    EXPECT_EQ(c.type, XlsxCell::Type::number);
    EXPECT_EQ(c.text, cases[static_cast<size_t>(i)].second);
    // Exact equality with the double: the short text must read back to the very same value.
    EXPECT_EQ(c.number, cases[static_cast<size_t>(i)].first);
  }
  EXPECT_EQ(cellAt(book.sheets[0], 0, 1).type, XlsxCell::Type::text);
  EXPECT_EQ(cellAt(book.sheets[0], 0, 1).text, QString());
}

// A Turkish desktop's locale writes a decimal comma wherever the C library prints a number:
// the workbook holds points all the same, in cells, column widths and page margins, and every
// amount reads back to the kuruş. As the application starts there, and with the C library's
// locale wholly Turkish (the writer holds by itself).
TEST(XlsxWriter, NumbersKeepTheirPointUnderATurkishLocale) {
  // Runs once under the locale set up the way the application starts and once under plain tr_TR,
  // skipping the test if the locale is not installed.
  for (const ScopedCLocale::Start start : {ScopedCLocale::Start::pinned, ScopedCLocale::Start::raw}) {
    SCOPED_TRACE(start == ScopedCLocale::Start::pinned ? "as the application starts" : "raw tr_TR");
    QByteArray bytes;
    {
      // The locale lasts only for this block, so the checks below run after it has been restored.
      const ScopedCLocale turkish("tr_TR.UTF-8", start);
      if (!turkish.available()) GTEST_SKIP() << "tr_TR.UTF-8 is not generated (scripts/install-deps generates it)";
      XlsxWriter w;
      w.addSheet(QStringLiteral("Müşteriler"));
      // A fractional column width is one more number written through the C library's formatting.
      w.setColumnWidth(0, 9.5);
      w.writeNumber(0, 0, 1080.83);
      w.writeNumber(1, 0, 12.5);
      w.writeNumber(2, 0, 144.25);
      w.writeInteger(3, 0, 1250);
      bytes = w.save();
    }
    // Reads the raw sheet XML to check how the numbers are written, not only what the reader makes
    // of them.
    const QByteArray sheet = zipEntry(bytes, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(sheet.contains("<v>1080.83</v>")) << sheet.toStdString();
    EXPECT_FALSE(sheet.contains(",")) << sheet.toStdString();  // no number of the sheet has a comma
    const XlsxWorkbook book = readXlsx(bytes);
    ASSERT_EQ(book.sheets.size(), 1u);
    const std::pair<int, double> expected[] = {{0, 1080.83}, {1, 12.5}, {2, 144.25}, {3, 1250}};
    for (const auto& [row, value] : expected) {
      const XlsxCell& c = cellAt(book.sheets[0], row, 0);
      EXPECT_EQ(c.type, XlsxCell::Type::number) << row;
      EXPECT_EQ(c.number, value) << row;
    }
  }
}
