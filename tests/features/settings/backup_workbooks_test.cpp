/*
 * Builds the backup, customer list, detailed statement and import template workbooks and reads
 * each one back with readXlsx to check sheet names, cell kinds, number formats, styles and values.
 * The helpers find a cell by its row index and column, read a missing cell as empty text, and
 * build customers, ledger entries and items dated in March 2026. The tests cover the empty backup,
 * each sheet's cell layout and order, the detailed sheet's item rows, amounts kept to whole kuruş,
 * the templates and the progress callback.
 */
#include "features/settings/data/backup_workbooks.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/xlsx/xlsx_reader.h"

using namespace zentrova;
using namespace zentrova::xlsx;

namespace {

// Finds the row by its stored index, not by its place in the list, then asks it for the column;
// returns null when no row has that index.
const XlsxCell* at(const XlsxSheet& sheet, int row, int column) {
  for (const XlsxRow& r : sheet.rows)
    if (r.index == row) return r.cell(column);
  return nullptr;
}
// A missing cell also reads as empty here, so textAt cannot tell a gap from empty text;
// isEmptyText can.
QString textAt(const XlsxSheet& s, int row, int column) {
  const XlsxCell* c = at(s, row, column);
  return c ? c->text : QString();
}
// A missing optional text is a cell of its own holding an empty text, not a gap in the row.
bool isEmptyText(const XlsxCell* c) { return c && c->type == XlsxCell::Type::text && c->text.isEmpty(); }
// The first stored row is the header; its cell texts come back in the row's cell order, and a
// sheet with no rows gives an empty list.
QStringList headerOf(const XlsxSheet& s) {
  QStringList out;
  if (s.rows.empty()) return out;
  for (const auto& [col, cell] : s.rows.front().cells) out << cell.text;
  return out;
}

// at(1) is 1 March 2026 10:05, which the sheets show as 01.03.2026 10:05.
QDateTime at(int day, int hour = 10) { return QDateTime(QDate(2026, 3, day), QTime(hour, 5)); }

Customer customer(const QString& id, const QString& name, double balance) {
  Customer c;
  c.id = id;
  c.name = name;
  c.balance = balance;
  return c;
}
LedgerTransaction entry(const QString& customerId, TransactionType type, double amount, const QDateTime& date,
                        QList<TransactionItem> items = {}, std::optional<QString> note = {}) {
  LedgerTransaction t;
  // The id joins the customer id and the date text, so entries of one customer at different times
  // get different ids.
  t.id = customerId + date.toString();
  t.customerId = customerId;
  t.customerName = QStringLiteral("Ad ") + customerId;
  t.type = type;
  t.amount = amount;
  t.date = date;
  t.items = std::move(items);
  t.note = std::move(note);
  return t;
}
TransactionItem item(const QString& name, double q, double price) {
  return TransactionItem{QStringLiteral("p-") + name, name, q, QStringLiteral("adet"), price, 20};
}

}  // namespace

TEST(BackupWorkbooks, AnEmptyBusinessGivesFourSheetsOfStyledHeadersOnly) {
  const XlsxWorkbook book = readXlsx(buildBackupExcel({}, {}, {}, {}));
  ASSERT_EQ(book.sheets.size(), 4u);
  const QStringList names{QStringLiteral("Müşteriler"), QStringLiteral("Hareketler"), QStringLiteral("Ürünler"),
                          QStringLiteral("Satışlar")};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(book.sheets[i].name, names[static_cast<qsizetype>(i)]);
    ASSERT_EQ(book.sheets[i].rows.size(), 1u);
    for (const auto& [col, cell] : book.sheets[i].rows[0].cells) {
      const XlsxStyle* s = book.style(cell.style);
      ASSERT_TRUE(s);
      EXPECT_TRUE(s->bold);
      // The alpha byte is masked off: header text must be white on the fill 0x0F766E.
      EXPECT_EQ(s->fontColor.rgb() & 0xFFFFFF, 0xFFFFFFu);
      EXPECT_EQ(s->fillColor.rgb() & 0xFFFFFF, 0x0F766Eu);
    }
  }
  EXPECT_EQ(headerOf(book.sheets[1]), (QStringList{"Tarih", "Müşteri", "Tür", "Tutar", "Vade Tarihi", "Not", "Ürünler"}));
  EXPECT_EQ(headerOf(book.sheets[3]), (QStringList{"Tarih", "Tutar", "Ürün Sayısı", "Not", "Ürünler"}));
}

