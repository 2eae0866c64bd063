// The CSV exports opened the way a Turkish spreadsheet opens them: LibreOffice Calc, headless, in
// tr-TR and UTF-8, with exactly the options the export's hint names (";" alone, quoted fields as
// text, special numbers detected). Each file becomes a workbook that is read back: amounts arrive
// as numbers equal to ours, dates as dates, and every text as its text, byte for byte, however
// much it looks like a number, a date or a formula; a formula's text carries the apostrophe
// that keeps it from running, and no cell holds an invisible character.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
                              "-5 TL indirim yapıldı", "+905551112233", "05321234567", "DOĞRU", "@SUM(A1)",
                              "+90 (532) 123-45-67", "00905321234567"};
// The cell Calc shows for each: the text itself, a formula's with the apostrophe before it.
QString shownAs(const QString& typed) {
  static const QStringList formulas{"=1+1", "-5 TL indirim yapıldı", "@SUM(A1)"};
  return formulas.contains(typed) ? QStringLiteral("'") + typed : typed;
}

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

// Every cell of the sheet free of format characters (U+2060, U+200B, U+FEFF…).
::testing::AssertionResult noInvisibleCharacter(const xlsx::XlsxSheet& sheet) {
  for (const xlsx::XlsxRow& r : sheet.rows)
    for (const auto& [column, cell] : r.cells) {
      const QString& t = cell.text;
      const auto bad = std::find_if(t.begin(), t.end(), [](QChar ch) { return ch.category() == QChar::Other_Format; });
      if (bad != t.end())
        return ::testing::AssertionFailure() << "cell " << r.index << "," << column << " holds U+" << std::hex
                                             << int(bad->unicode());
    }
  return ::testing::AssertionSuccess();
}

