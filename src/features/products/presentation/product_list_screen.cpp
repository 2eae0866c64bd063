/*
 * The product list page: it builds its frame at once and its body (search, filter chips, a paged
 * table for wide windows, swipeable tiles for narrow ones, a side stock panel, a pager and an add
 * button) in three steps, then keeps the rows in step with the product stream, the sales
 * statistics and privacy masking. Each source bumps a version counter and schedules one refresh.
 * refreshRows compares a RowsKey of query, filter, hidden ids and versions with the one last
 * shown, and deriveRows works out a ProductListView, off the GUI thread for large lists. applyRows
 * then stores it and showRows fills the model the window width calls for. Edit and delete take a
 * product id and look it up among the shown rows; a delete hides the row at once, moves the
 * product to the trash in the background and shows the row again if that fails.
 */
#include "features/products/presentation/product_list_screen.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/application/settings_providers.h"
#include "core/data/settings/trash_settings_repository.h"
#include "core/data/error_text.h"
#include "core/text/formatters.h"
#include "core/services/off_thread.h"
#include "core/services/privacy_mode.h"
#include "core/text/quantity_format.h"
#include "core/kit/app_bar.h"
#include "core/kit/app_menu_button.h"
#include "core/lists/floating_add_button.h"
#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/lists/row_keys.h"
#include "core/lists/list_screen_parts.h"
#include "core/lists/mobile_filter_bar.h"
#include "core/overlays/overlay_dialog.h"
#include "core/kit/page_header_bar.h"
#include "core/lists/tile_list_view.h"
#include "core/overlays/popups.h"
#include "core/lists/table_columns.h"
#include "core/lists/unreadable_notice.h"
#include "core/kit/window_width.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/product_trash_screen.h"
#include "features/products/presentation/widgets/add_edit_product_sheet.h"
#include "features/products/presentation/widgets/product_filter_panel.h"
#include "features/products/presentation/widgets/product_stock_panels.h"
#include "platform/state/background_derived.h"

namespace zentrova {

namespace {

// Status colours shared by the table, the tiles and the circles: red for no stock, orange for low
// stock, green for stock above the low level, and purple for services.
const QColor kRed(0xD3, 0x2F, 0x2F);
const QColor kOrange(0xF5, 0x7C, 0x00);
const QColor kGreen(0x38, 0x8E, 0x3C);
const QColor kPurple(0x8E, 0x24, 0xAA);
// The wide search row is short and mentions products and barcodes; the narrow bar has room for the
// longer hint that also names services.
const QString kSearchHintWide = QStringLiteral("Ürün/barkod ara");
const QString kSearchHintNarrow = QStringLiteral("Ürün/hizmet adı veya barkod ara");

// Item roles start above Qt::UserRole so they cannot clash with Qt's own roles. Both models and
// every delegate in this file read the same numbers, so a new role must be appended here and
// nowhere else.
enum Roles { IdRole = Qt::UserRole + 1, CodeRole, ServiceRole, TintRole, BadgeRole, SubtitleRole, PriceRole, LowRole };

// Red at or below 0, orange up to 5, otherwise none (goods only).
QColor stockColor(const Product& p) {
  // Services have no stock colour and get an invalid QColor, which callers test with isValid. For
  // goods, stock 0 or below is red, 0.5 to 5 is orange and 5.01 has no colour, since
  // kLowStockLevel is the inclusive upper bound.
  if (p.isService) return {};
  if (p.stock <= 0) return kRed;
  if (p.stock <= kLowStockLevel) return kOrange;
  return {};
}

// The tint of the status circle: purple for services, the stock colour when there is one,
// otherwise the theme's primary colour passed in by the caller.
QColor statusTint(const Product& p, const QColor& primary) {
  if (p.isService) return kPurple;
  const QColor c = stockColor(p);
  return c.isValid() ? c : primary;
}

// The order of the checks decides the badge. Services come first whatever their stock. Then stock
// ≤ 0 gives "Stok yok", stock above 5 gives "Stokta", and whatever is left (for example 3) gives
// "Azaldı".
std::pair<QString, QColor> badge(const Product& p) {
  if (p.isService) return {QStringLiteral("Hizmet"), kPurple};
  if (p.stock <= 0) return {QStringLiteral("Stok yok"), kRed};
  if (p.stock > kLowStockLevel) return {QStringLiteral("Stokta"), kGreen};
  return {QStringLiteral("Azaldı"), kOrange};
}

// The primary colour of the theme `view` shows now; read on every ask so a theme switch repaints
// the status circles in the new colour.
QColor primaryOf(const QWidget* view) { return QColor::fromRgba(kit::colorsOf(view).scheme->primary); }

// A missing optional and an empty string both show as a dash, so blank categories and barcodes
// look the same in the table.
QString orDash(const std::optional<QString>& text) {
  return text && !text->isEmpty() ? *text : QStringLiteral("—");
}

// The circle is filled with the colour at 12 % alpha, and the glyph is inset by a quarter of the
// box on each side: a 32 px circle holds a 16 px glyph in full colour.
void paintCircleIcon(QPainter& p, const QRectF& r, bool service, const QColor& color) {
  p.setPen(Qt::NoPen);
  p.setBrush(kit::withAlpha(color, 0.12));
  p.drawEllipse(r);
  paintGlyph(p, service ? Glyph::Build : Glyph::Inventory, r.adjusted(r.width() / 4, r.height() / 4, -r.width() / 4, -r.height() / 4),
             color);
}

}  // namespace

// One page of the wide table.
class ProductTableModel : public TickedPageModel {
 public:
  // This order must match the header texts passed to TickedPageModel. ColumnCount stays last and
  // gives the number of columns.
  enum Column { Check, Name, Category, Barcode, Stock, Unit, Price, Status, Actions, ColumnCount };

  explicit ProductTableModel(QWidget* view)
      : TickedPageModel({"", "Ürün", "Kategori", "Barkod", "Stok", "Birim", "Satış Fiyatı", "Durum", ""}, ColumnCount,
                        view),
        view_(view) {}

  // rows_ keeps the whole filtered list while setPage picks the slice shown as table rows. Both
  // happen inside one model reset, so views never see a page that belongs to other rows.
  void setRows(const ProductRows& rows, int first, int count, const QSet<QString>& selection) {
    beginResetModel();
    setPage(first, count, selection);
    rows_ = rows;
    endResetModel();
  }
  // listIndex turns a table row into an index in rows_. A negative result (a row outside the page)
  // gives nullptr, and every role then answers empty.
  const Product* at(int row) const {
    const int i = listIndex(row);
    return i < 0 ? nullptr : rows_[i];
  }
  QString rowId(int row) const override {
    const Product* p = at(row);
    return p ? p->id : QString();
  }

