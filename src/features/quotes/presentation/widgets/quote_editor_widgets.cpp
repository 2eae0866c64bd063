/*
 * Paints three hand-drawn buttons of the quote editor: a tile for one quote line, a card per
 * template style, and a round colour swatch. Each one derives from QAbstractButton, so Qt handles
 * clicks and focus, and each paintEvent draws everything from the kit theme's colours and fonts.
 * The owner pushes state in through setChosen and setAccent, and both ask for a repaint. The tile
 * measures its right-hand amounts first and fits the name and badges into the room left over. The
 * card lays out its description with QTextLayout and stops at three lines.
 */
#include "features/quotes/presentation/widgets/quote_editor_widgets.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

#include "core/kit/icons.h"
#include "core/kit/kit_style.h"
#include "core/text/formatters.h"
#include "core/text/quantity_format.h"
#include "features/quotes/application/quote_editor_state.h"

namespace zentrova {

// Passes one as the decimal count to the shared quantity formatter, so badges and labels write
// rates in the same form.
QString quoteBadgeNumber(double value) {
  return Formatters::quantity(value, 1);
}

namespace {

// The quint32 cast keeps the low 32 bits of the stored value and reads them as an ARGB word. Any
// higher bits are dropped.
QColor argb(std::int64_t value) {
  return QColor::fromRgba(static_cast<QRgb>(static_cast<quint32>(value)));
}

// Draws over the same rounded rectangle the widget outlined, and only while the button has
// keyboard focus. Callers paint it last so the ring sits on top.
void drawFocus(QPainter& p, const QAbstractButton* b, const QRectF& r, qreal radius) {
  if (!b->hasFocus()) return;
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor::fromRgba(kit::colorsOf(b).scheme->primary), 2));
  p.drawRoundedRect(r, radius, radius);
}

}  // namespace

// StrongFocus lets both Tab and a click reach the tile. The accessible name carries the line's
// name, because the painted text is not exposed as a label.
QuoteItemTile::QuoteItemTile(const QuoteItem& item, QWidget* parent) : QAbstractButton(parent), item_(item) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumHeight(64);
  setAccessibleName(item.name);
}

// Builds the three strings once, so paintEvent and tests read the same text. gross stays empty
// unless the line has a discount, and paintEvent reads it only in that case.
QuoteItemTile::Figures QuoteItemTile::figures() const {
  Figures f;
  f.subtitle = Formatters::lineQuantity(item_.quantity) + QLatin1Char(' ') + item_.unit + QStringLiteral(" x ") +
               Formatters::unitPrice(item_.unitPrice, item_.quantity, item_.discountPercent);
  // The gross multiplies the price written beside it, as the net does.
  if (item_.discountPercent > 0.0)
    f.gross = Formatters::currency(item_.quantity *
                                   Formatters::shownUnitPrice(item_.unitPrice, item_.quantity, item_.discountPercent));
  // The net comes from the item's own net(), not from the shown unit price.
  f.net = Formatters::currency(item_.net());
  return f;
}

void QuoteItemTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const kit::KitColors c = kit::colorsOf(this);
  // The half-pixel inset puts the 1 px border on pixel centres, so it stays crisp and is not
  // clipped at the widget edge.
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(c.divider, 1));
  p.setBrush(underMouse() ? kit::withAlpha(c.scheme->onSurface, 0.04) : Qt::transparent);
  p.drawRoundedRect(r, 10, 10);

  const bool service = item_.type == QuoteItemType::service;
  const QColor iconColor = service ? QColor(0xEF, 0x6C, 0x00) : QColor(0x19, 0x76, 0xD2);
  // A 24 px glyph, centred vertically at x 14, leaves the text column free from x 52 on.
  paintGlyph(p, service ? Glyph::Build : Glyph::Inventory, QRectF(14, height() / 2.0 - 12, 24, 24), iconColor);

  const QFont bold = kit::fontPx(font(), 14, QFont::Bold);
  const QFont title = kit::fontPx(font(), 15, QFont::Medium);
  const QFont small = kit::fontPx(font(), 12);
  const QFont badgeFont = kit::fontPx(font(), 11, QFont::DemiBold);
  const Figures figures = this->figures();
  const bool discounted = item_.discountPercent > 0.0;
  const QString& net = figures.net;
  const QString& grossText = figures.gross;
  // Reserves one right-hand column as wide as the wider of the bold net and the small struck
  // gross, so both right-align on the same edge.
  const int trailing = std::max(QFontMetrics(bold).horizontalAdvance(net),
                                discounted ? QFontMetrics(small).horizontalAdvance(grossText) : 0);

  // Badges after the name.
  QStringList badges;
  QList<QColor> badgeColors;
  if (discounted) {
    badges << QStringLiteral("-%") + quoteBadgeNumber(item_.discountPercent);
    badgeColors << QColor(0x2E, 0x7D, 0x32);
  }
  if (item_.vatRate > 0.0) {
    badges << QStringLiteral("KDV %") + quoteBadgeNumber(item_.vatRate);
    badgeColors << QColor(0x15, 0x65, 0xC0);
  }
  int badgesWidth = 0;
  // Each badge costs its text width plus 12 px padding plus a 6 px gap, matching the drawing loop
  // below (w = text + 12, then x += w + 6).
  for (const QString& b : badges) badgesWidth += QFontMetrics(badgeFont).horizontalAdvance(b) + 12 + 6;

  const int left = 52;
  // The text column ends 14 px margin, the trailing column and a 12 px gap short of the right
  // edge. For example, width 360 and trailing 80 give right 254; with 100 px of badges the name
  // gets 254 − 52 − 100 = 102 px.
  const int right = width() - 14 - trailing - 12;
  // The name keeps at least 40 px even when the badges would take all the room.
  const int nameRoom = std::max(40, right - left - badgesWidth);
  p.setFont(title);
  p.setPen(c.strongText);
  const QString name = QFontMetrics(title).elidedText(item_.name, Qt::ElideRight, nameRoom);
  const int nameWidth = QFontMetrics(title).horizontalAdvance(name);
  // The rectangle is the elided name's own width plus 2, so the badges start 6 px after the name's
  // actual end rather than after nameRoom.
  p.drawText(QRect(left, 10, nameWidth + 2, 22), Qt::AlignLeft | Qt::AlignVCenter, name);
  int x = left + nameWidth + 6;
  p.setFont(badgeFont);
  for (int i = 0; i < badges.size(); ++i) {
    const int w = QFontMetrics(badgeFont).horizontalAdvance(badges[i]) + 12;
    const QRectF box(x, 13, w, 17);
    p.setPen(Qt::NoPen);
    // Dark themes use a stronger fill and a lighter text colour, so the badge still reads against
    // a dark page.
    p.setBrush(kit::withAlpha(badgeColors[i].rgba(), c.dark ? 0.3 : 0.12));
    p.drawRoundedRect(box, 6, 6);
    p.setPen(c.dark ? badgeColors[i].lighter(170) : badgeColors[i]);
    p.drawText(box, Qt::AlignCenter, badges[i]);
    x += w + 6;
  }
  p.setFont(kit::fontPx(font(), 13));
  p.setPen(c.neutralText);
  const QString& subtitle = figures.subtitle;
  // The subtitle sits on the second row at y 34, below the badges, so it may use the whole text
  // column.
  p.drawText(QRect(left, 34, right - left, 20), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(p.font()).elidedText(subtitle, Qt::ElideRight, right - left));

  // The trailing column spans the full height. Without a discount the net is centred in it; with
  // one, the gross goes at y 10 and the net at y 30.
  const QRect trail(width() - 14 - trailing, 0, trailing, height());
  if (discounted) {
    QFont struck = small;
    struck.setStrikeOut(true);
    p.setFont(struck);
    p.setPen(c.hintText);
    p.drawText(QRect(trail.left(), 10, trailing, 18), Qt::AlignRight | Qt::AlignVCenter, grossText);
  }
  p.setFont(bold);
  p.setPen(c.strongText);
  p.drawText(discounted ? QRect(trail.left(), 30, trailing, 22) : trail, Qt::AlignRight | Qt::AlignVCenter, net);
  drawFocus(p, this, r, 10);
}

QuoteStyleCard::QuoteStyleCard(QuoteTemplateStyle style, QWidget* parent) : QAbstractButton(parent), style_(style) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setText(label(style));
  setAccessibleName(label(style));
  // Narrower than 210 px where the four would not fit side by side, never below the name.
  setFixedHeight(116);
  setMaximumWidth(210);
  // At least 150 px, or the bold name's width plus the 40 px icon column and 12 px of right
  // margin. This matches the width() − 52 text room in paintEvent.
  setMinimumWidth(std::max(150, 40 + QFontMetrics(kit::fontPx(font(), 14, QFont::Bold)).horizontalAdvance(text()) + 12));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void QuoteStyleCard::setChosen(bool chosen, std::int64_t accent) {
  chosen_ = chosen;
  accent_ = accent;
  update();
}

void QuoteStyleCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const kit::KitColors c = kit::colorsOf(this);
  // The 1 px inset keeps the 2 px border of a chosen card from being clipped.
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  const QColor accent = argb(accent_);
  if (chosen_) {
    QColor tint = accent;
    tint.setAlphaF(0.10);
    p.setBrush(tint);
    p.setPen(QPen(accent, 2));
  } else {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.neutralBorder, 1));
  }
  p.drawRoundedRect(r, 12, 12);
  const QRectF icon(12, 12, 20, 20);
  // A chosen card shows a check-circle in the accent colour; an unchosen one shows an empty ring
  // in the border colour.
  if (chosen_) {
    paintGlyph(p, Glyph::CheckCircle, icon, accent);
  } else {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.neutralBorder, 1.6));
    p.drawEllipse(icon.adjusted(2, 2, -2, -2));
  }
  p.setFont(kit::fontPx(font(), 14, QFont::Bold));
  p.setPen(c.strongText);
  p.drawText(QRectF(40, 10, width() - 52, 24), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(p.font()).elidedText(text(), Qt::ElideRight, width() - 52));
  // The description, at most three lines.
  const QFont small = kit::fontPx(font(), 12);
  p.setFont(small);
  p.setPen(c.neutralText);
  const QFontMetrics fm(small);
  const QString description = quoteTemplateStyleDescription(style_);
  QTextLayout layout(description, small);
  layout.beginLayout();
  qreal y = 42;
  int shown = 0;  // characters the lines drawn hold
  // Lays out at most three lines, 12 px from each side, starting at y 42. The loop stops early
  // when the text runs out.
  for (int n = 0; n < 3; ++n) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width() - 24);
    line.setPosition(QPointF(12, y));
    y += fm.lineSpacing();
    // Records where the last created line ends. When the text fits in three lines or fewer, this
    // equals its length.
    shown = line.textStart() + line.textLength();
  }
  layout.endLayout();
  // The else branch always has exactly three lines. The loop can stop early only when the text ran
  // out, and then shown would equal the size.
  if (shown >= description.size()) {
    layout.draw(&p, QPointF(0, 0));
  } else {
    // More than three lines: the third ends in an ellipsis.
    for (int n = 0; n < 2 && n < layout.lineCount(); ++n) layout.lineAt(n).draw(&p, QPointF(0, 0));
    // Ignores the third line's own break: everything from its start to the end is elided onto one
    // line, so the ellipsis stands for all that is cut.
    const QTextLine third = layout.lineAt(2);
    p.drawText(QRectF(12, third.y(), width() - 24, fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(description.mid(third.textStart()), Qt::ElideRight, width() - 24));
  }
  drawFocus(p, this, r, 12);
}

// nullopt makes the custom circle. The tooltip is the colour's hex text or a fixed label, and the
// accessible name reuses it.
QuoteSwatch::QuoteSwatch(std::optional<std::int64_t> color, QWidget* parent) : QAbstractButton(parent), color_(color) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(40, 40);
  setToolTip(color ? accentHexText(*color) : QStringLiteral("Özel Renk"));
  setAccessibleName(toolTip());
}

void QuoteSwatch::setAccent(std::int64_t accent, bool accentIsSwatch) {
  accent_ = accent;
  // A fixed swatch is marked only when its colour equals the accent exactly. The custom circle is
  // marked when the caller says the accent matches no swatch.
  marked_ = color_ ? *color_ == accent : !accentIsSwatch;
  update();
}

void QuoteSwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const kit::KitColors c = kit::colorsOf(this);
  const QRectF circle = QRectF(rect()).adjusted(3, 3, -3, -3);
  // The thick ring is near-white on dark themes and near-black on light ones, for contrast with
  // the fill.
  const QColor thick = c.dark ? QColor(0xEE, 0xEE, 0xEE) : QColor(0x21, 0x21, 0x21);
  if (color_) {
    p.setBrush(argb(*color_));
    // A thin outline from the theme keeps a swatch as dark as the page in sight.
    p.setPen(marked_ ? QPen(thick, 3) : QPen(c.neutralBorder, 1));
    p.drawEllipse(marked_ ? circle : circle.adjusted(0.5, 0.5, -0.5, -0.5));
    if (marked_) paintGlyph(p, Glyph::Check, circle.adjusted(8, 8, -8, -8), Qt::white);
  } else if (marked_) {
    p.setBrush(argb(accent_));
    p.setPen(QPen(thick, 3));
    p.drawEllipse(circle);
  } else {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.neutralBorder, 1));
    p.drawEllipse(circle);
    paintGlyph(p, Glyph::Tune, circle.adjusted(9, 9, -9, -9), c.neutralText);
  }
  // The swatch draws its own round focus ring, because drawFocus only draws rounded rectangles. At
  // a 1 px inset it sits outside the circle's 3 px inset.
  if (hasFocus()) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgba(c.scheme->primary), 2));
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
}

}  // namespace zentrova
