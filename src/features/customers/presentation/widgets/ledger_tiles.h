/*
 * Paints the narrow-window collection list and credit feed as fixed-height tiles. LedgerTileModel
 * keeps a LedgerRows snapshot and a mask flag, and sends every data() call through the subclass's
 * entryData. The amounts therefore reach the delegates already masked or signed. Each delegate
 * reads those roles back and calls paintLedgerTile for the shared card, badge, button glyph and
 * amount. It then draws its own text lines into the room that call returns and restores the
 * painter that call saved. The button rectangles come from free functions shared by painting and
 * hit-testing, so in the feed the drawn receipt button and its tooltip area coincide.
 */
#pragma once

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QHelpEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "core/kit/icons.h"
#include "core/kit/kit_style.h"
#include "core/services/privacy_mode.h"
#include "core/text/formatters.h"
#include "features/customers/application/collections_logic.h"
#include "features/customers/presentation/widgets/ledger_entry_sheets.h"
#include "features/customers/presentation/widgets/ledger_review_widgets.h"

namespace zentrova {

// The painted tiles of the narrow collections list and credit feed: models over pointers
// into the live list (amounts masked in data()) and their delegates.

namespace collectiontiles {
// Starts after Qt::UserRole so these roles never clash with Qt's own. MethodRole carries the
// PaymentMethod as an int, and the delegate casts it back.
enum Role { NameRole = Qt::UserRole + 1, SubtitleRole, NoteRole, AmountRole, MethodRole };
}
namespace feedtiles {
// Uses the same numbers as the collection roles but is only read from a FeedTileModel. MethodRole
// is -1 for a debt, and the delegate then draws no method.
enum Role { DebtRole = Qt::UserRole + 1, SubtitleRole, ItemsRole, AmountRole, MethodRole };
}

// The customer name of an entry, "Müşteri" when it has none.
inline QString collectionCustomerName(const LedgerTransaction& e) {
  // A missing name and an empty name both fall back to "Müşteri".
  return e.customerName && !e.customerName->isEmpty() ? *e.customerName : QStringLiteral("Müşteri");
}

// Row height in pixels. The card keeps 4 px above and below, which leaves 76 px.
constexpr int kCollectionTileHeight = 84;

inline QRect collectionTileCard(const QRect& row) { return row.adjusted(0, 4, 0, -4); }
// The "Diğer" button of a collection tile.
inline QRect collectionMoreRect(const QRect& row) {
  const QRect card = collectionTileCard(row);
  // A 32×32 button 8 px inside the card's right edge, centred vertically. For a row at y 0 in a
  // 400 px wide viewport, the card spans y 4..79 and right() is 399, so the button spans x
  // 359..390 and y 25..56.
  return QRect(card.right() - 8 - 32, card.center().y() - 16, 32, 32);
}

// The card is 84 px of this, after the 4 px margins.
constexpr int kFeedTileHeight = 92;

inline QRect feedTileCard(const QRect& row) { return row.adjusted(0, 4, 0, -4); }
// The "Fiş Al" button of a feed tile.
inline QRect feedReceiptRect(const QRect& row) {
  const QRect card = feedTileCard(row);
  // The same placement as the collection button but 34 px square. For a card with right() 399, it
  // spans x 357..390.
  return QRect(card.right() - 8 - 34, card.center().y() - 17, 34, 34);
}

// The entries of a narrow list: pointers into the live list, amounts masked in data().
class LedgerTileModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  // Swaps in the rows and the mask flag within one model reset, so views drop every index. A
  // change of masking alone also needs a call here with the rows.
  void setRows(LedgerRows rows, bool masked) {
    beginResetModel();
    rows_ = std::move(rows);
    masked_ = masked;
    endResetModel();
  }
  // Any row out of range, including -1 from an invalid index, gives nullptr. data() turns that
  // into an empty QVariant.
  const LedgerTransaction* at(int row) const { return row >= 0 && row < rows_.size() ? rows_.pointerAt(row) : nullptr; }
  // A flat list: a valid parent has no children.
  int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(rows_.size()); }
  // Marked final so that subclasses answer only through entryData and only ever see a row that
  // exists.
  QVariant data(const QModelIndex& index, int role) const final {
    const LedgerTransaction* e = at(index.row());
    return e ? entryData(*e, role) : QVariant();
  }

 protected:
  // What the tile of `e` shows for `role`.
  virtual QVariant entryData(const LedgerTransaction& e, int role) const = 0;

  LedgerRows rows_;
  // Read by the entryData overrides to choose masked amounts; it is set only by setRows.
  bool masked_ = false;
};

