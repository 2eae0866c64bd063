/*
 * Lays out a tree of blocks (text, spacer, divider, box, row, column, headed, image, table) into
 * fixed-size pages and paints them to a PDF writer or a printer. Each block reports its height and
 * natural width at a given width, paints itself into a rectangle, and can split into a piece that
 * fits a given height plus the rest. Split pieces are new blocks that share the old data.
 * Document::layout fills pages from a queue, pushing each remainder back to its front, then adds
 * footers once the page count is known. toPdf and print both lay out and paint through one
 * LayoutContext, which holds the fonts and the device whose DPI sizes the text.
 */
#include "core/pdf/pdf_layout.h"

#include <QBuffer>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>

namespace zentrova::pdf {

namespace {
// Tolerance in layout units for height and width comparisons, so rounding in summed heights does
// not push a block that exactly fits onto the next page.
constexpr double kEpsilon = 0.01;
}

// ---------------------------------------------------------------- fonts

Fonts Fonts::load(const QString& fontDir) {
  // The cache is process-wide and guarded by the mutex, so concurrent loads of one folder register
  // its fonts with Qt only once. A cached folder returns the remembered family without touching
  // the files.
  static std::mutex mutex;
  static QHash<QString, QString> loaded;  // directory → family
  const std::lock_guard lock(mutex);
  if (const auto it = loaded.constFind(fontDir); it != loaded.constEnd()) {
    Fonts f;
    f.family_ = *it;
    return f;
  }
  QString family;
  // Both files must register. The family of the first one names the font for both, and bold is
  // then chosen by weight in font().
  for (const char* file : {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf"}) {
    const int id = QFontDatabase::addApplicationFont(QDir(fontDir).filePath(QLatin1String(file)));
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
      // The folder goes to the log; the user reads the font's name and the package to install.
      qWarning("PDF font missing: %s", qUtf8Printable(QDir(fontDir).filePath(QLatin1String(file))));
      // Nothing is cached for this folder before the throw, so a later call tries to load it
      // again.
      throw PdfError(QStringLiteral("PDF için yazı tipi yüklenemedi (%1). fonts-noto-core paketi kurulu olmalı.")
                         .arg(QLatin1String(file)));
    }
    if (family.isEmpty()) family = families.first();
  }
  loaded.insert(fontDir, family);
  Fonts f;
  f.family_ = family;
  return f;
}

QFont Fonts::font(const TextStyle& style, double dpi) const {
  QFont f(family_);
  // Scales the style size by 72/dpi. At 72 DPI a size of 10 stays 10 pt; at 300 DPI it becomes 2.4
  // pt. A non-positive dpi counts as 72, and 0.5 pt is the floor.
  f.setPointSizeF(std::max(0.5, style.size * 72.0 / (dpi > 0 ? dpi : 72.0)));
  f.setWeight(style.bold ? QFont::Bold : QFont::Normal);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(true);
  // No ligatures: an "fi" drawn as one glyph reads back from the PDF as U+FB01, so a search
  // for "Teklifi" in a reader would miss it. Latin text needs no other shaping.
  f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

QFont LayoutContext::font(const TextStyle& style) const {
  // Without a device, text is measured at 72 DPI, the resolution toPdf gives its writer.
  return fonts.font(style, device ? device->logicalDpiY() : 72.0);
}

// The default never cuts: the whole block is returned as the rest, so the caller moves it to
// another page.
std::pair<BlockPtr, BlockPtr> Block::split(const LayoutContext&, double, double) const {
  return {nullptr, shared_from_this()};
}

// ---------------------------------------------------------------- text

namespace {

// One word, or one piece of an over-long word, from one run. `run` indexes the block's runs to
// find the style, and x is measured from the line's start.
struct Fragment {
  QString text;
  int run = 0;
  double x = 0;
};

// width ends at the last fragment, so trailing spaces do not count. ascent and descent are the
// largest among the line's fonts, and height is (ascent + descent) × line spacing.
struct Line {
  std::vector<Fragment> fragments;
  double width = 0;
  double ascent = 0;
  double descent = 0;
  double height = 0;
};

// Text made of styled runs and wrapped at spaces and tabs at whatever width it is asked about. A
// piece made by split keeps its lines fixed and never rewraps.
class TextBlock final : public Block {
 public:
  // runs_ is held through a shared pointer, so split pieces index the same runs for their styles.
  TextBlock(std::vector<TextRun> runs, Align align, double lineSpacing)
      : runs_(std::make_shared<const std::vector<TextRun>>(std::move(runs))), align_(align), lineSpacing_(lineSpacing) {}
  // The lines [first, last) of another block's layout at one width.
  TextBlock(std::shared_ptr<const std::vector<TextRun>> runs, Align align, double lineSpacing, std::vector<Line> lines)
      : runs_(std::move(runs)), align_(align), lineSpacing_(lineSpacing), fixed_(std::move(lines)) {}

  double height(const LayoutContext& ctx, double width) const override {
    double h = 0;
    for (const Line& l : lines(ctx, width)) h += l.height;
    return h;
  }

  double naturalWidth(const LayoutContext& ctx, double maxWidth) const override {
    double w = 0;
    for (const Line& l : lines(ctx, maxWidth)) w = std::max(w, l.width);
    // Rounding up to the hundredth and adding half a unit leaves slack, so wrapping again at this
    // width keeps the widest line whole. For example, 57.123 becomes 57.13 + 0.5 = 57.63, capped
    // at maxWidth.
    return std::min(maxWidth, std::ceil(w * 100.0) / 100.0 + 0.5);
  }

  // Keeps as many whole lines as fit in `available`, and both pieces carry their lines fixed. If
  // no line fits, the whole block is the rest; if all fit, the block itself is the first piece.
  std::pair<BlockPtr, BlockPtr> split(const LayoutContext& ctx, double width, double available) const override {
    const std::vector<Line> all = lines(ctx, width);
    double h = 0;
    std::size_t n = 0;
    while (n < all.size() && h + all[n].height <= available + kEpsilon) h += all[n++].height;
    if (n == 0) return {nullptr, shared_from_this()};
    if (n == all.size()) return {shared_from_this(), nullptr};
    return {std::make_shared<TextBlock>(runs_, align_, lineSpacing_, std::vector<Line>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n))),
            std::make_shared<TextBlock>(runs_, align_, lineSpacing_, std::vector<Line>(all.begin() + static_cast<std::ptrdiff_t>(n), all.end()))};
  }

  void paint(QPainter& painter, const LayoutContext& ctx, const QRectF& rect) const override {
    double y = rect.top();
    for (const Line& line : lines(ctx, rect.width())) {
      double x0 = rect.left();
      if (align_ == Align::right) x0 = rect.right() - line.width;
      if (align_ == Align::center) x0 = rect.left() + (rect.width() - line.width) / 2.0;
      // Extra height from line spacing is split evenly above and below the glyphs. With ascent 8,
      // descent 2 and spacing 1.2, a 12-high line leaves 2 extra, so the baseline sits 1 + 8 = 9
      // below the line's top.
      const double extra = line.height - (line.ascent + line.descent);
      const double baseline = y + extra / 2.0 + line.ascent;
      for (const Fragment& f : line.fragments) {
        const TextStyle& style = (*runs_)[static_cast<std::size_t>(f.run)].style;
        painter.setFont(ctx.font(style));
        painter.setPen(style.color);
        painter.drawText(QPointF(x0 + f.x, baseline), f.text);
      }
      y += line.height;
    }
  }

 private:
  // A split piece ignores `width` and returns the lines it was cut with.
  std::vector<Line> lines(const LayoutContext& ctx, double width) const {
    if (fixed_) return *fixed_;
    return breakLines(ctx, width);
  }

  // Greedy wrapping. Words are placed left to right, even across run boundaries, and a newline
  // always ends a line, even an empty one. Each run's metrics are built once, on the context's
  // device.
  std::vector<Line> breakLines(const LayoutContext& ctx, double width) const {
    std::vector<QFontMetricsF> metrics;
    metrics.reserve(runs_->size());
    for (const TextRun& r : *runs_) metrics.emplace_back(ctx.font(r.style), ctx.device);

    std::vector<Line> out;
    Line line;
    double pendingSpace = 0;
    int lastRun = 0;
    // An empty line, from a newline or from empty text, takes its height from runForEmpty's font,
    // so blank lines keep their height. Clearing pendingSpace makes the next line start flush.
    const auto finish = [&](int runForEmpty) {
      if (line.fragments.empty()) {
        // Without any runs, a default font measures the single empty line.
        const QFontMetricsF& m = metrics.empty() ? QFontMetricsF(QFont()) : metrics[static_cast<std::size_t>(runForEmpty)];
        line.ascent = m.ascent();
        line.descent = m.descent();
      }
      line.height = (line.ascent + line.descent) * lineSpacing_;
      out.push_back(std::move(line));
      line = Line();
      pendingSpace = 0;
    };
    // The new fragment starts after the pending space. The gap between two words is therefore the
    // width of the spaces met between them, in the font of the run those spaces came from.
    const auto place = [&](const QString& word, int run, double w) {
      const QFontMetricsF& m = metrics[static_cast<std::size_t>(run)];
      line.fragments.push_back({word, run, line.width + pendingSpace});
      line.width += pendingSpace + w;
      line.ascent = std::max(line.ascent, m.ascent());
      line.descent = std::max(line.descent, m.descent());
      pendingSpace = 0;
    };

    for (std::size_t r = 0; r < runs_->size(); ++r) {
      const int run = static_cast<int>(r);
      lastRun = run;
      const QFontMetricsF& m = metrics[r];
      const QString& text = (*runs_)[r].text;
      qsizetype i = 0;
      while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n')) {
          finish(run);
          ++i;
          continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
          // Spaces at the start of a line are dropped, and several spaces in a row add up.
          if (!line.fragments.empty()) pendingSpace += m.horizontalAdvance(QLatin1Char(' '));
          ++i;
          continue;
        }
        qsizetype end = i;
        while (end < text.size() && text.at(end) != QLatin1Char(' ') && text.at(end) != QLatin1Char('\n') &&
               text.at(end) != QLatin1Char('\t'))
          ++end;
        QString word = text.mid(i, end - i);
        i = end;
        double w = m.horizontalAdvance(word);
        // A word that does not fit after the current content starts a new line. A word already
        // alone on its line stays there even if too wide; the cut below handles that case.
        if (!line.fragments.empty() && line.width + pendingSpace + w > width + kEpsilon) finish(run);
        // A word wider than the whole line goes over several lines, as many characters on each
        // as fit. The cut is searched (doubling, then halving), so an endless word stays cheap.
        if (w > width + kEpsilon && word.size() > 1) {
          const auto fits = [&](qsizetype from, qsizetype n) {
            return m.horizontalAdvance(QStringView(word).mid(from, n).toString()) <= width + kEpsilon;
          };
          qsizetype start = 0;
          // First probe length. After each cut, the next search starts one past the previous
          // line's length, so a long word of similar characters takes few probes per line.
          qsizetype guess = 16;
          while (word.size() - start > 1) {
            const qsizetype left = word.size() - start;
            qsizetype lo = 1;  // at least one character per line
            qsizetype hi = std::min(left, guess);
            // Doubles while the prefix fits. Example: if 40 characters fit and the guess is 16
            // (with 100 left), hi goes 16, 32, 64, stopping when 64 fails; the halving then
            // narrows lo between 32 and 64 to 40.
            while (hi < left && fits(start, hi)) {
              lo = hi;
              hi = std::min(left, hi * 2);
            }
            if (hi == left && fits(start, hi)) break;  // the rest fits on a line
            while (hi - lo > 1) {
              const qsizetype mid = lo + (hi - lo) / 2;
              (fits(start, mid) ? lo : hi) = mid;
            }
            if (lo > 1 && word.at(start + lo - 1).isHighSurrogate()) --lo;  // keep a pair whole
            const QString head = word.mid(start, lo);
            place(head, run, m.horizontalAdvance(head));
            // Each head fills a line by itself. The loop ends when the tail fits or only one
            // character is left.
            finish(run);
            start += lo;
            guess = lo + 1;
          }
          // The tail is placed like any word, so more words can follow it on the same line. A
          // one-character tail can still be wider than the line.
          word = word.mid(start);
          w = m.horizontalAdvance(word);
        }
        place(word, run, w);
      }
    }
    // Closes a last line that has content, and gives text with no lines one empty line, so empty
    // text is one line high. A trailing newline adds no empty line: "abc\n" gives one line.
    if (!line.fragments.empty() || out.empty()) finish(lastRun);
    return out;
  }

  std::shared_ptr<const std::vector<TextRun>> runs_;
  Align align_;
  double lineSpacing_;
  // Set only on split pieces: the lines they show, whatever width they are asked about.
  std::optional<std::vector<Line>> fixed_;
};

