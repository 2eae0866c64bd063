#pragma once

#include <QColor>
#include <QRectF>

#include "core/shell/nav_item.h"

class QPainter;

namespace zentrova::shell {

// Draws the icon filling `box` in `color`, sharp at the painter's pixel ratio.
void paintNavIcon(QPainter& painter, NavIcon icon, const QRectF& box, const QColor& color);

}  // namespace zentrova::shell
