/*
 * Paints the customer list as cards for narrow windows. CustomerCardModel holds the rows together
 * with the mask flag, and both are replaced in one model reset. For each role, data() gives the
 * name, id, account code, masked phone, masked balance, the balance colour or the risk mark.
 * CustomerCardDelegate reads those roles back and paints each row as a rounded card: avatar and
 * risk dot, name over code and phone, and a right-aligned balance.
 */
#include "features/customers/presentation/widgets/customer_cards.h"

#include <QPainter>

#include "core/kit/kit_style.h"
#include "core/services/privacy_mode.h"
#include "core/text/text_fold.h"

namespace zentrova {

namespace customercards {

QString contact(bool masked, const std::optional<QString>& text) {
  // An absent and an empty text both give an empty string, which the delegate treats as no sub
  // line.
  if (!text || text->isEmpty()) return {};
  return maskedText(masked, *text);
}

void paintAvatar(QPainter& p, const QRectF& r, const QString& name, const QColor& dot, const kit::KitColors& c) {
  const QColor primary = QColor::fromRgba(c.scheme->primary);
  p.setPen(Qt::NoPen);
  // The tinted disc is stronger in dark mode: 25% alpha against 12% in light mode.
  p.setBrush(kit::withAlpha(primary, c.dark ? 0.25 : 0.12));
  p.drawEllipse(r);
  p.setPen(c.dark ? primary.lighter(150) : primary);
  QFont f = p.font();
  f.setBold(true);
  p.setFont(f);
  p.drawText(r, Qt::AlignCenter, initialOf(name));
  // An invalid colour (risk level none) draws no dot. Otherwise an 11 px dot sits in the avatar's
  // bottom-right corner, ringed 2 px in the surface colour so it stands off the disc.
  if (dot.isValid()) {
    p.setPen(QPen(c.surface, 2));
    p.setBrush(dot);
    p.drawEllipse(QRectF(r.right() - 11, r.bottom() - 11, 11, 11));
  }
}

}  // namespace customercards

using namespace customercards;

void CustomerCardModel::setRows(CustomerRows rows, bool masked) {
  // A full reset, so views drop every row they cached and query them again under the new mask.
  beginResetModel();
  rows_ = std::move(rows);
  masked_ = masked;
  endResetModel();
}

int CustomerCardModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant CustomerCardModel::data(const QModelIndex& index, int role) const {
  // Rows hold pointers that are dereferenced below, so out-of-range rows return an empty variant
  // first.
  if (index.row() < 0 || index.row() >= rows_.size()) return {};
  const Customer& c = *rows_[index.row()];
  switch (role) {
    case Qt::DisplayRole: return c.name;
    case IdRole: return c.id;
    case CodeRole: return c.accountCode.value_or(QString());
    case PhoneRole: return contact(masked_, c.phone);
    case BalanceRole: return maskedCurrency(masked_, c.balance);
    case Qt::ForegroundRole: return balanceColor(c.balance);
    case RiskRole: return riskMark(c.riskLevel);
    default: return {};
  }
}

QSize CustomerCardDelegate::sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const {
  // Every card is 80 px tall and takes the full width the view offers.
  return {o.rect.width(), 80};
}

void CustomerCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const {
  const kit::KitColors c = kit::colorsOf(o.widget);
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  // The card is inset 12 px at the sides and 4 px top and bottom, leaving an 8 px gap between
  // neighbouring cards.
  const QRectF card = QRectF(o.rect).adjusted(12, 4, -12, -4);
  p->setPen(QPen(c.divider, 1));
  p->setBrush(o.state & QStyle::State_MouseOver ? kit::withAlpha(QColor::fromRgba(c.scheme->primary), 0.05)
                                                : QBrush(c.surface));
  p->drawRoundedRect(card, 12, 12);
  if (o.state & QStyle::State_HasFocus) {
    p->setPen(QPen(QColor::fromRgba(c.scheme->primary), 2));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(card, 12, 12);
  }
  p->setFont(kit::fontPx(o.font, 15));
  paintAvatar(*p, QRectF(card.left() + 14, card.center().y() - 22, 44, 44), index.data().toString(),
              index.data(RiskRole).value<QColor>(), c);
  const QString balance = index.data(BalanceRole).toString();
  p->setFont(kit::fontPx(o.font, 15, QFont::DemiBold));
  // The balance is measured first, with 4 px to spare, so the name gets whatever width is left.
  const qreal balanceWidth = QFontMetricsF(p->font()).horizontalAdvance(balance) + 4;
  p->setPen(index.data(Qt::ForegroundRole).value<QColor>());
  p->drawText(QRectF(card.right() - 14 - balanceWidth, card.top(), balanceWidth, card.height()),
              Qt::AlignVCenter | Qt::AlignRight, balance);
  QStringList sub;
  if (const QString code = index.data(CodeRole).toString(); !code.isEmpty()) sub << code;
  if (const QString phone = index.data(PhoneRole).toString(); !phone.isEmpty()) sub << phone;
  // The text starts 70 px in (14 margin + 44 avatar + 12 gap) and also gives up 24 px plus the
  // balance width. On a 400 px card with an 80 px balance, the name gets 400 - 70 - 24 - 80 = 226
  // px.
  const QRectF text(card.left() + 70, card.top(), card.width() - 70 - 24 - balanceWidth, card.height());
  p->setPen(c.strongText);
  p->setFont(kit::fontPx(o.font, 15, QFont::Medium));
  const QFontMetricsF fm(p->font());
  const QString name = fm.elidedText(index.data().toString(), Qt::ElideRight, text.width());
  // With no code and no phone, the name is centred vertically. Otherwise the name takes a 22 px
  // band starting 12 px down, and the sub lines, joined by newlines, start 34 px down.
  if (sub.isEmpty()) {
    p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, name);
  } else {
    p->drawText(QRectF(text.left(), text.top() + 12, text.width(), 22), Qt::AlignVCenter | Qt::AlignLeft, name);
    p->setPen(c.neutralText);
    p->setFont(kit::fontPx(o.font, 12.5));
    p->drawText(QRectF(text.left(), text.top() + 34, text.width(), 36), Qt::AlignTop | Qt::AlignLeft,
                sub.join(u'\n'));
  }
  p->restore();
}

}  // namespace zentrova