// ---------------------------------------------------------------- simple blocks

class SpacerBlock final : public Block {
 public:
  // The height is fixed and does not depend on width.
  explicit SpacerBlock(double h) : h_(h) {}
  double height(const LayoutContext&, double) const override { return h_; }
  double naturalWidth(const LayoutContext&, double) const override { return 0; }
  void paint(QPainter&, const LayoutContext&, const QRectF&) const override {}
  std::pair<BlockPtr, BlockPtr> split(const LayoutContext&, double, double) const override {
    // A gap at the foot of a page is simply dropped.
    return {std::make_shared<SpacerBlock>(0.0), nullptr};
  }

 private:
  double h_;
};

// A filled bar as high as its thickness, across the full rect width. It keeps Block's default
// split, so at a page foot it moves whole to the next page.
class DividerBlock final : public Block {
 public:
  DividerBlock(double thickness, QColor color) : thickness_(thickness), color_(std::move(color)) {}
  double height(const LayoutContext&, double) const override { return thickness_; }
  void paint(QPainter& painter, const LayoutContext&, const QRectF& rect) const override {
    painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), thickness_), color_);
  }

 private:
  double thickness_;
  QColor color_;
};

// Takes no space. Document::layout finds it by isPageBreak and starts a new page instead of
// placing it.
class PageBreakBlock final : public Block {
 public:
  double height(const LayoutContext&, double) const override { return 0; }
  void paint(QPainter&, const LayoutContext&, const QRectF&) const override {}
  bool isPageBreak() const override { return true; }
};