  // The ticked-row tint is answered for every column before the column switch, so a ticked row is
  // shaded across its whole width.
  QVariant data(const QModelIndex& index, int role) const override {
    const Product* p = at(index.row());
    if (!p) return {};
    if (role == IdRole) return p->id;
    if (role == Qt::BackgroundRole && isTicked(p->id)) return kit::withAlpha(primaryOf(view_), 0.04);
    switch (index.column()) {
      case Check:
        if (role == Qt::CheckStateRole) return checkState(p->id);
        return {};
      case Name:
        if (role == Qt::DisplayRole) return p->name;
        if (role == CodeRole) return p->productCode.value_or(QString());
        if (role == ServiceRole) return p->isService;
        if (role == TintRole) return statusTint(*p, primaryOf(view_));
        return {};
      case Category: return role == Qt::DisplayRole ? QVariant(orDash(p->category)) : QVariant();
      case Barcode: return role == Qt::DisplayRole ? QVariant(orDash(p->barcode)) : QVariant();
      case Stock:
        // Services show a dash instead of their stock. Goods show a formatted quantity, coloured
        // red or orange through the foreground role when stockColor has a colour.
        if (role == Qt::DisplayRole) return p->isService ? QStringLiteral("—") : formatQuantity(p->stock);
        if (role == Qt::ForegroundRole) {
          const QColor c = stockColor(*p);
          return c.isValid() ? QVariant(c) : QVariant();
        }
        return {};
      case Unit: return role == Qt::DisplayRole ? QVariant(p->isService ? QStringLiteral("—") : p->unit) : QVariant();
      case Price:
        // The price is formatted as currency and drawn in bold; no other column asks for a font.
        if (role == Qt::DisplayRole) return Formatters::currency(p->price);
        if (role == Qt::FontRole) {
          QFont f;
          f.setBold(true);
          return f;
        }
        return {};
      case Status:
        // The badge text and its colour are answered under separate roles, and StatusBadgeDelegate
        // reads both for the same cell.
        if (role == Qt::DisplayRole) return badge(*p).first;
        if (role == BadgeRole) return badge(*p).second;
        return {};
      default: return {};
    }
  }

 private:
  const QWidget* view_;
  ProductRows rows_;
};

// The rows of the shown page as tiles.
class ProductTileModel : public QAbstractListModel {
 public:
  // The view is both the QObject parent and the widget whose theme gives the primary tint.
  explicit ProductTileModel(QWidget* view) : QAbstractListModel(view), view_(view) {}

  void setRows(const ProductRows& rows, int first, int count) {
    beginResetModel();
    rows_ = rows;
    first_ = first;
    count_ = count;
    endResetModel();
  }
  // Rows are bounded by count_ and offset by first_. With first 20 and count 10, row 3 reads
  // rows_[23], and row 10 reads nothing.
  const Product* at(int row) const { return row >= 0 && row < count_ ? rows_[first_ + row] : nullptr; }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count_; }
  QVariant data(const QModelIndex& index, int role) const override {
    const Product* p = at(index.row());
    if (!p) return {};
    // For tiles, "low" covers stock 5 or below, including out of stock. Such a tile is tinted
    // orange and shows "Stok azaldı" rather than a separate out-of-stock state.
    const bool low = !p->isService && p->stock <= kLowStockLevel;
    switch (role) {
      case Qt::DisplayRole: return p->name;
      case IdRole: return p->id;
      case ServiceRole: return p->isService;
      case LowRole: return low;
      case TintRole: return p->isService ? kPurple : low ? kOrange : primaryOf(view_);
      case PriceRole: return Formatters::currency(p->price);
      // Services show their category, or "Hizmet" when it is blank. Goods show "<quantity>
      // <unit>", followed by " • <category>" when the category is not empty.
      case SubtitleRole: {
        if (p->isService) return p->category && !p->category->isEmpty() ? *p->category : QStringLiteral("Hizmet");
        QString text = formatQuantity(p->stock) + u' ' + p->unit;
        if (p->category && !p->category->isEmpty()) text += QStringLiteral(" • ") + *p->category;
        return text;
      }
      default: return {};
    }
  }

 private:
  const QWidget* view_;
  ProductRows rows_;
  int first_ = 0;
  int count_ = 0;
};

namespace {

// Only the BackgroundRole colour (the ticked-row tint) is filled here. Each delegate then paints
// its own content, so the style's own item drawing is not used.
void paintCellBackground(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index,
                         const QStyledItemDelegate& delegate) {
  Q_UNUSED(delegate);
  QStyleOptionViewItem bg = o;
  bg.text.clear();
  bg.icon = QIcon();
  const QVariant back = index.data(Qt::BackgroundRole);
  if (back.isValid()) p->fillRect(o.rect, back.value<QColor>());
}

// The product column: the status circle, the name and the code under it. A column too narrow
// for the name (a short window beside the sidebar) gives the circle's room to the name, which
// takes two lines before it is cut: rows alike at their start still differ where they show.
class ProductNameDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // 6 px margin + 32 px circle + 8 px gap: the name starts 46 px in when the circle is shown.
  static constexpr int kCircleRoom = 46;
  // The narrowest text width worth keeping the circle for. Below it the circle gives its room to
  // the name.
  static constexpr int kLeastTextBeside = 72;
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    paintCellBackground(p, o, index, *this);
    const kit::KitColors c = kit::colorsOf(o.widget);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QString full = index.data().toString();
    const QString code = index.data(CodeRole).toString();
    const QFont nameFont = kit::fontPx(o.font, 14, QFont::DemiBold);
    const QFontMetricsF fm(nameFont);
    // The circle stays beside a name on two lines; only a column squeezed below room for a
    // word beside it gives the circle's room to the name.
    const bool circle = o.rect.width() - kCircleRoom - 4 >= kLeastTextBeside;
    const int indent = circle ? kCircleRoom : 6;
    // The name counts as cut when its full advance passes the text width. Only then does the
    // two-line layout below run.
    const bool cut = fm.horizontalAdvance(full) > o.rect.width() - indent - 4;
    if (circle)
      paintCircleIcon(*p, QRectF(o.rect.left() + 6, o.rect.center().y() - 16, 32, 32), index.data(ServiceRole).toBool(),
                      index.data(TintRole).value<QColor>());
    const QRectF text = QRectF(o.rect).adjusted(indent, 0, -4, 0);
    p->setPen(c.strongText);
    p->setFont(nameFont);
    if (cut) {
      // Two lines of the name, the second cut at its end, over the code.
      const QFont codeFont = kit::fontPx(o.font, 12);
      // Without a code the block has no code height, so the name lines alone are centred in the
      // cell.
      const qreal codeHeight = code.isEmpty() ? 0 : QFontMetricsF(codeFont).height();
      // QTextLayout only finds where the first line breaks at the text width. rest is the index of
      // the first character of the second line, or 0 when no line could be made (an empty name).
      QTextLayout layout(full, nameFont);
      layout.beginLayout();
      QTextLine first = layout.createLine();
      first.setLineWidth(text.width());
      const int rest = first.isValid() ? first.textStart() + first.textLength() : 0;
      layout.endLayout();
      const QString line1 = full.left(rest).trimmed();
      // The second line holds the rest of the name and is elided at its end, so a third line is
      // never needed.
      const QString line2 = fm.elidedText(full.mid(rest).trimmed(), Qt::ElideRight, text.width());
      // A name the circle's room made fit takes one line: no empty line between it and its code.
      const int lines = line2.isEmpty() ? 1 : 2;
      const qreal block = lines * fm.height() + codeHeight;
      // The block is centred vertically. If it is taller than the cell, it starts at the top and
      // overflows downward rather than upward.
      qreal y = text.top() + std::max<qreal>(0, (text.height() - block) / 2);
      p->drawText(QRectF(text.left(), y, text.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                  fm.elidedText(line1, Qt::ElideRight, text.width()));
      y += fm.height();
      if (lines == 2) {
        p->drawText(QRectF(text.left(), y, text.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, line2);
        y += fm.height();
      }
      if (!code.isEmpty()) {
        p->setPen(c.neutralText);
        p->setFont(codeFont);
        p->drawText(QRectF(text.left(), y, text.width(), codeHeight), Qt::AlignLeft | Qt::AlignVCenter, code);
      }
      p->restore();
      return;
    }
    // When the name fits, it takes one line centred in the cell, or, with a code, sits above the
    // middle with the code below.
    const QString name = fm.elidedText(full, Qt::ElideRight, text.width());
    if (code.isEmpty()) {
      p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, name);
    } else {
      // The name is aligned to the bottom of the upper half and the code to the top of the lower
      // half, with 2 px offsets keeping them close to the middle.
      p->drawText(text.adjusted(0, 0, 0, -text.height() / 2 + 2), Qt::AlignBottom | Qt::AlignLeft, name);
      p->setPen(c.neutralText);
      p->setFont(kit::fontPx(o.font, 12));
      p->drawText(text.adjusted(0, text.height() / 2 + 2, 0, 0), Qt::AlignTop | Qt::AlignLeft, code);
    }
    p->restore();
  }
  // The width assumes the circle is present and takes the wider of name and code plus 8 px. The
  // height of 56 matches the row height set on the vertical header.
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    const int name = QFontMetrics(kit::fontPx(o.font, 14, QFont::DemiBold)).horizontalAdvance(index.data().toString());
    const int code = QFontMetrics(kit::fontPx(o.font, 12)).horizontalAdvance(index.data(CodeRole).toString());
    return {kCircleRoom + std::max(name, code) + 8, 56};
  }
};

