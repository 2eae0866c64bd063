/*
 * A fixed square button that paints its NavIcon centred, with a round wash in the icon's colour on
 * hover, press or focus. Clicks reach onClick_ through kit::invokeSafely.
 */
#include "core/shell/shell_icon_button.h"

#include <QPainter>

#include "core/kit/kit_style.h"
#include "core/shell/shell_icons.h"

namespace zentrova::shell {

ShellIconButton::ShellIconButton(NavIcon icon, const QString& toolTip, QWidget* parent, int size, int iconPx)
    : QAbstractButton(parent), icon_(icon), size_(size), iconPx_(iconPx) {
  setToolTip(toolTip);
  setAccessibleName(toolTip);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  // Fixed at size × size, matching sizeHint.
  setFixedSize(size, size);
  QObject::connect(this, &QAbstractButton::clicked, this, [this] { kit::invokeSafely(onClick_, "shell button"); });
}

void ShellIconButton::setIcon(NavIcon icon, const QString& toolTip) {
  icon_ = icon;
  setToolTip(toolTip);
  setAccessibleName(toolTip);
  update();
}

void ShellIconButton::setColor(const QColor& color) {
  color_ = color;
  update();
}

void ShellIconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A default, invalid QColor falls back to the palette's neutral text.
  const QColor color = color_.isValid() ? color_ : kit::colorsOf(this).neutralText;
  if (isDown() || underMouse() || hasFocus()) {
    p.setPen(Qt::NoPen);
    p.setBrush(kit::withAlpha(color, isDown() ? 0.16 : 0.10));
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
  // Centres the icon. For example, a 40 px button and a 22 px icon give an offset of 9.
  const qreal x = (width() - iconPx_) / 2.0;
  const qreal y = (height() - iconPx_) / 2.0;
  paintNavIcon(p, icon_, QRectF(x, y, iconPx_, iconPx_), color);
}

}  // namespace zentrova::shell