TEST(BackupWorkbooks, BackupSheetsHoldTheirCellsInTheirKindsAndOrder) {
  Customer ali = customer("a", "Ali", 150.5);
  ali.phone = "0555";
  ali.createdAt = at(1);
  Product tea;
  tea.name = "Çay";
  tea.price = 12.5;
  tea.stock = 3;
  Product repair;
  repair.name = "Tamir";
  repair.isService = true;
  repair.category = "Hizmet";
  Sale sale;
  sale.amount = 30;
  sale.date = at(2);
  sale.items = {item("Çay", 3, 10)};
  Sale older;
  older.amount = 5;
  older.date = at(1);
  const LedgerTransactionList entries{entry("a", TransactionType::debt, 100, at(1)),
                                      entry("a", TransactionType::payment, 20, at(3), {item("Çay", 2, 5), item("Şeker", 1.5, 2)}, "=1+1")};
  const XlsxWorkbook book =
      readXlsx(buildBackupExcel(CustomerList{ali}, ProductList{tea, repair}, SaleList{older, sale}, entries));

  const XlsxSheet& c = book.sheets[0];
  EXPECT_EQ(textAt(c, 1, 0), "Ali");
  EXPECT_EQ(textAt(c, 1, 1), "0555");
  // Ali has no note, yet the cell exists and holds empty text.
  EXPECT_TRUE(isEmptyText(at(c, 1, 2)));
  EXPECT_EQ(textAt(c, 1, 2), "");
  EXPECT_EQ(at(c, 1, 3)->number, 150.5);
  // Built-in format 2 is 0.00, which gives the balance two decimals.
  EXPECT_EQ(book.style(at(c, 1, 3)->style)->numFmtId, 2);
  EXPECT_EQ(textAt(c, 1, 4), "01.03.2026 10:05");

  // The payment of 3 March is row 1 and the debt of 1 March is row 2.
  const XlsxSheet& t = book.sheets[1];  // newest first
  EXPECT_EQ(textAt(t, 1, 0), "03.03.2026 10:05");
  EXPECT_EQ(textAt(t, 1, 2), "Ödeme");
  // A note that looks like a formula stays a text cell.
  EXPECT_EQ(textAt(t, 1, 5), "=1+1");
  EXPECT_EQ(at(t, 1, 5)->type, XlsxCell::Type::text);
  // Quantities with a point: the comma only ever parts the items.
  EXPECT_EQ(textAt(t, 1, 6), "Çay x2.0, Şeker x1.5");
  EXPECT_EQ(textAt(t, 2, 2), "Borç");
  EXPECT_TRUE(isEmptyText(at(t, 2, 6)));
  EXPECT_TRUE(isEmptyText(at(t, 2, 5)));
  EXPECT_TRUE(isEmptyText(at(t, 2, 4)));

  const XlsxSheet& p = book.sheets[2];
  // Products keep the order given: tea, not a service, is row 1 with Hayır, and the repair service
  // is row 2 with Evet.
  EXPECT_EQ(textAt(p, 1, 6), "Hayır");
  EXPECT_TRUE(isEmptyText(at(p, 1, 4)));
  EXPECT_TRUE(isEmptyText(at(p, 1, 5)));
  EXPECT_EQ(textAt(p, 2, 6), "Evet");
  // A stock shows every decimal it holds ("General"), not an amount's two.
  EXPECT_EQ(book.style(at(p, 1, 2)->style)->numFmtId, 0);

  const XlsxSheet& s = book.sheets[3];
  // Sales are also newest first, so the sale of 2 March comes before the older one.
  EXPECT_EQ(textAt(s, 1, 0), "02.03.2026 10:05");
  // The item count is a whole number in built-in format 1 (0); the older sale has no items and
  // counts 0.
  EXPECT_EQ(at(s, 1, 2)->number, 1);
  EXPECT_EQ(book.style(at(s, 1, 2)->style)->numFmtId, 1);
  EXPECT_EQ(textAt(s, 1, 4), "Çay x3.0");
  EXPECT_EQ(at(s, 2, 2)->number, 0);
  EXPECT_TRUE(isEmptyText(at(s, 2, 3)));
  EXPECT_TRUE(isEmptyText(at(s, 2, 4)));
}