// The status column: a small rounded label on a 10 % tint of its colour.
class StatusBadgeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    paintCellBackground(p, o, index, *this);
    const QColor color = index.data(BadgeRole).value<QColor>();
    const QString text = index.data().toString();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setFont(kit::fontPx(o.font, 12, QFont::DemiBold));
    // The pill is the text width plus 8 px padding on each side. Its height is 22 and its corner
    // radius 11, which makes round ends.
    const qreal w = QFontMetricsF(p->font()).horizontalAdvance(text) + 16;
    const QRectF pill(o.rect.left() + 4, o.rect.center().y() - 11, w, 22);
    p->setPen(Qt::NoPen);
    p->setBrush(kit::withAlpha(color, 0.10));
    p->drawRoundedRect(pill, 11, 11);
    p->setPen(color);
    p->drawText(pill, Qt::AlignCenter, text);
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    // 4 px left offset + text + 16 px padding + 8 px spare, so the column is never narrower than
    // its widest badge.
    return {4 + QFontMetrics(kit::fontPx(o.font, 12, QFont::DemiBold)).horizontalAdvance(index.data().toString()) + 16 + 8, 56};
  }
};

// The actions column: "Düzenle" and "Diğer".
class ActionsDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Both hit areas are 32 px squares, at 4 and 40 px from the cell's left edge. The click handler
  // in buildTable uses the same rects, so a hit matches what is drawn.
  static QRect editRect(const QRect& cell) { return QRect(cell.left() + 4, cell.center().y() - 16, 32, 32); }
  static QRect moreRect(const QRect& cell) { return QRect(cell.left() + 40, cell.center().y() - 16, 32, 32); }
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    paintCellBackground(p, o, index, *this);
    const kit::KitColors c = kit::colorsOf(o.widget);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // A 7 px inset on each side draws 18 px glyphs inside the 32 px hit squares.
    paintGlyph(*p, Glyph::Edit, QRectF(editRect(o.rect)).adjusted(7, 7, -7, -7), QColor::fromRgba(c.scheme->primary));
    paintGlyph(*p, Glyph::MoreVert, QRectF(moreRect(o.rect)).adjusted(7, 7, -7, -7), c.neutralText);
    p->restore();
  }
};

// The table: Enter edits the current row, Delete asks to move it to the trash.
class ProductTable : public QTableView {
 public:
  std::function<void(int)> edit;
  std::function<void(int)> remove;

  explicit ProductTable(QWidget* parent) : QTableView(parent) {}

 protected:
  // Enter or Return edits and Delete removes, but only while there is a current row. Each callback
  // runs through kit::invokeSafely with a label; any other key, or any key without a current row,
  // gets the table's default handling.
  void keyPressEvent(QKeyEvent* event) override {
    const int row = currentIndex().row();
    if (row >= 0 && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
      if (edit) kit::invokeSafely([&] { edit(row); }, "product table key");
      return;
    }
    if (row >= 0 && event->key() == Qt::Key_Delete) {
      if (remove) kit::invokeSafely([&] { remove(row); }, "product table key");
      return;
    }
    QTableView::keyPressEvent(event);
  }
};

// Each tile row is the card height plus a gap; cardRect trims the gap off the row's bottom.
constexpr int kTileHeight = 76;
constexpr int kTileGap = 8;

}  // namespace

// The tiles: a tap edits, the bin or Delete asks to delete, and a drag to the left reveals a
// red band; dragged far enough, it asks too.
class ProductTileView : public TileListView {
 public:
  // Called with the row when a drag passes the threshold in dragRow. The tile stays shifted until
  // resetSwipe.
  std::function<void(int)> swiped;

  explicit ProductTileView(QWidget* parent) : TileListView(parent, QStringLiteral("productTiles")) {}

  // The delegate reads these two values to paint the red band under the dragged tile.
  int swipeRow() const { return swipeRow_; }
  int swipeOffset() const { return swipeDx_; }
  // A dragged tile stays where it was let go until the answer comes; this puts it back.
  void resetSwipe() {
    swipeRow_ = -1;
    swipeDx_ = 0;
    viewport()->update();
  }
  // A 36 px square 8 px in from the card's right edge and centred vertically. The delegate draws
  // the bin glyph here, and a release inside it asks to delete.
  static QRect binRect(const QRect& card) { return QRect(card.right() - 8 - 36, card.center().y() - 18, 36, 36); }
  static QRect cardRect(const QRect& row) { return row.adjusted(0, 0, 0, -kTileGap); }

