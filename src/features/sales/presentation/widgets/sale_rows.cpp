/*
 * Draws the sales list in two shapes from the same model class. SaleRowsModel serves each sale
 * through custom roles (masked gross and net, status, method, date, line count, note, and whether
 * it has a menu) and through display text per column. SaleRowDelegate reads only those roles and
 * paints either one table cell per column or a whole-row tile. It also hands RowButtonsDelegate
 * the receipt and menu button areas, whose clicks call the row actions with the row number. The
 * same rectangles serve both painting and hit-testing, so a button is clicked where it is drawn.
 */
#include "features/sales/presentation/widgets/sale_rows.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

#include "core/kit/icons.h"
#include "core/kit/kit_style.h"
#include "core/services/privacy_mode.h"
#include "core/text/formatters.h"
#include "features/customers/presentation/widgets/ledger_entry_sheets.h"

namespace zentrova {

namespace {

const QColor kAmountBlue(0x19, 0x76, 0xD2);

struct BadgeColors {
  QColor tint;
  QColor text;
};

// Each status has one base colour: its badge is that colour at 12% over a light background or 30%
// over a dark one, with the text in the base colour, lightened to 170% on dark.
BadgeColors badgeColors(SaleStatus status, bool dark) {
  QColor base;
  switch (status) {
    case SaleStatus::completed: base = QColor(0x2E, 0x7D, 0x32); break;
    case SaleStatus::partiallyReturned: base = QColor(0xEF, 0x6C, 0x00); break;
    case SaleStatus::returned: base = QColor(0x6A, 0x1B, 0x9A); break;
    case SaleStatus::cancelled: base = QColor(0xC6, 0x28, 0x28); break;
  }
  return {kit::withAlpha(base, dark ? 0.3 : 0.12), dark ? base.lighter(170) : base};
}

// A rounded label in its status colour, placed at `left` and centred on `centreY`.
void paintBadge(QPainter& p, SaleStatus status, int left, int centreY, const QFont& base, bool dark) {
  const QFont f = kit::fontPx(base, 11.5, QFont::DemiBold);
  const QString text = label(status);
  // 8 px of padding on either side of the label; with a height of 22 and a corner radius of 11,
  // the ends are fully round.
  const int w = QFontMetrics(f).horizontalAdvance(text) + 16;
  const QRectF r(left, centreY - 11, w, 22);
  const BadgeColors colors = badgeColors(status, dark);
  p.setPen(Qt::NoPen);
  p.setBrush(colors.tint);
  p.drawRoundedRect(r, 11, 11);
  p.setFont(f);
  p.setPen(colors.text);
  p.drawText(r, Qt::AlignCenter, text);
}

// The amount: the gross alone, or the gross struck through in small grey over the net.
void paintAmount(QPainter& p, const QRect& r, const QModelIndex& index, const QFont& base, Qt::Alignment align,
                 const kit::KitColors& c) {
  const QString gross = index.data(SaleRowsModel::GrossRole).toString();
  const QString net = index.data(SaleRowsModel::NetRole).toString();
  const QColor blue = c.dark ? kAmountBlue.lighter(160) : kAmountBlue;
  QFont bold = kit::fontPx(base, 14.5, QFont::Bold);
  // NetRole is empty when the net matches the gross, so the gross is the only amount.
  if (net.isEmpty()) {
    p.setFont(bold);
    p.setPen(blue);
    p.drawText(r, align | Qt::AlignVCenter, gross);
    return;
  }
  QFont small = kit::fontPx(base, 11.5);
  small.setStrikeOut(true);
  const int h = QFontMetrics(small).height() + QFontMetrics(bold).height();
  const int top = r.center().y() - h / 2;
  p.setFont(small);
  p.setPen(c.neutralText);
  p.drawText(QRect(r.left(), top, r.width(), QFontMetrics(small).height()), align | Qt::AlignVCenter, gross);
  p.setFont(bold);
  p.setPen(blue);
  p.drawText(QRect(r.left(), top + QFontMetrics(small).height(), r.width(), QFontMetrics(bold).height()),
             align | Qt::AlignVCenter, net);
}

void paintButtons(QPainter& p, const QRect& receipt, const QRect& menu, bool hasMenu, const kit::KitColors& c) {
  // Each glyph is inset 7 px in its 34 px button area, so it is drawn 20 px wide.
  paintGlyph(p, Glyph::Receipt, QRectF(receipt).adjusted(7, 7, -7, -7), c.neutralText);
  if (hasMenu) paintGlyph(p, Glyph::MoreVert, QRectF(menu).adjusted(7, 7, -7, -7), c.neutralText);
}

}  // namespace

// ---- model ----

const Sale* SaleRowsModel::saleAt(int row) const {
  // listIndex maps a view row to a position in rows(); a negative result means the row has no
  // sale, and data() then returns an empty value.
  const int i = listIndex(row);
  return i < 0 ? nullptr : rows().rows[std::size_t(i)];
}


QVariant SaleRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // The last title is empty, for the actions column; a section past the list also gives an empty
  // string through value().
  static const QStringList titles{"Satış No", "Tarih", "Kasiyer", "Ürün", "Tutar", "Ödeme Tipi", "Durum", ""};
  return titles.value(section);
}