// A tile of a fixed height as wide as the list.
class LedgerTileDelegate : public QStyledItemDelegate {
 public:
  explicit LedgerTileDelegate(int height, QObject* parent = nullptr) : QStyledItemDelegate(parent), height_(height) {}
  // The width follows the option's rect, so a tile spans the whole viewport.
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override { return {o.rect.width(), height_}; }

 private:
  int height_;
};

// What a ledger tile paints alike: the card (`border` unless focused, `hover` under the mouse),
// a round badge of `tint` with `badge`, the tile's button `action` in `actionRect` (inset by
// `actionInset`), and the amount in `amountColor` right before the button.
struct LedgerTileLook {
  QColor border;
  QColor hover;
  QColor tint;
  Glyph badge;
  Glyph action;
  // Viewport coordinates. These are the same rectangle the callers use for the button, and the
  // amount ends 6 px to its left.
  QRect actionRect;
  // Pixels cut from each side of actionRect before the glyph is drawn.
  qreal actionInset;
  QColor amountColor;
};

// The colours a tile is painted in: the list's page's, as the list itself paints no ground.
inline kit::KitColors ledgerTileColors(const QStyleOptionViewItem& o) {
  // Read from around o.widget rather than from the view's own palette.
  return kit::colorsAroundView(o.widget);
}

// Paints those parts of the tile on `card`; gives the room left for the texts: from the
// badge's right to the amount, with the view's font. Leaves the painter saved once.
struct LedgerTileText {
  int left;
  int width;
  QFont base;
};
// Draws in order card, badge, button glyph, amount, and measures the amount to size the text room.
// The text starts 12 px past the 40 px badge, which sits 12 px in, so left is card.left()+64. With
// card.left() 0, actionRect.left() 359 and amountWidth 80, the width is 359−14−80−64 = 201. Too
// narrow a tile clamps the width to 0.
inline LedgerTileText paintLedgerTile(QPainter* p, const QStyleOptionViewItem& o, const kit::KitColors& c,
                                      const QRect& card, const LedgerTileLook& look, const QString& amount) {
  // There is no matching restore here. Each delegate's paint() restores once it has drawn its
  // texts.
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  const bool focused = o.state & QStyle::State_HasFocus;
  // Focus replaces the border with the scheme's primary colour at 2 px.
  p->setPen(QPen(focused ? QColor::fromRgba(c.scheme->primary) : look.border, focused ? 2 : 1));
  p->setBrush(o.state & QStyle::State_MouseOver ? look.hover : QBrush(c.surface));
  // The half-pixel inset keeps a 1 px pen inside the card.
  p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  const QRectF badge(card.left() + 12, card.center().y() - 20, 40, 40);
  p->setPen(Qt::NoPen);
  p->setBrush(kit::withAlpha(look.tint, 0.14));
  p->drawEllipse(badge);
  // A 10 px inset puts a 20 px glyph in the 40 px badge.
  paintGlyph(*p, look.badge, badge.adjusted(10, 10, -10, -10), look.tint);
  const qreal inset = look.actionInset;
  paintGlyph(*p, look.action, QRectF(look.actionRect).adjusted(inset, inset, -inset, -inset), c.neutralText);

  const QFont base = o.widget ? o.widget->font() : p->font();
  const QFont amountFont = kit::fontPx(base, 15, QFont::Bold);
  // Adds 2 px of slack to the measured width.
  const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount) + 2;
  p->setFont(amountFont);
  p->setPen(look.amountColor);
  p->drawText(QRect(look.actionRect.left() - 6 - amountWidth, card.top(), amountWidth, card.height()),
              Qt::AlignVCenter | Qt::AlignRight, amount);
  const int left = int(badge.right()) + 12;
  // The 14 px is the 6 px gap before the button plus 8 px between the texts and the amount.
  return {left, std::max(0, look.actionRect.left() - 14 - amountWidth - left), base};
}

// Every shown collection as a tile (narrow windows).
class CollectionTileModel : public LedgerTileModel {
 public:
  using LedgerTileModel::LedgerTileModel;