TEST(BackupWorkbooks, DetailedFormGroupsByTheCustomersGivenAndSplitsItems) {
  const CustomerList chosen{customer("a", "Ali", 10), customer("b", "Berk", 0)};
  const LedgerTransactionList entries{
      entry("a", TransactionType::debt, 50, at(1), {}, "not"),
      entry("a", TransactionType::debt, 0, at(2), {item("X", 1, 2), item("Y", 2, 3), item("Z", 1.5, 10)}, "üç"),
      entry("c", TransactionType::debt, 99, at(3)),
      entry("", TransactionType::debt, 98, at(3)),
  };
  // Entries of customer c and of an empty id belong to no chosen customer and give no rows.
  const XlsxWorkbook book = readXlsx(buildDetailedCustomerExcel(chosen, entries));
  ASSERT_EQ(book.sheets.size(), 2u);
  EXPECT_EQ(book.sheets[0].rows.size(), 3u);  // Berk is listed though he has no entries
  const XlsxSheet& d = book.sheets[1];
  ASSERT_EQ(d.rows.size(), 5u);  // header, three item rows, one plain row
  // The newer entry comes first and gives one row per item, each row repeating the customer, date
  // and note.
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(textAt(d, r, 0), "Ali");
    EXPECT_EQ(textAt(d, r, 1), "02.03.2026 10:05");
    EXPECT_EQ(textAt(d, r, 7), "üç");
  }
  // Row 2 is item Y with quantity 2 and total 2 × 3 = 6; row 3 is Z with 1.5 × 10 = 15.
  EXPECT_EQ(at(d, 2, 4)->number, 2);
  EXPECT_EQ(at(d, 2, 6)->number, 6);
  EXPECT_EQ(at(d, 3, 6)->number, 15);
  // The entry without items leaves the three item columns as empty text and puts its amount, 50,
  // in the total column.
  for (int col : {3, 4, 5}) {
    EXPECT_TRUE(isEmptyText(at(d, 4, col)));
    EXPECT_EQ(textAt(d, 4, col), "");
  }
  EXPECT_EQ(at(d, 4, 6)->number, 50);
  EXPECT_EQ(textAt(d, 4, 7), "not");
}