QVariant SaleRowsModel::data(const QModelIndex& index, int role) const {
  const Sale* s = saleAt(index.row());
  if (!s) return {};
  switch (role) {
    // Masking is applied here, so every painter and every display text gets the masked amount
    // alike.
    case GrossRole: return maskedCurrency(masked(), s->amount);
    case NetRole: {
      const double net = s->netAmount();
      // Differences under 0.005 count as none: an amount of 100 with a net of 100.004 gives an
      // empty net and the gross is drawn alone, while a net of 80 gives the struck-through gross
      // over 80.
      return std::abs(net - s->amount) < 0.005 ? QString() : maskedCurrency(masked(), net);
    }
    case StatusRole: return int(s->status());
    case MethodRole: return int(s->paymentMethod);
    case DateRole: return Formatters::dateTime(s->date.toLocalTime());
    case LinesRole: return Formatters::count(s->items.size()) + QStringLiteral(" ürün");
    case NoteRole: return s->note.value_or(QString());
    case HasMenuRole: return !s->isCancelled();  // a cancelled sale has nothing left to return either
    case Qt::DisplayRole:
      switch (index.column()) {
        case Number: return saleNumberText(*s);
        // Date, line count and amount reuse their roles, so the table cell and the tile show the
        // same text.
        case Date: return data(index, DateRole);
        case Cashier: return saleCashierText(*s);
        case Lines: return data(index, LinesRole);
        case Amount: return data(index, GrossRole);
        case Method: return label(s->paymentMethod);
        case Status: return label(s->status());
        default: return {};
      }
    default: return {};
  }
}

// ---- table cells ----

SaleRowDelegate::SaleRowDelegate(QObject* parent, SaleRowActions actions, Shape shape)
    : RowButtonsDelegate(parent), actions_(std::move(actions)), shape_(shape) {}

QRect SaleRowDelegate::menuRect(const QRect& rect) const {
  // In a cell, the receipt button sits 4 px from the left and the menu 42 px in (4 + 34 + 4). In a
  // tile, the menu sits 4 px from the right edge and the receipt 36 px to its left. Both are 34 px
  // squares centred on the row.
  if (shape_ == Shape::cell) return QRect(rect.left() + 42, rect.center().y() - 17, 34, 34);
  return QRect(rect.right() - 4 - 34, rect.center().y() - 17, 34, 34);
}

QRect SaleRowDelegate::receiptRect(const QRect& rect) const {
  if (shape_ == Shape::cell) return QRect(rect.left() + 4, rect.center().y() - 17, 34, 34);
  return QRect(menuRect(rect).left() - 36, rect.center().y() - 17, 34, 34);
}