  // A drag of `dx` pixels on `row`, as the mouse makes it; tests call it.
  void dragRow(int row, int dx) {
    swipeRow_ = row;
    swipeDx_ = std::min(0, dx);
    viewport()->update();
    // Offsets are clamped to 0 or less, so dragging to the right does nothing. With a 400 px
    // viewport the threshold is 400 × 35 / 100 = 140: a −150 drag calls swiped and keeps the tile
    // shifted, while a −100 drag snaps back at once.
    if (swipeDx_ < -viewport()->width() * 35 / 100) {
      if (swiped) kit::invokeSafely([&] { swiped(row); }, "product tile swipe");
    } else {
      resetSwipe();
    }
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // The pressed tile follows its record: a list refilled under the press loses it, and then
    // neither a tap nor a drag acts on the product now in its place.
    pressed_ = indexAt(event->position().toPoint());
    // The press x is the origin for every later offset, both while moving and on release.
    pressX_ = event->position().toPoint().x();
    dragging_ = false;
    QListView::mousePressEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // A drag starts only after the pointer moves more than 12 px to the left, so small jitters
    // stay taps. Once it has started, it follows the pointer even back to the right, clamped at 0,
    // and bypasses the base handler.
    const int pressRow = pressed_.isValid() ? pressed_.row() : -1;
    if (pressRow >= 0 && (event->buttons() & Qt::LeftButton)) {
      const int dx = event->position().toPoint().x() - pressX_;
      if (dragging_ || dx < -12) {
        dragging_ = true;
        swipeRow_ = pressRow;
        swipeDx_ = std::min(0, dx);
        viewport()->update();
        return;
      }
    }
    QListView::mouseMoveEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // pressed_ is cleared before acting, so a later release cannot reuse this press.
    const int row = pressed_.isValid() ? pressed_.row() : -1;
    pressed_ = QPersistentModelIndex();
    // A drag ends through dragRow with the final offset, and that offset alone decides between
    // asking and snapping back.
    if (dragging_) {
      dragging_ = false;
      dragRow(row, event->position().toPoint().x() - pressX_);
      return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    // A tap counts only with the left button and only when released on the row that was pressed. A
    // list refilled under the press leaves pressed_ invalid and row −1, so nothing happens.
    if (event->button() == Qt::LeftButton && index.isValid() && index.row() == row) {
      const QRect card = cardRect(visualRect(index));
      // The bin lies inside the card, so it is tested first; otherwise a click on it would open
      // the product.
      if (binRect(card).contains(event->position().toPoint())) {
        if (remove) kit::invokeSafely([&] { remove(row); }, "product tile bin");
      } else if (card.contains(event->position().toPoint()) && open) {
        kit::invokeSafely([&] { open(row); }, "product tile tap");
      }
    }
    // The base release still runs after a tap, so the view's own release handling is kept.
    QListView::mouseReleaseEvent(event);
  }

 private:
  QPersistentModelIndex pressed_;
  int pressX_ = 0;
  bool dragging_ = false;
  int swipeRow_ = -1;
  int swipeDx_ = 0;
};

namespace {

class ProductTileDelegate : public QStyledItemDelegate {
 public:
  ProductTileDelegate(ProductTileView* view) : QStyledItemDelegate(view), view_(view) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // Every tile spans the viewport width, and its height includes the gap below the card.
    return {view_->viewport()->width(), kTileHeight + kTileGap};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    // Colours come from the view's parent when there is one, otherwise from the view itself.
    const kit::KitColors c = kit::colorsOf(view_->parentWidget() ? view_->parentWidget() : view_);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QRect card = ProductTileView::cardRect(o.rect);
    // Under the swiped tile a red card is drawn with a bin glyph near its right end. The card is
    // then shifted left by the offset, uncovering the band where it was dragged away.
    if (index.row() == view_->swipeRow() && view_->swipeOffset() < 0) {
      p->setPen(Qt::NoPen);
      p->setBrush(kRed);
      p->drawRoundedRect(QRectF(card), 12, 12);
      paintGlyph(*p, Glyph::DeleteOutline, QRectF(card.right() - 44, card.center().y() - 12, 24, 24), Qt::white);
      card.translate(view_->swipeOffset(), 0);
    }
    const bool focused = (o.state & QStyle::State_HasFocus) != 0;
    p->setBrush((o.state & QStyle::State_MouseOver) ? kit::withAlpha(c.scheme->onSurface, 0.03) : QColor(c.surface));
    p->setPen(QPen(focused ? QColor::fromRgba(c.scheme->primary) : c.divider, focused ? 2 : 1));
    if ((o.state & QStyle::State_MouseOver)) p->setBrush(c.surface.darker(c.dark ? 80 : 102));
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    const bool service = index.data(ServiceRole).toBool();
    const bool low = index.data(LowRole).toBool();
    paintCircleIcon(*p, QRectF(card.left() + 14, card.center().y() - 20, 40, 40), service,
                    index.data(TintRole).value<QColor>());

    const QRect bin = ProductTileView::binRect(card);
    paintGlyph(*p, Glyph::DeleteOutline, QRectF(bin).adjusted(7, 7, -7, -7), kRed);
    const QFont priceFont = kit::fontPx(o.font, 15, QFont::Bold);
    const QFont small = kit::fontPx(o.font, 12);
    const QString price = index.data(PriceRole).toString();
    // When the tile is low, the price box is as wide as the wider of the price and "Stok azaldı".
    // That way both lines right-align in one box left of the bin.
    const int priceWidth = std::max(QFontMetrics(priceFont).horizontalAdvance(price),
                                    low ? QFontMetrics(small).horizontalAdvance(QStringLiteral("Stok azaldı")) : 0);
    // The price box ends 8 px left of the bin and spans the card's full height.
    const QRect priceRect(bin.left() - 8 - priceWidth, card.top(), priceWidth, card.height());
    p->setFont(priceFont);
    p->setPen(c.strongText);
    if (low) {
      p->drawText(priceRect.adjusted(0, 0, 0, -card.height() / 2 + 2), Qt::AlignBottom | Qt::AlignRight, price);
      p->setFont(small);
      p->setPen(kOrange);
      p->drawText(priceRect.adjusted(0, card.height() / 2 + 2, 0, 0), Qt::AlignTop | Qt::AlignRight,
                  QStringLiteral("Stok azaldı"));
    } else {
      p->drawText(priceRect, Qt::AlignVCenter | Qt::AlignRight, price);
    }

