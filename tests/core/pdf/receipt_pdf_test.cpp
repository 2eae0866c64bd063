/*
 * Builds receipt PDFs with buildReceiptPdf from hand-made receipt data and a shop profile, then
 * reads them back through PdfText to check the extracted text, the page count and the embedded
 * images. The fixtures shop(), logoPng() and debtWithThreeLines() supply a business with Turkish
 * text, a one-colour PNG, and a debt receipt with three lines in weighed units. The tests cover
 * quantity formatting, which sections appear on debt, collection and sale receipts, a kuruş
 * rounding row, a page break in a long list, and a hook that masks amounts. Most checks compare
 * text after words() has collapsed its whitespace, so line breaks and column gaps in the
 * extraction do not matter.
 */
#include "core/pdf/receipt_pdf_builder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QRegularExpression>

#include "core/text/formatters.h"
#include "support/pdf_text.h"

namespace zentrova {
namespace {

using testing::PdfText;

// Turns every run of whitespace, newlines included, into a single space and trims both ends, so a
// phrase spread across several extracted lines still matches as one string.
QString words(const QString& s) { return s.simplified(); }

// Encodes a 120×80 image filled with a single colour as PNG bytes for use as the logo. The QBuffer
// writes straight into `bytes`, so the array holds the whole file once save returns.
QByteArray logoPng() {
  QImage image(120, 80, QImage::Format_ARGB32);
  image.fill(QColor(0x0F, 0x76, 0x6E));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

BusinessProfile shop() {
  BusinessProfile p;
  p.businessName = QStringLiteral("Güneş Şarküteri");
  p.businessAddress = QStringLiteral("Atatürk Cd. 12, Çankaya, Ankara");
  p.businessPhone = QStringLiteral("0312 555 44 33");
  p.logoUrl = QStringLiteral("https://files.example/logo.png");
  return p;
}

// The quantities 3, 2.25 and 0.5 cover a whole number, two decimals and one decimal, with prices
// given per unit. The debt test expects the line totals ₺540,00, ₺540,00 and ₺45,00.
ReceiptData debtWithThreeLines() {
  ReceiptData d;
  d.title = QStringLiteral("Veresiye Fişi");
  d.date = QDateTime(QDate(2025, 3, 5), QTime(14, 7));
  d.customerName = QStringLiteral("Ayşe Yıldırım");
  d.items = {{QStringLiteral("Beyaz Peynir"), 3.0, QStringLiteral("kg"), 180.0},
             {QStringLiteral("Zeytin (Gemlik)"), 2.25, QStringLiteral("kg"), 240.0},
             {QStringLiteral("Çay Bardağı"), 0.5, QStringLiteral("düzine"), 90.0}};
  d.amount = 1125.0;  // the stated total, below the lines' sum
  d.note = QStringLiteral("Ay sonunda ödenecek");
  d.amountLabel = QStringLiteral("Borç Tutarı");
  return d;
}

// A quantity prints every decimal it holds, up to three, so a weighed line multiplies out.
TEST(ReceiptQuantityTest, AsManyDecimalsAsItHoldsUpToThree) {
  // Each case gives an input, the text receiptQuantityText should print in Turkish style (dot
  // between thousands, comma before decimals), and the number shownLineQuantity should return. For
  // example, 1.2346 rounds to three decimals and becomes "1,235" and 1.235. The sum 0.1 + 0.2 is
  // not exactly 0.3 as a double, yet it prints as "0,3". The values 2.0004 and -0.0004 lose their
  // fraction entirely, and the second prints as "0" with no minus sign.
  const struct {
    double q;
    const char* text;
    double shown;
  } cases[] = {{3.0, "3", 3.0},          {2.25, "2,25", 2.25},         {0.5, "0,5", 0.5},
               {1.255, "1,255", 1.255},  {12.0, "12", 12.0},           {-2.0, "-2", -2.0},
               {1250.0, "1.250", 1250.0}, {994092.5, "994.092,5", 994092.5}, {0.1 + 0.2, "0,3", 0.3},
               {1.2346, "1,235", 1.235}, {2.0004, "2", 2.0},           {-0.0004, "0", 0.0}};
  for (const auto& c : cases) {
    // Streaming c.q after each check puts the failing input into the failure message.
    EXPECT_EQ(receiptQuantityText(c.q), c.text) << c.q;
    EXPECT_EQ(Formatters::shownLineQuantity(c.q), c.shown) << c.q;
  }
}

TEST(ReceiptPdfTest, DebtWithLogoAndLinesShowsEverySection) {
  const PdfText pdf(buildReceiptPdf(debtWithThreeLines(), shop(), logoPng()));
  ASSERT_EQ(pdf.pageCount(), 1);
  // The logo bytes are valid PNG here, so exactly one image should be embedded.
  EXPECT_EQ(pdf.imageCount(), 1) << "the logo";
  const QString all = words(pdf.text(1, true));
  for (const char* part :
       {"Güneş Şarküteri", "Atatürk Cd. 12, Çankaya, Ankara", "0312 555 44 33", "Veresiye Fişi", "05.03.2025 14:07",
        "Müşteri", "Ayşe Yıldırım", "Ürün Miktar Birim Birim Fiyat Tutar", "Beyaz Peynir 3 kg ₺180,00 ₺540,00",
        "Zeytin (Gemlik) 2,25 kg ₺240,00 ₺540,00", "Çay Bardağı 0,5 düzine ₺90,00 ₺45,00", "Toplam ₺1.125,00", "Not",
        "Ay sonunda ödenecek", "Teşekkür ederiz"})
    EXPECT_TRUE(all.contains(QString::fromUtf8(part))) << part << "\n" << all.toStdString();
  // When the receipt has item lines, the total row takes the place of the labelled amount, so the
  // amountLabel text should not appear anywhere.
  EXPECT_FALSE(all.contains("Borç Tutarı")) << "no amount box with lines";
  EXPECT_FALSE(all.contains("Sayfa")) << "one page, no numbers";
  // The order of the sections down the page.
  const QStringList order{"Veresiye Fişi", "Müşteri", "Ürün", "Toplam", "Not", "Teşekkür ederiz"};
  // Each section must begin after the one before it. indexOf returns the first hit, so "Ürün" is
  // found at the table header, before any line of the table.
  for (int i = 1; i < order.size(); ++i) EXPECT_LT(all.indexOf(order[i - 1]), all.indexOf(order[i])) << order[i].toStdString();
}

TEST(ReceiptPdfTest, CollectionWithoutLinesShowsTheFramedAmount) {
  ReceiptData d;
  d.title = QStringLiteral("Tahsilat Fişi");
  d.date = QDateTime(QDate(2025, 12, 31), QTime(23, 59));
  d.customerName = QStringLiteral("Mehmet Öz");
  d.amount = 250.5;
  d.amountLabel = QStringLiteral("Tahsilat Tutarı");
  const PdfText pdf(buildReceiptPdf(d, shop()));
  EXPECT_EQ(pdf.imageCount(), 0) << "no logo bytes, no logo box";
  const QString all = words(pdf.text(1, true));
  // With no items, the page must end with the customer block, the labelled amount and the closing
  // thanks, in that order. The amount 250.5 prints with two decimals as ₺250,50.
  EXPECT_TRUE(all.endsWith(QStringLiteral("Müşteri Mehmet Öz Tahsilat Tutarı ₺250,50 Teşekkür ederiz")))
      << all.toStdString();
  EXPECT_TRUE(all.contains("Tahsilat Fişi")) << all.toStdString();
  EXPECT_TRUE(all.contains("31.12.2025 23:59")) << all.toStdString();
  for (const char* absent : {"Ürün", "Toplam", "Not "}) EXPECT_FALSE(all.contains(absent)) << absent;
}

// An empty BusinessProfile and no customer name: the text must start directly with the title and
// the date, and there must be no customer block.
TEST(ReceiptPdfTest, SaleHasNoCustomerBlockAndAnEmptyProfileKeepsTitleAndDate) {
  ReceiptData d;
  d.title = QStringLiteral("Satış Fişi");
  d.date = QDateTime(QDate(2025, 1, 2), QTime(8, 30));
  d.items = {{QStringLiteral("Ekmek"), 2, QStringLiteral("adet"), 10}};
  d.amount = 20;
  d.amountLabel = QStringLiteral("Satış Tutarı");
  // These bytes do not decode as an image, so no logo is embedded and imageCount stays at 0.
  const PdfText pdf(buildReceiptPdf(d, BusinessProfile{}, QByteArray("not an image")));
  const QString all = words(pdf.text());
  EXPECT_TRUE(all.startsWith("Satış Fişi 02.01.2025 08:30")) << all.toStdString();
  EXPECT_FALSE(all.contains("Müşteri"));
  EXPECT_TRUE(all.contains("Toplam ₺20,00"));
  EXPECT_EQ(pdf.imageCount(), 0);
}

// A sale whose stored lines are charges that do not divide into whole kuruş (one converted from a
// quotation before its list prices were kept): every row prints to the kuruş and multiplies out,
// and the kuruş rounding leaves is a row of its own, so the rows add up to the total.
TEST(ReceiptPdfTest, SaleLinesPrintToTheKurusAndAddUpToTheTotal) {
  ReceiptData d;
  d.title = QStringLiteral("Satış Fişi");
  d.date = QDateTime(QDate(2026, 3, 5), QTime(9, 0));
  // The lines are meant to total 1119.70. The first line's price, 1095.70 / 3, is 365.2333…, which
  // has no exact kuruş value.
  d.amount = 1095.70 + 24;
  d.items = {{QStringLiteral("Boya"), 3, QStringLiteral("adet"), 1095.70 / 3},
             {QStringLiteral("Fırça"), 2, QStringLiteral("adet"), 12}};
  d.amountLabel = QStringLiteral("Satış Tutarı");
  d.linesMakeAmount = true;
  const QString page = words(PdfText(buildReceiptPdf(d, shop())).text(0, true));
  // Traced: 365.2333… prints as ₺365,23, and 3 × 365.23 gives the row total ₺1.095,69. Adding
  // ₺24,00 gives 1119.69, one kuruş short of the amount, and that kuruş is printed as its own row.
  EXPECT_TRUE(page.contains("Boya 3 adet ₺365,23 ₺1.095,69")) << page.toStdString();
  EXPECT_TRUE(page.contains("Fırça 2 adet ₺12,00 ₺24,00")) << page.toStdString();
  EXPECT_TRUE(page.contains("Ara Toplam ₺1.119,69 Kuruş yuvarlaması ₺0,01")) << page.toStdString();
  EXPECT_TRUE(page.contains("Toplam ₺1.119,70")) << page.toStdString();
  // Fails if any currency figure on the page has three decimal places, that is, if any value is
  // shown finer than a kuruş.
  EXPECT_FALSE(QRegularExpression(QStringLiteral("₺[0-9.]+,[0-9]{3}")).match(page).hasMatch()) << page.toStdString();

  // Lines that add up by themselves need no row between them and the total.
  d.items.erase(d.items.begin());
  // With only the 2 × 12 line left, the rows add up to exactly 24, so the subtotal and rounding
  // rows should drop out.
  d.amount = 24;
  const QString plain = words(PdfText(buildReceiptPdf(d, shop())).text(0, true));
  EXPECT_FALSE(plain.contains("Ara Toplam")) << plain.toStdString();
}

TEST(ReceiptPdfTest, SixtyLinesContinueOnASecondPageWithTheHeaderRepeated) {
  ReceiptData d = debtWithThreeLines();
  d.items.clear();
  // Sixty lines at 1 × ₺5 total 300, which matches the amount set below. The test expects this to
  // spill onto exactly two pages.
  for (int i = 1; i <= 60; ++i) d.items.push_back({QStringLiteral("Ürün No %1").arg(i), 1, QStringLiteral("adet"), 5});
  d.amount = 300;
  const PdfText pdf(buildReceiptPdf(d, shop(), logoPng()));
  ASSERT_EQ(pdf.pageCount(), 2) << pdf.text(0, true).toStdString();
  const QString first = pdf.text(1, true), second = pdf.text(2, true);
  for (const QString& page : {first, second}) EXPECT_TRUE(words(page).contains("Ürün Miktar Birim Birim Fiyat Tutar"));
  // Page numbers appear only on receipts with more than one page; the single-page debt test
  // expects no "Sayfa".
  EXPECT_TRUE(first.contains("Sayfa 1 / 2"));
  EXPECT_TRUE(second.contains("Sayfa 2 / 2"));
  // The total and the thanks come only after the last line, so they must be on the second page.
  EXPECT_TRUE(words(second).contains("Toplam ₺300,00"));
  EXPECT_TRUE(second.contains("Teşekkür ederiz"));
  // The trailing space makes each match end at the end of a number, and the greedy \d+ captures
  // that number in full.
  const QRegularExpression line(QStringLiteral("Ürün No (\\d+) "));
  QList<int> seen;
  for (const QString& page : {first, second})
    for (auto it = line.globalMatch(page); it.hasNext();) seen << it.next().captured(1).toInt();
  ASSERT_EQ(seen.size(), 60);
  // Read across both pages in order, the numbers must be exactly 1 to 60, so the page break loses,
  // repeats and reorders no line.
  for (int i = 0; i < 60; ++i) EXPECT_EQ(seen[i], i + 1);
}

TEST(ReceiptPdfTest, AMaskingHookReplacesEveryAmount) {
  ReceiptOptions options;
  options.formatAmount = [](double) { return QStringLiteral("₺ ••••"); };
  // An empty logo and an options object whose formatAmount returns the same mask text for every
  // value.
  const QString all = words(PdfText(buildReceiptPdf(debtWithThreeLines(), shop(), {}, options)).text());
  // Prices and totals both go through the hook, so not even the unit price "180,00" survives.
  EXPECT_FALSE(all.contains("180,00"));
  EXPECT_TRUE(all.contains("Toplam ₺ ••••"));
}

}  // namespace
}  // namespace zentrova
