#include "core/kit/kit_switch.h"

#include <QPainter>

#include "core/kit/kit_style.h"

namespace zentrova {

KitSwitch::KitSwitch(QWidget* parent) : QCheckBox(parent) {
  setCursor(Qt::PointingHandCursor);
  setFixedSize(52, 32);
}

void KitSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const kit::KitColors c = kit::colorsOf(this);
  const bool on = isChecked();
  QColor track = on ? QColor::fromRgb(c.scheme->primary) : QColor::fromRgb(c.scheme->surfaceContainerHighest);
  QColor knob = on ? QColor::fromRgb(c.scheme->onPrimary) : QColor::fromRgb(c.scheme->outline);
  if (!isEnabled()) {
    track.setAlphaF(0.38f);
    knob.setAlphaF(0.5f);
  }
  p.setPen(on ? Qt::NoPen : QPen(QColor::fromRgb(c.scheme->outline), 2));
  p.setBrush(track);
  p.drawRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 15, 15);
  p.setPen(Qt::NoPen);
  p.setBrush(knob);
  const qreal r = on ? 12 : 8;
  const qreal cx = on ? width() - 16 : 16;
  p.drawEllipse(QPointF(cx, height() / 2.0), r, r);
  // Focus reached by the keyboard shows as the window's ring around the track, as on every
  // other control: a line of the primary colour alone vanishes on the track when it is on.
}

}  // namespace zentrova
