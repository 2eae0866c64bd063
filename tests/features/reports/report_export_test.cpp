/*
 * Checks the report export in three ways: the PDF is written to a temporary file and turned into
 * text by the external pdftotext tool, then searched for expected strings; the file name helper is
 * checked on a fixed timestamp; and the xlsx bytes are opened with libzip and parsed with
 * QXmlStreamReader into a Workbook. readBack is the shared path for every workbook test: entry
 * reads one archive member, unescape undoes the _xHHHH_ escapes, and each cell becomes a (type,
 * value) pair. The assertions then cover sheet order, cell types, rounding of amounts and styles.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "features/reports/application/report_export.h"
#include "core/text/formatters.h"
#include "test_support.h"

using namespace zentrova;

namespace {

// Fills every field. The product names look like a formula ("=SUM(A1)"), like markup ("Peynir
// <b>") and like a leading plus with a control character, so the tests can show that each comes
// back as plain text. totalDebt is fractional so the currency check sees decimals.
ReportExportData sample() {
  ReportExportData d;
  d.periodLabel = "Bu Ay";
  d.startLabel = "01.03.2026";
  d.endLabel = "10.03.2026";
  d.totalDebt = 1234.5;
  d.debtorCount = 3;
  d.totalCollection = 200;
  d.collectionCount = 2;
  d.netChange = 1034.5;
  d.transactionCount = 7;
  d.netProfit = 900;
  d.cashSalesRevenue = 700;
  d.topProductsByRevenue = {{"=SUM(A1)", 3, "adet", 300}, {"Peynir <b>", 2.5, "kg", 250}};
  d.paymentBreakdown = {{"Nakit", 600}, {"Kart", 100}};
  d.topProfitProducts = {{"+Çay\x01", 3, "adet", 45}};
  d.outOfStockCount = 1;
  d.criticalStockCount = 2;
  d.lowStockCount = 3;
  d.overstockCount = 4;
  return d;
}

// Every call writes to the same r.pdf in dir, overwriting the last one. pdftotext runs with
// -layout and "-" so the text arrives on standard output. If the tool cannot be started or takes
// more than 10 s, the returned text is empty and the later contains checks fail.
QString pdfText(const QByteArray& pdf, const QString& dir) {
  const QString path = dir + "/r.pdf";
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(pdf);
  f.close();
  QProcess p;
  p.start("pdftotext", {"-layout", path, "-"});
  EXPECT_TRUE(p.waitForFinished(10000));
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The first render uses a profile with no name set. The second clears all three lists and names
// the business, so each empty section should print the empty notice once (three in all), while the
// summary and stock sections still appear.
TEST(ReportPdf, HeaderTablesAndEmptySections) {
  zentrova::testing::TempDir dir;
  const pdf::Fonts fonts = pdf::Fonts::load();
  BusinessProfile profile;
  const QDateTime now(QDate(2026, 3, 10), QTime(9, 7));
  const QString full = pdfText(buildReportDocument(sample(), profile, now).toPdf(fonts), dir.path());
  EXPECT_TRUE(full.contains("İşletmem"));  // no name set
  EXPECT_TRUE(full.contains("Rapor: Bu Ay"));
  EXPECT_TRUE(full.contains("01.03.2026 - 10.03.2026"));
  EXPECT_TRUE(full.contains("Oluşturulma: 10.03.2026 09:07"));
  EXPECT_TRUE(full.contains("Toplam Veresiye (3 müşteri)"));
  EXPECT_TRUE(full.contains("=SUM(A1)"));
  EXPECT_TRUE(full.contains("Peynir <b>"));  // plain text, not markup
  EXPECT_TRUE(full.contains("3 adet"));
  EXPECT_TRUE(full.contains("2,5 kg"));
  EXPECT_TRUE(full.contains(Formatters::currency(1234.5)));  // amounts in full, never masked
  EXPECT_FALSE(full.contains("Bu dönemde veri yok."));

  ReportExportData empty = sample();
  empty.topProductsByRevenue.clear();
  empty.topProfitProducts.clear();
  empty.paymentBreakdown.clear();
  profile.businessName = "Kardeşler Market";
  const QString blank = pdfText(buildReportDocument(empty, profile, now).toPdf(fonts), dir.path());
  EXPECT_TRUE(blank.contains("Kardeşler Market"));
  EXPECT_EQ(blank.count("Bu dönemde veri yok."), 3);
  EXPECT_TRUE(blank.contains("Genel Özet"));
  EXPECT_TRUE(blank.contains("Fazla Stok"));
}

// Seconds are dropped: 09:07:59 gives "0907". The extension is appended as given, dot included.
TEST(ReportFileName, TimestampedNames) {
  const QDateTime at(QDate(2026, 1, 5), QTime(9, 7, 59));
  EXPECT_EQ(reportFileName(at, ".pdf"), "rapor_20260105_0907.pdf");
  EXPECT_EQ(reportFileName(at, ".xlsx"), "rapor_20260105_0907.xlsx");
}

// --- reading a workbook back ---

struct Workbook {
  // Names in the order of the sheet elements in workbook.xml, which is also the order in which
  // readBack opens sheet1.xml, sheet2.xml and so on.
  QStringList sheets;
  QMap<QString, QList<QList<QPair<QString, QString>>>> cells;  // sheet → rows → (type, value)
  QMap<QString, QList<int>> styles;                            // sheet → style index per cell of row 1
  // Raw XML is kept so tests can look for substrings such as fills, fonts and column widths.
  QString stylesXml;
  QMap<QString, QString> sheetXml;
};

QByteArray entry(zip_t* z, const char* name) {
  zip_stat_t st;
  if (zip_stat(z, name, 0, &st) != 0) return {};
  zip_file_t* f = zip_fopen(z, name, 0);
  QByteArray out(static_cast<qsizetype>(st.size), '\0');
  zip_fread(f, out.data(), st.size);
  zip_fclose(f);
  return out;
}

QString unescape(QString s) {
  // The format writes control characters as _xHHHH_.
  static const QRegularExpression re("_x([0-9A-Fa-f]{4})_");
  // Copies the text between matches and puts in the decoded character for each match. For example
  // "a_x0001_b" becomes "a", U+0001, "b", which is how "+Çay\x01" can compare equal after reading
  // back.
  QString out;
  qsizetype last = 0;
  for (auto it = re.globalMatch(s); it.hasNext();) {
    const auto m = it.next();
    out += s.mid(last, m.capturedStart() - last) + QChar(m.captured(1).toUShort(nullptr, 16));
    last = m.capturedEnd();
  }
  return out + s.mid(last);
}

// The buffer source does not copy or free bytes, so bytes must outlive the archive; it does,
// because the archive is closed before returning. Shared strings are read first because sheet
// cells of type "s" refer to them by index.
Workbook readBack(const QByteArray& bytes) {
  Workbook wb;
  zip_error_t err;
  zip_source_t* src = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &err);
  zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &err);
  EXPECT_TRUE(z);
  if (!z) return wb;
  QStringList shared;
  QXmlStreamReader sst(entry(z, "xl/sharedStrings.xml"));
  QString current;
  while (!sst.atEnd()) {
    sst.readNext();
    // A shared string may have several t runs. They are joined per si element and unescaped once,
    // at the si end.
    if (sst.isStartElement() && sst.name() == u"si") current.clear();
    if (sst.isStartElement() && sst.name() == u"t") current += sst.readElementText();
    if (sst.isEndElement() && sst.name() == u"si") shared << unescape(current);
  }
  QXmlStreamReader book(entry(z, "xl/workbook.xml"));
  while (!book.atEnd())
    if (book.readNext() == QXmlStreamReader::StartElement && book.name() == u"sheet")
      wb.sheets << book.attributes().value("name").toString();
  wb.stylesXml = QString::fromUtf8(entry(z, "xl/styles.xml"));
  for (int i = 0; i < wb.sheets.size(); ++i) {
    // Assumes the worksheet files are numbered in the order the sheets appear in workbook.xml.
    const QByteArray xml = entry(z, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1).toUtf8().constData());
    wb.sheetXml[wb.sheets[i]] = QString::fromUtf8(xml);
    QXmlStreamReader r(xml);
    auto& rows = wb.cells[wb.sheets[i]];
    QString type;
    int style = 0;
    while (!r.atEnd()) {
      r.readNext();
      // Each row start opens an empty row, and later cells go to rows.last(). A cell before any
      // row would find no last row.
      if (r.isStartElement() && r.name() == u"row") rows.append(QList<QPair<QString, QString>>());
      if (r.isStartElement() && r.name() == u"c") {
        type = r.attributes().value("t").toString();
        style = r.attributes().value("s").toInt();
        // A row count of 1 means the reader is inside the header row, so only header styles are
        // collected. A missing s attribute reads as 0, the default style.
        if (rows.size() == 1) wb.styles[wb.sheets[i]].append(style);
      }
      // Formulas are recorded as their own pair type, so the workbook test can show that no cell
      // anywhere carries one.
      if (r.isStartElement() && r.name() == u"f") rows.last().append({"formula", r.readElementText()});
      if (r.isStartElement() && r.name() == u"is") {
        QString inlineText;
        // Reads up to the closing is element and joins its t texts, so an inline string becomes a
        // single "s" pair.
        while (!(r.isEndElement() && r.name() == u"is") && !r.atEnd()) {
          r.readNext();
          if (r.isStartElement() && r.name() == u"t") inlineText += r.readElementText();
        }
        rows.last().append({"s", unescape(inlineText)});
      }
      if (r.isStartElement() && r.name() == u"v") {
        const QString v = r.readElementText();
        // A missing t attribute means a number and is recorded as "n". Type "s" is replaced by the
        // shared string at that index; an index out of range gives an empty string.
        rows.last().append({type.isEmpty() ? "n" : type, type == "s" ? shared.value(v.toInt()) : v});
      }
    }
  }
  // After a successful open the archive owns the source, so closing the archive releases both.
  zip_close(z);
  return wb;
}

// The summary has a header row and ten value rows. Each product sheet has a header plus one row
// per product. The stock sheet has a header plus four count rows.
TEST(ReportWorkbook, FiveSheetsInOrderWithStyledHeadersAndNumbers) {
  const Workbook wb = readBack(buildReportExcel(sample()));
  EXPECT_EQ(wb.sheets, (QStringList{"Özet", "En Çok Satan Ürünler", "En Kârlı Ürünler", "Ödeme Yöntemi Dağılımı", "Stok Durumu"}));
  const auto& summary = wb.cells["Özet"];
  ASSERT_EQ(summary.size(), 11);
  EXPECT_EQ(summary[0], (QList<QPair<QString, QString>>{{"s", "Alan"}, {"s", "Değer"}}));
  EXPECT_EQ(summary[2][1], qMakePair(QString("s"), QString("01.03.2026 - 10.03.2026")));
  EXPECT_EQ(summary[4][1].first, "s");  // every summary value is text

  const auto& top = wb.cells["En Çok Satan Ürünler"];
  ASSERT_EQ(top.size(), 3);
  // Names that look like formulas or markup stay strings and read back unchanged.
  EXPECT_EQ(top[1][0], qMakePair(QString("s"), QString("=SUM(A1)")));
  EXPECT_EQ(top[1][1], qMakePair(QString("n"), QString("3")));
  EXPECT_EQ(top[2][0], qMakePair(QString("s"), QString("Peynir <b>")));
  EXPECT_EQ(top[2][1], qMakePair(QString("n"), QString("2.5")));
  EXPECT_EQ(top[2][3], qMakePair(QString("n"), QString("250")));
  EXPECT_EQ(wb.cells["En Kârlı Ürünler"][1][0], qMakePair(QString("s"), QString("+Çay\x01")));
  const auto& stock = wb.cells["Stok Durumu"];
  // Row 4 of the stock sheet holds the fourth count. Sample sets overstockCount to 4, and the
  // other counts are 1, 2 and 3.
  EXPECT_EQ(stock[4][1], qMakePair(QString("n"), QString("4")));
  for (const auto& sheet : wb.cells)
    for (const auto& row : sheet)
      for (const auto& cell : row) EXPECT_NE(cell.first, "formula");

  // Header cells share one style: bold white on #0F766E; numbers carry 0.00 and 0.
  EXPECT_TRUE(wb.stylesXml.contains("FF0F766E"));
  EXPECT_TRUE(wb.stylesXml.contains("FFFFFFFF"));
  EXPECT_TRUE(wb.stylesXml.contains("<b/>"));
  EXPECT_TRUE(wb.stylesXml.contains("numFmtId=\"2\""));  // built-in "0.00"
  EXPECT_TRUE(wb.stylesXml.contains("numFmtId=\"1\""));  // built-in "0"
  EXPECT_TRUE(wb.sheetXml["Özet"].contains("width=\"26.7109375\""));  // 26 characters
  const QList<int> headerStyles = wb.styles["Stok Durumu"];
  ASSERT_EQ(headerStyles.size(), 2);
  // Style 0 is the default, so a header style above 0 shows the header cells got a style of their
  // own.
  EXPECT_GT(headerStyles[0], 0);
  EXPECT_EQ(headerStyles[0], headerStyles[1]);
}

// A sum kept in binary ("72015.23000000001") is written as shown, to the kuruş; a quantity is
// not an amount and keeps its value.
TEST(ReportWorkbook, EveryAmountCellIsAWholeKurus) {
  // Traced values: 0.1 + 0.2 is 0.30000000000000004 in binary and must read "0.3"; 1.005 is stored
  // just under 1.005 and must still read "1.01"; -0.004 must equal zero. The quantity 0.125 must
  // keep all three decimals.
  ReportExportData d = sample();
  d.topProductsByRevenue = {{"Çay", 0.125, "kg", 0.1 + 0.2}, {"Peynir", 3, "kg", 1.005}};
  d.topProfitProducts = {{"Zeytin", 1, "kg", 88.76000000000001}};
  d.paymentBreakdown = {{"Nakit", 72015.23000000001}, {"Kart", -0.004}};
  const Workbook wb = readBack(buildReportExcel(d));
  // An optional minus, whole digits and at most two decimals. Any longer binary tail fails the
  // match.
  const QRegularExpression kurus("^-?\\d+(\\.\\d{1,2})?$");
  const QList<QPair<QString, int>> amountColumns{
      {"En Çok Satan Ürünler", 3}, {"En Kârlı Ürünler", 3}, {"Ödeme Yöntemi Dağılımı", 1}};
  for (const auto& [sheet, column] : amountColumns) {
    const auto& rows = wb.cells[sheet];
    // Starts at row 1 to skip the header.
    for (int r = 1; r < rows.size(); ++r) {
      ASSERT_EQ(rows[r][column].first, "n") << sheet.toStdString() << " row " << r;
      EXPECT_TRUE(kurus.match(rows[r][column].second).hasMatch())
          << sheet.toStdString() << " row " << r << ": " << rows[r][column].second.toStdString();
    }
  }
  EXPECT_EQ(wb.cells["Ödeme Yöntemi Dağılımı"][1][1].second, "72015.23");
  EXPECT_EQ(wb.cells["Ödeme Yöntemi Dağılımı"][2][1].second.toDouble(), 0.0);
  EXPECT_EQ(wb.cells["En Çok Satan Ürünler"][1][3].second, "0.3");
  EXPECT_EQ(wb.cells["En Çok Satan Ürünler"][2][3].second, "1.01");
  EXPECT_EQ(wb.cells["En Kârlı Ürünler"][1][3].second, "88.76");
  EXPECT_EQ(wb.cells["En Çok Satan Ürünler"][1][1].second.toDouble(), 0.125);
}

// A quantity cell holds the quantity as the report shows it and keeps its third decimal on
// screen: not the two of an amount's "0.00".
TEST(ReportWorkbook, AQuantityCellKeepsEveryDecimalTheReportShows) {
  // 3.2550000000000003 must come back as "3.255". B2 is the quantity of the first product row. If
  // it has no s attribute straight after r, it is in General format and not the amounts' 0.00,
  // which would hide the third decimal.
  ReportExportData d = sample();
  d.topProductsByRevenue = {{"Pirinç", 3.2550000000000003, "kg", 65.1}};
  const Workbook wb = readBack(buildReportExcel(d));
  EXPECT_EQ(wb.cells["En Çok Satan Ürünler"][1][1], qMakePair(QString("n"), QString("3.255")));
  EXPECT_FALSE(wb.sheetXml["En Çok Satan Ürünler"].contains(QRegularExpression("<c r=\"B2\" s=\"")))
      << "General, not 0.00: " << wb.sheetXml["En Çok Satan Ürünler"].toStdString();
}

// Sheets stay in place even when their lists are empty. The stock sheet keeps its header and four
// rows because its counts are not lists.
TEST(ReportWorkbook, EmptyListsLeaveHeaderOnlySheets) {
  ReportExportData d = sample();
  d.topProductsByRevenue.clear();
  d.topProfitProducts.clear();
  d.paymentBreakdown.clear();
  const Workbook wb = readBack(buildReportExcel(d));
  ASSERT_EQ(wb.sheets.size(), 5);
  EXPECT_EQ(wb.cells["En Çok Satan Ürünler"].size(), 1);
  EXPECT_EQ(wb.cells["En Kârlı Ürünler"].size(), 1);
  EXPECT_EQ(wb.cells["Ödeme Yöntemi Dağılımı"].size(), 1);
  EXPECT_EQ(wb.cells["Stok Durumu"].size(), 5);
}

}  // namespace