// ---------------------------------------------------------------- box

class BoxBlock final : public Block {
 public:
  // Padding, fill, accent bar and rounded border around one optional child. Split is not
  // overridden, so a box that does not fit in the room left moves whole to the next page.
  BoxBlock(BlockPtr child, BoxStyle style) : child_(std::move(child)), style_(std::move(style)) {}

  double height(const LayoutContext& ctx, double width) const override {
    // The child is measured at the inner width. For a shrink-to-content box, that is its natural
    // width minus the padding.
    return (child_ ? child_->height(ctx, innerWidth(ctx, width)) : 0.0) + style_.padding.top() + style_.padding.bottom();
  }
  double naturalWidth(const LayoutContext& ctx, double maxWidth) const override {
    const double pad = style_.padding.left() + style_.padding.right();
    return std::min(maxWidth, (child_ ? child_->naturalWidth(ctx, maxWidth - pad) : 0.0) + pad);
  }
  void paint(QPainter& painter, const LayoutContext& ctx, const QRectF& rect) const override {
    const double w = boxWidth(ctx, rect.width());
    double x = rect.left();
    if (style_.align == Align::right) x = rect.right() - w;
    if (style_.align == Align::center) x = rect.left() + (rect.width() - w) / 2.0;
    // The height is taken at the full rect width, as height() does. The box itself can be narrower
    // than rect when it shrinks to its content.
    const QRectF outer(x, rect.top(), w, height(ctx, rect.width()));
    QPainterPath path;
    // The path is inset by half the border width, so the stroke, which is centred on the path,
    // stays inside outer.
    const double inset = style_.borderWidth / 2.0;
    path.addRoundedRect(outer.adjusted(inset, inset, -inset, -inset), style_.radius, style_.radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (style_.fill.isValid()) painter.fillPath(path, style_.fill);
    if (style_.accent.isValid() && style_.accentWidth > 0) {
      painter.save();
      // Clipping to the rounded path makes the accent bar follow the left corners.
      painter.setClipPath(path);
      painter.fillRect(QRectF(outer.left(), outer.top(), style_.accentWidth, outer.height()), style_.accent);
      painter.restore();
    }
    if (style_.border.isValid() && style_.borderWidth > 0) {
      painter.setPen(QPen(style_.border, style_.borderWidth));
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(path);
    }
    painter.restore();
    // The child paints after restore, so it inherits neither the antialiasing hint nor the clip.
    if (child_)
      child_->paint(painter, ctx,
                    QRectF(outer.left() + style_.padding.left(), outer.top() + style_.padding.top(),
                           w - style_.padding.left() - style_.padding.right(),
                           outer.height() - style_.padding.top() - style_.padding.bottom()));
  }

 private:
  double boxWidth(const LayoutContext& ctx, double width) const {
    return style_.shrinkToContent ? naturalWidth(ctx, width) : width;
  }
  double innerWidth(const LayoutContext& ctx, double width) const {
    return std::max(0.0, boxWidth(ctx, width) - style_.padding.left() - style_.padding.right());
  }

  BlockPtr child_;
  BoxStyle style_;
};

// ---------------------------------------------------------------- row and column

class RowBlock final : public Block {
 public:
  // Items side by side with `gap` between them, at widths from resolveWidths. The row is as high
  // as its tallest item, and valign places the shorter ones. Split is not overridden, so a row
  // moves to the next page whole.
  RowBlock(std::vector<RowItem> items, double gap, VAlign valign) : items_(std::move(items)), gap_(gap), valign_(valign) {}

  double height(const LayoutContext& ctx, double width) const override {
    const std::vector<double> w = widths(ctx, width);
    double h = 0;
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i].block) h = std::max(h, items_[i].block->height(ctx, w[i]));
    return h;
  }
  double naturalWidth(const LayoutContext& ctx, double maxWidth) const override {
    double total = 0;
    for (const RowItem& item : items_) {
      if (item.width.kind == Width::Kind::fixed)
        total += item.width.value;
      else if (item.block)
        total += item.block->naturalWidth(ctx, maxWidth);
    }
    // n items have n − 1 gaps; an empty row counts none.
    total += gap_ * static_cast<double>(std::max<std::size_t>(items_.size(), 1) - 1);
    return std::min(total, maxWidth);
  }
  void paint(QPainter& painter, const LayoutContext& ctx, const QRectF& rect) const override {
    const std::vector<double> w = widths(ctx, rect.width());
    const double rowHeight = height(ctx, rect.width());
    double x = rect.left();
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (items_[i].block) {
        const double h = items_[i].block->height(ctx, w[i]);
        double y = rect.top();
        // Example: in a row 30 high, an item 12 high sits 9 below the top when centred and 18
        // below it when aligned to the bottom.
        if (valign_ == VAlign::center) y += (rowHeight - h) / 2.0;
        if (valign_ == VAlign::bottom) y += rowHeight - h;
        items_[i].block->paint(painter, ctx, QRectF(x, y, w[i], h));
      }
      // x moves on even for a null item, so its slot stays empty.
      x += w[i] + gap_;
    }
  }

 private:
  // Only content-width items are measured; fixed and flex items pass 0 as their natural width.
  std::vector<double> widths(const LayoutContext& ctx, double width) const {
    std::vector<Width> specs;
    std::vector<double> natural;
    for (const RowItem& item : items_) {
      specs.push_back(item.width);
      natural.push_back(item.width.kind == Width::Kind::content && item.block ? item.block->naturalWidth(ctx, width)
                                                                              : 0.0);
    }
    return resolveWidths(specs, natural, width, gap_);
  }

  std::vector<RowItem> items_;
  double gap_;
  VAlign valign_;
};

