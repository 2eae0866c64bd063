/*
 * Paints one half of a pill-shaped two-part toggle; checking, clicks and keys come from
 * QAbstractButton as a checkable button. The shape, fill, glyph, label and focus stroke are all
 * drawn from the theme's colours on each paint.
 */
#include "core/kit/segment_button.h"

#include <QPainter>
#include <QPainterPath>

#include "core/kit/kit_style.h"

namespace zentrova {

SegmentButton::SegmentButton(std::optional<Glyph> glyph, const QString& text, bool left, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), left_(left) {
  setText(text);
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumHeight(44);
}

void SegmentButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const kit::KitColors c = kit::colorsOf(this);
  QPainterPath path;
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const qreal radius = r.height() / 2;
  if (left_) {
    path.moveTo(r.right(), r.top());
    path.lineTo(r.left() + radius, r.top());
    // The left half uses a 180° arc from the top at 90°, on a box 2 × radius wide, which rounds
    // the left end. The right side stays straight so it meets its partner.
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, r.height()), 90, 180);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
  } else {
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - radius, r.top());
    // The right half mirrors this with a negative sweep, rounding the right end.
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, r.height()), 90, -180);
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
  }
  if (isChecked()) p.fillPath(path, QColor::fromRgba(c.scheme->secondaryContainer));
  p.setPen(QPen(c.neutralBorder, 1));
  p.drawPath(path);
  const QColor fg = isChecked() ? QColor::fromRgba(c.scheme->onSecondaryContainer) : c.strongText;
  const QFont f = kit::fontPx(font(), 14, QFont::Medium);
  const int textWidth = QFontMetrics(f).horizontalAdvance(text());
  // A checked button always shows the check mark, so a half without a glyph shifts its label right
  // when checked.
  const bool withGlyph = isChecked() || glyph_;
  const int total = (withGlyph ? 18 + 8 : 0) + textWidth;
  // The glyph, gap and text are centred together. For example, a width of 180 with text 100 wide
  // gives a total of 126 and x = 27.
  const int x = (width() - total) / 2;
  if (withGlyph)
    paintGlyph(p, isChecked() ? Glyph::Check : *glyph_, QRectF(x, (height() - 18) / 2.0, 18, 18), fg);
  p.setFont(f);
  p.setPen(fg);
  // The label box is 2 px wider than the measured text, leaving room for rounding.
  p.drawText(QRect(x + (withGlyph ? 26 : 0), 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  if (hasFocus()) {
    // The 2 px primary stroke over the border shows whenever the button has focus, whatever
    // brought it there.
    p.setPen(QPen(QColor::fromRgba(c.scheme->primary), 2));
    p.drawPath(path);
  }
}

}  // namespace zentrova