 protected:
  // DisplayRole and NameRole both give the customer name. The subtitle and MethodRole both use
  // shownMethod, so the icon matches the label.
  QVariant entryData(const LedgerTransaction& e, int role) const override {
    if (role == Qt::DisplayRole || role == collectiontiles::NameRole) return collectionCustomerName(e);
    switch (role) {
      case collectiontiles::SubtitleRole: return Formatters::dateTime(e.date.toLocalTime()) + QStringLiteral("  ·  ") + label(shownMethod(e));
      case collectiontiles::NoteRole: return e.note.value_or(QString());
      case collectiontiles::AmountRole: return maskedCurrency(masked_, e.amount);
      case collectiontiles::MethodRole: return int(shownMethod(e));
    }
    return {};
  }
};

class CollectionTileDelegate : public LedgerTileDelegate {
 public:
  explicit CollectionTileDelegate(QObject* parent = nullptr) : LedgerTileDelegate(kCollectionTileHeight, parent) {}
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    const kit::KitColors c = ledgerTileColors(o);
    // Dark themes lighten the green to 150 % for the amount only; the badge keeps
    // kCollectionGreen.
    const QColor amount = c.dark ? kCollectionGreen.lighter(150) : kCollectionGreen;
    const LedgerTileLook look{c.divider, kit::withAlpha(c.scheme->onSurface, 0.03), kCollectionGreen, Glyph::Savings,
                              Glyph::MoreVert, collectionMoreRect(o.rect), 6, amount};
    const QRect card = collectionTileCard(o.rect);
    const auto [left, width, base] =
        paintLedgerTile(p, o, c, card, look, index.data(collectiontiles::AmountRole).toString());
    const QString note = index.data(collectiontiles::NoteRole).toString();
    // With a note there are three lines from top+10: name 22 px, method line at +22, note at +42.
    // Without a note, the two lines move 8 px down to sit centred.
    const int top = note.isEmpty() ? card.top() + 18 : card.top() + 10;
    p->setPen(c.strongText);
    p->setFont(kit::fontPx(base, 15, QFont::DemiBold));
    p->drawText(QRect(left, top, width, 22), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(index.data(collectiontiles::NameRole).toString(), Qt::ElideRight, width));
    const int method = index.data(collectiontiles::MethodRole).toInt();
    const auto m = static_cast<PaymentMethod>(method);
    paintGlyph(*p, paymentGlyph(m), QRectF(left, top + 25, 14, 14), methodColor(m));
    p->setPen(c.neutralText);
    p->setFont(kit::fontPx(base, 12.5));
    p->drawText(QRect(left + 18, top + 22, width - 18, 20), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(index.data(collectiontiles::SubtitleRole).toString(), Qt::ElideRight, width - 18));
    if (!note.isEmpty())
      p->drawText(QRect(left, top + 42, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                  QFontMetrics(p->font()).elidedText(note.simplified(), Qt::ElideRight, width));
    // Restores the save made inside paintLedgerTile.
    p->restore();
  }
};

// Every shown entry as a tile; amounts are masked here.
class FeedTileModel : public LedgerTileModel {
 public:
  using LedgerTileModel::LedgerTileModel;

 protected:
  // Unlike the collection model, this model has no name role, so the delegate reads the name from
  // DisplayRole. The date sits in ToolTipRole, which both feeds the delegate's date line and
  // serves as the tile's hover text.
  QVariant entryData(const LedgerTransaction& e, int role) const override {
    switch (role) {
      case Qt::DisplayRole: return collectionCustomerName(e);
      case feedtiles::DebtRole: return e.isDebt();
      case feedtiles::SubtitleRole: return e.isDebt() ? QStringLiteral("Veresiye (Borç)") : QStringLiteral("Ödeme");
      case feedtiles::ItemsRole: return int(e.items.size());
      // A payment without a method counts as cash. Debts give -1.
      case feedtiles::MethodRole: return e.isDebt() ? -1 : int(e.paymentMethod.value_or(PaymentMethod::cash));
      case Qt::ToolTipRole: return Formatters::dateTime(e.date.toLocalTime());
      case feedtiles::AmountRole:
        // Unmasked debts get "+" and payments "-", so a 150 debt shows "+" followed by the
        // formatted 150.
        return masked_ ? maskedCurrency(true, e.amount)
                       : (e.isDebt() ? QStringLiteral("+") : QStringLiteral("-")) + Formatters::currency(e.amount);
      default: return {};
    }
  }
};

