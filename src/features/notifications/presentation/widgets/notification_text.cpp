/*
 * Makes the plain-text labels at a pixel size used across the notification screens, and paints
 * ElidingLabel as one left-aligned line cut with an ellipsis at its contents width.
 */
#include "features/notifications/presentation/widgets/notification_text.h"

#include <QPainter>

#include "core/kit/kit_style.h"

namespace zentrova {

QLabel* notificationText(const QString& value, QWidget* parent, qreal px, int weight, bool grey) {
  auto* l = new QLabel(value, parent);
  l->setTextFormat(Qt::PlainText);
  l->setFont(kit::fontPx(l->font(), px, weight));
  if (grey) l->setForegroundRole(QPalette::PlaceholderText);
  return l;
}

void ElidingLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The pen follows the foreground role, so a grey label keeps the placeholder colour.
  p.setPen(palette().color(foregroundRole()));
  p.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter,
             fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
}

}  // namespace zentrova
