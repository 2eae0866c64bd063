// The CSV exports opened the way a Turkish spreadsheet opens them: LibreOffice Calc, headless, in
// tr-TR and UTF-8, with these sets of import options: ";" alone with Calc's own detection (dates,
// numbers, formulas); the import dialog's defaults (split at "," ";" and tab, no formulas, no
// date detection); and exactly what the export's hint names on top of those defaults, with ","
// and tab left ticked or not. Each file becomes a workbook that is read back: amounts arrive as numbers
// equal to ours, dates as dates where they are detected, and every text as its text, however
// much it looks like a number, a date or a formula.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/text/csv_writer.h"
#include "features/customers/application/collections_logic.h"
#include "features/customers/application/customer_list_logic.h"
#include "features/sales/application/sales_list_logic.h"
#include "office_harness.h"
#include "platform/xlsx/xlsx_reader.h"
#include "test_support.h"

using namespace zentrova;
using zentrova::testing::Office;
using zentrova::testing::office;
using xlsx::XlsxCell;

namespace {

const QDateTime kNow(QDate(2026, 3, 11), QTime(15, 0));

// What people type into names, codes and notes that a spreadsheet would like to read otherwise.
const QStringList kLookalikes{"1.250", "12-03", "1E5", "15.03", "3/4", "Mart 2026", "0012", "=1+1",
                              "-5 TL indirim yapıldı", "+905551112233", "05321234567", "DOĞRU", "@SUM(A1)"};

Customer customer(const QString& id, const QString& name, double balance, std::optional<QString> phone,
                  std::optional<QString> code = std::nullopt, std::optional<QString> note = std::nullopt) {
  Customer c;
  c.id = id;
  c.name = name;
  c.balance = balance;
  c.phone = std::move(phone);
  c.accountCode = std::move(code);
  c.note = std::move(note);
  return c;
}

Sale sale(const QString& number, const QDateTime& date, double amount, double returned,
          std::optional<QString> note = std::nullopt) {
  Sale s;
  s.id = number;
  s.saleNumber = number;
  s.date = date;
  s.amount = amount;
  s.note = std::move(note);
  if (returned > 0) s.returns.append(SaleReturn{{}, returned, date, std::nullopt});
  return s;
}

LedgerTransaction collection(const QString& id, const QDateTime& date, double amount, const QString& name,
                             std::optional<QString> note = std::nullopt) {
  LedgerTransaction e;
  e.id = id;
  e.type = TransactionType::payment;
  e.date = date;
  e.amount = amount;
  e.paymentMethod = PaymentMethod::cash;
  e.customerId = id;
  e.customerName = name;
  e.note = std::move(note);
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
  // The word joiner some texts start with is invisible: the cell shows the text itself.
  const bool same = c->text == text || c->text == QChar(CsvWriter::kTextMark) + text;
  if (c->type != XlsxCell::Type::text || !same)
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

struct ImportOptions {
  const char* name;
  QString filter;
  bool detectsDates;
};

TEST(SpreadsheetCsv, ExportsOpenRightWithOurOptionsAndWithTheImportDialogsDefaults) {
  QString why;
  const std::optional<Office> calc = office(&why);
  if (!calc) GTEST_SKIP() << "LibreOffice Calc is needed: " << why.toStdString();

  const zentrova::testing::TempDir dir;
  QList<Customer> customerList{
      customer("c1", "Şükrü Öztürk", 3973.77, "05321234567", "00123"),
      customer("c2", "=1+1", -1250.5, "+905551112233"),
      customer("c3", "Ayşe Çelik", 0.1, "0212 123 45 67", "MST-00007"),
      // A balance summed in binary is written to the kuruş.
      customer("c4", "Ğ Iİıi", 88.76000000000001, "05551234567", "0001"),
  };
  for (qsizetype i = 0; i < kLookalikes.size(); ++i)
    customerList.append(customer(QStringLiteral("l%1").arg(i), kLookalikes[i], 0.01 * double(i + 1), kLookalikes[i],
                              kLookalikes[i], kLookalikes[i]));
  QSet<QString> ids;
  for (const Customer& c : customerList) ids.insert(c.id);
  const CustomerList customers{customerList};
  const QByteArray customersBytes = customersCsv(selectedCustomers(customers, ids));

  const QDateTime saleAt(QDate(2026, 3, 5), QTime(14, 7));
  QList<Sale> saleList{sale("SAT-0012", saleAt, 2133.55, 909.49), sale("SAT-0013", saleAt.addDays(-1), 72015.23000000001, 0)};
  for (qsizetype i = 0; i < kLookalikes.size(); ++i)
    saleList.append(sale(kLookalikes[i], saleAt.addSecs(-60 * (i + 1)), 100, 0, kLookalikes[i]));
  const QByteArray salesBytes = salesCsv(filterSales(SaleList{saleList}, {}, {}, {}, kNow));

  const QDateTime paidAt(QDate(2026, 3, 10), QTime(9, 5));
  QList<LedgerTransaction> paidList{collection("p1", paidAt, 1250.5, "@SUM(A1)")};
  for (qsizetype i = 0; i < kLookalikes.size(); ++i)
    paidList.append(collection(QStringLiteral("q%1").arg(i), paidAt.addSecs(-60 * (i + 1)), 3, kLookalikes[i],
                           kLookalikes[i]));
  // Last, the oldest: a sum kept in binary, written to the kuruş.
  paidList.append(collection("p2", paidAt.addDays(-1), 0.1 + 0.2, "Şükrü Öztürk"));
  const LedgerTransactionList paid{paidList};
  const QByteArray collectionsBytes = collectionsCsv(filterCollections(paid, {}, {}, {}, kNow));

  QStringList files;
  for (const auto& [name, bytes] : {std::pair{QStringLiteral("musteriler"), customersBytes},
                                    std::pair{QStringLiteral("satislar"), salesBytes},
                                    std::pair{QStringLiteral("tahsilatlar"), collectionsBytes}}) {
    QFile f(dir.file(name + ".csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    files << name;
  }
  // tr-TR (language 1055), '"' (34), UTF-8 (76), from the first line. Ours: ";" (59) alone,
  // Calc detecting dates and evaluating formulas. The dialog's defaults: "," ";" and tab
  // (44/59/9), quoted fields not forced to text, no special numbers, no formulas.
  // The hint's: UTF-8, Türkçe, ";", '"' and "Özel sayıları algıla" (detect special numbers), the
  // rest as the dialog has it.
  ASSERT_TRUE(kCsvOpenHint.contains(QStringLiteral("UTF-8, dil Türkçe, ayırıcı noktalı virgül (;), metin ayırıcı \"")));
  ASSERT_TRUE(kCsvOpenHint.contains(QStringLiteral("«Özel sayıları algıla»")));
  const std::vector<ImportOptions> optionSets{
      {"our options", QStringLiteral("59,34,76,1,,1055"), true},
      {"the import dialog's defaults", QStringLiteral("44/59/9,34,76,1,,1055,false,false,false,false,false,-1,false"),
       false},
      {"the hint's options", QStringLiteral("59,34,76,1,,1055,false,true,false,false,false,-1,false"), true},
      {"the hint's options with \",\" and tab still ticked",
       QStringLiteral("44/59/9,34,76,1,,1055,false,true,false,false,false,-1,false"), true},
  };
  QStringList jobs, outputs;
  for (std::size_t o = 0; o < optionSets.size(); ++o)
    for (const QString& name : files) {
      const QString out = dir.file(QStringLiteral("%1-%2.xlsx").arg(name).arg(o));
      QFile job(dir.file(QStringLiteral("%1-%2.job").arg(name).arg(o)));
      ASSERT_TRUE(job.open(QIODevice::WriteOnly));
      job.write((QStringLiteral("CSV:") + optionSets[o].filter + u'\t' + dir.file(name + ".csv") + u'\n' + out + u'\n')
                    .toUtf8());
      jobs << job.fileName();
      outputs << out;
    }
  QString log;
  ASSERT_TRUE(zentrova::testing::runOfficeJobs(*calc, ZENTROVA_FILL_SCRIPT, dir.path(), jobs, outputs, &log))
      << log.toStdString();

  for (std::size_t o = 0; o < optionSets.size(); ++o) {
    const ImportOptions& options = optionSets[o];
    SCOPED_TRACE(options.name);
    const auto opened = [&](const QString& name) { return sheetOf(dir.file(QStringLiteral("%1-%2.xlsx").arg(name).arg(o))); };
    const auto dated = [&](const xlsx::XlsxSheet& sheet, int row, int column, const QDateTime& when) {
      return options.detectsDates ? isDate(sheet, row, column, when)
                                  : isText(sheet, row, column, when.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    };

    const xlsx::XlsxSheet c = opened("musteriler");
    ASSERT_FALSE(c.rows.empty()) << log.toStdString();
    // Ad;Cari Kod;Telefon;Grup;Tür;Bakiye;Risk Durumu;Not
    EXPECT_TRUE(isText(c, 0, 5, "Bakiye"));
    EXPECT_TRUE(isText(c, 1, 0, "Şükrü Öztürk"));
    EXPECT_TRUE(isText(c, 1, 1, "00123"));
    EXPECT_TRUE(isText(c, 1, 2, "05321234567"));
    EXPECT_TRUE(isNumber(c, 1, 5, 3973.77));
    EXPECT_TRUE(isText(c, 2, 0, "=1+1")) << "a formula-like name stays text and runs nothing";
    EXPECT_TRUE(isText(c, 2, 2, "+905551112233"));
    EXPECT_TRUE(isNumber(c, 2, 5, -1250.5));
    EXPECT_TRUE(isText(c, 3, 1, "MST-00007"));
    EXPECT_TRUE(isText(c, 3, 2, "0212 123 45 67"));
    EXPECT_TRUE(isNumber(c, 3, 5, 0.1));
    EXPECT_TRUE(isText(c, 4, 0, "Ğ Iİıi"));
    EXPECT_TRUE(isText(c, 4, 1, "0001"));
    EXPECT_TRUE(isText(c, 4, 2, "05551234567"));
    EXPECT_TRUE(isNumber(c, 4, 5, 88.76));
    for (int i = 0; i < kLookalikes.size(); ++i) {
      SCOPED_TRACE(kLookalikes[i].toStdString());
      const int row = 5 + i;
      for (const int column : {0, 1, 2, 7}) EXPECT_TRUE(isText(c, row, column, kLookalikes[i])) << "column " << column;
      EXPECT_TRUE(isNumber(c, row, 5, 0.01 * double(i + 1)));
    }

    const xlsx::XlsxSheet s = opened("satislar");
    // Satış No;Tarih;Kasiyer;Ürün Sayısı;Tutar;İade Tutarı;Net Tutar;Ödeme Tipi;Durum;Not
    EXPECT_TRUE(isText(s, 1, 0, "SAT-0012"));
    EXPECT_TRUE(dated(s, 1, 1, saleAt));
    EXPECT_TRUE(isNumber(s, 1, 3, 0));
    EXPECT_TRUE(isNumber(s, 1, 4, 2133.55));
    EXPECT_TRUE(isNumber(s, 1, 5, 909.49));
    EXPECT_TRUE(isNumber(s, 1, 6, 1224.06));
    EXPECT_TRUE(isText(s, 1, 8, "Kısmi İade"));
    for (int i = 0; i < kLookalikes.size(); ++i) {
      SCOPED_TRACE(kLookalikes[i].toStdString());
      EXPECT_TRUE(isText(s, 2 + i, 0, kLookalikes[i]));
      EXPECT_TRUE(dated(s, 2 + i, 1, saleAt.addSecs(-60 * (i + 1))));
      EXPECT_TRUE(isNumber(s, 2 + i, 4, 100));
      EXPECT_TRUE(isText(s, 2 + i, 9, kLookalikes[i]));
    }
    const int lastSale = 2 + int(kLookalikes.size());  // the oldest
    EXPECT_TRUE(isText(s, lastSale, 0, "SAT-0013"));
    EXPECT_TRUE(dated(s, lastSale, 1, saleAt.addDays(-1)));
    EXPECT_TRUE(isNumber(s, lastSale, 4, 72015.23));
    EXPECT_TRUE(isNumber(s, lastSale, 6, 72015.23));

    const xlsx::XlsxSheet p = opened("tahsilatlar");
    // Tarih;Müşteri;Ödeme Tipi;Açıklama;Tutar
    EXPECT_TRUE(dated(p, 1, 0, paidAt));
    EXPECT_TRUE(isText(p, 1, 1, "@SUM(A1)"));
    EXPECT_TRUE(isNumber(p, 1, 4, 1250.5));
    for (int i = 0; i < kLookalikes.size(); ++i) {
      SCOPED_TRACE(kLookalikes[i].toStdString());
      EXPECT_TRUE(dated(p, 2 + i, 0, paidAt.addSecs(-60 * (i + 1))));
      EXPECT_TRUE(isText(p, 2 + i, 1, kLookalikes[i]));
      EXPECT_TRUE(isText(p, 2 + i, 3, kLookalikes[i]));
      EXPECT_TRUE(isNumber(p, 2 + i, 4, 3));
    }
    const int lastPaid = 2 + int(kLookalikes.size());
    EXPECT_TRUE(dated(p, lastPaid, 0, paidAt.addDays(-1)));
    EXPECT_TRUE(isText(p, lastPaid, 1, "Şükrü Öztürk"));
    EXPECT_TRUE(isNumber(p, lastPaid, 4, 0.3));
  }
}
