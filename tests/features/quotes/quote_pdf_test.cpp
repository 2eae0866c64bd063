/*
 * Renders quotations with renderQuotePdf and checks the result through PdfText: extracted text,
 * with whitespace collapsed by words, page counts, embedded image counts and rasterized pages.
 * Text tests cover each template style's labels, which columns appear, page flow, totals that add
 * up, discounts larger than the subtotal, printing, and file names. Pixel tests probe colours at
 * fixed points, and bands and longestRun scan a single pixel column for runs of a colour. The
 * gallery test writes page images only when an environment variable names a folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>

#include "core/text/formatters.h"
#include "features/quotes/pdf/quote_pdf_builder.h"
#include "features/quotes/quote_pdf_fixture.h"
#include "support/pdf_text.h"
#include "support/test_support.h"

using namespace zentrova;
using zentrova::testing::PdfText;
using zentrova::testing::quoteLine;
using zentrova::testing::quoteProfile;
using zentrova::testing::sampleQuote;

namespace {

constexpr QuoteTemplateStyle kClassic = QuoteTemplateStyle::classic;
constexpr QuoteTemplateStyle kDark = QuoteTemplateStyle::darkModern;
constexpr QuoteTemplateStyle kColor = QuoteTemplateStyle::colorHeader;
constexpr QuoteTemplateStyle kFramed = QuoteTemplateStyle::accentFramed;

// simplified turns each run of whitespace, newlines included, into one space and trims the ends,
// so expected strings can span what were separate lines.
QString words(const QString& s) { return s.simplified(); }

PdfText pdfOf(const Quotation& q, const BusinessProfile& p = quoteProfile(), const std::optional<QImage>& logo = {}) {
  return PdfText(renderQuotePdf(p, q, logo));
}

// Compares red, green and blue separately within the tolerance; alpha is ignored.
bool near(const QColor& a, const QColor& b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// Bands at least `minRows` high at column x whose colour is `color` (bars, filled boxes).
int bands(const QImage& page, int x, const QColor& color, int minRows) {
  int n = 0, run = 0;
  for (int y = 0; y <= page.height(); ++y) {
    if (y < page.height() && near(page.pixelColor(x, y), color, 3)) {
      ++run;
      continue;
    }
    n += run >= minRows ? 1 : 0;
    run = 0;
  }
  return n;
}

// The longest run of rows at column x in `color` (±tolerance).
int longestRun(const QImage& page, int x, const QColor& color, int tolerance) {
  int best = 0, run = 0;
  for (int y = 0; y < page.height(); ++y) {
    run = near(page.pixelColor(x, y), color, tolerance) ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best;
}

// For each style: the text parts every page must show, the label of the grand total, and whether
// turning on the contact footer adds an accent bar.
TEST(QuotePdfTest, EachStyleShowsTitleNumberDatesItsTotalAndItsFooterBar) {
  const struct {
    QuoteTemplateStyle style;
    const char* total;
    bool footerBar;
  } cases[] = {
      {kClassic, "Toplam", false},
      {kDark, "Genel Toplam", true},
      {kColor, "Genel Toplam", true},
      {kFramed, "Toplam", true},
  };
  const QColor accent(0x15, 0x65, 0xC0);
  for (const auto& c : cases) {
    SCOPED_TRACE(storageName(c.style).toStdString());
    const Quotation q = sampleQuote(c.style);
    const PdfText pdf = pdfOf(q);
    ASSERT_EQ(pdf.pageCount(), 1);
    const QString text = words(pdf.text(1, true));
    for (const char* part : {"TEKLİF", "TKL-2025-0007", "05.03.2025", "Geçerlilik: 20.03.2025", "Güneş Şarküteri",
                             "Müşteri", "Ayşe Yıldırım", "Mutfak dolabı yenileme", "Not", "Fiyatlara nakliye",
                             "Tel: 0312 555 44 33 • E-posta: bilgi@gunes.example"})
      EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    // 2.5 m² at 1,200 less 12.5 % = 2,625; 800; 12 × 45.50 = 546. Subtotal 3,971, 5 % off
    // 198.55; VAT 20 % on (2,625 + 546) × 0.95 = 602.49, 8.5 % on 760 = 64.60; total 4,439.54.
    EXPECT_TRUE(text.contains(QString::fromUtf8("Ara Toplam ₺3.971,00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("İndirim (%5) -₺198,55")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("KDV (%20) ₺602,49 KDV (%8,5) ₺64,60"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.total) + QString::fromUtf8(" ₺4.439,54"))) << text.toStdString();
    // "Genel Toplam" must appear exactly when it is the style's label, so the styles labelled
    // "Toplam" cannot print both.
    EXPECT_EQ(text.contains(QStringLiteral("Genel Toplam")), QString::fromUtf8(c.total) == QStringLiteral("Genel Toplam"));

    // The footer bar is what the accent gains when the contact footer is switched on.
    Quotation withoutFooter = q;
    withoutFooter.showContactFooter = false;
    const QImage on = pdf.pageImage(1, 144);
    const QImage off = pdfOf(withoutFooter).pageImage(1, 144);
    ASSERT_FALSE(on.isNull());
    // Counting accent bands with and without the footer cancels every other accent band at that
    // column, leaving only the footer bar: 1 for styles that draw one, 0 for classic. 2 * 297
    // scales the column for the 144 resolution.
    EXPECT_EQ(bands(on, 2 * 297, accent, 2) - bands(off, 2 * 297, accent, 2), c.footerBar ? 1 : 0);

    // The same input gives the same pages.
    EXPECT_EQ(pdfOf(q).pageImage(1, 144), on);
  }
}

// The İsk. column appears only when some line has a discount. The KDV column appears only when VAT
// is on and some line has a nonzero rate. The VAT summary lists the highest rate first.
TEST(QuotePdfTest, ColumnsFollowTheLinesDiscountsAndRates) {
  // One unit at 100, so each line's amount is simply 100 less its discount.
  const auto plain = [](double vatRate, double discount = 0) {
    return quoteLine(QStringLiteral("Kalem"), 1, QStringLiteral("adet"), 100, discount, vatRate);
  };
  const struct {
    const char* name;
    QList<QuoteItem> items;
    bool vatEnabled;
    QString header;       // the table's header row
    QStringList present;  // and more that must show
    QStringList absent;
  } cases[] = {
      {"VAT on, every line at 0 %", {plain(0), plain(0)}, true, "Açıklama Miktar Birim Birim Fiyat Tutar", {}, {"KDV"}},
      {"VAT off with rates", {plain(20), plain(10)}, false, "Açıklama Miktar Birim Birim Fiyat Tutar", {}, {"KDV", "%20"}},
      {"one discounted line", {plain(0), plain(0, 10), plain(0)}, true, "Açıklama Miktar Birim Birim Fiyat İsk. Tutar",
       {"Kalem 1 adet ₺100,00 — ₺100,00 Kalem 1 adet ₺100,00 %10 ₺90,00 Kalem 1 adet ₺100,00 — ₺100,00"}, {}},
      {"a 0 % line among rated ones", {plain(20), plain(0)}, true, "Açıklama Miktar Birim Birim Fiyat KDV Tutar",
       {"%20 ₺100,00 Kalem 1 adet ₺100,00 — ₺100,00"}, {}},
      {"rates 8.5 then 20", {plain(8.5), plain(20)}, true, "Açıklama Miktar Birim Birim Fiyat KDV Tutar",
       {"KDV (%20) ₺20,00 KDV (%8,5) ₺8,50"}, {}},
      {"two decimals and one", {quoteLine("Boya", 2.5, "kg", 10, 12.5, 20)}, true,
       "Açıklama Miktar Birim Birim Fiyat İsk. KDV Tutar", {"Boya 2,5 kg ₺10,00 %12,5 %20 ₺21,88"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Quotation q = sampleQuote();
    q.items = c.items;
    q.vatEnabled = c.vatEnabled;
    // The overall discount is zeroed so the summary shows only what the line cases set.
    q.discount = 0;
    const QString text = words(pdfOf(q).text(1, true));
    EXPECT_TRUE(text.contains(c.header)) << text.toStdString();
    for (const QString& s : c.present) EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    for (const QString& s : c.absent) EXPECT_FALSE(text.contains(s)) << s.toStdString();
  }
}

// Hiding the business name leaves the address and phone in place. Without a phone or e-mail there
// is no footer at all, and the page images with the switch on and off must match pixel for pixel.
TEST(QuotePdfTest, HiddenBusinessNameKeepsAddressAndPhoneAndAnEmptyContactGivesNoFooter) {
  Quotation q = sampleQuote(kDark);
  q.showBusinessName = false;
  BusinessProfile p = quoteProfile();
  const QString hidden = words(pdfOf(q, p).text(1, true));
  EXPECT_FALSE(hidden.contains(QStringLiteral("Güneş Şarküteri")));
  EXPECT_TRUE(hidden.contains(QStringLiteral("Atatürk Cd. 12, Çankaya, Ankara")));
  EXPECT_TRUE(hidden.contains(QStringLiteral("0312 555 44 33")));

  // Neither phone nor e-mail: the footer and its bar are gone, whatever the switch says.
  p.businessPhone.clear();
  p.businessEmail.clear();
  Quotation off = q;
  off.showContactFooter = false;
  const PdfText withSwitch = pdfOf(q, p);
  EXPECT_FALSE(withSwitch.text(1).contains(QStringLiteral("E-posta")));
  EXPECT_EQ(withSwitch.pageImage(1), pdfOf(off, p).pageImage(1));
}

TEST(QuotePdfTest, HeaderBandsBarsAndTableHeadersTakeTheirColours) {
  const QColor accent(0x15, 0x65, 0xC0);
  // The tinted table header of colorHeader: 85 % of the way to white.
  const QImage colorHeader = pdfOf(sampleQuote(kColor)).pageImage(1);
  // 85 % of the way from the accent (21, 101, 192) to white is 21 + 0.85 × 234 ≈ 220, 101 + 0.85 ×
  // 154 ≈ 232 and 192 + 0.85 × 63 ≈ 246.
  EXPECT_GE(longestRun(colorHeader, 36, QColor(220, 232, 246), 2), 15);
  EXPECT_TRUE(near(colorHeader.pixelColor(150, 42), accent, 1)) << "the band";

  const QImage dark = pdfOf(sampleQuote(kDark)).pageImage(1);
  EXPECT_TRUE(near(dark.pixelColor(150, 42), QColor(0x16, 0x16, 0x16), 1));
  EXPECT_GE(longestRun(dark, 36, accent, 1), 15) << "the table header";

  // The accent is given with its alpha byte; the top bar is drawn in the remaining RGB part.
  const QImage framed = pdfOf(sampleQuote(kFramed, 0xFFE65100)).pageImage(1);
  EXPECT_TRUE(near(framed.pixelColor(300, 34), QColor(0xE6, 0x51, 0x00), 1)) << "the top bar";

  const QImage classic = pdfOf(sampleQuote(kClassic)).pageImage(1);
  // The classic table header is a fixed light grey, whatever the accent.
  EXPECT_GE(longestRun(classic, 36, QColor(0xE0, 0xE0, 0xE0), 1), 15);
}

// 120 lines need at least three pages. Each page repeats the table header, each line appears
// exactly once across all pages, and the totals appear only on the last page.
TEST(QuotePdfTest, ManyLinesFlowOverPagesWithTheHeaderOnEachAndTheTotalsAtTheEnd) {
  Quotation q = sampleQuote(kColor);
  q.items.clear();
  for (int i = 1; i <= 120; ++i)
    q.items.append(quoteLine(QStringLiteral("Ürün %1").arg(i), i % 4 + 1, QStringLiteral("adet"), 10.0 * i, 0, 20));
  const PdfText pdf = pdfOf(q);
  const int pages = pdf.pageCount();
  ASSERT_GE(pages, 3);
  QString all;
  for (int p = 1; p <= pages; ++p) {
    const QString page = words(pdf.text(p, true));
    EXPECT_TRUE(page.contains(QStringLiteral("Açıklama Miktar Birim Birim Fiyat KDV Tutar"))) << "page " << p;
    // The space added between pages keeps a name at the end of a page followed by a space, which
    // the count below needs.
    all += page + QLatin1Char(' ');
  }
  // The trailing space in the pattern stops "Ürün 1" from also matching "Ürün 10" through "Ürün
  // 120".
  for (int i = 1; i <= 120; ++i) EXPECT_EQ(all.count(QStringLiteral("Ürün %1 ").arg(i)), 1) << i;
  EXPECT_TRUE(words(pdf.text(pages, true)).contains(QStringLiteral("Genel Toplam")));
  EXPECT_FALSE(words(pdf.text(1, true)).contains(QStringLiteral("Genel Toplam")));
}

// "₺104.839,96" → 10483996 kuruş, "-₺5,00" → −500.
qint64 kurusOfText(QString t) {
  const bool negative = t.startsWith(QLatin1Char('-'));
  t.remove(QLatin1Char('-')).remove(QStringLiteral("₺")).remove(QLatin1Char('.')).remove(QLatin1Char(','));
  return negative ? -t.toLongLong() : t.toLongLong();
}

// The amount printed after `label` on the last page.
std::optional<qint64> printed(const QString& page, const QString& label) {
  // Takes the first match of the label, then whitespace, then an optional minus sign and a ₺
  // amount with two decimals.
  const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral(R"(\s+(-?₺[\d.]+,\d\d))"));
  const QRegularExpressionMatch m = re.match(page);
  if (!m.hasMatch()) return std::nullopt;
  return kurusOfText(m.captured(1));
}

// Unit prices with three decimals, some discounted lines, three VAT rates and a 3.7 % discount
// make rounding visible. The printed line amounts must add up to the printed subtotal, and
// subtotal, discount and VAT must give the printed total, which must in turn equal the model's own
// total in kuruş.
TEST(QuotePdfTest, EightyLinesAddUpOnThePage) {
  Quotation q = sampleQuote(kClassic);
  q.items.clear();
  const double rates[] = {20, 10, 1};
  for (int i = 1; i <= 80; ++i)
    q.items.append(quoteLine(QStringLiteral("Ürün %1").arg(i), i % 3 + 1, QStringLiteral("adet"), 12.345 + i * 7.3335,
                             i % 5 == 0 ? 12.5 : 0, rates[i % 3]));
  q.discount = 3.7;
  q.discountType = QuoteDiscountType::percent;
  const PdfText pdf = pdfOf(q);
  const int pages = pdf.pageCount();
  ASSERT_GE(pages, 2);
  qint64 rows = 0;
  int counted = 0;
  const QRegularExpression amount(QStringLiteral(R"(₺[\d.]+,\d\d)"));
  for (int p = 1; p <= pages; ++p) {
    for (const QString& line : pdf.text(p, true).split(QLatin1Char('\n'))) {
      if (!line.contains(QStringLiteral("Ürün "))) continue;
      QString last;
      // The last amount on a line is its Tutar column, so the unit price earlier on the line is
      // skipped.
      for (auto it = amount.globalMatch(line); it.hasNext();) last = it.next().captured(0);
      ASSERT_FALSE(last.isEmpty()) << line.toStdString();
      rows += kurusOfText(last);
      ++counted;
    }
  }
  ASSERT_EQ(counted, 80);
  const QString end = words(pdf.text(pages, true));
  const auto sub = printed(end, QStringLiteral("Ara Toplam"));
  // The discount row is printed with a minus sign, so off is negative and is simply added below.
  const auto off = printed(end, QStringLiteral("İndirim (%3,7)"));
  ASSERT_TRUE(sub && off) << end.toStdString();
  EXPECT_EQ(rows, *sub) << "the rows add up to the subtotal";
  qint64 vat = 0;
  for (const char* rate : {"KDV (%20)", "KDV (%10)", "KDV (%1)"}) {
    const auto v = printed(end, QString::fromUtf8(rate));
    ASSERT_TRUE(v) << rate;
    vat += *v;
  }
  const QRegularExpressionMatch t =
      QRegularExpression(QStringLiteral(R"((?<!Ara )Toplam\s+(₺[\d.]+,\d\d))")).match(end);
  ASSERT_TRUE(t.hasMatch()) << end.toStdString();
  EXPECT_EQ(*sub + *off + vat, kurusOfText(t.captured(1))) << "subtotal less the discount plus VAT is the total";
  EXPECT_EQ(Formatters::kurus(q.total()), kurusOfText(t.captured(1)));
}

TEST(QuotePdfTest, AnEmptyQuotationHasTheHeaderRowAlone) {
  Quotation q = sampleQuote(kFramed);
  q.items.clear();
  q.discount = 0;
  q.note.reset();
  q.title = QString();
  q.customerPhone = QString();
  const QString text = words(pdfOf(q).text(1, true));
  // With no lines the header row follows the customer name directly, and the summary shows a zero
  // subtotal with no VAT rows and no note heading.
  EXPECT_TRUE(text.contains(QStringLiteral("Ayşe Yıldırım Açıklama Miktar Birim Birim Fiyat Tutar Ara Toplam ₺0,00")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Toplam ₺0,00")));
  EXPECT_FALSE(text.contains(QStringLiteral("KDV")));
  EXPECT_FALSE(text.contains(QStringLiteral("Not ")));
}

// Two units at 100 give a 200 subtotal. Both a 5000 fixed discount and a 150 % discount show as
// typed but take only 200, leaving zero VAT, a zero total and no negative amounts.
TEST(QuotePdfTest, DiscountsAboveTheSubtotalShowAsTypedButTakeNoMoreThanTheSubtotal) {
  const struct {
    const char* name;
    double discount;
    QuoteDiscountType type;
    QString row;
  } cases[] = {
      {"fixed", 5000, QuoteDiscountType::amount, "İndirim -₺200,00"},
      {"percent", 150, QuoteDiscountType::percent, "İndirim (%150) -₺200,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Quotation q = sampleQuote(kClassic);
    q.items = {quoteLine("Kalem", 2, "adet", 100, 0, 20)};
    q.discount = c.discount;
    q.discountType = c.type;
    const QString text = words(pdfOf(q).text(1, true));
    EXPECT_TRUE(text.contains(c.row + QStringLiteral(" KDV (%20) ₺0,00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Toplam ₺0,00")));
    EXPECT_FALSE(text.contains(QStringLiteral("-₺0"))) << "no negative VAT or total";
  }
}

// One name is 4000 words long and the other is 40000 characters with no space to break at; both
// must be split across pages. 30 in lines, less the sample's 5 %, is 28.50, plus 20 % VAT of 5.70,
// gives ₺34,20.
TEST(QuotePdfTest, ALineTallerThanAPageIsSplitAndTheLinesAfterItFollow) {
  QStringList longName;
  for (int i = 0; i < 4000; ++i) longName << QStringLiteral("uzun%1").arg(i);
  for (const QString& name : {longName.join(QLatin1Char(' ')), QString(40000, QLatin1Char('x'))}) {
    Quotation q = sampleQuote(kDark);
    q.items = {quoteLine("İlk ürün", 1, "adet", 10, 0, 20), quoteLine(name, 1, "adet", 10, 0, 20),
               quoteLine("Son ürün", 1, "adet", 10, 0, 20)};
    const PdfText pdf = pdfOf(q);
    const int pages = pdf.pageCount();
    ASSERT_GE(pages, 2);
    const QString last = words(pdf.text(pages, true));
    EXPECT_TRUE(last.contains(QStringLiteral("Son ürün"))) << last.left(400).toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral("Genel Toplam ₺34,20"))) << last.right(300).toStdString();
  }
}

// Plain: a 64 pt square at the 32 pt margin, whose centre is yellow and whose near corner is teal
// because the disc never reaches the corners. Round: the box sits 20 pt further in on the band, so
// its corner is white and the top middle is teal, inside the circle. The wider tolerances allow
// for scaling and antialiasing.
TEST(QuotePdfTest, TheLogoIsDrawnPlainOrRoundAndOnlyWhenShown) {
  const QImage logo = zentrova::testing::sampleLogoImage();
  const QColor yellow(0xFF, 0xC1, 0x07);
  const QColor teal(0x0F, 0x76, 0x6E);
  // Plain: the 64 pt square at the margin, covered to its corners.
  const PdfText classic = pdfOf(sampleQuote(kClassic), quoteProfile(), logo);
  EXPECT_EQ(classic.imageCount(), 1);
  const QImage plain = classic.pageImage(1);
  EXPECT_TRUE(near(plain.pixelColor(32 + 32, 32 + 32), yellow, 8));
  EXPECT_TRUE(near(plain.pixelColor(32 + 2, 32 + 2), teal, 8));
  // Round: a white 64 pt box on the band, the image inside cut to a circle.
  const QImage round = pdfOf(sampleQuote(kDark), quoteProfile(), logo).pageImage(1);
  const int x0 = 32 + 20, y0 = 32 + 20;
  EXPECT_TRUE(near(round.pixelColor(x0 + 32, y0 + 32), yellow, 8));
  EXPECT_TRUE(near(round.pixelColor(x0 + 6, y0 + 6), Qt::white, 8)) << "outside the circle";
  EXPECT_TRUE(near(round.pixelColor(x0 + 32, y0 + 6), teal, 12)) << "inside the circle";

  Quotation hidden = sampleQuote(kClassic);
  hidden.showLogo = false;
  // Hiding the logo embeds no image even though one is passed in.
  EXPECT_EQ(pdfOf(hidden, quoteProfile(), logo).imageCount(), 0);
}

// printQuote on a PDF printer must give the same first-page text as renderQuotePdf.
TEST(QuotePdfTest, PrintingPaintsTheSameDocument) {
  zentrova::testing::TempDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.file("teklif.pdf"));
  printQuote(printer, quoteProfile(), sampleQuote(kFramed), std::nullopt);
  QFile out(dir.file("teklif.pdf"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(words(PdfText(out.readAll()).text(1, true)), words(pdfOf(sampleQuote(kFramed)).text(1, true)));
}

// Path separators, reserved characters and control characters each become an underscore. Leading
// dots and trailing dots and spaces are dropped, and a name left empty becomes teklif.pdf. The
// stem is cut to 100 characters and trimmed again, so "99 a + ' b'" loses its trailing space, and
// an emoji that would be split at the limit is dropped whole.
TEST(QuotePdfFileNameTest, NamesFitForEveryFileSystem) {
  const struct {
    QString number;
    QString expected;
  } cases[] = {
      {"TKL-2025-0007", "TKL-2025-0007.pdf"},
      {"../A/B", "_A_B.pdf"},
      {"A\\B:C*D?E\"F<G>H|I", "A_B_C_D_E_F_G_H_I.pdf"},
      {QStringLiteral("Satır\tbir\nsonu\x7f"), "Satır_bir_sonu_.pdf"},
      {"...gizli", "gizli.pdf"},
      {"Teklif 5. . ", "Teklif 5.pdf"},
      {"", "teklif.pdf"},
      {"...", "teklif.pdf"},
      {" .a", " .a.pdf"},
      {"Şirket İş Teklifi", "Şirket İş Teklifi.pdf"},
      {QString(150, QLatin1Char('a')), QString(100, QLatin1Char('a')) + ".pdf"},
      {QString(99, QLatin1Char('a')) + " b", QString(99, QLatin1Char('a')) + ".pdf"},
      {QString(99, QLatin1Char('a')) + QStringLiteral("😀"), QString(99, QLatin1Char('a')) + ".pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(quotePdfFileName(c.number), c.expected) << c.number.toStdString();
}

// Writes the pages that a person looks at before a release: every style in two accents, with
// a logo, and a long quotation. Runs only when ZENTROVA_QUOTE_SHOTS names a folder.
TEST(QuotePdfGallery, WritesPagesForReview) {
  const QString dir = qEnvironmentVariable("ZENTROVA_QUOTE_SHOTS");
  if (dir.isEmpty()) GTEST_SKIP() << "set ZENTROVA_QUOTE_SHOTS to a folder";
  QDir().mkpath(dir);
  const QImage logo = zentrova::testing::sampleLogoImage(400);
  for (QuoteTemplateStyle style : kQuoteTemplateStyles)
    for (std::int64_t accent : {std::int64_t{0xFF1565C0}, std::int64_t{0xFF2E7D32}}) {
      const PdfText pdf = pdfOf(sampleQuote(style, accent), quoteProfile(), logo);
      // Each file is named after the style and the accent's low 24 bits as six hex digits.
      pdf.pageImage(1, 100).save(QStringLiteral("%1/%2-%3.png").arg(dir, storageName(style)).arg(accent & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    }
  Quotation longOne = sampleQuote(kFramed, 0xFFAD1457);
  // 117 lines are added to the sample's three, with a discount on every seventh line and rates
  // alternating between 20 and 10.
  for (int i = 1; i <= 117; ++i)
    longOne.items.append(quoteLine(QStringLiteral("Ürün %1 — çeşitli ölçülerde şık ürün").arg(i), i % 3 + 1,
                                   QStringLiteral("adet"), 12.75 * i, i % 7 == 0 ? 10 : 0, i % 2 ? 20 : 10));
  const PdfText pdf = pdfOf(longOne, quoteProfile(), logo);
  for (int p = 1; p <= pdf.pageCount(); ++p) pdf.pageImage(p, 100).save(QStringLiteral("%1/long-page%2.png").arg(dir).arg(p));
}

}  // namespace