// A block whose two ways of splitting differ only in whether it may cut anywhere.
class SplitAtBlock : public Block {
 public:
  // Strict splitting, for a block that shares its page. Document::layout calls splitAnywhere only
  // on an empty page.
  std::pair<BlockPtr, BlockPtr> split(const LayoutContext& ctx, double width, double available) const final {
    return splitAt(ctx, width, available, false);
  }
  std::pair<BlockPtr, BlockPtr> splitAnywhere(const LayoutContext& ctx, double width, double available) const final {
    return splitAt(ctx, width, available, true);
  }

 protected:
  virtual std::pair<BlockPtr, BlockPtr> splitAt(const LayoutContext& ctx, double width, double available,
                                                bool anywhere) const = 0;
};

class ColumnBlock final : public SplitAtBlock {
 public:
  ColumnBlock(std::vector<BlockPtr> children, double gap) : children_(std::move(children)), gap_(gap) {
    // Null children are dropped here, so no other method needs to check for them.
    children_.erase(std::remove(children_.begin(), children_.end(), nullptr), children_.end());
  }

  double height(const LayoutContext& ctx, double width) const override {
    double h = 0;
    // The gap goes only between children, not before the first one.
    for (std::size_t i = 0; i < children_.size(); ++i) h += children_[i]->height(ctx, width) + (i ? gap_ : 0.0);
    return h;
  }
  double naturalWidth(const LayoutContext& ctx, double maxWidth) const override {
    double w = 0;
    for (const BlockPtr& c : children_) w = std::max(w, c->naturalWidth(ctx, maxWidth));
    return w;
  }
  void paint(QPainter& painter, const LayoutContext& ctx, const QRectF& rect) const override {
    double y = rect.top();
    for (const BlockPtr& c : children_) {
      const double h = c->height(ctx, rect.width());
      c->paint(painter, ctx, QRectF(rect.left(), y, rect.width(), h));
      y += h + gap_;
    }
  }

 private:
  // Takes whole children while they fit with their gaps. The first child that does not fit is
  // split into the room left: its head ends the first piece and its tail starts the rest. Example:
  // with available 100, gap 4 and children 60 and 50 high, the first fits at 60 and the second is
  // offered 100 − 60 − 4 = 36.
  std::pair<BlockPtr, BlockPtr> splitAt(const LayoutContext& ctx, double width, double available,
                                        bool anywhere) const override {
    std::vector<BlockPtr> first;
    double y = 0;
    for (std::size_t i = 0; i < children_.size(); ++i) {
      const double gap = first.empty() ? 0.0 : gap_;
      const double h = children_[i]->height(ctx, width);
      if (y + gap + h <= available + kEpsilon) {
        first.push_back(children_[i]);
        y += gap + h;
        continue;
      }
      std::vector<BlockPtr> rest(children_.begin() + static_cast<std::ptrdiff_t>(i) + 1, children_.end());
      // Only the first child of an empty page may be cut anywhere; later ones just move on.
      auto [head, tail] = anywhere && first.empty() ? children_[i]->splitAnywhere(ctx, width, available - y - gap)
                                                    : children_[i]->split(ctx, width, available - y - gap);
      if (head) first.push_back(head);
      if (tail) rest.insert(rest.begin(), tail);
      // Not even a head of the first child fits, so the whole column moves on.
      if (first.empty()) return {nullptr, shared_from_this()};
      return {std::make_shared<ColumnBlock>(std::move(first), gap_),
              rest.empty() ? nullptr : std::make_shared<ColumnBlock>(std::move(rest), gap_)};
    }
    // Reached only when every child fit.
    return {shared_from_this(), nullptr};
  }

  std::vector<BlockPtr> children_;
  double gap_;
};

// A heading kept with at least the first piece of its body. When the body runs onto later pages,
// each continuation is headed by continued_, or has no heading when continued_ is null.
class HeadedBlock final : public SplitAtBlock {
 public:
  HeadedBlock(BlockPtr head, BlockPtr body, BlockPtr continued)
      : head_(std::move(head)), body_(std::move(body)), continued_(std::move(continued)) {}

  double height(const LayoutContext& ctx, double width) const override {
    return head_->height(ctx, width) + body_->height(ctx, width);
  }
  double naturalWidth(const LayoutContext& ctx, double maxWidth) const override {
    return std::max(head_->naturalWidth(ctx, maxWidth), body_->naturalWidth(ctx, maxWidth));
  }
  void paint(QPainter& painter, const LayoutContext& ctx, const QRectF& rect) const override {
    const double h = head_->height(ctx, rect.width());
    head_->paint(painter, ctx, QRectF(rect.left(), rect.top(), rect.width(), h));
    body_->paint(painter, ctx, QRectF(rect.left(), rect.top() + h, rect.width(), rect.height() - h));
  }

 private:
  std::pair<BlockPtr, BlockPtr> splitAt(const LayoutContext& ctx, double width, double available,
                                        bool anywhere) const override {
    const double h = head_->height(ctx, width);
    if (h + body_->height(ctx, width) <= available + kEpsilon) return {shared_from_this(), nullptr};
    const double room = available - h;
    // The heading is never placed alone. If no room is left under it, or the body gives no first
    // piece, the whole block moves on (or, when cutting anywhere, falls to the column below).
    if (room > kEpsilon) {
      auto [first, rest] = anywhere ? body_->splitAnywhere(ctx, width, room) : body_->split(ctx, width, room);
      if (first) {
        BlockPtr top = std::make_shared<HeadedBlock>(head_, first, nullptr);
        if (!rest) return {top, nullptr};
        // continued_ is passed again as its own continuation, so it heads every later piece as
        // well.
        return {top, continued_ ? std::make_shared<HeadedBlock>(continued_, rest, continued_) : rest};
      }
    }
    if (!anywhere) return {nullptr, shared_from_this()};
    // Not even the heading with a first piece fits on an empty page: give up keeping them.
    return std::make_shared<ColumnBlock>(std::vector<BlockPtr>{head_, body_}, 0.0)->splitAnywhere(ctx, width, available);
  }