QSize SaleRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (shape_ == Shape::cell) return cellSizeHint(option, index);
  const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget);
  // A tile takes the whole viewport width, so it follows the list's width; 300 is used only when
  // the option carries no scroll area.
  return {view ? view->viewport()->width() : 300, kTileHeight};
}

void SaleRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (shape_ == Shape::cell) paintCell(p, option, index);
  else paintTile(p, option, index);
}

QList<RowButtonsDelegate::Button> SaleRowDelegate::buttons(const QRect& rect, const QModelIndex& index) const {
  // In the table only the actions column answers clicks, while every tile has its buttons.
  if (shape_ == Shape::cell && index.column() != SaleRowsModel::Actions) return {};
  const int row = index.row();
  // Each callback copies the action and the row, and an empty action makes the click do nothing.
  QList<Button> list{{receiptRect(rect), QStringLiteral("Fiş Al"), [receipt = actions_.receipt, row](const QPoint&) {
                        if (receipt) receipt(row);
                      }}};
  // A cancelled sale gets no menu button, matching the painters, which read the same role to leave
  // the glyph out.
  if (index.data(SaleRowsModel::HasMenuRole).toBool())
    list.append({menuRect(rect), QStringLiteral("Diğer"), [menu = actions_.menu, row](const QPoint& at) {
                   if (menu) menu(row, at);
                 }});
  return list;
}

void SaleRowDelegate::paintCell(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const kit::KitColors c = kit::colorsOf(option.widget);
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  // A faint tint under the pointer, a divider under every cell, and a 2 px primary ring on the
  // focused one.
  if (option.state & QStyle::State_MouseOver) p->fillRect(option.rect, kit::withAlpha(c.scheme->onSurface, 0.03));
  p->setPen(QPen(c.divider, 1));
  p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
  if (option.state & QStyle::State_HasFocus) {
    p->setPen(QPen(QColor::fromRgba(c.scheme->primary), 2));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), 6, 6);
  }
  // Content keeps 8 px from each side; cellSizeHint adds the same 16.
  const QRect r = option.rect.adjusted(8, 0, -8, 0);
  const QFont base = option.font;
  auto plain = [&](qreal px, int weight) {
    p->setFont(kit::fontPx(base, px, weight));
    p->setPen(c.strongText);
    const QFontMetrics fm(p->font());
    p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(index.data().toString(), Qt::ElideRight, r.width()));
  };
  switch (index.column()) {
    case SaleRowsModel::Number: plain(14, QFont::DemiBold); break;
    case SaleRowsModel::Date: {
      // The day over the time, so a narrow column still shows both.
      const QString when = index.data().toString();
      // The formatted date is split at its last space: the part before goes on the top line and
      // the part after on the line below.
      const qsizetype cut = when.lastIndexOf(u' ');
      const QFont day = kit::fontPx(base, 13);
      const QFont time = kit::fontPx(base, 12);
      const int h = QFontMetrics(day).height() + QFontMetrics(time).height();
      const int top = r.center().y() - h / 2;
      p->setFont(day);
      p->setPen(c.strongText);
      p->drawText(QRect(r.left(), top, r.width(), QFontMetrics(day).height()), Qt::AlignLeft | Qt::AlignVCenter,
                  when.left(cut));
      p->setFont(time);
      p->setPen(c.neutralText);
      p->drawText(QRect(r.left(), top + QFontMetrics(day).height(), r.width(), QFontMetrics(time).height()),
                  Qt::AlignLeft | Qt::AlignVCenter, when.mid(cut + 1));
      break;
    }
    case SaleRowsModel::Cashier:
    case SaleRowsModel::Lines: plain(13.5, QFont::Normal); break;
    case SaleRowsModel::Amount: paintAmount(*p, r, index, base, Qt::AlignLeft, c); break;
    case SaleRowsModel::Method: {
      const auto method = PaymentMethod(index.data(SaleRowsModel::MethodRole).toInt());
      // An 18 px method glyph, then the label 26 px in, leaving 8 px between them; cellSizeHint
      // counts the same 26.
      paintGlyph(*p, paymentGlyph(method), QRectF(r.left(), r.center().y() - 9, 18, 18), c.neutralText);
      p->setFont(kit::fontPx(base, 13.5));
      p->setPen(c.strongText);
      const QRect label = r.adjusted(26, 0, 0, 0);
      p->drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                  QFontMetrics(p->font()).elidedText(index.data().toString(), Qt::ElideRight, label.width()));
      break;
    }
    case SaleRowsModel::Status:
      paintBadge(*p, SaleStatus(index.data(SaleRowsModel::StatusRole).toInt()), r.left(), r.center().y(), base, c.dark);
      break;
    case SaleRowsModel::Actions:
      paintButtons(*p, receiptRect(option.rect), menuRect(option.rect), index.data(SaleRowsModel::HasMenuRole).toBool(),
                   c);
      break;
    default: break;
  }
  p->restore();
}

