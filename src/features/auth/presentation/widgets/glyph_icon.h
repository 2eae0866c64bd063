#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

#include "core/kit/icons.h"

namespace zentrova {

// A Material glyph of `size` pixels in a fixed colour, or in the palette's text colour when
// none is given; optionally on a tinted rounded square (`tile` pixels wide).
class GlyphIcon : public QWidget {
 public:
  GlyphIcon(Glyph glyph, int size, std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);

  // The brand teal that stays legible on the current theme, followed on theme changes.
  static GlyphIcon* brand(Glyph glyph, int size, QWidget* parent);
  void setBrandTone(bool brand);

  void setGlyph(Glyph glyph);
  void setColor(std::optional<QColor> color);
  void setTile(int tile, const QColor& fill, qreal radius = 10);
  Glyph glyph() const { return glyph_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Glyph glyph_;
  int size_;
  std::optional<QColor> color_;
  bool brand_ = false;
  int tile_ = 0;
  QColor tileFill_;
  qreal tileRadius_ = 10;
};

}  // namespace zentrova
