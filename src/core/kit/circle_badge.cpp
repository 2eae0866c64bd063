/*
 * Paints a fixed-square badge: a filled circle of the colour at the given alpha, then, when set, a
 * glyph centred in a square of its size, then, when set, bold text of the colour centred over the
 * whole widget. The with* setters repaint and return the badge, so a caller can chain them right
 * after constructing it.
 */
#include "core/kit/circle_badge.h"

#include <QPainter>

#include "core/kit/kit_style.h"

namespace zentrova {

CircleBadge::CircleBadge(int size, const QColor& color, qreal fillAlpha, QWidget* parent)
    : QWidget(parent), color_(color), fillAlpha_(fillAlpha) {
  setFixedSize(size, size);
}

CircleBadge* CircleBadge::withGlyph(Glyph glyph, qreal glyphSize) {
  glyph_ = {glyph, glyphSize};
  update();
  return this;
}

CircleBadge* CircleBadge::withText(const QString& text, int px) {
  text_ = text;
  textPx_ = px;
  update();
  return this;
}

void CircleBadge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kit::withAlpha(color_, fillAlpha_));
  p.drawEllipse(rect());
  if (glyph_) {
    const auto [glyph, size] = *glyph_;
    const QPointF c = QRectF(rect()).center();
    paintGlyph(p, glyph, QRectF(c.x() - size / 2, c.y() - size / 2, size, size), color_);
  }
  if (text_.isEmpty()) return;
  QFont f = font();
  f.setPixelSize(textPx_);
  f.setBold(true);
  p.setFont(f);
  p.setPen(color_);
  p.drawText(rect(), Qt::AlignCenter, text_);
}

}  // namespace zentrova
