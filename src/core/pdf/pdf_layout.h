#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class QPaintDevice;
class QPainter;
class QPrinter;

// A small layout engine for printable documents on QPdfWriter/QPainter: blocks of text runs,
// rows and columns, boxes, dividers, images and tables, flowed over A4 pages with margins
// and an optional footer. Units are PDF points (1/72 inch). Nothing here touches a widget,
// so documents can be built on a worker thread.
namespace zentrova::pdf {

// The brand colour our documents' headings, rules and header rows are drawn in.
inline constexpr QColor kBrandTeal{0x0F, 0x76, 0x6E};

// A document that cannot be built (fonts missing, the output cannot be written).
class PdfError : public std::runtime_error {
 public:
  explicit PdfError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

struct TextStyle {
  double size = 10.0;
  bool bold = false;
  QColor color = QColor(0x21, 0x21, 0x21);

  TextStyle withSize(double s) const { return {s, bold, color}; }
  TextStyle withBold(bool b = true) const { return {size, b, color}; }
  TextStyle withColor(QColor c) const { return {size, bold, std::move(c)}; }
};

struct TextRun {
  QString text;
  TextStyle style;
};

enum class Align { left, center, right };
enum class VAlign { top, center, bottom };

// The regular and bold cuts of Noto Sans, registered once per process from `fontDir`.
class Fonts {
 public:
  static inline const char* kDefaultDir = "/usr/share/fonts/truetype/noto";
  // Throws PdfError when either cut cannot be loaded.
  static Fonts load(const QString& fontDir = QString::fromLatin1(kDefaultDir));

  // The font of `style` whose size, drawn through a painter scaled to points, is `style.size`
  // points on a device of `dpi`.
  QFont font(const TextStyle& style, double dpi = 72.0) const;
  const QString& family() const { return family_; }

 private:
  QString family_;
};

// What blocks measure and paint with.
struct LayoutContext {
  const Fonts& fonts;
  QPaintDevice* device;  // font metrics of the output