  BlockPtr head_, body_, continued_;
};

// ---------------------------------------------------------------- image

class ImageBlock final : public Block {
 public:
  // An image in a box w by h, narrowed to the width it is given. It keeps Block's default split,
  // so it never divides.
  ImageBlock(QImage image, double w, double h, ImageFit fit, double radius)
      : image_(std::move(image)), w_(w), h_(h), fit_(fit), radius_(radius) {}
  double height(const LayoutContext&, double) const override { return h_; }
  double naturalWidth(const LayoutContext&, double maxWidth) const override { return std::min(w_, maxWidth); }
  void paint(QPainter& painter, const LayoutContext&, const QRectF& rect) const override {
    // A null image paints nothing but still takes its height.
    if (image_.isNull()) return;
    const QRectF target(rect.left(), rect.top(), std::min(w_, rect.width()), h_);
    const QSizeF source = image_.size();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (radius_ > 0) {
      QPainterPath clip;
      // The radius is capped at half the shorter side, so the corners never overlap.
      const double r = std::min({radius_, target.width() / 2.0, target.height() / 2.0});
      clip.addRoundedRect(target, r, r);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setClipPath(clip, Qt::IntersectClip);
    }
    if (fit_ == ImageFit::cover) {
      // Scale to cover the box, centred, and crop what sticks out.
      const double scale = std::max(target.width() / source.width(), target.height() / source.height());
      const QSizeF visible(target.width() / scale, target.height() / scale);
      const QRectF from((source.width() - visible.width()) / 2.0, (source.height() - visible.height()) / 2.0,
                        visible.width(), visible.height());
      painter.drawImage(target, image_, from);
    } else {
      // Otherwise the image is scaled to fit inside and centred. A 400×200 image in a 100×100 box
      // gives scale 0.25 and is drawn 100×50, 25 below the top.
      const double scale = std::min(target.width() / source.width(), target.height() / source.height());
      const QSizeF size(source.width() * scale, source.height() * scale);
      painter.drawImage(QRectF(target.left() + (target.width() - size.width()) / 2.0,
                               target.top() + (target.height() - size.height()) / 2.0, size.width(), size.height()),
                        image_);
    }
    painter.restore();
  }

 private:
  QImage image_;
  double w_, h_;
  ImageFit fit_;
  double radius_;
};

// ---------------------------------------------------------------- table

struct TableData {
  // Shared by every piece a table splits into, so all pieces read the same cells and the same
  // measure cache.
  std::vector<TableColumn> columns;
  std::vector<std::vector<QString>> rows;
  TableStyle style;

  // Column widths and row heights at one width on one device: every piece of a split table
  // asks for them again and again while pages are laid out and painted.
  struct Measures {
    // -1 never matches a real width, so the first request always measures.
    double width = -1;
    int dpi = 0;
    QString family;
    std::vector<double> columnWidths;
    double headerHeight = -1;
    std::vector<double> rowHeights;  // -1: not measured yet
  };
  // Guards `measures`, which const methods fill on demand. widths, headerHeight and rowHeight each
  // hold the lock around it.
  mutable std::mutex mutex;
  mutable Measures measures;
};

class TableBlock final : public SplitAtBlock {
 public:
  // The cells of a row cut at the foot of a page that continue at the top of the next one.
  using Cells = std::shared_ptr<const std::vector<BlockPtr>>;

  // Rows [begin, end) of the shared data, with the header on top when `header` is set. `lead`
  // holds the rest of a row cut at the previous page's foot and goes before the rows. Cells are
  // text blocks rebuilt from the strings on each call, while heights come from the cache.
  TableBlock(std::shared_ptr<const TableData> data, std::size_t begin, std::size_t end, bool header,
             Cells lead = nullptr)
      : data_(std::move(data)), begin_(begin), end_(end), header_(header), lead_(std::move(lead)) {}

  double height(const LayoutContext& ctx, double width) const override {
    double h = header_ ? headerHeight(ctx, width) : 0.0;
    if (lead_) h += cellsHeight(ctx, width, *lead_);
    for (std::size_t r = begin_; r < end_; ++r) h += rowHeight(ctx, width, r);
    return h;
  }