    // 14 px margin + 40 px circle + 14 px gap: the text column starts 68 px into the card.
    const int left = card.left() + 68;
    // The text runs up to 12 px short of the price box and is clamped at 0, so a very narrow tile
    // draws no text instead of a negative rect.
    int width = std::max(0, priceRect.left() - 12 - left);
    const QFont titleFont = kit::fontPx(o.font, 15, QFont::DemiBold);
    const QFontMetrics tm(titleFont);
    const QFontMetrics sm(small);
    // Centres the block of title, a 4 px gap and subtitle on the card's middle.
    const int top = card.center().y() - (tm.height() + 4 + sm.height()) / 2;
    // The name is capped at 400 characters before simplified() turns newlines and runs of spaces
    // into single spaces, keeping the title to one line.
    QString name = index.data().toString().left(400).simplified();
    int tagWidth = 0;
    // A service reserves room for its "Hizmet" tag plus a 6 px gap, and the name is elided into
    // what is left.
    if (service) {
      tagWidth = sm.horizontalAdvance(QStringLiteral("Hizmet")) + 12;
      width = std::max(0, width - tagWidth - 6);
    }
    name = tm.elidedText(name, Qt::ElideRight, width);
    p->setFont(titleFont);
    p->setPen(c.strongText);
    p->drawText(QRect(left, top, width, tm.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    if (service) {
      // The tag is placed right after the elided name's actual width, not at the end of the
      // column, and centred on the title line.
      const QRectF tag(left + tm.horizontalAdvance(name) + 6, top + (tm.height() - sm.height() - 4) / 2.0, tagWidth,
                       sm.height() + 4);
      p->setPen(Qt::NoPen);
      p->setBrush(kit::withAlpha(kPurple, 0.12));
      p->drawRoundedRect(tag, 6, 6);
      p->setFont(small);
      p->setPen(kPurple);
      p->drawText(tag, Qt::AlignCenter, QStringLiteral("Hizmet"));
    }
    p->setFont(small);
    p->setPen(c.neutralText);
    // The subtitle gets the full text width, because the service tag sits only on the title line.
    const QString sub = sm.elidedText(index.data(SubtitleRole).toString().left(400).simplified(), Qt::ElideRight,
                                      std::max(0, priceRect.left() - 12 - left));
    p->drawText(QRect(left, top + tm.height() + 4, std::max(0, priceRect.left() - 12 - left), sm.height()),
                Qt::AlignLeft | Qt::AlignVCenter, sub);
    p->restore();
  }

 private:
  ProductTileView* view_;
};

}  // namespace

ProductListScreen::ProductListScreen(ProductScreenServices services, QWidget* parent)
    : PagedListScreen(services.messenger, ListPageState({10, 20}, 10), parent),
      services_(std::move(services)),
      filter_(ProductFilterState::defaults()) {
  setObjectName(QStringLiteral("productListScreen"));
  // The wide layout's pieces must not hold a narrow window open before the first resize
  // switches to the narrow one.
  setMinimumSize(1, 1);
  // Reads the app clock in local time at each call, so every derivation uses the time when it was
  // asked for.
  now_ = [app = services_.app] { return app->clock().now().toLocalTime(); };
  ProductProviders& providers = services_.providers->get<ProductProviders>();
  products_ = providers.productsStreamProvider();
  salesStats_ = providers.productSalesStatsProvider();
  masked_ = services_.app->privacyMode().amountsMasked();
  buildFrame();
  // Each change of the product stream or the sales statistics bumps its own counter and schedules
  // one refresh. currentKey compares the counters to decide whether the rows must be worked out
  // again.
  subscriptions_.push_back(products_->subscribe([this](const auto&) {
    ++listVersion_;
    scheduleRefresh();
  }));
  subscriptions_.push_back(salesStats_->subscribe([this](const auto&) {
    ++statsVersion_;
    scheduleRefresh();
  }));
  // Masking changes only the figures, and only once rows have been shown: before that, figures_
  // has not been filled.
  subscriptions_.push_back(masked_->subscribe([this](bool) {
    if (rowsKey_) showFigures();
  }));
  // A page that already has a parent builds its body at once. Without one, the body is built a
  // step per event-loop turn.
  if (parentWidget()) {
    buildContent();
  } else {
    // The router builds the page before placing it: the opening click's turn builds its frame
    // and skeleton (the products' load starts with it), the body follows a part a turn.
    scheduleContentStep();
  }
  // Runs whether or not the body is built. With no product value yet, it only shows the skeleton
  // or the error.
  refresh();
}

// Each queued turn runs one build step. If buildContent has finished the body meanwhile,
// contentBuilt_ stops the chain. The window width is read before the first step so the parts are
// built for the right layout.
void ProductListScreen::scheduleContentStep() {
  runAfterQueuedEvents(this, [this] {
    if (contentBuilt_) return;
    if (contentStep_ == 0) wide_ = isWideWindow(this);
    if (buildStep()) scheduleContentStep();
    else finishContent();
  });
}

// Runs the remaining steps at once, sharing contentStep_ with the staged path so no part is built
// twice, then finishes.
void ProductListScreen::buildContent() {
  if (contentBuilt_) return;
  // Built after the page was placed, it may have missed the window's last change of width.
  if (contentStep_ == 0) wide_ = isWideWindow(this);
  // buildStep returns false after its last part, which ends this loop.
  while (buildStep()) {
  }
  finishContent();
}

// Warming is only worth doing while the products are still loading; with rows already there it is
// skipped.
void ProductListScreen::finishContent() {
  contentBuilt_ = true;
  if (!products_->get().hasValue()) warmBody();
}

// The accessors are const but may have to build the body, so the const is dropped here.
void ProductListScreen::content() const {
  // Asked for before the turn that builds it, the body is built at once.
  const_cast<ProductListScreen*>(this)->buildContent();
}

void ProductListScreen::warmBody() {
  // While the products load and are worked out, the hidden body takes its style, then its
  // fonts (the first text measured in a font loads it), each in a turn of its own: showing it
  // with the first rows then only lays it out and paints.
  runAfterQueuedEvents(this, [this] {
    // Each turn gives up once rows have been shown, because showing them already polished the body
    // and loaded its fonts.
    if (rowsKey_) return;
    body_->widget(2)->ensurePolished();
    runAfterQueuedEvents(this, [this] {
      if (rowsKey_) return;
      // Measuring once in each child's font and in the four fonts the delegates draw with (14
      // demibold, 12, 12 demibold, 15 bold) loads them before the first paint. The sample text
      // includes Turkish letters and the lira sign.
      for (const QWidget* w : body_->widget(2)->findChildren<QWidget*>()) (void)QFontMetrics(w->font()).height();
      const QFont base = table_->font();
      for (const QFont& f : {kit::fontPx(base, 14, QFont::DemiBold), kit::fontPx(base, 12),
                             kit::fontPx(base, 12, QFont::DemiBold), kit::fontPx(base, 15, QFont::Bold)})
        (void)QFontMetrics(f).horizontalAdvance(QStringLiteral("Ürün 0,9 ₺"));
    });
  });
}

// Every accessor builds the body first, so callers such as tests get real widgets even before the
// staged build has reached them.
QTableView* ProductListScreen::table() const {
  content();
  return table_;
}
QListView* ProductListScreen::tiles() const {
  content();
  return tiles_;
}

// A loading or failed stream gives an empty list rather than an error.
ProductList ProductListScreen::products() const {
  const auto& v = products_->get();
  return v.hasValue() ? v.value() : ProductList();
}

QString ProductListScreen::rangeText() const {
  content();
  return pager_->range()->text();
}

QString ProductListScreen::pageText() const {
  content();
  return pager_->number()->text();
}

ProductStatsRow* ProductListScreen::statsRow() const {
  content();
  return stats_;
}

ProductSidePanel* ProductListScreen::sidePanel() const {
  content();
  return side_;
}

// The frame holds the title, the description and the trash action. Its content widget and column
// are kept for the build steps that follow.
void ProductListScreen::buildFrame() {
  const ListBody list = buildListFrame(
      QStringLiteral("Ürünler"), QStringLiteral("Ürün ve hizmetlerinizi yönetin, stok durumunu takip edin."),
      trashActions([this] { openTrash(); }, QStringLiteral("productTrashButton")), QStringLiteral("productListError"));
  content_ = list.content;
  contentColumn_ = list.column;
}

// contentStep_ is read and then incremented. Step 0 builds the top and returns true (the counter
// is now 1); step 2 builds the rest and returns false (3); any later call hits default and returns
// false.
bool ProductListScreen::buildStep() {
  switch (contentStep_++) {
    case 0: buildTop(); break;
    case 1: buildTable(); break;
    case 2: buildRest(); break;
    default: return false;
  }
  return contentStep_ < 3;
}

// Both the wide search row and the narrow mobile bar are built here, and refreshLayout shows only
// the one the width calls for. Both send typed text to setQuery.
void ProductListScreen::buildTop() {
  QWidget* content = content_;
  QVBoxLayout* cv = contentColumn_;
  stats_ = new ProductStatsRow(content);
  cv->addWidget(stats_);

  const ListColumns main = addListColumns(content, cv);
  panelHost_ = main.host;
  QVBoxLayout* left = main.left;
  left_ = left;

  const ListSearchRow searchRow = makeListSearchRow(
      content, kSearchHintWide, [this](const QString& text) { setQuery(text); }, [this] { openFilterPanel(); });
  searchRow_ = searchRow.row;
  search_ = searchRow.field;
  search_->setObjectName(QStringLiteral("productSearch"));
  filterButton_ = searchRow.filter;
  mobileBar_ = makeListMobileBar(content, kSearchHintNarrow, [this] { openFilterPanel(); },
                                 [this](const QString& text) { setQuery(text); });
  left->addWidget(searchRow_);
  left->addWidget(mobileBar_);

  // The chips row's clear-all resets the filter to its defaults.
  chips_ = new ActiveFilterChipsRow({}, [this] { setFilter(ProductFilterState::defaults()); }, content);
  left->addWidget(chips_);

  // The orange low-stock card is shown only in narrow windows that have critical products (see
  // showRows). Its count comes from showFigures.
  lowStockCard_ = new QFrame(content);
  lowStockCard_->setObjectName(QStringLiteral("productLowStockCard"));
  lowStockCard_->setStyleSheet(
      QStringLiteral("#productLowStockCard { background: rgba(245,124,0,28); border: 1px solid rgba(245,124,0,90); "
                     "border-radius: 12px; }"));
  auto* wh = new QHBoxLayout(lowStockCard_);
  wh->setContentsMargins(12, 10, 12, 10);
  auto* warn = new QLabel(lowStockCard_);
  warn->setPixmap(glyphIcon(Glyph::InfoOutline, kOrange).pixmap(20, 20));
  wh->addWidget(warn);
  lowStockText_ = kit::plainLabel(QString(), lowStockCard_, 13, QFont::Medium);
  lowStockText_->setObjectName(QStringLiteral("productLowStockText"));
  kit::setTextColor(lowStockText_, kOrange.darker(115));
  wh->addWidget(lowStockText_, 1);
  left->addWidget(lowStockCard_);

  hint_ = kit::plainLabel(QStringLiteral("Düzenlemek için tıkla, silmek için sağdaki simgeye tıkla"), content, 12);
  hint_->setForegroundRole(QPalette::PlaceholderText);  // the theme's muted text, followed live
  left->addWidget(hint_);
  left->addWidget(searchRow.rule);

}

// lists_ stacks the empty state, the table and the tiles, and showRows makes one of them current.
void ProductListScreen::buildTable() {
  QWidget* content = content_;
  lists_ = new QStackedWidget(content);
  left_->addWidget(lists_, 1);
  empty_ = new ListEmptyState(Glyph::Inventory, QStringLiteral("productEmptyTitle"), QStringLiteral("productEmptyHint"),
                              lists_);
  empty_->icon()->setObjectName(QStringLiteral("productEmptyIcon"));
  lists_->addWidget(empty_);

  auto* table = new ProductTable(lists_);
  table_ = table;
  table_->setObjectName(QStringLiteral("productTable"));
  auto* header = new SelectAllHeader(table_);
  table_->setHorizontalHeader(header);
  tableModel_ = new ProductTableModel(table_);
  table_->setModel(tableModel_);
  table_->setItemDelegateForColumn(ProductTableModel::Name, new ProductNameDelegate(table_));
  table_->setItemDelegateForColumn(ProductTableModel::Status, new StatusBadgeDelegate(table_));
  table_->setItemDelegateForColumn(ProductTableModel::Actions, new ActionsDelegate(table_));
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(56);
  table_->setShowGrid(false);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setWordWrap(false);
  table_->setFrameShape(QFrame::NoFrame);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  table_->horizontalHeader()->setSectionsClickable(true);
  table_->setStyleSheet(QStringLiteral("QTableView::item { border-bottom: 1px solid rgba(128,128,128,40); }"));
  // A click on the check column's header ticks or unticks the whole page; other header clicks do
  // nothing here.
  QObject::connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    if (section == ProductTableModel::Check) toggleAllOnPage();
  });
  QObject::connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
    const Product* p = tableModel_->at(index.row());
    if (!p) return;
    const QString id = p->id;  // the model is rebuilt below
    // A click in the check column ticks the row instead of opening it.
    if (index.column() == ProductTableModel::Check) return toggleSelected(id);
    if (index.column() == ProductTableModel::Actions) {
      const QRect cell = table_->visualRect(index);
      // clicked gives only the index, so the cursor's position picks the button. The "more" square
      // opens a menu with "Sil"; the edit glyph and the rest of the row fall through to editing.
      const QPoint at = table_->viewport()->mapFromGlobal(QCursor::pos());
      if (ActionsDelegate::moreRect(cell).contains(at)) {
        QMenu* menu = newPopupMenu(this);
        markDestructive(menu->addAction(QStringLiteral("Sil"), this, [this, id] { confirmDelete(id); }));
        menu->popup(table_->viewport()->mapToGlobal(ActionsDelegate::moreRect(cell).bottomLeft()));
        return;
      }
    }
    editProduct(id);
  });
  // Keyboard rows are turned into ids through the page model. A row outside the page finds no
  // product and does nothing.
  table->edit = [this](int row) {
    if (const Product* p = tableModel_->at(row)) editProduct(p->id);
  };
  table->remove = [this](int row) {
    if (const Product* p = tableModel_->at(row)) confirmDelete(p->id);
  };
  using Fit = TableColumn::Fit;
  // The check and actions columns have fixed widths, the name column is fitted as the name column,
  // and the others are fitted to their content.
  tableColumns_ = new TableColumns(table_, {{ProductTableModel::Check, Fit::Fixed, 40},
                            {ProductTableModel::Name, Fit::Name},
                            {ProductTableModel::Category, Fit::Content},
                            {ProductTableModel::Barcode, Fit::Content},
                            {ProductTableModel::Stock, Fit::Content},
                            {ProductTableModel::Unit, Fit::Content},
                            {ProductTableModel::Price, Fit::Content},
                            {ProductTableModel::Status, Fit::Content},
                            {ProductTableModel::Actions, Fit::Fixed, 80}});
  // A second model holding every product gives TableColumns its least widths, so columns do not
  // jump as pages or searches change. applyRows fills it whenever the figures are worked out.
  wholeModel_ = new ProductTableModel(table_);
  tableColumns_->setLeastModel(wholeModel_);
  lists_->addWidget(table_);
}

