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
  p.setPen(QPen(hasFocus() ? QColor::fromRgba(c.scheme->primary) : c.neutralBorder, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void OutlineBox::mouseReleaseEvent(QMouseEvent* event) {
  if (onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    invokeSafely(onTap, name_);
}

void OutlineBox::keyPressEvent(QKeyEvent* event) {
  if (onTap && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    invokeSafely(onTap, name_);
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace zentrova::kit