  void paint(QPainter& painter, const LayoutContext& ctx, const QRectF& rect) const override {
    const TableStyle& st = data_->style;
    const std::vector<double> w = widths(ctx, rect.width());
    double tableWidth = 0;
    for (double c : w) tableWidth += c;
    double y = rect.top();
    std::vector<double> edges;  // the lines between rows
    const auto paintCells = [&](const std::vector<BlockPtr>& cells, double h) {
      double x = rect.left();
      for (std::size_t c = 0; c < w.size(); ++c) {
        if (c < cells.size() && cells[c]) cells[c]->paint(painter, ctx, inner(x, y, w[c], h));
        x += w[c];
      }
    };
    // The rule covers the bottom ruleWidth of the row just ended, inside its height. The edge is
    // also kept for the grid lines.
    const auto rowRule = [&] {
      if (st.rule.isValid() && st.ruleWidth > 0)
        painter.fillRect(QRectF(rect.left(), y - st.ruleWidth, tableWidth, st.ruleWidth), st.rule);
      edges.push_back(y);
    };
    if (header_) {
      const double h = headerHeight(ctx, rect.width());
      if (st.headerFill.isValid()) painter.fillRect(QRectF(rect.left(), y, tableWidth, h), st.headerFill);
      paintCells(headerCells(), h);
      y += h;
      // Under the header only an edge is recorded; no rule is filled.
      edges.push_back(y);
    }
    if (lead_) {
      const double h = cellsHeight(ctx, rect.width(), *lead_);
      paintCells(*lead_, h);
      y += h;
      rowRule();
    }
    for (std::size_t r = begin_; r < end_; ++r) {
      const double h = rowHeight(ctx, rect.width(), r);
      paintCells(rowCells(r), h);
      y += h;
      rowRule();
    }
    // The grid is an outline around the painted part, lines at the row edges strictly between its
    // top and bottom, and vertical lines between the columns.
    if (st.grid.isValid() && st.gridWidth > 0) {
      painter.save();
      painter.setPen(QPen(st.grid, st.gridWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(QRectF(rect.left(), rect.top(), tableWidth, y - rect.top()));
      for (double e : edges)
        if (e > rect.top() + kEpsilon && e < y - kEpsilon) painter.drawLine(QPointF(rect.left(), e), QPointF(rect.left() + tableWidth, e));
      double x = rect.left();
      for (std::size_t c = 0; c + 1 < w.size(); ++c) {
        x += w[c];
        painter.drawLine(QPointF(x, rect.top()), QPointF(x, y));
      }
      painter.restore();
    }
  }

 private:
  std::pair<BlockPtr, BlockPtr> splitAt(const LayoutContext& ctx, double width, double available,
                                        bool cutRows) const override {
    const bool repeat = data_->style.repeatHeader;
    double h = header_ ? headerHeight(ctx, width) : 0.0;
    if (lead_) {
      const double lh = cellsHeight(ctx, width, *lead_);
      // The leftover row does not fit under the header. Strictly, the whole piece moves on; on an
      // empty page its lines are cut again.
      if (h + lh > available + kEpsilon) {
        if (!cutRows) return {nullptr, shared_from_this()};
        const auto cut = cutCells(ctx, width, *lead_, available - h);
        if (!cut) return {nullptr, shared_from_this()};
        // The first piece holds no whole rows (begin equals end), only the cut part of the lead;
        // the rest starts with the cut's remainder as its lead.
        return {std::make_shared<TableBlock>(data_, begin_, begin_, header_, cut->first),
                std::make_shared<TableBlock>(data_, begin_, end_, repeat, cut->second)};
      }
      h += lh;
    }
    std::size_t r = begin_;
    while (r < end_ && h + rowHeight(ctx, width, r) <= available + kEpsilon) h += rowHeight(ctx, width, r++);
    if (r == end_) return {shared_from_this(), nullptr};
    // A row is cut only when not even the first row fits and no lead is shown. Otherwise the rows
    // that fit form the first piece and the rest starts at row r.
    if (r == begin_ && !lead_) {
      if (!cutRows) return {nullptr, shared_from_this()};
      const auto cut = cutCells(ctx, width, rowCells(r), available - h);
      if (!cut) return {nullptr, shared_from_this()};
      return {std::make_shared<TableBlock>(data_, r, r, header_, cut->first),
              std::make_shared<TableBlock>(data_, r + 1, end_, repeat, cut->second)};
    }
    return {std::make_shared<TableBlock>(data_, begin_, r, header_, lead_),
            std::make_shared<TableBlock>(data_, r, end_, repeat)};
  }

  // The lines of each cell that fit in `available` and the rest (null when nothing is left);
  // none when not one line of any cell fits.
  std::optional<std::pair<Cells, Cells>> cutCells(const LayoutContext& ctx, double width,
                                                  const std::vector<BlockPtr>& cells, double available) const {
    const QMarginsF& p = data_->style.cellPadding;
    // The row's padding must fit around the cut, so the cells get the room left after top and
    // bottom padding.
    const double room = available - p.top() - p.bottom();
    if (room <= 0) return std::nullopt;
    const std::vector<double> w = widths(ctx, width);
    std::vector<BlockPtr> first(cells.size()), rest(cells.size());
    bool progress = false;
    bool remaining = false;
    for (std::size_t c = 0; c < cells.size() && c < w.size(); ++c) {
      if (!cells[c]) continue;
      const double innerWidth = std::max(1.0, w[c] - p.left() - p.right());
      // Each cell splits by its strict split, so it keeps whole lines. A null cell stays null in
      // both halves.
      auto [head, tail] = cells[c]->split(ctx, innerWidth, room);
      first[c] = head;
      rest[c] = tail;
      progress = progress || head;
      remaining = remaining || tail;
    }
    // No cell could give even one line, so the caller keeps the row whole.
    if (!progress) return std::nullopt;
    return std::make_pair(std::make_shared<const std::vector<BlockPtr>>(std::move(first)),
                          remaining ? std::make_shared<const std::vector<BlockPtr>>(std::move(rest)) : nullptr);
  }

  BlockPtr cell(const QString& text, const TextStyle& style, std::size_t column) const {
    return pdf::text({TextRun{text, style}}, data_->columns[column].align, data_->style.lineSpacing);
  }
  std::vector<BlockPtr> headerCells() const {
    std::vector<BlockPtr> out;
    for (std::size_t c = 0; c < data_->columns.size(); ++c) out.push_back(cell(data_->columns[c].header, data_->style.header, c));
    return out;
  }
  std::vector<BlockPtr> rowCells(std::size_t r) const {
    const auto& texts = data_->rows[r];
    // Empty strings, and columns beyond the row's texts, give null cells, which paint nothing and
    // add no height.
    std::vector<BlockPtr> out(data_->columns.size());
    for (std::size_t c = 0; c < out.size() && c < texts.size(); ++c)
      if (!texts[c].isEmpty()) out[c] = cell(texts[c], data_->style.body, c);
    return out;
  }
  QRectF inner(double x, double y, double w, double h) const {
    const QMarginsF& p = data_->style.cellPadding;
    return QRectF(x + p.left(), y + p.top(), std::max(0.0, w - p.left() - p.right()),
                  std::max(0.0, h - p.top() - p.bottom()));
  }
  // The height of a row of `cells` with its padding; an empty row is one line of body text high.
  double cellsHeight(const LayoutContext& ctx, double width, const std::vector<BlockPtr>& cells) const {
    return cellsHeight(ctx, widths(ctx, width), cells);
  }
  double cellsHeight(const LayoutContext& ctx, const std::vector<double>& w, const std::vector<BlockPtr>& cells) const {
    const QMarginsF& p = data_->style.cellPadding;
    double h = 0;
    bool any = false;
    for (std::size_t c = 0; c < w.size() && c < cells.size(); ++c) {
      if (!cells[c]) continue;
      any = true;
      h = std::max(h, cells[c]->height(ctx, std::max(1.0, w[c] - p.left() - p.right())));
    }
    // A row without cells is one line of body text high, measured from an empty text block at
    // width 1.
    if (!any) h = cell(QString(), data_->style.body, 0)->height(ctx, 1.0);
    return h + p.top() + p.bottom();
  }

  // The measures for `width` on this context's device, taken afresh when either changed.
  // Call with the mutex held.
  TableData::Measures& measuresFor(const LayoutContext& ctx, double width) const {
    TableData::Measures& m = data_->measures;
    const int dpi = ctx.device ? ctx.device->logicalDpiY() : 72;
    // One cache per width, DPI and font family. A request at any other width rebuilds it and
    // discards all row heights.
    if (m.width == width && m.dpi == dpi && m.family == ctx.fonts.family()) return m;
    m = TableData::Measures();
    m.width = width;
    m.dpi = dpi;
    m.family = ctx.fonts.family();
    // Row heights start unmeasured; rowHeight fills each on its first request.
    m.rowHeights.assign(data_->rows.size(), -1.0);
    std::vector<Width> specs;
    std::vector<double> natural;
    const QMarginsF& p = data_->style.cellPadding;
    for (std::size_t c = 0; c < data_->columns.size(); ++c) {
      specs.push_back(data_->columns[c].width);
      double n = 0;
      if (data_->columns[c].width.kind == Width::Kind::content) {
        // A content column is as wide as its widest header or body text, wrapped at the table
        // width, plus the cell padding.
        n = cell(data_->columns[c].header, data_->style.header, c)->naturalWidth(ctx, width);
        for (const auto& row : data_->rows)
          if (c < row.size()) n = std::max(n, cell(row[c], data_->style.body, c)->naturalWidth(ctx, width));
        n += p.left() + p.right();
      }
      natural.push_back(n);
    }
    // Columns meet without gaps; the padding sits inside each column.
    m.columnWidths = resolveWidths(specs, natural, width, 0.0);
    return m;
  }
  std::vector<double> widths(const LayoutContext& ctx, double width) const {
    const std::lock_guard lock(data_->mutex);
    return measuresFor(ctx, width).columnWidths;
  }
  double headerHeight(const LayoutContext& ctx, double width) const {
    const std::lock_guard lock(data_->mutex);
    TableData::Measures& m = measuresFor(ctx, width);
    if (m.headerHeight < 0) m.headerHeight = cellsHeight(ctx, m.columnWidths, headerCells());
    return m.headerHeight;
  }
  double rowHeight(const LayoutContext& ctx, double width, std::size_t r) const {
    const std::lock_guard lock(data_->mutex);
    TableData::Measures& m = measuresFor(ctx, width);
    // Measured once per row for these measures, then read from the cache.
    if (m.rowHeights[r] < 0) m.rowHeights[r] = cellsHeight(ctx, m.columnWidths, rowCells(r));
    return m.rowHeights[r];
  }

  std::shared_ptr<const TableData> data_;
  std::size_t begin_, end_;
  bool header_;
  Cells lead_;
};

}  // namespace

// ---------------------------------------------------------------- factories

BlockPtr text(std::vector<TextRun> runs, Align align, double lineSpacing) {
  return std::make_shared<TextBlock>(std::move(runs), align, lineSpacing);
}
BlockPtr text(const QString& s, const TextStyle& style, Align align) {
  // A single run with the default line spacing.
  return text(std::vector<TextRun>{{s, style}}, align);
}
BlockPtr spacer(double height) { return std::make_shared<SpacerBlock>(height); }
BlockPtr divider(double thickness, const QColor& color) { return std::make_shared<DividerBlock>(thickness, color); }
BlockPtr pageBreak() { return std::make_shared<PageBreakBlock>(); }
BlockPtr box(BlockPtr child, BoxStyle style) { return std::make_shared<BoxBlock>(std::move(child), std::move(style)); }
BlockPtr row(std::vector<RowItem> items, double gap, VAlign valign) {
  return std::make_shared<RowBlock>(std::move(items), gap, valign);
}
BlockPtr column(std::vector<BlockPtr> children, double gap) {
  return std::make_shared<ColumnBlock>(std::move(children), gap);
}
BlockPtr headed(BlockPtr head, BlockPtr body, BlockPtr continuedHead) {
  // A missing heading or body gives the other alone, so every HeadedBlock has both.
  if (!head) return body;
  if (!body) return head;
  return std::make_shared<HeadedBlock>(std::move(head), std::move(body), std::move(continuedHead));
}
BlockPtr image(QImage img, double width, double height, ImageFit fit, double cornerRadius) {
  return std::make_shared<ImageBlock>(std::move(img), width, height, fit, cornerRadius);
}
BlockPtr table(std::vector<TableColumn> columns, std::vector<std::vector<QString>> rows, TableStyle style) {
  auto data = std::make_shared<TableData>();
  data->columns = std::move(columns);
  data->rows = std::move(rows);
  data->style = std::move(style);
  const std::size_t n = data->rows.size();
  // The whole table: every row, with the header on the first piece.
  return std::make_shared<TableBlock>(std::move(data), 0, n, true);
}

// Fixed and content widths are granted in order, each clamped to what is left after the gaps and
// earlier columns; flex columns then share the remainder by weight. Example: total 300, gap 10,
// specs fixed 80, content with natural 50, flex 1 and flex 2. Left starts at 300 − 30 = 270, then
// falls to 190 and 140, so the flex columns get 140/3 ≈ 46.7 and 93.3.
std::vector<double> resolveWidths(const std::vector<Width>& specs, const std::vector<double>& natural, double total,
                                  double gap) {
  std::vector<double> out(specs.size(), 0.0);
  if (specs.empty()) return out;
  double left = std::max(0.0, total - gap * static_cast<double>(specs.size() - 1));
  double weights = 0;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (specs[i].kind == Width::Kind::flex) {
      weights += std::max(0.0, specs[i].value);
      continue;
    }
    const double want = specs[i].kind == Width::Kind::fixed ? specs[i].value : (i < natural.size() ? natural[i] : 0.0);
    // A column asking for more than is left gets what is left; later fixed and content columns
    // then get 0.
    out[i] = std::clamp(want, 0.0, left);
    left -= out[i];
  }
  // With no positive weight, flex columns stay 0 wide and the leftover width goes unused.
  if (weights > 0)
    for (std::size_t i = 0; i < specs.size(); ++i)
      if (specs[i].kind == Width::Kind::flex) out[i] = left * std::max(0.0, specs[i].value) / weights;
  return out;
}