void ProductListScreen::buildRest() {
  QWidget* content = content_;
  QVBoxLayout* cv = contentColumn_;
  tiles_ = new ProductTileView(lists_);
  tileModel_ = new ProductTileModel(tiles_);
  tiles_->setModel(tileModel_);
  tiles_->setItemDelegate(new ProductTileDelegate(tiles_));
  tiles_->open = [this](int row) {
    if (const Product* p = tileModel_->at(row)) editProduct(p->id);
  };
  tiles_->remove = [this](int row) {
    if (const Product* p = tileModel_->at(row)) confirmDelete(p->id);
  };
  // Enter and Delete are the table's own; Space ticks the row; a right click, the menu key and
  // Shift+F10 open the row's actions where the row is, however far the table scrolls sideways.
  RowKeyActions tableKeys;
  tableKeys.toggle = [this](int row) {
    // Space ticks the row, going through the model to get its id just as a click does.
    if (const Product* p = tableModel_->at(row)) toggleSelected(QString(p->id));
  };
  tableKeys.menu = [this](int row, const QPoint& at) {
    const Product* p = tableModel_->at(row);
    if (!p) return;
    const QString id = p->id;
    QMenu* menu = newPopupMenu(this);
    menu->addAction(QStringLiteral("Düzenle"), this, [this, id] { editProduct(id); });
    markDestructive(menu->addAction(QStringLiteral("Sil"), this, [this, id] { confirmDelete(id); }));
    menu->popup(at);
  };
  tableKeys.rightClickMenu = true;
  installRowKeys(table_, std::move(tableKeys));
  // The swipe passes true so that, whatever the answer, the dragged tile is put back.
  tiles_->swiped = [this](int row) {
    if (const Product* p = tileModel_->at(row)) confirmDelete(p->id, true);
  };
  // Tiles use a custom context menu offering only "Sil"; editing is the tap.
  tiles_->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(tiles_, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
    const Product* p = tileModel_->at(tiles_->indexAt(at).row());
    if (!p) return;
    const QString id = p->id;
    QMenu* menu = newPopupMenu(this);
    markDestructive(menu->addAction(QStringLiteral("Sil"), this, [this, id] { confirmDelete(id); }));
    menu->popup(tiles_->viewport()->mapToGlobal(at));
  });
  lists_->addWidget(tiles_);

  QScrollArea* scroll = makeSidePanelScroll(content, QStringLiteral("productSideScroll"));
  side_ = new ProductSidePanel(scroll);
  scroll->setWidget(side_);
  scroll->viewport()->setAutoFillBackground(false);
  side_->setAutoFillBackground(false);
  sideScroll_ = scroll;
  placeListSidePanel(panelHost_, scroll, tableColumns_, header_, QStringLiteral("Stok Durumu"),
                     QStringLiteral("product"), services_.app->preferences());

  // The pager offers the sizes of paging_, and its callbacks change the page size or the page.
  pager_ = new ListPager({.name = QStringLiteral("product"), .sizes = paging_.sizes(), .noun = QStringLiteral("ürün")},
                         [this](int size) { setPageSize(size); }, [this](int page) { setPage(page); }, content);
  cv->addWidget(pager_);

  // Opening the sheet can throw; the error is shown as a snack instead of escaping the click.
  addButton_ = addListAddButton(this, QStringLiteral("Ürün Ekle"), Glyph::Add, [this] {
    try {
      showAddEditProductSheet(this, services_);
    } catch (...) {
      showSnack(QStringLiteral("Açılamadı: ") + errorText(std::current_exception()));
    }
  }, {lists_, sideScroll_});
  addButton_->setObjectName(QStringLiteral("productAddButton"));
  addButton_->sitBeside(pager_);
  followWindowWidth();
  // refreshLayout does nothing until addButton_ exists, so it first takes effect here, at the end
  // of the last build step.
  refreshLayout();
}