// Sums kept in binary carry noise past the kuruş (0.1 + 0.2, 88.76000000000001): every amount
// cell of every workbook holds the amount as shown, and a quantity keeps its own value.
TEST(BackupWorkbooks, EveryAmountCellOfEveryWorkbookIsAWholeKurus) {
  Customer noisy = customer("a", "Ali", 88.76000000000001);
  Customer owes = customer("b", "Berk", 0.1 + 0.2);
  Product tea;
  tea.name = "Çay";
  tea.price = 1.005;
  tea.stock = 0.125;
  Sale sale;
  sale.amount = 72015.23000000001;
  sale.date = at(2);
  sale.items = {item("Çay", 1.25, 8.3)};
  const LedgerTransactionList entries{
      entry("a", TransactionType::debt, 195.10000000000002, at(1), {item("Zeytin", 0.125, 33.333)}),
      entry("b", TransactionType::payment, 0.30000000000000004, at(3))};
  const CustomerList customers{noisy, owes};
  const std::vector<std::pair<const char*, QByteArray>> books{
      {"backup", buildBackupExcel(customers, ProductList{tea}, SaleList{sale}, entries)},
      {"customers", buildCustomerListExcel(customers)},
      {"detailed", buildDetailedCustomerExcel(customers, entries)}};
  const QStringList amountTitles{"Bakiye", "Tutar", "Fiyat", "Birim Fiyat"};
  // An optional minus, digits and at most two decimals, matched against the number as the cell
  // writes it.
  const QRegularExpression kurus("^-?\\d+(\\.\\d{1,2})?$");
  int amounts = 0;
  for (const auto& [name, bytes] : books) {
    const XlsxWorkbook book = readXlsx(bytes);
    for (const XlsxSheet& sheet : book.sheets) {
      const QStringList titles = headerOf(sheet);
      for (const XlsxRow& row : sheet.rows) {
        if (row.index == 0) continue;
        for (const auto& [column, cell] : row.cells) {
          // Only number cells under an amount title are checked, so stock and quantity columns may
          // keep more decimals.
          if (cell.type != XlsxCell::Type::number || !amountTitles.contains(titles.value(column))) continue;
          ++amounts;
          EXPECT_TRUE(kurus.match(cell.text).hasMatch())
              << name << " " << sheet.name.toStdString() << " row " << row.index << " column " << column << ": "
              << cell.text.toStdString();
        }
      }
    }
  }
  // Amount cells per workbook: the backup's four sheets give 2, 2, 1 and 1, the customer list
  // gives 2, and the detailed workbook gives 2 and 3.
  EXPECT_EQ(amounts, 2 + 2 + 1 + 1 + 2 + 2 + 3);
  const XlsxWorkbook backup = readXlsx(books[0].second);
  EXPECT_EQ(at(backup.sheets[0], 1, 3)->number, 88.76);
  // 1.005 is stored in binary just under 1.005, yet the price must read 1.01.
  EXPECT_EQ(at(backup.sheets[2], 1, 1)->number, 1.01);
  EXPECT_EQ(at(backup.sheets[2], 1, 2)->number, 0.125);  // the stock, not an amount
  EXPECT_EQ(at(backup.sheets[3], 1, 1)->number, 72015.23);
  const XlsxWorkbook detailed = readXlsx(books[2].second);
  EXPECT_EQ(at(detailed.sheets[1], 1, 4)->number, 0.125);  // the quantity
  EXPECT_EQ(at(detailed.sheets[1], 1, 5)->number, 33.33);
  // The row total 0.125 × 33.333 = 4.166625 is kept as 4.17, and the unit price 33.333 as 33.33.
  EXPECT_EQ(at(detailed.sheets[1], 1, 6)->number, 4.17);
}

TEST(BackupWorkbooks, TemplatesHoldOnlyTheirHeader) {
  const XlsxWorkbook customers = readXlsx(buildCustomerImportTemplate());
  ASSERT_EQ(customers.sheets.size(), 1u);
  EXPECT_EQ(customers.sheets[0].name, "Müşteriler");
  EXPECT_EQ(headerOf(customers.sheets[0]), (QStringList{"Ad", "Telefon", "Not"}));
  const XlsxWorkbook products = readXlsx(buildProductImportTemplate());
  EXPECT_EQ(products.sheets[0].name, "Ürünler");
  EXPECT_EQ(headerOf(products.sheets[0]), (QStringList{"Ad", "Fiyat", "Stok", "Birim", "Kategori", "Barkod"}));
  EXPECT_EQ(products.sheets[0].rows.size(), 1u);
}

TEST(BackupWorkbooks, ProgressReachesTheEnd) {
  QList<Customer> many;
  for (int i = 0; i < 5000; ++i) many << customer(QString::number(i), QStringLiteral("M%1").arg(i), i);
  std::vector<double> seen;
  // With 5000 customers the callback gets fractions of work done, which must never fall and must
  // end exactly at 1.0.
  buildCustomerListExcel(CustomerList(many), [&](double f) { seen.push_back(f); });
  ASSERT_GE(seen.size(), 2u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 1.0);
}
