/*
 * Paints an OutlineBox either as a bare outline or as a text field. It turns a click released
 * inside the box, Space or Enter into `onTap`, and Delete or Backspace into `onClear`, each run
 * through invokeSafely under the box's name.
 */
#include "core/kit/outline_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/kit/kit_style.h"

namespace zentrova::kit {

void OutlineBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const KitColors c = colorsOf(this);
  const QColor edge = hasFocus() ? QColor::fromRgba(c.scheme->primary) : c.neutralBorder;
  if (!field_) {
    p.setPen(QPen(edge, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1 px line on whole pixels, so it stays sharp.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    return;
  }
  // The stylesheet's field: a 1 px edge at rest, 2 px in the primary colour with the focus.
  const qreal width = hasFocus() ? 2.0 : 1.0;
  // The inset is half the pen width, so the 2 px focused edge stays inside the widget; at 2 px the
  // inset is 1.
  const qreal inset = width / 2.0;
  p.setPen(QPen(edge, width));
  p.setBrush(c.inputFill);
  p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 14, 14);
}

void OutlineBox::mouseReleaseEvent(QMouseEvent* event) {
  // Only a release inside the box taps, so pressing and then dragging off the box cancels.
  if (onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    invokeSafely(onTap, name_);
}

void OutlineBox::keyPressEvent(QKeyEvent* event) {
  if (onTap && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    invokeSafely(onTap, name_);
    return;
  }
  // No modifiers may be held, so combinations such as Ctrl+Backspace pass on to the base class.
  if (onClear && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
      event->modifiers() == Qt::NoModifier) {
    invokeSafely(onClear, name_);
    return;
  }
  // Unhandled keys go to QWidget, which lets them propagate to the parent.
  QWidget::keyPressEvent(event);
}

}  // namespace zentrova::kit