// Measures each column with the fonts that paint uses, so the table can size columns to their
// widest text; every row is 56 px high.
QSize SaleRowDelegate::cellSizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QFont base = option.font;
  auto width = [&](qreal px, int weight, const QString& text) {
    return QFontMetrics(kit::fontPx(base, px, weight)).horizontalAdvance(text);
  };
  const QString text = index.data().toString();
  int w = 0;
  switch (index.column()) {
    case SaleRowsModel::Number: w = width(14, QFont::DemiBold, text); break;
    case SaleRowsModel::Date: {
      const qsizetype cut = text.lastIndexOf(u' ');
      w = std::max(width(13, QFont::Normal, text.left(cut)), width(12, QFont::Normal, text.mid(cut + 1)));
      break;
    }
    case SaleRowsModel::Cashier:
    case SaleRowsModel::Lines: w = width(13.5, QFont::Normal, text); break;
    case SaleRowsModel::Amount:
      // Takes the widest of the bold gross, the bold net and the small struck-through gross, since
      // either layout may be drawn.
      w = std::max({width(14.5, QFont::Bold, index.data(SaleRowsModel::GrossRole).toString()),
                    width(14.5, QFont::Bold, index.data(SaleRowsModel::NetRole).toString()),
                    width(11.5, QFont::Normal, index.data(SaleRowsModel::GrossRole).toString())});
      break;
    case SaleRowsModel::Method: w = 26 + width(13.5, QFont::Normal, text); break;
    case SaleRowsModel::Status: w = width(11.5, QFont::DemiBold, text) + 16; break;
    // Sized from a cell at x = 0: the menu box runs from 42 to 75, so the column is 79 px wide.
    case SaleRowsModel::Actions: return {menuRect(QRect()).right() + 4, 56};
    default: break;
  }
  // The cell keeps 8 pixels either side (see paint).
  return {w + 16 + 2, 56};
}

// ---- tiles ----