// One write changes several sources: the screen is rebuilt once for them.
void ProductListScreen::scheduleRefresh() { refreshCall_.schedule(); }

// Without a product value only the skeleton or the error is shown. With one, unreadable records
// are reported, the body is built if needed and the rows are refreshed.
void ProductListScreen::refresh() {
  const auto& v = products_->get();
  // The page's body shows with its first rows: shown before them it would be laid out, hidden
  // behind the skeleton again while the rows are worked out, then laid out once more.
  if (!v.hasValue()) {
    showListBody(body_, error_, v);
    return;
  }
  notice_->setRecords(v.value().unreadable());
  buildContent();
  refreshRows();
}

// Example: with the list sorted by name, a sale moves statsVersion_ from 3 to 4, but the key keeps
// 0, so no new derivation starts.
ProductListScreen::RowsKey ProductListScreen::currentKey() const {
  // The sales figures change with every sale: the rows follow them only when they order or
  // filter by them, so a first opening does not wait for a second walk.
  return {query_, filter_, hidden_, listVersion_, filter_.usesSalesStats() ? statsVersion_ : 0};
}

void ProductListScreen::refreshRows() {
  // Nothing can be shown until the products have loaded.
  if (!products_->get().hasValue()) return;
  buildContent();
  const RowsKey key = currentKey();
  // An unchanged key only shows the rows again, for example after a page change. A changed key
  // that is still being worked out leaves the current view in place.
  if (key != rowsKey_ && !deriveRows(key)) {
    // The skeleton stays until the first rows are there; later the rows shown stay as they
    // are until the new ones come, which show on the page asked for meanwhile.
    if (!rowsKey_) body_->setCurrentIndex(0);
    return;
  }
  // The rows go into the hidden body first, so showing it lays the page out once.
  showRows();
  showListBody(body_, error_, products_->get());
}

bool ProductListScreen::deriveRows(const RowsKey& key) {
  const ProductList list = products();
  // Lists at or above LatestWalk's threshold are worked out off the GUI thread; smaller ones run
  // at once.
  const bool large = list.size() >= LatestWalk::offThreadFrom();
  // The same ask in flight: its rows will do.
  if (large && pendingKey_ == key && rowsWalk_.busy()) return false;
  // The figures are over the whole list: worked out again only when it changed.
  const bool withFigures = !rowsKey_ || rowsKey_->listVersion != key.listVersion;
  // The work captures copies of the list, the stats, the key and the time, so it does not read the
  // screen while it runs.
  std::function<ProductListView()> work = [list, stats = salesStats_->get(), key, now = now_(), withFigures] {
    return productListView(list, stats, key.query, key.filter, key.hidden, now, withFigures);
  };
  pendingKey_ = key;
  givenAtOnce_ = false;
  // When run calls back before returning, asking_ is still true: givenAtOnce_ becomes true and the
  // caller shows the rows itself. When the callback comes later, asking_ is false and it calls
  // refresh() to show them.
  asking_ = true;
  rowsWalk_.run<ProductListView>(large, std::move(work), [this, key](ProductListView view) {
    pendingKey_.reset();
    applyRows(std::move(view), key);
    if (asking_) givenAtOnce_ = true;  // the caller shows them
    else refresh();
  });
  asking_ = false;
  return givenAtOnce_;
}

// The key is stored with the rows, so refreshRows can tell whether the rows shown still match what
// is asked for.
void ProductListScreen::applyRows(ProductListView view, const RowsKey& key) {
  rowsKey_ = key;
  rows_ = std::move(view.rows);
  if (view.figures && wholeModel_) {
    // Every product, searched or not: the table's least width counts them all from the start.
    ProductRows all;
    all.source = rows_.source;
    // The least-width model gets every product of the source, whatever the search and filter
    // leave, and no ticked ids.
    for (const Product& p : all.source) all.rows.push_back(&p);
    wholeModel_->setRows(all, 0, int(all.rows.size()), {});
  }
  if (view.figures) {
    figures_ = std::move(*view.figures);
    showFigures();
  }
}

// Only the stats row takes the masking flag. The narrow card shows the count of critical products.
void ProductListScreen::showFigures() {
  stats_->setFigures(figures_, masked_->get());
  side_->setFigures(figures_);
  const int low = static_cast<int>(figures_.critical.size());
  lowStockText_->setText(Formatters::count(low) + QStringLiteral(" üründe stok azaldı (5 ve altı)"));
}

