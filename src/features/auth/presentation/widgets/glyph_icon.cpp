/*
 * Draws one glyph centred in a fixed-size widget, optionally on a rounded tile. Colours are worked
 * out at each paint, so the brand tone and the palette's text colour follow theme changes without
 * any further call.
 */
#include "features/auth/presentation/widgets/glyph_icon.h"

#include <QPainter>

#include "core/kit/kit_style.h"

namespace zentrova {

GlyphIcon::GlyphIcon(Glyph glyph, int size, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), glyph_(glyph), size_(size), color_(std::move(color)) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TranslucentBackground);
}

GlyphIcon* GlyphIcon::brand(Glyph glyph, int size, QWidget* parent) {
  auto* icon = new GlyphIcon(glyph, size, std::nullopt, parent);
  icon->setBrandTone(true);
  return icon;
}

void GlyphIcon::setBrandTone(bool brand) {
  brand_ = brand;
  update();
}

void GlyphIcon::setGlyph(Glyph glyph) {
  glyph_ = glyph;
  update();
}

void GlyphIcon::setColor(std::optional<QColor> color) {
  color_ = std::move(color);
  update();
}

void GlyphIcon::setTile(int tile, const QColor& fill, qreal radius) {
  tile_ = tile;
  tileFill_ = fill;
  tileRadius_ = radius;
  // The widget grows to the larger of tile and glyph size and never shrinks below the glyph. A
  // 20-pixel glyph on a 40-pixel tile gives a 40×40 widget with the glyph box at (10, 10).
  setFixedSize(std::max(tile, size_), std::max(tile, size_));
  update();
}

void GlyphIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (tile_ > 0) {
    p.setPen(Qt::NoPen);
    // The brand tone overrides the fill given to setTile: the tile takes the brand text colour at
    // 14 % opacity.
    p.setBrush(brand_ ? kit::withAlpha(kit::colorsOf(this).brandText, 0.14) : tileFill_);
    p.drawRoundedRect(QRectF(rect()), tileRadius_, tileRadius_);
  }
  const QColor c = brand_ ? kit::colorsOf(this).brandText : color_.value_or(palette().color(QPalette::WindowText));
  const QRectF box((width() - size_) / 2.0, (height() - size_) / 2.0, size_, size_);
  paintGlyph(p, glyph_, box, c);
}

}  // namespace zentrova