class FeedTileDelegate : public LedgerTileDelegate {
 public:
  explicit FeedTileDelegate(QObject* parent = nullptr) : LedgerTileDelegate(kFeedTileHeight, parent) {}
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    const kit::KitColors c = ledgerTileColors(o);
    const bool debt = index.data(feedtiles::DebtRole).toBool();
    // Debts are red and payments green. The border uses the colour at 35 % alpha and the hover
    // fill at 4 %.
    const QColor kind = debt ? kDebtRed : kCollectionGreen;
    const QColor kindText = c.dark ? kind.lighter(150) : kind;
    const LedgerTileLook look{kit::withAlpha(kind, 0.35), kit::withAlpha(kind, 0.04), kind,
                              debt ? Glyph::ArrowUpward : Glyph::ArrowDownward, Glyph::Receipt, feedReceiptRect(o.rect),
                              7, kindText};
    const QRect card = feedTileCard(o.rect);
    const auto [left, width, base] = paintLedgerTile(p, o, c, card, look, index.data(feedtiles::AmountRole).toString());
    const int top = card.top() + 10;
    p->setPen(c.strongText);
    p->setFont(kit::fontPx(base, 15, QFont::DemiBold));
    p->drawText(QRect(left, top, width, 22), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(p->font()).elidedText(index.data().toString(), Qt::ElideRight, width));
    p->setFont(kit::fontPx(base, 12.5));
    p->setPen(kindText);
    // Kept so the item chip can be placed just past its measured width.
    const QString kindText1 = index.data(feedtiles::SubtitleRole).toString();
    p->drawText(QRect(left, top + 22, width, 20), Qt::AlignLeft | Qt::AlignVCenter, kindText1);
    const int items = index.data(feedtiles::ItemsRole).toInt();
    if (items > 0) {
      // The chip starts 8 px after the subtitle and is 12 px wider than its 11 px text.
      const int x = left + QFontMetrics(p->font()).horizontalAdvance(kindText1) + 8;
      const QString tag = QString::number(items) + QStringLiteral(" ürün");
      p->setFont(kit::fontPx(base, 11));
      const QRect tagRect(x, top + 25, QFontMetrics(p->font()).horizontalAdvance(tag) + 12, 16);
      p->setPen(Qt::NoPen);
      p->setBrush(c.neutralFill);
      p->drawRoundedRect(tagRect, 8, 8);
      p->setPen(c.neutralText);
      p->drawText(tagRect, Qt::AlignCenter, tag);
      // Goes back to 12.5 px so that the date line is drawn and measured in the font the method
      // offset assumes.
      p->setFont(kit::fontPx(base, 12.5));
    }
    p->setPen(c.neutralText);
    const QString date = index.data(Qt::ToolTipRole).toString();
    p->drawText(QRect(left, top + 44, width, 20), Qt::AlignLeft | Qt::AlignVCenter, date);
    const int method = index.data(feedtiles::MethodRole).toInt();
    // -1 marks a debt, which has no method line.
    if (method >= 0) {
      const auto m = static_cast<PaymentMethod>(method);
      const int x = left + QFontMetrics(p->font()).horizontalAdvance(date) + 10;
      paintGlyph(*p, paymentGlyph(m), QRectF(x, top + 47, 14, 14), methodColor(m));
      // Clamped so that a long date leaves a zero width rather than a negative one.
      p->drawText(QRect(x + 18, top + 44, std::max(0, width - (x + 18 - left)), 20), Qt::AlignLeft | Qt::AlignVCenter,
                  label(m));
    }
    p->restore();
  }
  // Only the receipt button gets its own tooltip. Elsewhere the base handler shows ToolTipRole,
  // which holds the date.
  bool helpEvent(QHelpEvent* e, QAbstractItemView* view, const QStyleOptionViewItem& o, const QModelIndex& index) override {
    if (feedReceiptRect(o.rect).contains(e->pos())) {
      QToolTip::showText(e->globalPos(), QStringLiteral("Fiş Al"), view);
      return true;
    }
    return QStyledItemDelegate::helpEvent(e, view, o, index);
  }
};

}  // namespace zentrova