// ---------------------------------------------------------------- document

Document& Document::add(BlockPtr block) {
  // A null block is ignored.
  if (block) blocks_.push_back(std::move(block));
  return *this;
}

Document& Document::setFooter(FooterFn footer, double gapAbove) {
  footer_ = std::move(footer);
  footerGap_ = gapAbove;
  return *this;
}

Document& Document::setTitle(QString title) {
  title_ = std::move(title);
  return *this;
}

std::vector<LaidOutPage> Document::layout(const LayoutContext& ctx) const {
  const QMarginsF& m = setup_.margins;
  // Blocks are laid out at the page width minus the side margins; coordinates are in the same
  // units as setup_.
  const double width = setup_.width - m.left() - m.right();
  double contentHeight = setup_.height - m.top() - m.bottom();
  double footerHeight = 0;
  if (footer_) {
    // A footer may show only when there are several pages: room is kept for it anyway.
    for (const BlockPtr& probe : {footer_(1, 1), footer_(1, 2)})
      if (probe) footerHeight = std::max(footerHeight, probe->height(ctx, width));
    // The footer's height and gap come off every page's content height.
    if (footerHeight > 0) contentHeight -= footerHeight + footerGap_;
  }

  std::vector<LaidOutPage> pages(1);
  double y = 0;
  const auto newPage = [&] {
    pages.emplace_back();
    y = 0;
  };
  // Blocks are stacked from the top margin, each in a rect as wide as the content.
  const auto place = [&](BlockPtr b, double h) {
    pages.back().blocks.push_back({std::move(b), QRectF(m.left(), m.top() + y, width, h)});
    y += h;
  };

  std::deque<BlockPtr> queue(blocks_.begin(), blocks_.end());
  while (!queue.empty()) {
    BlockPtr b = queue.front();
    queue.pop_front();
    // A break on an empty page is ignored, so a break first in the document, or two breaks in a
    // row, make no blank page.
    if (b->isPageBreak()) {
      if (!pages.back().blocks.empty()) newPage();
      continue;
    }
    const double h = b->height(ctx, width);
    if (y + h <= contentHeight + kEpsilon) {
      place(b, h);
      continue;
    }
    // Strict split into the room left on this page.
    auto [first, rest] = b->split(ctx, width, contentHeight - y);
    if (first) {
      place(first, first->height(ctx, width));
      // The rest goes to the front of the queue, so it is laid out next, on the new page.
      if (rest) queue.push_front(rest);
      newPage();
      continue;
    }
    // Nothing fits here and the page already has content, so the block is tried again at the top
    // of a new page.
    if (!pages.back().blocks.empty()) {
      newPage();
      queue.push_front(b);
      continue;
    }
    // Taller than a whole page: cut wherever it can be, else alone on its page, clipped.
    auto [head, tail] = b->splitAnywhere(ctx, width, contentHeight);
    // A head that is the block itself means it could not be cut, so it falls to the clipped
    // placement below.
    if (head && head != b) {
      place(head, std::min(head->height(ctx, width), contentHeight));
      if (tail) queue.push_front(tail);
      newPage();
      continue;
    }
    // The rect is capped at the content height, and paintPages clips the overflow. A new page
    // follows only when more blocks wait.
    place(b, std::min(h, contentHeight));
    if (!queue.empty()) newPage();
  }
  // A page can be left empty at the end, because newPage also runs after a cut with no rest and
  // after a final page break. Such a page is dropped; an empty document keeps its one page.
  if (pages.size() > 1 && pages.back().blocks.empty()) pages.pop_back();

  if (footer_) {
    const int count = static_cast<int>(pages.size());
    for (int i = 0; i < count; ++i) {
      LaidOutPage& page = pages[static_cast<std::size_t>(i)];
      // Footers are built only now, so each one knows the final page count.
      page.footer = footer_(i + 1, count);
      if (page.footer)
        page.footerRect = QRectF(m.left(), setup_.height - m.bottom() - footerHeight, width, footerHeight);
    }
  }
  return pages;
}