  QFont font(const TextStyle& style) const;
};

class Block;
using BlockPtr = std::shared_ptr<const Block>;

// One piece of a page. A block is immutable; splitting makes new blocks.
class Block : public std::enable_shared_from_this<Block> {
 public:
  virtual ~Block() = default;
  // Its height at `width`.
  virtual double height(const LayoutContext& ctx, double width) const = 0;
  // The width it needs at most `maxWidth` (boxes and rows that shrink to content use it).
  virtual double naturalWidth(const LayoutContext&, double maxWidth) const { return maxWidth; }
  virtual void paint(QPainter& painter, const LayoutContext& ctx, const QRectF& rect) const = 0;
  // A first part that fits in `available` and the rest; {nullptr, self} when nothing fits
  // (the default: a block that does not split moves to the next page whole).
  virtual std::pair<BlockPtr, BlockPtr> split(const LayoutContext& ctx, double width, double available) const;
  // As split, for a block that does not fit even on an empty page: it may also cut where
  // split keeps things together (a table row between its lines). By default split.
  virtual std::pair<BlockPtr, BlockPtr> splitAnywhere(const LayoutContext& ctx, double width, double available) const {
    return split(ctx, width, available);
  }
  // Whether this block ends the page.
  virtual bool isPageBreak() const { return false; }
};

// --- Blocks ---

// Runs of text wrapped at blanks (a "\n" breaks the line; a word wider than the line breaks
// between characters). Splits between lines.
BlockPtr text(std::vector<TextRun> runs, Align align = Align::left, double lineSpacing = 1.15);
BlockPtr text(const QString& text, const TextStyle& style = {}, Align align = Align::left);

BlockPtr spacer(double height);
BlockPtr divider(double thickness = 1.0, const QColor& color = QColor(0xE0, 0xE0, 0xE0));
BlockPtr pageBreak();

struct BoxStyle {
  QColor fill;  // invalid: none
  QColor border;
  double borderWidth = 0.0;
  double radius = 0.0;
  QMarginsF padding;
  QColor accent;  // a line along the left edge; invalid: none
  double accentWidth = 0.0;
  bool shrinkToContent = false;  // as wide as its content instead of the whole line
  Align align = Align::left;     // where a shrunk box sits
};
BlockPtr box(BlockPtr child, BoxStyle style);

// Column widths of rows and tables: fixed points, a share of what fixed columns leave, or
// the content's own width.
struct Width {
  enum class Kind { fixed, flex, content } kind = Kind::flex;
  double value = 1.0;
  static Width fixed(double points) { return {Kind::fixed, points}; }
  static Width flex(double weight = 1.0) { return {Kind::flex, weight}; }
  static Width content() { return {Kind::content, 0.0}; }
};
// Widths for `specs` that share `total` (content widths from `natural`).
std::vector<double> resolveWidths(const std::vector<Width>& specs, const std::vector<double>& natural, double total,
                                  double gap);

struct RowItem {
  BlockPtr block;
  Width width = Width::flex();
};
BlockPtr row(std::vector<RowItem> items, double gap = 0.0, VAlign valign = VAlign::top);
// Children one below the other; splits between (and inside) children.
BlockPtr column(std::vector<BlockPtr> children, double gap = 0.0);

// A heading kept with its body: it never ends a page without at least the start of the body
// below it (a table's header with one row, a text's first line). Where the body goes on over
// another page, `continuedHead` (when given) stands above the rest, kept with it the same way.
BlockPtr headed(BlockPtr head, BlockPtr body, BlockPtr continuedHead = nullptr);

enum class ImageFit { cover, contain };
// The image drawn in a w × h box; a null image draws nothing. With `cornerRadius` above 0 the
// box is a rounded rectangle that clips the image (half the side or more gives a circle).
BlockPtr image(QImage image, double width, double height, ImageFit fit = ImageFit::contain, double cornerRadius = 0.0);

struct TableColumn {
  QString header;
  Width width = Width::flex();
  Align align = Align::left;
};
struct TableStyle {
  TextStyle header = TextStyle{10.0, true};
  TextStyle body = TextStyle{10.0, false};
  QColor headerFill = QColor(0xE0, 0xE0, 0xE0);
  QColor rule = QColor(0xE0, 0xE0, 0xE0);  // under each row; invalid: none
  double ruleWidth = 0.5;
  QColor grid;  // lines around and between all cells, the header's included; invalid: none
  double gridWidth = 0.5;
  QMarginsF cellPadding = QMarginsF(6, 5, 6, 5);
  double lineSpacing = 1.15;
  bool repeatHeader = true;  // on every page the table continues on
};
// A table of text cells; a row with fewer cells leaves the rest empty. Splits between rows; a
// row taller than a whole page is cut between its lines and continues on the next page.
// Column widths and row heights are measured once per width, so long tables stay linear.
BlockPtr table(std::vector<TableColumn> columns, std::vector<std::vector<QString>> rows, TableStyle style = {});

// --- Pages ---

struct PageSetup {
  double width = 595.28;  // A4 portrait
  double height = 841.89;
  QMarginsF margins = QMarginsF(32, 32, 32, 32);
};

struct PlacedBlock {
  BlockPtr block;
  QRectF rect;
};
struct LaidOutPage {
  std::vector<PlacedBlock> blocks;
  BlockPtr footer;
  QRectF footerRect;
};

// (page number from 1, page count) → the footer of that page.
using FooterFn = std::function<BlockPtr(int page, int pageCount)>;

class Document {
 public:
  explicit Document(PageSetup setup = {}) : setup_(setup) {}

  Document& add(BlockPtr block);
  Document& setFooter(FooterFn footer, double gapAbove = 8.0);
  Document& setTitle(QString title);

  // Flows the blocks over pages. A block taller than a whole page that cannot split is
  // put on a page of its own and clipped.
  std::vector<LaidOutPage> layout(const LayoutContext& ctx) const;

  // The PDF bytes. Throws PdfError.
  QByteArray toPdf(const Fonts& fonts) const;
  // Paints on `printer` (A4, the printer's own resolution). Throws PdfError.
  void print(QPrinter& printer, const Fonts& fonts) const;

 private:
  void paintPages(QPainter& painter, const LayoutContext& ctx, const std::vector<LaidOutPage>& pages,
                  const std::function<void()>& newPage) const;

  PageSetup setup_;
  std::vector<BlockPtr> blocks_;
  FooterFn footer_;
  double footerGap_ = 8.0;
  QString title_;
};

// "Sayfa 2 / 5", centred, 8 pt grey: the usual footer.
FooterFn pageNumberFooter(const TextStyle& style = TextStyle{8.0, false, QColor(0x75, 0x75, 0x75)});

}  // namespace zentrova::pdf
