#include "core/kit/elided_line.h"

#include <QPainter>

namespace zentrova {

ElidedLine::ElidedLine(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLine::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(foregroundRole()));
  const QRect box = contentsRect();
  p.drawText(box, int(alignment()) | Qt::TextSingleLine, fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
}

}  // namespace zentrova
