#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>
#include <utility>

#include "core/kit/icons.h"

namespace zentrova {

// A round badge: a circle of its colour, faint, with a glyph or a short bold text in that
// colour at its centre.
class CircleBadge : public QWidget {
 public:
  // `size` square; the circle is the colour at `fillAlpha`.
  CircleBadge(int size, const QColor& color, qreal fillAlpha, QWidget* parent = nullptr);
  // A glyph `glyphSize` px square.
  CircleBadge* withGlyph(Glyph glyph, qreal glyphSize);
  // A text of `px` pixels, bold.
  CircleBadge* withText(const QString& text, int px);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  qreal fillAlpha_;
  std::optional<std::pair<Glyph, qreal>> glyph_;  // and its size
  QString text_;
  int textPx_ = 11;
};

}  // namespace zentrova
