/*
 * Checks the PDF document model from blocks to bytes. Text, tables, rows, boxes, images, spacers,
 * page breaks and headed tables are added to a Document. The Document is either laid out against a
 * QPdfWriter at 72 dpi or rendered with toPdf, and PdfText then reads back page count, text,
 * fonts, images and pixels. The fixture loads Fonts once per test and passes them to each layout
 * and render call. 841.89 is the A4 height in points, the page size the info check accepts; the
 * tests treat 841.89 - 64 as the height a page leaves for content. resolveWidths is checked on its
 * own for column sizing.
 */
#include "core/pdf/pdf_layout.h"

#include <gtest/gtest.h>

#include <QPdfWriter>
#include <QPrinter>
#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <thread>

#include "support/pdf_text.h"
#include "support/test_support.h"

namespace zentrova::pdf {
namespace {

using testing::PdfText;

// The text as one line of words: pdftotext's line breaks depend on the layout.
QString words(const QString& s) { return s.simplified(); }

class PdfLayoutTest : public ::testing::Test {
 protected:
  // Loaded from the default location; the last test shows a bad path throwing PdfError instead.
  Fonts fonts = Fonts::load();
};

TEST_F(PdfLayoutTest, TurkishTextAndTheLiraSignRenderWithEmbeddedNoto) {
  Document doc;
  doc.setTitle(QStringLiteral("Deneme"));
  // The second TextStyle field selects bold, which is why both the Bold and the Regular face must
  // be embedded.
  doc.add(text(QStringLiteral("Çağrı Öztürk İĞÜŞÖÇ ığüşöç ₺1.234,50"), TextStyle{12, true}));
  doc.add(text(QStringLiteral("Sıradan metin"), TextStyle{10}));
  const PdfText pdf(doc.toPdf(fonts));
  EXPECT_EQ(pdf.pageCount(), 1);
  EXPECT_EQ(words(pdf.text()), QStringLiteral("Çağrı Öztürk İĞÜŞÖÇ ığüşöç ₺1.234,50 Sıradan metin"));
  const QString embedded = pdf.fonts();
  EXPECT_TRUE(embedded.contains("NotoSans-Bold")) << embedded.toStdString();
  EXPECT_TRUE(embedded.contains("NotoSans-Regular")) << embedded.toStdString();
  // Either the exact A4 size in points or its rounded form, depending on how the page info prints
  // it.
  EXPECT_TRUE(pdf.info().contains("595.28 x 841.89") || pdf.info().contains("595 x 842")) << pdf.info().toStdString();
  EXPECT_TRUE(pdf.info().contains("Deneme"));
}

// "fi", "fl" and "ff" are written as their letters, so a reader's search finds "Teklifi".
TEST_F(PdfLayoutTest, LetterPairsAreNotJoinedIntoLigatures) {
  Document doc;
  doc.add(text(QStringLiteral("Teklifi Şefin fiyatı aflatoksin effektif"), TextStyle{12, true}));
  // Both faces are checked, since each could form ligatures on its own.
  doc.add(text(QStringLiteral("Teklifi Şefin fiyatı aflatoksin effektif"), TextStyle{10}));
  const PdfText pdf(doc.toPdf(fonts));
  EXPECT_EQ(words(pdf.text()), QStringLiteral("Teklifi Şefin fiyatı aflatoksin effektif Teklifi Şefin fiyatı aflatoksin effektif"));
}

TEST_F(PdfLayoutTest, LongTextWrapsWithinTheLineAndKeepsEveryWord) {
  QStringList many;
  for (int i = 0; i < 300; ++i) many << QStringLiteral("kelime%1").arg(i);
  // A 200-letter word cannot break at a space, yet every letter must still appear.
  many << QString(200, QLatin1Char('x'));  // one word wider than the line
  Document doc;
  doc.add(text(many.join(QLatin1Char(' ')), TextStyle{11}));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  // At 72 dpi layout units are points, so the block height compares directly with 11 pt lines.
  writer.setResolution(72);
  const LayoutContext ctx{fonts, &writer};
  const auto pages = doc.layout(ctx);
  ASSERT_EQ(pages.size(), 1u);
  // Taller than ten 11 pt lines means the text wrapped.
  EXPECT_GT(pages[0].blocks[0].rect.height(), 11 * 10) << "many lines";

  const PdfText pdf(doc.toPdf(fonts));
  const QString all = pdf.text();
  for (int i : {0, 150, 299}) EXPECT_TRUE(all.contains(QStringLiteral("kelime%1").arg(i)));
  EXPECT_EQ(all.count(QLatin1Char('x')), 200);
  EXPECT_GT(all.count(QLatin1Char('\n')), 10);
}

TEST_F(PdfLayoutTest, TablesFlowOverPagesWithTheHeaderRepeated) {
  std::vector<std::vector<QString>> rows;
  for (int i = 1; i <= 120; ++i) rows.push_back({QStringLiteral("Satır %1").arg(i), QString::number(i * 10)});
  Document doc;
  doc.add(text(QStringLiteral("Başlık"), TextStyle{16, true}));
  // A flexible name column and a fixed, right-aligned 80 pt value column.
  doc.add(table({{QStringLiteral("Ad"), Width::flex()}, {QStringLiteral("Değer"), Width::fixed(80), Align::right}},
                rows));
  doc.add(text(QStringLiteral("Son"), TextStyle{}));
  // The footer writes "Sayfa p / n" on each page, checked below.
  doc.setFooter(pageNumberFooter());
  const PdfText pdf(doc.toPdf(fonts));
  const int pages = pdf.pageCount();
  ASSERT_GE(pages, 3);
  int seen = 0;
  QString everything;
  for (int p = 1; p <= pages; ++p) {
    const QString page = pdf.text(p);
    EXPECT_TRUE(page.contains("Ad") && page.contains("Değer")) << "header on page " << p;
    EXPECT_TRUE(page.contains(QStringLiteral("Sayfa %1 / %2").arg(p).arg(pages))) << p;
    // Summed over pages, these counts reach 120 only if no row is lost or repeated at a break.
    seen += static_cast<int>(page.count(QRegularExpression(QStringLiteral("Satır \\d+"))));
    everything += page;
  }
  EXPECT_EQ(seen, 120) << "every row once";
  EXPECT_LT(everything.indexOf("Satır 60\n"), everything.indexOf("Satır 61\n"));
  EXPECT_TRUE(pdf.text(pages).contains("Son"));
  // The table header repeats on each page but the heading before the table does not.
  EXPECT_EQ(pdf.text(1).count("Başlık"), 1);
  EXPECT_FALSE(pdf.text(2).contains("Başlık"));
}

TEST_F(PdfLayoutTest, PageBreaksBoxesRowsAndImages) {
  // 40 by 20 pixels drawn into a 40 by 40 box with cover, so it is scaled and cropped.
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::blue);
  BoxStyle accent;
  accent.fill = QColor(0xF5, 0xF5, 0xF5);
  accent.accent = QColor(0x0F, 0x76, 0x6E);
  accent.accentWidth = 4;
  accent.radius = 6;
  accent.padding = QMarginsF(12, 8, 12, 8);
  Document doc;
  doc.add(row({{image(logo, 40, 40, ImageFit::cover), Width::fixed(40)},
               {text(QStringLiteral("Sol"), TextStyle{}), Width::flex()},
               {text(QStringLiteral("Sağ"), TextStyle{}, Align::right), Width::content()}},
              8, VAlign::center));
  doc.add(box(text(QStringLiteral("Kutudaki yazı")), accent));
  doc.add(pageBreak());
  doc.add(pageBreak());  // a break on an empty page adds none
  doc.add(text(QStringLiteral("İkinci sayfa")));
  const PdfText pdf(doc.toPdf(fonts));
  // Two pages, so the second break on the already empty page was dropped.
  ASSERT_EQ(pdf.pageCount(), 2);
  EXPECT_EQ(words(pdf.text(1, true)), QStringLiteral("Sol Sağ Kutudaki yazı"));
  EXPECT_EQ(words(pdf.text(2)), QStringLiteral("İkinci sayfa"));
  // The logo is the document's only image.
  EXPECT_EQ(pdf.imageCount(), 1);
}

TEST_F(PdfLayoutTest, ABlockTallerThanAPageStandsAloneAndTheRestFollows) {
  Document doc;
  doc.add(text(QStringLiteral("Önce")));
  doc.add(image(QImage(), 100, 2000));  // cannot split
  doc.add(text(QStringLiteral("Sonra")));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(72);
  const auto pages = doc.layout({fonts, &writer});
  // "Önce", the image alone and "Sonra" each get a page of their own.
  ASSERT_EQ(pages.size(), 3u);
  // Asked for 2000 pt, the image is held to the content height, with 0.01 for rounding.
  EXPECT_LE(pages[1].blocks[0].rect.height(), 841.89 - 64 + 0.01);
  EXPECT_EQ(words(PdfText(doc.toPdf(fonts)).text(3)), QStringLiteral("Sonra"));
}

// A heading never ends a page without the start of its table; where the table goes on, the
// continuation heading stands above the rest on every further page.
TEST_F(PdfLayoutTest, AHeadingStaysWithItsTableAndItsContinuationHeadsEveryFurtherPage) {
  const double content = 841.89 - 64;
  std::vector<std::vector<QString>> rows;
  for (int i = 0; i < 90; ++i) rows.push_back({QStringLiteral("satır%1").arg(i, 2, 10, QLatin1Char('0'))});
  const struct {
    const char* name;
    double room;              // what the filler leaves on the first page
    bool headingOnFirstPage;  // the heading with at least one row fits there
  } cases[] = {
      {"room for the heading alone", 24, false},
      {"room for the heading and the table header", 44, false},
      {"room for the heading and a row", 80, true},
      {"a whole page", content, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc;
    // The spacer leaves exactly c.room at the foot of page one; the whole-page case needs none.
    if (c.room < content) doc.add(spacer(content - c.room));
    doc.add(headed(text(QStringLiteral("BAŞLIK"), TextStyle{12, true}),
                   table({{QStringLiteral("Sütun"), Width::flex()}}, rows),
                   text(QStringLiteral("BAŞLIK (devamı)"), TextStyle{12, true})));
    const PdfText pdf(doc.toPdf(fonts));
    const int pages = pdf.pageCount();
    ASSERT_GE(pages, 3);
    int seen = 0;
    for (int p = 1; p <= pages; ++p) {
      QStringList lines;
      for (const QString& line : pdf.text(p).split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty()) lines << line;
      // A bare page is allowed only as page one, when the heading could not fit there with a row.
      if (lines.isEmpty()) {
        EXPECT_EQ(p, 1) << "only a filled first page may be bare";
        EXPECT_FALSE(c.headingOnFirstPage);
        continue;
      }
      const QString first = lines.first().trimmed();
      // Before any row is printed the page must open with the plain heading; after that, with the
      // continuation heading.
      const bool opens = seen == 0;
      EXPECT_EQ(first, opens ? QStringLiteral("BAŞLIK") : QStringLiteral("BAŞLIK (devamı)")) << "page " << p;
      if (opens) {
        EXPECT_EQ(p == 1, c.headingOnFirstPage);
      }
      // Each page holds a heading, the column header and at least one row.
      ASSERT_GE(lines.size(), 3) << "the heading never stands without a row, page " << p;
      EXPECT_EQ(lines[1].trimmed(), QStringLiteral("Sütun")) << "page " << p;
      for (const QString& line : lines.mid(2)) {
        // Rows are zero-padded to two digits, so satır05 sorts and matches in order.
        EXPECT_EQ(line.trimmed(), QStringLiteral("satır%1").arg(seen, 2, 10, QLatin1Char('0'))) << "page " << p;
        ++seen;
      }
    }
    EXPECT_EQ(seen, 90) << "every row once, in order";
  }
}

TEST_F(PdfLayoutTest, ATableRowTallerThanAPageIsCutBetweenItsLinesAndTheRowsAfterItFollow) {
  QStringList many;
  // 3000 short words make one cell taller than a page.
  for (int i = 0; i < 3000; ++i) many << QStringLiteral("k%1").arg(i);
  const struct {
    const char* name;
    QString text;
    QString probe;  // a piece of it
    int expected;   // how often the probe shows
  } cases[] = {
      {"many words", many.join(QLatin1Char(' ')), QStringLiteral("k2999"), 1},
      {"one endless word", QString(30000, QLatin1Char('w')), QStringLiteral("w"), 30000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc;
    doc.add(text(QStringLiteral("Başlık")));
    doc.add(table({{QStringLiteral("Ad"), Width::flex()}, {QStringLiteral("Adet"), Width::fixed(60), Align::right}},
                  {{QStringLiteral("İlk satır"), QStringLiteral("1")}, {c.text, QStringLiteral("2")},
                   {QStringLiteral("Son satır"), QStringLiteral("3")}}));
    const PdfText pdf(doc.toPdf(fonts));
    const int pages = pdf.pageCount();
    ASSERT_GE(pages, 2);
    QString all;
    for (int p = 1; p <= pages; ++p) {
      const QString page = pdf.text(p);
      EXPECT_TRUE(page.contains(QStringLiteral("Adet"))) << "header on page " << p;
      all += page;
    }
    QString joined = all;
    // Removing whitespace rejoins pieces split across lines and pages before counting.
    joined.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_EQ(joined.count(c.probe), c.expected);
    EXPECT_TRUE(pdf.text(pages).contains(QStringLiteral("Son satır")));
    EXPECT_TRUE(pdf.text(1).contains(QStringLiteral("İlk satır")));
  }
}

TEST_F(PdfLayoutTest, AGridFramesEveryCellAndARoundedImageIsClipped) {
  QImage red(50, 50, QImage::Format_RGB32);
  red.fill(Qt::red);
  TableStyle style;
  // Header fill and rule are cleared so only the grid draws dark lines.
  style.headerFill = QColor();
  style.rule = QColor();
  style.grid = Qt::black;
  style.gridWidth = 1;
  Document doc;
  doc.add(table({{QStringLiteral("A"), Width::fixed(200)}, {QStringLiteral("B"), Width::fixed(100)}},
                {{QStringLiteral("1"), QStringLiteral("x")}, {QStringLiteral("2"), QStringLiteral("y")}}, style));
  doc.add(spacer(20));
  // A radius of 50 on a 100 pt box makes a circle, as the corner check below relies on.
  doc.add(image(red, 100, 100, ImageFit::cover, 50));
  // Rendered at 144 dpi, two pixels per point, hence the factors of 2 below.
  const QImage page = PdfText(doc.toPdf(fonts)).pageImage(1, 144);
  ASSERT_FALSE(page.isNull());
  // Down a line through the first column, right of its text: the frame, the line under the
  // header, the one between the rows and the frame again.
  int lines = 0;
  bool inLine = false;
  int bottom = 0;
  for (int y = 0; y < 400; ++y) {
    // The tests take the left content edge as 32 pt; 150 pt into the 200 pt first column lies
    // right of its text.
    const bool dark = qGray(page.pixel(2 * (32 + 150), y)) < 128;
    // Each new run of dark rows counts as one line.
    if (dark && !inLine) ++lines;
    // Ends as the last dark row, the table's lower frame.
    if (dark) bottom = y;
    inLine = dark;
  }
  EXPECT_EQ(lines, 4);
  // The image's box starts 20 pt below the table: its corner is outside the circle.
  const int top = bottom + 40;
  // The corner probe is 6 pt inside the box; the centre probe is 50 pt in each way.
  const QPoint corner(2 * 32 + 6, top + 6), centre(2 * 32 + 100, top + 100);
  EXPECT_GT(qGray(page.pixel(corner)), 240) << "corner left blank";
  const QColor c(page.pixel(centre));
  EXPECT_TRUE(c.red() > 250 && c.green() < 5 && c.blue() < 5) << c.name().toStdString();
}

// 500 - 100 leaves 400 for the flex; 350 - 50 splits 2:1 into 200 and 100; 300 - 120 - 10 gap
// leaves 170; two fixed 400s in 500 cut the second to 100; no specs give no widths.
TEST(PdfWidthsTest, FixedThenContentThenSharesOfTheRest) {
  const struct {
    std::vector<Width> specs;
    std::vector<double> natural;
    double total, gap;
    std::vector<double> expected;
  } cases[] = {
      {{Width::flex(), Width::fixed(100)}, {0, 0}, 500, 0, {400, 100}},
      {{Width::flex(2), Width::flex(1), Width::fixed(50)}, {0, 0, 0}, 350, 0, {200, 100, 50}},
      {{Width::content(), Width::flex()}, {120, 0}, 300, 10, {120, 170}},
      {{Width::fixed(400), Width::fixed(400)}, {0, 0}, 500, 0, {400, 100}},
      {{}, {}, 100, 0, {}},
  };
  for (const auto& c : cases) {
    const auto got = resolveWidths(c.specs, c.natural, c.total, c.gap);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9) << i;
  }
}

TEST_F(PdfLayoutTest, BuildsOnAWorkerThreadAndPrintsToAPrinter) {
  Document doc;
  doc.add(text(QStringLiteral("İş parçacığında üretildi ₺")));
  QByteArray fromWorker;
  // The worker loads its own Fonts and renders off the main thread.
  std::thread worker([&] { fromWorker = doc.toPdf(Fonts::load()); });
  worker.join();
  EXPECT_EQ(words(PdfText(fromWorker).text()), QStringLiteral("İş parçacığında üretildi ₺"));

  testing::TempDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.file("yazdir.pdf"));
  doc.print(printer, fonts);
  QFile out(dir.file("yazdir.pdf"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  const PdfText printed(out.readAll());
  EXPECT_EQ(words(printed.text()), QStringLiteral("İş parçacığında üretildi ₺"));
  // The printer's PDF must come out on A4 as well.
  EXPECT_TRUE(printed.info().contains("(A4)")) << printed.info().toStdString();
}

TEST(PdfFontsTest, MissingFontsFailWithATurkishMessage) {
  try {
    // A directory that does not exist must fail with a Turkish message, not produce a PDF.
    Fonts::load(QStringLiteral("/nonexistent/fonts"));
    FAIL() << "expected PdfError";
  } catch (const PdfError& e) {
    EXPECT_TRUE(e.message().contains("yazı tipi")) << e.message().toStdString();
  }
}

}  // namespace
}  // namespace zentrova::pdf