// The Turkish labels of the office's own dialogs, read from its installed translation: each key
// is a message's context, a tab and its English text; the access-key "_" is taken out.
QStringList turkishLabels(const Office& calc, const QStringList& keys) {
  const QString resources =
      QFileInfo(QFileInfo(calc.soffice).canonicalFilePath()).dir().filePath("resource/tr/LC_MESSAGES");
  const QString script = QStringLiteral(
      "import gettext, sys\n"
      "cat = {}\n"
      "for m in ('sc', 'svx', 'svt'):\n"
      "    cat.update(gettext.GNUTranslations(open(sys.argv[1] + '/' + m + '.mo', 'rb'))._catalog)\n"
      "for key in sys.argv[2:]:\n"
      "    print(cat.get(key.replace('\\t', '\\x04'), '?').replace('_', ''))\n");
  QString out;
  if (!zentrova::testing::run(calc.python, QStringList{"-c", script, resources} + keys, 60'000, &out)) return {};
  return out.split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace

TEST(SpreadsheetCsv, ExportsOpenedWithTheHintsOptionsKeepEveryTextAndNumber) {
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
  // The hint names the options in the words of Calc's Turkish import dialog.
  const QStringList labels = turkishLabels(
      *calc, {"RID_SVXSTR_TEXTENCODING_TABLE\tUnicode (UTF-8)", "STR_ARR_SVT_LANGUAGE_TABLE\tTurkish",
              "textimportcsv|semicolon\tS_emicolon", "textimportcsv|quotedfieldastext\tF_ormat quoted field as text",
              "textimportcsv|detectspecialnumbers\tDetect special _numbers", "textimportcsv|textcharset\tCh_aracter set:",
              "textimportcsv|textlanguage\t_Locale:", "textimportcsv|toseparatedby\t_Separated by",
              "textimportcsv|texttextdelimiter\tStrin_g delimiter:"});
  ASSERT_EQ(labels.size(), 9) << "the office's Turkish translation (libreoffice-l10n-tr) is needed";
  for (QString label : labels) {
    if (label.endsWith(u':')) label.chop(1);
    EXPECT_TRUE(kCsvOpenHint.contains(label, Qt::CaseInsensitive)) << label.toStdString();
  }

  // tr-TR (language 1055), ";" (59) alone, '"' (34), UTF-8 (76), from the first line, quoted
  // fields as text, special numbers detected, no formulas: what the hint asks for.
  const QString hintsOptions = QStringLiteral("59,34,76,1,,1055,true,true,false,false,false,-1,false");
  QStringList jobs, outputs;
  for (const QString& name : files) {
    const QString out = dir.file(name + ".xlsx");
    QFile job(dir.file(name + ".job"));
    ASSERT_TRUE(job.open(QIODevice::WriteOnly));
    job.write((QStringLiteral("CSV:") + hintsOptions + u'\t' + dir.file(name + ".csv") + u'\n' + out + u'\n').toUtf8());
    jobs << job.fileName();
    outputs << out;
  }
  QString log;
  ASSERT_TRUE(zentrova::testing::runOfficeJobs(*calc, ZENTROVA_FILL_SCRIPT, dir.path(), jobs, outputs, &log))
      << log.toStdString();
  const auto opened = [&](const QString& name) { return sheetOf(dir.file(name + ".xlsx")); };

  const xlsx::XlsxSheet c = opened("musteriler");
  ASSERT_FALSE(c.rows.empty()) << log.toStdString();
  EXPECT_TRUE(noInvisibleCharacter(c));
  // Ad;Cari Kod;Telefon;Grup;Tür;Bakiye;Risk Durumu;Not
  EXPECT_TRUE(isText(c, 0, 5, "Bakiye"));
  EXPECT_TRUE(isText(c, 1, 0, "Şükrü Öztürk"));
  EXPECT_TRUE(isText(c, 1, 1, "00123"));
  EXPECT_TRUE(isNumber(c, 1, 5, 3973.77));
  EXPECT_TRUE(isText(c, 2, 0, "'=1+1")) << "a formula-like name stays text and runs nothing";
  EXPECT_TRUE(isNumber(c, 2, 5, -1250.5));
  EXPECT_TRUE(isText(c, 3, 1, "MST-00007"));
  EXPECT_TRUE(isNumber(c, 3, 5, 0.1));
  EXPECT_TRUE(isText(c, 4, 0, "Ğ Iİıi"));
  EXPECT_TRUE(isText(c, 4, 1, "0001"));
  EXPECT_TRUE(isNumber(c, 4, 5, 88.76));
  // Every phone cell is the stored phone, byte for byte (one typed as a formula keeps its
  // apostrophe).
  for (int row = 1; row <= int(customerList.size()); ++row) {
    const Customer& stored = customerList[row - 1];
    SCOPED_TRACE(stored.name.toStdString());
    EXPECT_TRUE(isText(c, row, 2, shownAs(*stored.phone)));
  }
  for (int i = 0; i < kLookalikes.size(); ++i) {
    SCOPED_TRACE(kLookalikes[i].toStdString());
    const int row = 5 + i;
    for (const int column : {0, 1, 7}) EXPECT_TRUE(isText(c, row, column, shownAs(kLookalikes[i]))) << "column " << column;
    EXPECT_TRUE(isNumber(c, row, 5, 0.01 * double(i + 1)));
  }

  const xlsx::XlsxSheet s = opened("satislar");
  EXPECT_TRUE(noInvisibleCharacter(s));
  // Satış No;Tarih;Kasiyer;Ürün Sayısı;Tutar;İade Tutarı;Net Tutar;Ödeme Tipi;Durum;Not
  EXPECT_TRUE(isText(s, 1, 0, "SAT-0012"));
  EXPECT_TRUE(isDate(s, 1, 1, saleAt));
  EXPECT_TRUE(isNumber(s, 1, 3, 0));
  EXPECT_TRUE(isNumber(s, 1, 4, 2133.55));
  EXPECT_TRUE(isNumber(s, 1, 5, 909.49));
  EXPECT_TRUE(isNumber(s, 1, 6, 1224.06));
  EXPECT_TRUE(isText(s, 1, 8, "Kısmi İade"));
  for (int i = 0; i < kLookalikes.size(); ++i) {
    SCOPED_TRACE(kLookalikes[i].toStdString());
    EXPECT_TRUE(isText(s, 2 + i, 0, shownAs(kLookalikes[i])));
    EXPECT_TRUE(isDate(s, 2 + i, 1, saleAt.addSecs(-60 * (i + 1))));
    EXPECT_TRUE(isNumber(s, 2 + i, 4, 100));
    EXPECT_TRUE(isText(s, 2 + i, 9, shownAs(kLookalikes[i])));
  }
  const int lastSale = 2 + int(kLookalikes.size());  // the oldest
  EXPECT_TRUE(isText(s, lastSale, 0, "SAT-0013"));
  EXPECT_TRUE(isDate(s, lastSale, 1, saleAt.addDays(-1)));
  EXPECT_TRUE(isNumber(s, lastSale, 4, 72015.23));
  EXPECT_TRUE(isNumber(s, lastSale, 6, 72015.23));

  const xlsx::XlsxSheet p = opened("tahsilatlar");
  EXPECT_TRUE(noInvisibleCharacter(p));
  // Tarih;Müşteri;Ödeme Tipi;Açıklama;Tutar
  EXPECT_TRUE(isDate(p, 1, 0, paidAt));
  EXPECT_TRUE(isText(p, 1, 1, "'@SUM(A1)"));
  EXPECT_TRUE(isNumber(p, 1, 4, 1250.5));
  for (int i = 0; i < kLookalikes.size(); ++i) {
    SCOPED_TRACE(kLookalikes[i].toStdString());
    EXPECT_TRUE(isDate(p, 2 + i, 0, paidAt.addSecs(-60 * (i + 1))));
    EXPECT_TRUE(isText(p, 2 + i, 1, shownAs(kLookalikes[i])));
    EXPECT_TRUE(isText(p, 2 + i, 3, shownAs(kLookalikes[i])));
    EXPECT_TRUE(isNumber(p, 2 + i, 4, 3));
  }
  const int lastPaid = 2 + int(kLookalikes.size());
  EXPECT_TRUE(isDate(p, lastPaid, 0, paidAt.addDays(-1)));
  EXPECT_TRUE(isText(p, lastPaid, 1, "Şükrü Öztürk"));
  EXPECT_TRUE(isNumber(p, lastPaid, 4, 0.3));
}
