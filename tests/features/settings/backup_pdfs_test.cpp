/*
 * Renders the backup, customer list and detailed statement PDFs and reads them back through
 * PdfText to check their text, page count and embedded images. The context helper fixes the
 * business name and the generation time, so the date line can be matched word for word. squeeze
 * collapses the extracted text, so phrases broken over lines compare as single-spaced runs. The
 * tests cover an empty backup, tables that spill over pages, item rows in the statement, its
 * page-break rules, and the order of customers and products as the repositories' lists give it.
 */
#include "features/settings/data/backup_pdfs.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>

#include "features/customers/ledger_fixture.h"
#include "features/products/data/product_repository.h"
#include "pdf_text.h"

using namespace zentrova;
using zentrova::testing::PdfText;

namespace {

// Each test builds on a context holding only a business name and the fixed time 3 March 2026
// 14:05, which the header prints as 03.03.2026 14:05.
BackupPdfContext context(const QString& name = QStringLiteral("Güneş Market")) {
  BackupPdfContext c;
  c.profile.businessName = name;
  c.generatedAt = QDateTime(QDate(2026, 3, 3), QTime(14, 5));
  return c;
}

// simplified() trims the ends and turns every run of whitespace, newlines included, into one
// space, so a heading split over two lines still matches as one phrase.
QString squeeze(QString s) { return s.simplified(); }

}  // namespace

TEST(BackupPdfs, AnEmptyBusinessShowsFourSectionsOfZeroWithTheirNotes) {
  // The business name is empty, yet the text must still read İşletmem; all four lists are empty,
  // so each section shows a count of zero and its note.
  const PdfText pdf(buildBackupPdf({}, {}, {}, {}, context(QString())));
  const QString t = squeeze(pdf.text());
  for (const char* s : {"İşletmem", "Veri Yedeği", "Oluşturulma: 03.03.2026 14:05", "Müşteriler (0)",
                        "Veresiye / Tahsilat Hareketleri (0)", "Ürünler (0)", "Satışlar (0)", "Kayıtlı müşteri yok.",
                        "Kayıtlı hareket yok.", "Kayıtlı ürün yok.", "Kayıtlı satış yok."})
    EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
  EXPECT_EQ(pdf.pageCount(), 1);
  EXPECT_EQ(pdf.imageCount(), 0);
}

TEST(BackupPdfs, LongTablesRepeatTheirHeaderAndValuesTakeTheirForms) {
  QList<Customer> customers;
  for (int i = 0; i < 120; ++i) {
    Customer c;
    c.id = QString::number(i);
    c.name = QStringLiteral("Müşteri %1").arg(i);
    c.balance = 15;
    customers << c;
  }
  Product service;
  service.name = "Tamir";
  // A service has no stock: its row shows its default price as ₺0,00 and a dash where the stock
  // would stand.
  service.isService = true;
  Product half;
  half.name = "Peynir";
  // Stock 9.245 has three decimals and must print all of them as 9,245, while amounts show two.
  half.stock = 9.245;
  half.price = 12;
  // A 64×64 red PNG is encoded in memory and passed as the logo; one image in a file of several
  // pages means it is embedded once.
  QImage logo(64, 64, QImage::Format_RGB32);
  logo.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  logo.save(&buffer, "PNG");
  BackupPdfContext ctx = context();
  ctx.logoBytes = png;
  const PdfText pdf(buildBackupPdf(CustomerList(customers), ProductList{service, half}, {}, {}, ctx));
  ASSERT_GE(pdf.pageCount(), 2);
  const QString page2 = squeeze(pdf.text(2));
  EXPECT_TRUE(page2.contains("Ad Telefon Not Bakiye")) << page2.left(200).toStdString();
  EXPECT_FALSE(page2.contains("Veri Yedeği"));  // the document header stands once
  const QString all = squeeze(pdf.text());
  EXPECT_TRUE(all.contains("Müşteriler (120)"));
  EXPECT_TRUE(all.contains("₺15,00"));
  EXPECT_TRUE(all.contains("Tamir ₺0,00 —"));
  EXPECT_TRUE(all.contains("Peynir ₺12,00 9,245")) << "every decimal the stock holds";
  EXPECT_EQ(pdf.imageCount(), 1);
}

