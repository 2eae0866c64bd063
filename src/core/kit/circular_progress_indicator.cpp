/*
 * Draws an indeterminate spinner: a 16 ms timer that runs only between show and hide repaints it,
 * and each paint derives the arc from the time since construction, so no animation state is kept
 * between frames.
 */
#include "core/kit/circular_progress_indicator.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace zentrova {

namespace {
constexpr double kCycleMs = 1333.0;
constexpr double kStartOffsetMs = 420.0;  // the first frame already shows a real arc
}  // namespace

CircularProgressIndicator::CircularProgressIndicator(int size, qreal strokeWidth, QWidget* parent)
    : QWidget(parent), stroke_(strokeWidth) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TranslucentBackground);
  ticker_.setInterval(16);
  QObject::connect(&ticker_, &QTimer::timeout, this, [this] { update(); });
  clock_.start();
}

void CircularProgressIndicator::setColor(const QColor& color) {
  color_ = color;
  update();
}

void CircularProgressIndicator::showEvent(QShowEvent*) {
  ticker_.start();
}
void CircularProgressIndicator::hideEvent(QHideEvent*) {
  ticker_.stop();
}

void CircularProgressIndicator::paintEvent(QPaintEvent*) {
  const double t = static_cast<double>(clock_.elapsed()) + kStartOffsetMs;
  // The phase runs from 0 to 1 through each 1333 ms cycle; at 0.5 the cosine term gives a sweep of
  // 18 + 252 = 270 degrees, at 0 only 18.
  const double phase = std::fmod(t, kCycleMs) / kCycleMs;
  // The arc grows and shrinks once per cycle while the whole ring keeps turning.
  const double sweep = 18.0 + 252.0 * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * phase));
  const double start = std::fmod(t / kCycleMs * 300.0 + 130.0 * phase, 360.0);

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(color_.value_or(palette().color(QPalette::Highlight)));
  pen.setWidthF(stroke_);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  // The inset is half the pen plus one so the round caps stay inside the widget.
  const qreal inset = stroke_ / 2 + 1;
  const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  // Qt arc angles are in sixteenths of a degree, counterclockwise; the negated values draw
  // clockwise.
  painter.drawArc(ring, static_cast<int>(-start * 16), static_cast<int>(-sweep * 16));
}

}  // namespace zentrova
