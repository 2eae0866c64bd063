/*
 * Paints its own check box: an 18-pixel square at the left, an 8-pixel gap, then the label.
 * Unmodified Return and Enter are kept from QCheckBox and passed to the callback, and the
 * "ownReturn" property flags the widget as handling Return itself. hitButton makes the whole
 * widget, label included, the click target.
 */
#include "features/auth/presentation/widgets/auth_check_box.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace zentrova {

namespace {
constexpr int kBox = 18;
constexpr int kGap = 8;
}  // namespace

AuthCheckBox::AuthCheckBox(const QString& text, std::function<void()> onReturn, QWidget* parent)
    : QCheckBox(text, parent), onReturn_(std::move(onReturn)) {
  setCursor(Qt::PointingHandCursor);
  setProperty("ownReturn", true);
}

void AuthCheckBox::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // The keypad modifier is masked out, so the numeric keypad's Enter counts as plain Enter. Any
  // other modifier passes the key on to QCheckBox.
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // Auto-repeats are dropped so a held key runs the action once, but the key is still consumed
    // and never toggles the box.
    if (!event->isAutoRepeat() && onReturn_) onReturn_();
    return;
  }
  QCheckBox::keyPressEvent(event);
}

QSize AuthCheckBox::sizeHint() const {
  const QFontMetrics fm(font());
  // Width is the box, the gap, the text and 2 spare pixels, covering the box's 1-pixel inset.
  // Height is 4 pixels more than the taller of the box and a text line.
  return {kBox + kGap + fm.horizontalAdvance(text()) + 2, qMax(kBox + 4, fm.height() + 4)};
}

void AuthCheckBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
  // The box is centred vertically; its 1-pixel left offset matches the text, which starts at kBox
  // + kGap + 1.
  const QRectF box(1, (height() - kBox) / 2.0, kBox, kBox);
  if (isChecked()) {
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(group, QPalette::Highlight));
    p.drawRoundedRect(box, 4, 4);
    QPainterPath tick;
    tick.moveTo(box.left() + 4.2, box.center().y() + 0.2);
    tick.lineTo(box.left() + 7.6, box.center().y() + 3.6);
    tick.lineTo(box.right() - 3.8, box.center().y() - 3.4);
    p.setPen(QPen(palette().color(group, QPalette::HighlightedText), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  } else {
    p.setPen(QPen(palette().color(group, QPalette::PlaceholderText), 2.0));
    p.setBrush(Qt::NoBrush);
    // Unchecked draws only an outline, inset by 1 pixel so the 2-pixel pen stays within the
    // 18-pixel square.
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
  }
  if (hasFocus()) {
    QColor ring = palette().color(QPalette::Highlight);
    ring.setAlphaF(0.35f);
    p.setPen(QPen(ring, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(-2.5, -2.5, 2.5, 2.5), 6, 6);
  }
  p.setPen(palette().color(group, QPalette::WindowText));
  p.drawText(QRectF(kBox + kGap + 1, 0, width() - kBox - kGap - 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
             text());
}

}  // namespace zentrova