TEST(BackupPdfs, DetailedStatementSplitsItemsAndNotesCustomersWithoutEntries) {
  Customer ali;
  ali.id = "a";
  ali.name = "Ali";
  ali.balance = 15;
  Customer berk;
  berk.id = "b";
  berk.name = "Berk";
  LedgerTransaction t;
  t.customerId = "a";
  t.date = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
  // A price with fractions of a kuruş (a line from a quotation) prints whole: its row multiplies out.
  t.items = {TransactionItem{"p", "Kumaş", 1.5, "m", 10, 20}, TransactionItem{"q", "Vida", 3, "adet", 327.273, 400}};
  // A copy of the entry for a customer id not in the list given, so its item Başkası must not be
  // printed.
  LedgerTransaction other = t;
  other.customerId = "z";
  other.items = {TransactionItem{"p", "Başkası", 1, "m", 10, 20}};
  const PdfText pdf(buildDetailedCustomerPdf(CustomerList{ali, berk}, LedgerTransactionList{t, other}, context()));
  const QString all = squeeze(pdf.text());
  EXPECT_TRUE(all.contains("Detaylı Müşteri Dökümü"));
  EXPECT_TRUE(all.contains("Ali Bakiye: ₺15,00"));
  EXPECT_TRUE(all.contains("Kumaş 1,5 ₺10,00 ₺15,00"));
  // The unit price keeps its three decimals, while the row total 3 × 327.273 = 981.819 prints to
  // the kuruş as ₺981,82.
  EXPECT_TRUE(all.contains("Vida 3 ₺327,273 ₺981,82")) << all.toStdString();
  EXPECT_TRUE(all.contains("Berk"));
  EXPECT_TRUE(all.contains("Bakiye: ₺0,00"));
  EXPECT_TRUE(all.contains("Bu müşteriye ait hareket yok."));
  EXPECT_FALSE(all.contains("Başkası"));
}

// A long statement printed on paper: no page ends with a customer's heading whose table starts
// overleaf, a table that goes on carries the customer's name on the next page, and every page
// is numbered.
TEST(BackupPdfs, DetailedStatementKeepsHeadingsWithTablesNamesContinuationsAndNumbersPages) {
  QList<Customer> customers;
  QList<LedgerTransaction> entries;
  // Entry counts (i * 7) % 23 run from 0 to 22 (customer 4 gets 28 % 23 = 5), and customer 7 gets
  // 130, a table several pages long.
  for (int i = 0; i < 40; ++i) {
    Customer c;
    c.id = QStringLiteral("c%1").arg(i);
    c.name = QStringLiteral("Müşteri %1").arg(i, 2, 10, QLatin1Char('0'));
    c.balance = i;
    customers << c;
    // From none to a table of several pages, so headings fall at every height of a page.
    const int count = i == 7 ? 130 : (i * 7) % 23;
    for (int k = 0; k < count; ++k) {
      LedgerTransaction t;
      t.customerId = c.id;
      t.customerName = c.name;
      t.date = QDateTime(QDate(2026, 1, 1).addDays(k), QTime(9, 0));
      t.amount = 10;
      if (k % 3 == 0) t.items = {TransactionItem{"p", "Kumaş", 2, "m", 5, 10}, TransactionItem{"q", "İp", 1, "m", 1, 1}};
      entries << t;
    }
  }
  const PdfText pdf(buildDetailedCustomerPdf(CustomerList(customers), LedgerTransactionList(entries), context()));
  const int pages = pdf.pageCount();
  ASSERT_GE(pages, 8);
  int headings = 0;
  int continuations = 0;
  QString lastHeading;  // the customer whose table the previous page ended in
  for (int p = 1; p <= pages; ++p) {
    QStringList lines;
    for (const QString& line : pdf.text(p, true).split(QLatin1Char('\n')))
      if (!line.simplified().isEmpty()) lines << line.simplified();
    ASSERT_GE(lines.size(), 2) << "page " << p;
    // The last line of each page is its footer Sayfa p / total; it is removed, so a heading just
    // before it counts as ending the page.
    EXPECT_EQ(lines.last(), QStringLiteral("Sayfa %1 / %2").arg(p).arg(pages));
    lines.removeLast();
    const QString first = lines.first();
    // After the first page, a page that does not open on a customer heading must open on the
    // continuation line of the customer whose table the previous page ended in.
    if (p > 1 && !first.contains(QStringLiteral("Bakiye: "))) {
      EXPECT_EQ(first, lastHeading + QStringLiteral(" (devamı)")) << "page " << p;
      ++continuations;
    }
    for (int i = 0; i < lines.size(); ++i) {
      if (!lines[i].contains(QStringLiteral("Bakiye: ")) && !lines[i].endsWith(QStringLiteral(" (devamı)"))) continue;
      if (lines[i].contains(QStringLiteral("Bakiye: "))) {
        ++headings;
        // section keeps the text before the first " Bakiye: ", which is the customer name, so a
        // heading starting "Müşteri 07 Bakiye: " gives Müşteri 07.
        lastHeading = lines[i].section(QStringLiteral(" Bakiye: "), 0, 0);
      }
      // A heading or continuation line needs a following line on the same page, which must be the
      // column titles or the no-entries note; column titles in turn need a row after them.
      ASSERT_LT(i + 1, lines.size()) << "a heading ends page " << p << ": " << lines[i].toStdString();
      EXPECT_TRUE(lines[i + 1].startsWith(QStringLiteral("Tarih Tür Ürün")) ||
                  lines[i + 1] == QStringLiteral("Bu müşteriye ait hareket yok."))
          << "page " << p << ": " << lines[i + 1].toStdString();
      if (lines[i + 1].startsWith(QStringLiteral("Tarih"))) {
        ASSERT_LT(i + 2, lines.size()) << "a table header ends page " << p;
      }
    }
  }
  // Continuation lines hold no "Bakiye: " and are not counted, so 40 means no heading was printed
  // twice or lost.
  EXPECT_EQ(headings, 40) << "each customer's heading once";
  EXPECT_GE(continuations, 3);
}

