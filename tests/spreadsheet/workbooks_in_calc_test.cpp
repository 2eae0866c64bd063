// Every workbook Zentrova writes opened in LibreOffice Calc (headless, tr-TR) and saved again,
// then read back cell by cell: amounts arrive as numbers to the kuruş with the right value,
// codes keep their leading zeros as text, Turkish letters and the date texts stay as written.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <map>
#include <variant>

#include "features/reports/application/report_export.h"
#include "features/settings/data/backup_workbooks.h"
#include "office_harness.h"
#include "platform/xlsx/xlsx_reader.h"
#include "test_support.h"

using namespace zentrova;
using zentrova::testing::Office;
using zentrova::testing::office;
using xlsx::XlsxCell;

namespace {

// One moment for every dated record, so date cells compare with the literal text 05.03.2026 14:07.
const QDateTime kAt(QDate(2026, 3, 5), QTime(14, 7));

// One cell to check: rows and columns count from 0, with row 0 holding titles. A QString value
// demands a text cell and a double a number cell.
struct Expected {
  const char* book;
  QString sheet;
  int row, column;
  std::variant<QString, double> value;
};

// Matches rows by their own index, not their list position; null when the sheet or the row is
// missing.
const XlsxCell* cellAt(const xlsx::XlsxWorkbook& book, const QString& sheet, int row, int column) {
  const xlsx::XlsxSheet* s = book.sheet(sheet);
  if (!s) return nullptr;
  for (const xlsx::XlsxRow& r : s->rows)
    if (r.index == row) return r.cell(column);
  return nullptr;
}

}  // namespace

