/*
 * Tests how spreadsheet import turns workbook cells into customer and product rows. The first
 * tests check single cells: text is trimmed, numbers are read in the Turkish style, and phones and
 * barcodes that Excel stored as numbers are restored with an "unchecked" flag. The next tests
 * build small workbooks in memory from inline-string row XML with buildZip and workbookParts, and
 * parse them with parseImportWorkbook for each ImportKind. Other cases read back a backup made by
 * buildBackupExcel and an empty template. The last test writes parsed prices through
 * ProductRepository and compares the stored amounts with what the preview showed.
 */
#include "features/settings/data/import_rows.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/text/price_input.h"
#include "features/customers/ledger_fixture.h"
#include "features/settings/data/backup_workbooks.h"
#include "zip_fixture.h"

using namespace zentrova;
using namespace zentrova::xlsx;
using zentrova::testing::buildZip;
using zentrova::testing::workbookParts;

namespace {

// Builds a text-typed cell. Only the type and the text are set, so every other field keeps its
// default.
XlsxCell textCell(const QString& t) {
  XlsxCell c;
  c.type = XlsxCell::Type::text;
  c.text = t;
  return c;
}
// The integer flag decides how a number reads back as text: 12 with the flag off gives "12,0", and
// with it on gives "12".
XlsxCell numberCell(double v, bool integer) {
  XlsxCell c;
  c.type = XlsxCell::Type::number;
  c.number = v;
  c.isInteger = integer;
  return c;
}
// Wraps the given row XML into a workbook with one sheet, "Sayfa1" unless a name is given. The two
// empty arguments pass to workbookParts unchanged.
QByteArray sheetWorkbook(const QByteArray& rows, const QString& name = QStringLiteral("Sayfa1")) {
  return buildZip(workbookParts(rows, {}, {}, name));
}
// Builds an inline-string cell at the given reference. The text is concatenated as it is, so it
// must not hold XML markup characters.
QByteArray inl(const char* ref, const char* text) {
  return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

}  // namespace

// Each case pairs a cell with the text and the number expected from it. A point before three
// digits is grouping, so "1.250" gives 1250, while "1.25" gives 1.25. "1,234.56" keeps its text
// but reads as 0, because a comma cannot group digits in front of a decimal point. Number cells
// come back as text with a comma decimal mark.
TEST(ImportRows, CellTextAndNumberRules) {
  struct Case {
    std::optional<XlsxCell> cell;
    QString text;
    double number;
  };
  const std::vector<Case> cases{
      {std::nullopt, "", 0},
      {textCell("  Ali  "), "Ali", 0},
      // Invisible format characters a CSV export or a web page left in go.
      {textCell(QStringLiteral("\u20600012")), "0012", 12},
      {textCell(QStringLiteral("\u2060 12,5\u200B\uFEFF")), "12,5", 12.5},
      {textCell(QStringLiteral("\u200EAyşe\u2060")), "Ayşe", 0},
      {textCell("12,5"), "12,5", 12.5},
      {textCell("1.250,00"), "1.250,00", 1250},
      {textCell("1.25"), "1.25", 1.25},
      {textCell("1.250"), "1.250", 1250},
      {textCell("₺12,50"), "₺12,50", 12.5},
      {textCell("1,234.56"), "1,234.56", 0},
      {textCell("elma"), "elma", 0},
      {textCell("NaN"), "NaN", 0},
      {textCell("Infinity"), "Infinity", 0},
      {textCell("1e999"), "1e999", 0},
      {textCell("-3e2"), "-3e2", -300},
      {numberCell(12, false), "12,0", 12},
      {numberCell(12, true), "12", 12},
      {numberCell(2.5, false), "2,5", 2.5},
  };
  for (const Case& c : cases) {
    // Points at the case's cell, or passes nullptr so the reader's null path is exercised by the
    // first case.
    const XlsxCell* cell = c.cell ? &*c.cell : nullptr;
    // The expected text is streamed out so a failure names its case.
    EXPECT_EQ(importCellText(cell), c.text) << c.text.toStdString();
    EXPECT_EQ(importCellDouble(cell), c.number) << c.text.toStdString();
  }
}

// Row 1 is a header and is skipped. Row 3 has a blank name and is dropped even though B3 holds
// "555". Row 4 does not exist. That leaves Ali and Su. The sheet is named "Liste", not after
// either kind, so the first sheet is the one read.
TEST(ImportRows, ReadsTheKindsSheetOrTheFirstSkippingTheHeaderAndNamelessRows) {
  const QByteArray rows = "<row r=\"1\">" + inl("A1", "Ad") + "</row>" +
                          "<row r=\"2\">" + inl("A2", "Ali") + inl("C2", "not") + "</row>" +
                          "<row r=\"3\">" + inl("A3", "   ") + inl("B3", "555") + "</row>" +
                          "<row r=\"5\">" + inl("A5", "Su") + "<c r=\"B5\"><v>7.5</v></c>" + inl("C5", "3,5") + "</row>";
  const QByteArray other = sheetWorkbook(rows, QStringLiteral("Liste"));
  // As customers, column C is the note, which is why Ali's "not" lands there. Ali has no phone
  // because B2 is missing.
  const ImportRows customers = parseImportWorkbook(other, ImportKind::customer);
  ASSERT_EQ(customers.customers.size(), 2u);
  EXPECT_EQ(customers.customers[0].name, "Ali");
  EXPECT_FALSE(customers.customers[0].phone);
  EXPECT_EQ(customers.customers[0].note, QStringLiteral("not"));
  // As products, column B is the price and column C the stock. Su's B5 is a real number cell
  // (7.5), and its C5 is the text "3,5", which reads as 3.5.
  const ImportRows products = parseImportWorkbook(other, ImportKind::product);
  ASSERT_EQ(products.products.size(), 2u);
  // Ali's row has no price cell, so the price is 0, the unit falls back to "adet", and no category
  // is set.
  EXPECT_EQ(products.products[0].price, 0);
  EXPECT_EQ(products.products[0].unit, "adet");
  EXPECT_FALSE(products.products[0].category);
  EXPECT_EQ(products.products[1].price, 7.5);
  EXPECT_EQ(products.products[1].stock, 3.5);

  // A full backup reads back through its own sheets; "Hizmet mi" is not read.
  Customer c;
  c.name = "Ayşe";
  c.phone = "0532";
  c.balance = 40;
  Product p;
  p.name = "Tamir";
  p.price = 100;
  p.isService = true;
  p.barcode = "869";
  // The backup holds one customer and one product. Its phone, price and barcode must survive a
  // round trip through the import reader.
  const QByteArray backup = buildBackupExcel(CustomerList{c}, ProductList{p}, {}, {});
  const ImportRows back = parseImportWorkbook(backup, ImportKind::customer);
  ASSERT_EQ(back.customers.size(), 1u);
  EXPECT_EQ(back.customers[0].phone, QStringLiteral("0532"));
  EXPECT_FALSE(back.customers[0].note);
  const ImportRows backProducts = parseImportWorkbook(backup, ImportKind::product);
  ASSERT_EQ(backProducts.products.size(), 1u);
  EXPECT_EQ(backProducts.products[0].price, 100);
  EXPECT_EQ(backProducts.products[0].barcode, QStringLiteral("869"));

  // A template that holds only header rows imports no customers.
  EXPECT_TRUE(parseImportWorkbook(buildCustomerImportTemplate(), ImportKind::customer).customers.empty());
  // Plain CSV bytes are not a zip workbook, so parsing throws rather than returning empty rows.
  EXPECT_THROW(parseImportWorkbook("Ad;Telefon\n", ImportKind::customer), XlsxError);
}

// A price past the kuruş is told of; a formula's float noise around a kuruş is not.
TEST(ImportRows, OnlyAPriceReallyPastTheKurusCarriesItsReading) {
  // B2 is float noise around 12.30, and B3 has a real third decimal.
  const QByteArray rows = "<row r=\"1\">" + inl("A1", "Ad") + "</row>" +
                          "<row r=\"2\">" + inl("A2", "Su") + "<c r=\"B2\"><v>12.299999999999999</v></c></row>" +
                          "<row r=\"3\">" + inl("A3", "Yağ") + "<c r=\"B3\"><v>327.273</v></c></row>";
  const ImportRows read = parseImportWorkbook(sheetWorkbook(rows), ImportKind::product);
  ASSERT_EQ(read.products.size(), 2u);
  // 12.299999999999999 rounds to 12.3 and leaves no reading behind. 327.273 rounds to 327.27, and
  // priceRead keeps the raw 327.273 so it can be reported.
  EXPECT_EQ(read.products[0].price, 12.3);
  EXPECT_FALSE(read.products[0].priceRead);
  EXPECT_EQ(read.products[1].price, 327.27);
  ASSERT_TRUE(read.products[1].priceRead);
  EXPECT_EQ(*read.products[1].priceRead, 327.273);
}

// Text cells are only trimmed and never flagged. A ten-digit number starting with 5 gets its 0
// back as a phone but not as a barcode. Only a 13-digit number counts as a complete barcode.
// Negative and fractional numbers are flagged for both.
TEST(ImportRows, DigitStringsThatArriveAsNumbersComeBackOnlyWhereCertain) {
  struct Case {
    std::optional<XlsxCell> cell;
    QString phone;
    bool phoneUnchecked;
    QString barcode;
    bool barcodeUnchecked;
  };
  const std::vector<Case> cases{
      {std::nullopt, "", false, "", false},
      {textCell(" 05321234567 "), "05321234567", false, "05321234567", false},
      {textCell("0012345678905"), "0012345678905", false, "0012345678905", false},
      // A mobile number whose 0 the spreadsheet dropped.
      {numberCell(5321234567, true), "05321234567", false, "5321234567", true},
      {numberCell(5321234567, false), "05321234567", false, "5321234567", true},
      // A landline, a number with the country code, a short one: their lost digits are unknown.
      {numberCell(2121234567, true), "2121234567", true, "2121234567", true},
      {numberCell(905321234567, true), "905321234567", true, "905321234567", true},
      {numberCell(532123456, true), "532123456", true, "532123456", true},
      // A whole EAN-13 as a number has nothing to lose.
      {numberCell(8690000000001, true), "8690000000001", true, "8690000000001", false},
      {numberCell(12345678905, true), "12345678905", true, "12345678905", true},
      {numberCell(-5321234567, true), "-5321234567", true, "-5321234567", true},
      {numberCell(53.5, false), "53,5", true, "53,5", true},
  };
  for (const Case& c : cases) {
    const XlsxCell* cell = c.cell ? &*c.cell : nullptr;
    const ImportedCode phone = importPhone(cell);
    EXPECT_EQ(phone.text, c.phone);
    EXPECT_EQ(phone.unchecked, c.phoneUnchecked) << c.phone.toStdString();
    const ImportedCode barcode = importBarcode(cell);
    EXPECT_EQ(barcode.text, c.barcode);
    EXPECT_EQ(barcode.unchecked, c.barcodeUnchecked) << c.barcode.toStdString();
  }

  // Counted per kind in the rows read.
  const QByteArray rows = "<row r=\"1\">" + inl("A1", "Ad") + "</row>" +
                          "<row r=\"2\">" + inl("A2", "Ali") + "<c r=\"B2\"><v>5321234567</v></c>" +
                          "<c r=\"F2\"><v>12345678905</v></c></row>" +
                          "<row r=\"3\">" + inl("A3", "Veli") + "<c r=\"B3\"><v>2121234567</v></c>" +
                          inl("F3", "0012345678905") + "</row>";
  // B2 (5321234567) is restored as a phone. B3 (2121234567) is kept as given but flagged, which
  // gives one unchecked phone. As products, F2 arrives as an 11-digit number and is flagged, while
  // F3 is text. That gives one unchecked barcode.
  const ImportRows customers = parseImportWorkbook(sheetWorkbook(rows), ImportKind::customer);
  ASSERT_EQ(customers.customers.size(), 2u);
  EXPECT_EQ(customers.customers[0].phone, QStringLiteral("05321234567"));
  EXPECT_EQ(customers.customers[1].phone, QStringLiteral("2121234567"));
  EXPECT_EQ(customers.uncheckedPhones(), 1);
  const ImportRows products = parseImportWorkbook(sheetWorkbook(rows), ImportKind::product);
  ASSERT_EQ(products.products.size(), 2u);
  // A barcode that arrived as a number keeps its digits as they are. No leading zero is guessed
  // for it.
  EXPECT_EQ(products.products[0].barcode, QStringLiteral("12345678905"));
  EXPECT_EQ(products.products[1].barcode, QStringLiteral("0012345678905"));
  EXPECT_EQ(products.uncheckedBarcodes(), 1);
}

namespace {

// Adds a product repository on the fixture's database and business, so that imported rows can be
// stored and then read back.
class ImportedPrices : public zentrova::testing::LedgerFixture {
 protected:
  ProductRepository products{*db, kBusiness};
};

}  // namespace

// A price typed into a spreadsheet as text reads as a form reads it, through the one number
// reader: what a form takes imports as the same amount, a point before one or two digits is
// the decimal mark, and more than two decimals round to the kuruş as the store rounds them.
// Letters stay 0.
TEST_F(ImportedPrices, NumbersTypedAsTextImportAsTheFormsReadThem) {
  struct Case {
    const char* cell;
    // The rounded amount both the preview and the stored document must show.
    double price;  // as stored
  };
  // "12,345" is a comma decimal with three decimals, so it rounds to 12.35. "0,005" becomes 0.01
  // and "2,675" becomes 2.68. "1.234" is grouping, giving 1234. The last three cases are
  // unreadable and store 0.
  const std::vector<Case> cases{
      {"12.50", 12.5},      {"12,50", 12.5},        {"1.234,56", 1234.56}, {"₺12,50", 12.5},
      {"1.234,56 TL", 1234.56}, {"1 234,56", 1234.56}, {" 12,50 ₺ ", 12.5}, {"1.234", 1234},
      {"1234.5", 1234.5},   {"12,345", 12.35},      {"0,005", 0.01},       {"2,675", 2.68},
      {"1,234.56", 0},      {"on iki", 0},          {"12.50.1", 0},
  };
  QByteArray rows = "<row r=\"1\">" + inl("A1", "Ad") + inl("B1", "Fiyat") + "</row>";
  // Data rows start at 2 because row 1 holds the headers. Each product is named "Ürün" plus its
  // row number, so its stored document can be found by that name later.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const QByteArray r = QByteArray::number(static_cast<int>(i) + 2);
    rows += "<row r=\"" + r + "\">" + inl(("A" + r).constData(), ("Ürün " + r).constData()) +
            inl(("B" + r).constData(), cases[i].cell) + "</row>";
  }
  // A real file, read back as the screen reads the picked one.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("urunler.xlsx"));
  {
    // The inner block closes the file when it ends, so the bytes are flushed before the same path
    // is opened for reading.
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(sheetWorkbook(rows, QStringLiteral("Ürünler")));
  }
  QFile in(path);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const ImportRows read = parseImportWorkbook(in.readAll(), ImportKind::product);
  ASSERT_EQ(read.products.size(), cases.size());
  // Only the three unreadable cells ("1,234.56", "on iki", "12.50.1") count as unread prices. The
  // rounded ones do not.
  EXPECT_EQ(read.unreadPrices(), 3) << "the owner is told of the prices taken as 0";

  QList<NewProduct> batch;
  // Every row goes through newProductFrom. All of them, including the zero-priced ones, must be
  // added.
  for (const ProductImportRow& row : read.products) batch << newProductFrom(row);
  EXPECT_EQ(products.addProducts(batch).added, static_cast<int>(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(read.products[i].price, c.price) << "the preview shows what is written";
    const QString name = QStringLiteral("Ürün %1").arg(i + 2);
    // The name is unique per row, so exactly one stored document should match.
    const auto stored = db->collection(business() + "/products").where(QStringLiteral("name"), docstore::FilterOp::Equal, name).get();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.begin()->getDouble("price"), c.price);
    // What a price field takes, the import takes as the same amount.
    const AmountInput typed = parsePriceInput(QString::fromUtf8(c.cell));
    // Only strings the form parser accepts are compared. Strings like "on iki" have no typed value
    // to check.
    if (typed.isValid()) {
      EXPECT_EQ(*typed.value, c.price);
    }
  }
}