void Document::paintPages(QPainter& painter, const LayoutContext& ctx, const std::vector<LaidOutPage>& pages,
                          const std::function<void()>& newPage) const {
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // The first page is already open on the device, so newPage runs only between pages.
    if (i > 0) newPage();
    for (const PlacedBlock& placed : pages[i].blocks) {
      painter.save();
      // Only a block that was cut at the foot of its page can reach past its rectangle.
      if (placed.block->height(ctx, placed.rect.width()) > placed.rect.height() + kEpsilon)
        painter.setClipRect(placed.rect);
      placed.block->paint(painter, ctx, placed.rect);
      painter.restore();
    }
    if (pages[i].footer) pages[i].footer->paint(painter, ctx, pages[i].footerRect);
  }
}

QByteArray Document::toPdf(const Fonts& fonts) const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    // At 72 DPI one layout unit is one point. The page is set in points with no writer margins,
    // because the document's margins are already part of the layout.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(setup_.width, setup_.height), QPageSize::Point),
                                     QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
    writer.setTitle(title_);
    writer.setCreator(QStringLiteral("Zentrova"));
    // The context uses the writer as its device, so text is measured at the same DPI it is painted
    // at.
    const LayoutContext ctx{fonts, &writer};
    const std::vector<LaidOutPage> pages = layout(ctx);
    QPainter painter;
    if (!painter.begin(&writer)) throw PdfError(QStringLiteral("PDF oluşturulamadı."));
    paintPages(painter, ctx, pages, [&] { writer.newPage(); });
    // The painter and the writer end inside this scope, so the output is complete before the
    // buffer closes and the bytes are checked.
    painter.end();
  }
  buffer.close();
  if (bytes.isEmpty()) throw PdfError(QStringLiteral("PDF oluşturulamadı."));
  return bytes;
}

void Document::print(QPrinter& printer, const Fonts& fonts) const {
  // Full page with no margins, so painting starts at the paper's corner, matching the layout's
  // margins.
  printer.setFullPage(true);
  printer.setPageLayout(QPageLayout(QPageSize(QSizeF(setup_.width, setup_.height), QPageSize::Point),
                                    QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
  // A document name already set on the printer is kept.
  if (!title_.isEmpty() && printer.docName().isEmpty()) printer.setDocName(title_);
  const LayoutContext ctx{fonts, &printer};
  const std::vector<LaidOutPage> pages = layout(ctx);
  QPainter painter;
  if (!painter.begin(&printer)) throw PdfError(QStringLiteral("Yazdırma başlatılamadı."));
  // Scaling by resolution/72 keeps painting coordinates in points; at 600 DPI one point is about
  // 8.33 device pixels.
  const double scale = printer.resolution() / 72.0;
  painter.scale(scale, scale);
  paintPages(painter, ctx, pages, [&] { printer.newPage(); });
  painter.end();
}

FooterFn pageNumberFooter(const TextStyle& style) {
  // Returns a block for every page and count, so a one-page document shows a number too.
  return [style](int page, int count) {
    return text(QStringLiteral("Sayfa %1 / %2").arg(page).arg(count), style, Align::center);
  };
}

}  // namespace zentrova::pdf