void ProductListScreen::showRows() {
  const ProductList& list = rows_.source;
  const CustomerPage p = page();
  // One view gets the page and the other is emptied, so the hidden view keeps no old rows.
  if (wide_) {
    tableModel_->setRows(rows_, p.first, p.count, paging_.selection());
    tileModel_->setRows({}, 0, 0);
  } else {
    tileModel_->setRows(rows_, p.first, p.count);
    tableModel_->setRows({}, 0, 0, {});
  }
  const bool any = !rows_.isEmpty();
  if (!any) {
    // An empty store invites the first product; a store with products that match nothing says the
    // search found none.
    const bool none = list.isEmpty();
    if (none) empty_->setTexts(QStringLiteral("Henüz ürün eklenmedi"), QStringLiteral("Sağ alttaki butonla ilk ürününü ekle"));
    else empty_->setTexts(QStringLiteral("Aramayla eşleşen ürün yok"));
  }
  lists_->setCurrentWidget(!any ? empty_ : wide_ ? static_cast<QWidget*>(table_) : tiles_);
  pager_->showRows(p, paging_.pageSize(), int(rows_.size()), true);  // narrow windows page their tiles too
  // The tap hint and the low-stock card belong to the narrow tiles only.
  hint_->setVisible(!wide_ && any);
  lowStockCard_->setVisible(!wide_ && !figures_.critical.empty());

  filterButton_->setActiveCount(filter_.activeCount());
  mobileBar_->setFilterActive(!filter_.isEmpty());
  mobileBar_->setQuery(query_);
  QList<ActiveFilterChip> chips;
  for (const ProductFilterChip& chip : filter_.activeChips())
    chips.append({chip.label, [this, reset = chip.reset] { setFilter(reset()); }});
  chips_->setChips(chips);
}

void ProductListScreen::refreshLayout() {
  if (!addButton_) return;  // the body's last part is not built yet
  // Below 900 px the shell's add button stands over the bottom bar: the paging keeps clear of
  // it, and the range takes a line of its own above the controls.
  pager_->layout()->setContentsMargins(0, wide_ ? 0 : 8, 0, wide_ ? 0 : 24);
  pager_->setRangeAbove(!wide_);
  // The wide header, stats, side panel, search row and floating add button swap with the narrow
  // app bar and mobile bar.
  appBar_->setVisible(!wide_);
  header_->setVisible(wide_);
  stats_->setVisible(wide_);
  sideScroll_->setVisible(wide_);
  searchRow_->setVisible(wide_);
  mobileBar_->setVisible(!wide_);
  addButton_->setVisible(wide_);
}

void ProductListScreen::setQuery(const QString& query) {
  // The search field may not exist yet, so the body is built first. An unchanged query stops here.
  buildContent();
  if (query_ == query) return;
  query_ = query;
  // The field is set only when its text differs, so a query typed in the field is not written back
  // into it.
  if (search_->text() != query) search_->setText(query);
  showFirstRowsOf(lists_);
  restartRows();
}

void ProductListScreen::setFilter(const ProductFilterState& filter) {
  // A filter set from chips or the panel always starts again on the first rows; there is no
  // equality check here.
  filter_ = filter;
  showFirstRowsOf(lists_);
  restartRows();
}

void ProductListScreen::openFilterPanel() {
  const ProductList list = products();
  // The panel answers later, so the callback goes through a QPointer and does nothing if the
  // screen is gone or the panel was dismissed with no filter.
  QPointer<ProductListScreen> guard(this);
  openPanelSafely([&] {
    // Category and supplier choices come from the whole product list, not from the filtered rows.
    showProductFilterPanel(this, distinctSorted(list, &Product::category), filter_,
                           distinctSorted(list, &Product::supplier), [guard](std::optional<ProductFilterState> f) {
                             if (guard && f) guard->setFilter(*f);
                           });
  });
}

void ProductListScreen::openTrash() {
  if (services_.pushPage) services_.pushPage(new ProductTrashScreen(services_));
}

// A linear search over the currently derived rows only. A product filtered out, or not yet in the
// rows, is not found, and its edit or delete does nothing.
const Product* ProductListScreen::findShown(const QString& id) const {
  for (const Product* p : rows_.rows)
    if (p->id == id) return p;
  return nullptr;
}

void ProductListScreen::editProduct(const QString& id) {
  const Product* p = findShown(id);
  if (!p) return;
  try {
    showAddEditProductSheet(this, services_, *p);
  } catch (...) {
    showSnack(QStringLiteral("Açılamadı: ") + errorText(std::current_exception()));
  }
}

void ProductListScreen::confirmDelete(const QString& id, bool swiped) {
  const Product* shown = findShown(id);
  if (!shown) return;
  // The product is copied because the rows may be rebuilt while the dialog is open.
  const Product product = *shown;
  std::int64_t days = TrashSettingsRepository::kDefaultRetentionDays;
  try {
    // The retention in days only fills the dialog's text; the default is overwritten or unused,
    // because a failed read returns early.
    days = services_.providers->get<SettingsProviders>().trashSettingsRepositoryProvider().getRetentionDays();
  } catch (...) {
    // A retention that cannot be read counts as "no": nothing is asked or moved.
    if (swiped) tiles_->resetSwipe();
    return;
  }
  QPointer<ProductListScreen> guard(this);
  openChoiceDialog(
      this, product.isService ? QStringLiteral("Hizmeti Sil") : QStringLiteral("Ürünü Sil"),
      product.name + QStringLiteral(" çöp kutusuna taşınsın mı? ") + Formatters::count(days) +
          QStringLiteral(" gün içinde geri getirebilirsin."),
      QStringLiteral("İptal"), QStringLiteral("Sil"), true, [guard, product, swiped](bool yes) {
        // The swiped tile is put back for either answer.
        if (!guard) return;
        if (swiped) guard->tiles_->resetSwipe();
        // The product must still be shown when the answer comes; one removed meanwhile is left
        // alone.
        if (!yes || !guard->findShown(product.id)) return;
        const ProductRepository repository =
            guard->services_.providers->get<ProductProviders>().productRepositoryProvider();
        // The row leaves at once and comes back when the move fails.
        guard->hidden_.insert(product.id);
        // Hiding changes the key through hidden_, so the rows are worked out again without this
        // product.
        guard->refreshRows();
        const MessengerKey messenger = guard->services_.messenger;
        BackgroundCallbacks callbacks;
        // On success the id leaves hidden_ without refreshing the rows. The snack goes through the
        // messenger's current state, so it can show even if the screen has been destroyed.
        callbacks.onSuccess = [guard, messenger, product] {
          if (guard) guard->hidden_.remove(product.id);
          if (Messenger* m = messenger.currentState())
            m->showSnackBar(product.name + QStringLiteral(" çöp kutusuna taşındı"));
        };
        // On failure the id leaves hidden_ and the rows are worked out again, bringing the product
        // back.
        callbacks.onFailure = [guard, product](const QString&) {
          if (!guard) return;
          guard->hidden_.remove(product.id);
          guard->refreshRows();
        };
        // The job captures the repository and the id by value, so it needs nothing from the screen
        // while it runs.
        runInBackground(messenger, [repository, id = product.id] { repository.deleteProduct(id); },
                        QStringLiteral("Ürün çöp kutusuna taşınamadı"), std::move(callbacks));
      });
}

}  // namespace zentrova