TEST(SpreadsheetWorkbooks, EveryWorkbookReadsBackFromCalcCellByCell) {
  QString why;
  const std::optional<Office> calc = office(&why);
  if (!calc) GTEST_SKIP() << "LibreOffice Calc is needed: " << why.toStdString();

  Customer sukru;
  sukru.id = "c1";
  sukru.name = "Şükrü Öztürk";
  sukru.phone = "05321234567";
  // A note a spreadsheet could take for a number; it must stay the text 1.250.
  sukru.note = "1.250";
  // Must come back as exactly 88.76, so the writer has to round to the kuruş.
  sukru.balance = 88.76000000000001;
  sukru.createdAt = kAt;
  Customer igdir;
  igdir.id = "c2";
  igdir.name = "Iğdır İçli";
  // 0.1 + 0.2 is 0.30000000000000004 as a double; the sheet must show 0.3.
  igdir.balance = 0.1 + 0.2;
  const CustomerList customers{sukru, igdir};
  Product olive;
  olive.name = "Zeytin Büyük Boy";
  // The double nearest 1.005 lies just below it, so binary rounding gives 1.00; the expected 1.01
  // needs decimal rounding.
  olive.price = 1.005;
  olive.stock = 2.5;
  olive.unit = "kg";
  olive.barcode = "0012345678905";
  // In detayli, 1.25 × 33.333 = 41.66625 is expected as 41.67, with the unit price shown as 33.33.
  const TransactionItem oliveLine{"p1", "Zeytin Büyük Boy 8", 1.25, "kg", 33.333, 1};
  // 4 × 48.8 = 195.2; the quantity appears as x4.0 in the backup's item text.
  const TransactionItem lentilLine{"p2", "Mercimek 1 kg", 4, "adet", 48.8, 1};
  LedgerTransaction debt;
  debt.id = "t1";
  debt.customerId = "c1";
  debt.customerName = "Şükrü Öztürk";
  debt.type = TransactionType::debt;
  // Expected as 195.1, not the items' 41.67 + 195.2, so the sheet shows this field.
  debt.amount = 195.10000000000002;
  debt.date = kAt;
  debt.items = {oliveLine, lentilLine};
  Sale sale;
  sale.id = "s1";
  // A five-digit sale with float noise, expected as 72015.23.
  sale.amount = 72015.23000000001;
  sale.date = kAt;
  sale.items = {oliveLine};
  ReportExportData report;
  report.periodLabel = "Bu Ay";
  report.topProductsByRevenue = {{"Çay", 0.1 + 0.2, "kg", 0.1 + 0.2}};
  report.topProfitProducts = {{"Şeker", 1, "kg", 88.76000000000001}};
  report.paymentBreakdown = {{"Nakit", 72015.23000000001}, {"Kart", 1.005}};

  std::vector<std::pair<const char*, QByteArray>> books;
  {
    // Written as on a Turkish shop's computer: the C library's locale set as the application
    // sets it under tr_TR.UTF-8 (where the machine has it; scripts/install-deps generates it).
    const zentrova::testing::ScopedCLocale turkish("tr_TR.UTF-8");
    // The workbooks are built under the Turkish locale; the block restores it before the files are
    // written.
    books = {{"yedek", buildBackupExcel(customers, ProductList{olive}, SaleList{sale}, LedgerTransactionList{debt})},
             {"musteriler", buildCustomerListExcel(customers)},
             {"detayli", buildDetailedCustomerExcel(customers, LedgerTransactionList{debt})},
             {"musteri_sablonu", buildCustomerImportTemplate()},
             {"urun_sablonu", buildProductImportTemplate()},
             {"rapor", buildReportExcel(report)}};
  }
  const zentrova::testing::TempDir dir;
  QStringList jobs, outputs;
  // Each workbook goes to <name>.xlsx, beside a <name>.job that holds that path and the
  // <name>-calc.xlsx path to save to.
  for (const auto& [name, bytes] : books) {
    QFile f(dir.file(QString::fromUtf8(name) + ".xlsx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const QString out = dir.file(QString::fromUtf8(name) + "-calc.xlsx");
    QFile job(dir.file(QString::fromUtf8(name) + ".job"));
    ASSERT_TRUE(job.open(QIODevice::WriteOnly));
    job.write((f.fileName() + u'\n' + out + u'\n').toUtf8());
    jobs << job.fileName();
    outputs << out;
  }
  QString log;
  // On failure the harness log is printed.
  ASSERT_TRUE(zentrova::testing::runOfficeJobs(*calc, ZENTROVA_FILL_SCRIPT, dir.path(), jobs, outputs, &log))
      << log.toStdString();
  std::map<std::string, xlsx::XlsxWorkbook> read;
  for (const auto& [name, bytes] : books) {
    QFile f(dir.file(QString::fromUtf8(name) + "-calc.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only Calc's resaved copies are read, so each check sees Calc's rewrite.
    read[name] = xlsx::readXlsx(f.readAll());
  }

  const std::vector<Expected> expected{
      {"yedek", "Müşteriler", 1, 0, QString("Şükrü Öztürk")},
      {"yedek", "Müşteriler", 1, 1, QString("05321234567")},
      {"yedek", "Müşteriler", 1, 2, QString("1.250")},
      {"yedek", "Müşteriler", 1, 3, 88.76},
      {"yedek", "Müşteriler", 1, 4, QString("05.03.2026 14:07")},
      {"yedek", "Müşteriler", 2, 0, QString("Iğdır İçli")},
      {"yedek", "Müşteriler", 2, 3, 0.3},
      {"yedek", "Hareketler", 1, 0, QString("05.03.2026 14:07")},
      {"yedek", "Hareketler", 1, 2, QString("Borç")},
      {"yedek", "Hareketler", 1, 3, 195.1},
      {"yedek", "Hareketler", 1, 6, QString("Zeytin Büyük Boy 8 x1.25, Mercimek 1 kg x4.0")},
      {"yedek", "Ürünler", 1, 1, 1.01},
      {"yedek", "Ürünler", 1, 2, 2.5},
      {"yedek", "Ürünler", 1, 5, QString("0012345678905")},
      {"yedek", "Ürünler", 1, 6, QString("Hayır")},
      {"yedek", "Satışlar", 1, 1, 72015.23},
      {"yedek", "Satışlar", 1, 2, 1.0},
      {"musteriler", "Müşteriler", 1, 1, QString("05321234567")},
      {"musteriler", "Müşteriler", 1, 3, 88.76},
      {"detayli", "Hareketler", 1, 3, QString("Zeytin Büyük Boy 8")},
      {"detayli", "Hareketler", 1, 4, 1.25},
      {"detayli", "Hareketler", 1, 5, 33.33},
      {"detayli", "Hareketler", 1, 6, 41.67},
      {"detayli", "Hareketler", 2, 6, 195.2},
      {"musteri_sablonu", "Müşteriler", 0, 1, QString("Telefon")},
      {"urun_sablonu", "Ürünler", 0, 5, QString("Barkod")},
      {"rapor", "Ödeme Yöntemi Dağılımı", 1, 1, 72015.23},
      {"rapor", "Ödeme Yöntemi Dağılımı", 2, 1, 1.01},
      {"rapor", "En Çok Satan Ürünler", 1, 3, 0.3},
      {"rapor", "En Kârlı Ürünler", 1, 0, QString("Şeker")},
      {"rapor", "En Kârlı Ürünler", 1, 3, 88.76},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(std::string(e.book) + " " + e.sheet.toStdString() + " " + std::to_string(e.row) + "," +
                 std::to_string(e.column));
    const XlsxCell* c = cellAt(read[e.book], e.sheet, e.row, e.column);
    // A missing cell ends the whole test, not only this iteration.
    ASSERT_TRUE(c);
    if (const QString* text = std::get_if<QString>(&e.value)) {
      EXPECT_EQ(c->type, XlsxCell::Type::text);
      EXPECT_EQ(c->text, *text);
    } else {
      EXPECT_EQ(c->type, XlsxCell::Type::number);
      // Exact equality: Calc must store precisely the rounded value; the stored text is printed.
      EXPECT_EQ(c->number, std::get<double>(e.value)) << c->text.toStdString();
    }
  }
  // Every number in an amount column, in every workbook, is a whole kuruş.
  const QStringList amountTitles{"Bakiye", "Tutar", "Fiyat", "Birim Fiyat", "Ciro", "Kâr"};
  // At most two decimals: 88.76 passes, 88.76000000000001 fails.
  const QRegularExpression kurus("^-?\\d+(\\.\\d{1,2})?$");
  int amounts = 0;
  for (const auto& [name, book] : read)
    for (const xlsx::XlsxSheet& sheet : book.sheets) {
      QStringList titles;
      // Titles come only from a row 0 and are listed in cell order, yet looked up by column
      // number. They line up with their columns only while the header cells run from column 0
      // without gaps.
      if (!sheet.rows.empty() && sheet.rows.front().index == 0)
        for (const auto& [column, cell] : sheet.rows.front().cells) titles << cell.text;
      for (const xlsx::XlsxRow& row : sheet.rows)
        for (const auto& [column, cell] : row.cells) {
          // Skips titles, text cells and non-amount columns; titles.value past the end of the list
          // is empty and matches no title.
          if (row.index == 0 || cell.type != XlsxCell::Type::number || !amountTitles.contains(titles.value(column)))
            continue;
          ++amounts;
          EXPECT_TRUE(kurus.match(cell.text).hasMatch())
              << name << " " << sheet.name.toStdString() << " " << row.index << "," << column << ": "
              << cell.text.toStdString();
        }
    }
  // A floor on the cells checked, so renamed headers cannot let the loop pass by checking nothing.
  EXPECT_GE(amounts, 15);
}