namespace {

// Where each name first appears in `text`; the names must all be there.
std::vector<qsizetype> placesOf(const QString& text, const QStringList& names) {
  std::vector<qsizetype> at;
  for (const QString& n : names) {
    at.push_back(text.indexOf(n));
    EXPECT_GE(at.back(), 0) << n.toStdString();
  }
  return at;
}

class BackupOrderTest : public zentrova::testing::LedgerFixture {};

}  // namespace

// The backup lists customers and products as the screen hands them over, read through the
// stores' lists: in the Turkish alphabet (Ç after C, Ö after O, Ş after S, I before İ), not
// by code point, which would put every Ç, Ö, Ş and İ after Z.
TEST_F(BackupOrderTest, NamesInTheTurkishAlphabet) {
  const QStringList customerNames{"Zeynep Ak", "Abdullah Yılmaz", "İbrahim Kara", "Abdullah Şahin",
                                  "Işık Demir",  "Abdullah Öz",     "Cem Ak",       "Abdullah Çelik", "Ömer Ek"};
  for (int i = 0; i < customerNames.size(); ++i) putCustomer(QStringLiteral("c%1").arg(i), customerNames[i], 0);
  const QStringList productNames{"Üzüm", "Şeker", "Sabun", "Ekmek", "Çay"};
  for (int i = 0; i < productNames.size(); ++i) putProduct(QStringLiteral("p%1").arg(i), productNames[i], 1);
  ProductRepository products(*db, kBusiness);
  auto customers = repo.watchCustomers();
  auto goods = products.watchProducts();
  ASSERT_TRUE(zentrova::testing::waitUntil([&] {
    return customers->get().hasData() && customers->get().value().size() == customerNames.size() &&
           goods->get().hasData() && goods->get().value().size() == 5;
  }));
  const QStringList expectedCustomers{"Abdullah Çelik", "Abdullah Öz", "Abdullah Şahin", "Abdullah Yılmaz", "Cem Ak",
                                      "Işık Demir",     "İbrahim Kara", "Ömer Ek",       "Zeynep Ak"};
  const QStringList expectedProducts{"Çay", "Ekmek", "Sabun", "Şeker", "Üzüm"};

  const QString list = squeeze(PdfText(buildCustomerListPdf(customers->get().value(), context())).text());
  const QString full =
      squeeze(PdfText(buildBackupPdf(customers->get().value(), goods->get().value(), {}, {}, context())).text());
  // The customer list and the full backup must both show the names at rising positions, that is,
  // in the expected order.
  for (const QString* text : {&list, &full}) {
    const auto at = placesOf(*text, expectedCustomers);
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text->toStdString();
  }
  // Product names are sought only from the products heading on, so no earlier text can be taken
  // for them.
  const auto at = placesOf(full.mid(full.indexOf(QStringLiteral("Ürünler ("))), expectedProducts);
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << full.toStdString();
}
