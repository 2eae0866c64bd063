// The CSV exports opened the way a Turkish spreadsheet opens them: LibreOffice Calc, headless, in
// tr-TR with ";" between fields and UTF-8, converting each file to a workbook that is then read
// back. Amounts arrive as numbers equal to ours, dates as dates, phones and codes as text with
// every digit, and formula-like names as text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include "features/customers/application/collections_logic.h"
#include "features/customers/application/customer_list_logic.h"
#include "features/sales/application/sales_list_logic.h"
#include "office_harness.h"
#include "platform/xlsx/xlsx_reader.h"
#include "test_support.h"

using namespace zentrova;
using zentrova::testing::Office;
using zentrova::testing::office;
using zentrova::testing::run;
using xlsx::XlsxCell;

namespace {

const QDateTime kNow(QDate(2026, 3, 11), QTime(15, 0));

Customer customer(const QString& id, const QString& name, double balance, std::optional<QString> phone,
                  std::optional<QString> code = std::nullopt) {
  Customer c;
  c.id = id;
  c.name = name;
  c.balance = balance;
  c.phone = std::move(phone);
  c.accountCode = std::move(code);
  return c;
}

Sale sale(const QString& number, const QDateTime& date, double amount, double returned) {
  Sale s;
  s.id = number;
  s.saleNumber = number;
  s.date = date;
  s.amount = amount;
  if (returned > 0) s.returns.append(SaleReturn{{}, returned, date, std::nullopt});
  return s;
}

LedgerTransaction collection(const QString& id, const QDateTime& date, double amount, const QString& name) {
  LedgerTransaction e;
  e.id = id;
  e.type = TransactionType::payment;
  e.date = date;
  e.amount = amount;
  e.paymentMethod = PaymentMethod::cash;
  e.customerId = id;
  e.customerName = name;
  return e;
}

// The workbook Calc makes of one CSV file, as our reader reads it: its first sheet.
xlsx::XlsxSheet sheetOf(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  xlsx::XlsxWorkbook book = xlsx::readXlsx(f.readAll());
  return book.sheets.empty() ? xlsx::XlsxSheet{} : book.sheets.front();
}

const XlsxCell* cellAt(const xlsx::XlsxSheet& sheet, int row, int column) {
  for (const xlsx::XlsxRow& r : sheet.rows)
    if (r.index == row) return r.cell(column);
  return nullptr;
}

::testing::AssertionResult isText(const xlsx::XlsxSheet& sheet, int row, int column, const QString& text) {
  const XlsxCell* c = cellAt(sheet, row, column);
  if (!c) return ::testing::AssertionFailure() << "no cell at " << row << "," << column;
  if (c->type != XlsxCell::Type::text || c->text != text)
    return ::testing::AssertionFailure() << "cell " << row << "," << column << " is '" << c->text.toStdString()
                                         << "' of type " << int(c->type) << ", not the text '" << text.toStdString()
                                         << "'";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult isNumber(const xlsx::XlsxSheet& sheet, int row, int column, double value) {
  const XlsxCell* c = cellAt(sheet, row, column);
  if (!c) return ::testing::AssertionFailure() << "no cell at " << row << "," << column;
  if (c->type != XlsxCell::Type::number || c->number != value)
    return ::testing::AssertionFailure() << "cell " << row << "," << column << " is '" << c->text.toStdString()
                                         << "' of type " << int(c->type) << ", not the number " << value;
  return ::testing::AssertionSuccess();
}

// A date cell: Calc stores the day (and time) as a serial number with a date format.
::testing::AssertionResult isDate(const xlsx::XlsxSheet& sheet, int row, int column, const QDateTime& when) {
  const XlsxCell* c = cellAt(sheet, row, column);
  if (!c) return ::testing::AssertionFailure() << "no cell at " << row << "," << column;
  if (c->type != XlsxCell::Type::date || c->date.date() != when.date() ||
      c->date.time().hour() != when.time().hour() || c->date.time().minute() != when.time().minute())
    return ::testing::AssertionFailure() << "cell " << row << "," << column << " is '" << c->text.toStdString()
                                         << "' of type " << int(c->type) << " ("
                                         << c->date.toString(Qt::ISODate).toStdString() << "), not the date "
                                         << when.toString(Qt::ISODate).toStdString();
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(SpreadsheetCsv, ExportsOpenInATurkishSpreadsheetWithNumbersDatesAndTextKept) {
  QString why;
  const std::optional<Office> calc = office(&why);
  if (!calc) GTEST_SKIP() << "LibreOffice Calc is needed: " << why.toStdString();

  const zentrova::testing::TempDir dir;
  const CustomerList customers{
      customer("c1", "Şükrü Öztürk", 3973.77, "05321234567", "00123"),
      customer("c2", "=1+1", -1250.5, "+905551112233"),
      customer("c3", "Ayşe Çelik", 0.1, "0212 123 45 67", "MST-00007"),
  };
  const QByteArray customersBytes = customersCsv(selectedCustomers(customers, {"c1", "c2", "c3"}));

  const QDateTime saleAt(QDate(2026, 3, 5), QTime(14, 7));
  const SaleList sales{QList<Sale>{sale("SAT-0012", saleAt, 2133.55, 909.49)}};
  const QByteArray salesBytes = salesCsv(filterSales(sales, {}, {}, {}, kNow));

  const QDateTime paidAt(QDate(2026, 3, 10), QTime(9, 5));
  const LedgerTransactionList paid{collection("p1", paidAt, 1250.5, "@SUM(A1)")};
  const QByteArray collectionsBytes = collectionsCsv(filterCollections(paid, {}, {}, {}, kNow));

  QStringList files;
  for (const auto& [name, bytes] : {std::pair{QStringLiteral("musteriler.csv"), customersBytes},
                                    std::pair{QStringLiteral("satislar.csv"), salesBytes},
                                    std::pair{QStringLiteral("tahsilatlar.csv"), collectionsBytes}}) {
    QFile f(dir.file(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    files << f.fileName();
  }
  // tr-TR (language 1055), ";" (59), '"' (34), UTF-8 (76), from the first line: what the
  // import dialog of a Turkish Calc offers for these files.
  QString log;
  const QStringList args = QStringList{"--headless", "--norestore", "--nolockcheck",
                                       "-env:UserInstallation=" + QUrl::fromLocalFile(dir.file("profile")).toString(),
                                       "--convert-to", "xlsx", "--infilter=CSV:59,34,76,1,,1055", "--outdir",
                                       dir.file("out")} +
                           files;
  ASSERT_TRUE(run(calc->soffice, args, 600'000, &log)) << log.toStdString();

  const xlsx::XlsxSheet c = sheetOf(dir.file("out/musteriler.xlsx"));
  ASSERT_FALSE(c.rows.empty()) << log.toStdString();
  // Ad;Cari Kod;Telefon;Grup;Tür;Bakiye;…
  EXPECT_TRUE(isText(c, 1, 0, "Şükrü Öztürk"));
  EXPECT_TRUE(isText(c, 1, 1, "00123"));
  EXPECT_TRUE(isText(c, 1, 2, "05321234567"));
  EXPECT_TRUE(isNumber(c, 1, 5, 3973.77));
  EXPECT_TRUE(isText(c, 2, 0, "'=1+1")) << "a formula-like name stays text";
  EXPECT_TRUE(isText(c, 2, 2, "+905551112233"));
  EXPECT_TRUE(isNumber(c, 2, 5, -1250.5));
  EXPECT_TRUE(isText(c, 3, 1, "MST-00007"));
  EXPECT_TRUE(isText(c, 3, 2, "0212 123 45 67"));
  EXPECT_TRUE(isNumber(c, 3, 5, 0.1));

  const xlsx::XlsxSheet s = sheetOf(dir.file("out/satislar.xlsx"));
  // Satış No;Tarih;Kasiyer;Ürün Sayısı;Tutar;İade Tutarı;Net Tutar;…
  EXPECT_TRUE(isText(s, 1, 0, "SAT-0012"));
  EXPECT_TRUE(isDate(s, 1, 1, saleAt));
  EXPECT_TRUE(isNumber(s, 1, 4, 2133.55));
  EXPECT_TRUE(isNumber(s, 1, 5, 909.49));
  EXPECT_TRUE(isNumber(s, 1, 6, 1224.06));

  const xlsx::XlsxSheet p = sheetOf(dir.file("out/tahsilatlar.xlsx"));
  // Tarih;Müşteri;Ödeme Tipi;Açıklama;Tutar
  EXPECT_TRUE(isDate(p, 1, 0, paidAt));
  EXPECT_TRUE(isText(p, 1, 1, "'@SUM(A1)"));
  EXPECT_TRUE(isNumber(p, 1, 4, 1250.5));
}
