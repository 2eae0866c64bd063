/*
 * Draws a label's plain text on one line, cut with a trailing ellipsis to the contents width. It
 * shows the whole text as a tooltip only when the line was cut and the label has no tooltip of its
 * own.
 */
#include "core/kit/elided_line.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace zentrova {

ElidedLine::ElidedLine(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  // Ignored horizontally lets the layout give any width, even less than the text, which the zero
  // minimum width below allows.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLine::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(foregroundRole()));
  const QRect box = contentsRect();
  p.drawText(box, int(alignment()) | Qt::TextSingleLine, fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
}

bool ElidedLine::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    // This is the same width test the elision makes. Returning true consumes the tooltip event so
    // QLabel does not handle it.
    const bool cut = fontMetrics().horizontalAdvance(text()) > contentsRect().width();
    if (cut) QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
    else QToolTip::hideText();
    return true;
  }
  return QLabel::event(event);
}

}  // namespace zentrova