void SaleRowDelegate::paintTile(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QWidget* view = option.widget;
  const kit::KitColors c = kit::colorsAroundView(view);
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  const QRect row = option.rect;
  if (option.state & QStyle::State_MouseOver) p->fillRect(row, kit::withAlpha(c.scheme->onSurface, 0.03));
  if (option.state & QStyle::State_HasFocus) {
    p->setPen(QPen(QColor::fromRgba(c.scheme->primary), 2));
    p->drawRect(QRectF(row).adjusted(1, 1, -1, -1));
  }
  p->setPen(QPen(c.divider, 1));
  p->drawLine(row.bottomLeft(), row.bottomRight());
  const QFont base = view ? view->font() : p->font();

  // A 40 px circle 8 px from the left, with the cart glyph inset 10 px to 20 px.
  const QRectF circle(row.left() + 8, row.center().y() - 20, 40, 40);
  const QColor blue = c.dark ? kAmountBlue.lighter(160) : kAmountBlue;
  p->setPen(Qt::NoPen);
  p->setBrush(kit::withAlpha(kAmountBlue, 0.14));
  p->drawEllipse(circle);
  paintGlyph(*p, Glyph::ShoppingCart, circle.adjusted(10, 10, -10, -10), blue);

  // Layout runs right to left: the buttons first, then the amount just left of the receipt button,
  // then the text in whatever room remains.
  const QRect receipt = receiptRect(row);
  const QRect menu = menuRect(row);
  paintButtons(*p, receipt, menu, index.data(SaleRowsModel::HasMenuRole).toBool(), c);
  const QFont amountFont = kit::fontPx(base, 14.5, QFont::Bold);
  // The amount rect is as wide as the bold gross plus 6 and ends 6 px before the receipt button;
  // the net, when shown, is drawn right-aligned in the same width.
  const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(index.data(SaleRowsModel::GrossRole).toString()) + 6;
  const QRect amountRect(receipt.left() - 6 - amountWidth, row.top(), amountWidth, row.height());
  paintAmount(*p, amountRect, index, base, Qt::AlignRight, c);

  const int left = int(circle.right()) + 12;
  // The text column runs from 12 px past the circle to 10 px before the amount, and never goes
  // below zero on a narrow list.
  const int width = std::max(0, amountRect.left() - 10 - left);
  const QFont title = kit::fontPx(base, 14.5, QFont::DemiBold);
  const QFont small = kit::fontPx(base, 12);
  const int lineH = QFontMetrics(small).height();
  // At most 300 characters of the note, with line breaks and runs of spaces collapsed, so it fits
  // on one elided line.
  const QString note = index.data(SaleRowsModel::NoteRole).toString().left(300).simplified();
  // The block is the title, 4 px, the date line and, when there is a note, 2 px and one more line;
  // it is centred on the row.
  const int blockH = QFontMetrics(title).height() + 4 + lineH + (note.isEmpty() ? 0 : 2 + lineH);
  int y = row.center().y() - blockH / 2;
  p->setFont(title);
  p->setPen(c.strongText);
  const QString lines = index.data(SaleRowsModel::LinesRole).toString();
  p->drawText(QRect(left, y, width, QFontMetrics(title).height()), Qt::AlignLeft | Qt::AlignVCenter, lines);
  const auto status = SaleStatus(index.data(SaleRowsModel::StatusRole).toInt());
  // A completed sale shows no badge in a tile; any other status gets one 8 px after the line
  // count.
  if (status != SaleStatus::completed)
    paintBadge(*p, status, left + QFontMetrics(title).horizontalAdvance(lines) + 8,
               y + QFontMetrics(title).height() / 2, base, c.dark);
  y += QFontMetrics(title).height() + 4;
  const auto method = PaymentMethod(index.data(SaleRowsModel::MethodRole).toInt());
  p->setFont(small);
  p->setPen(c.neutralText);
  // The date, a bullet, then a 14 px method glyph at the bullet's end and its label 18 px past
  // that point.
  const QString date = index.data(SaleRowsModel::DateRole).toString() + QStringLiteral("  •  ");
  const int dateW = QFontMetrics(small).horizontalAdvance(date);
  p->drawText(QRect(left, y, width, lineH), Qt::AlignLeft | Qt::AlignVCenter, date);
  paintGlyph(*p, paymentGlyph(method), QRectF(left + dateW, y + (lineH - 14) / 2.0, 14, 14), c.neutralText);
  p->drawText(QRect(left + dateW + 18, y, std::max(0, width - dateW - 18), lineH), Qt::AlignLeft | Qt::AlignVCenter,
              label(method));
  if (!note.isEmpty()) {
    y += lineH + 2;
    p->drawText(QRect(left, y, width, lineH), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(small).elidedText(note, Qt::ElideRight, width));
  }
  p->restore();
}

}  // namespace zentrova
