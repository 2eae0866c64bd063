/*
 * A round add/close button that paints itself: a soft shadow, a disc blended from the theme's
 * primary colour towards kCloseColor, rotated by turns_, and an icon that shrinks out while the
 * next one grows in. setOpenSheets is the one place the look changes. It sets the targets and then
 * either jumps to them or starts a single QVariantAnimation that moves closeMix_, turns_ and swap_
 * from their current values, so a new count during an animation carries on from the look on
 * screen. Clicks go to onTap_ through kit::invokeSafely, and Tab is first offered to onTabAway_.
 */
#include "core/shell/shell_add_button.h"

#include <QPainter>
#include <QVariantAnimation>

#include "core/kit/kit_style.h"
#include "core/shell/shell_icons.h"

namespace zentrova::shell {

namespace {
// Blends each channel linearly and rounds with +0.5: t = 0 gives a and t = 1 gives b. For example,
// red 200 towards 100 at t = 0.25 gives 175.5, which becomes 175. Alpha is not carried over, so
// the result is opaque.
QColor mix(const QColor& a, const QColor& b, qreal t) {
  auto lerp = [t](int x, int y) { return static_cast<int>(x + (y - x) * t + 0.5); };
  return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()));
}
}  // namespace

ShellAddButton::ShellAddButton(QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("shellAddButton"));
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  // 56 + 2 × 10 = 76 px square, so the shadow margin is part of the widget.
  setFixedSize(sizeHint());
  setAccessibleName(QStringLiteral("Ekle"));
  QObject::connect(this, &QAbstractButton::clicked, this, [this] { kit::invokeSafely(onTap_, "add button"); });
}

bool ShellAddButton::isAnimating() const {
  return animation_ && animation_->state() == QAbstractAnimation::Running;
}

void ShellAddButton::setOpenSheets(int count, bool animate) {
  // Negative counts clamp to 0. An unchanged count returns early, so a running animation is not
  // restarted.
  count = std::max(0, count);
  if (count == count_) return;
  // Taken before count_ changes so the icon swap can be detected.
  const NavIcon before = icon();
  count_ = count;
  setAccessibleName(showsClose() ? QStringLiteral("Kapat") : QStringLiteral("Ekle"));
  const qreal fromMix = closeMix_, toMix = showsClose() ? 1.0 : 0.0;
  const qreal fromTurns = turns_, toTurns = targetTurns();
  // True only when crossing between 0 and a positive count. Going from 1 to 2 keeps Close, so
  // swap_ is left as it is and only the turn moves from 0.5 to 1.0.
  const bool swapping = before != icon();
  if (swapping) {
    previousIcon_ = before;
    // Restarts the swap: the old icon at full size, the new one at zero.
    swap_ = 0;
  }
  // Stopping the old animation keeps its valueChanged from writing the fields again. Its deletion
  // is deferred.
  if (animation_) {
    animation_->stop();
    animation_->deleteLater();
    animation_ = nullptr;
  }
  // When the change is not animated or the button is hidden, it jumps straight to the targets and
  // settles the swap.
  if (!animate || !isVisible()) {
    closeMix_ = toMix;
    turns_ = toTurns;
    swap_ = 1;
    update();
    return;
  }
  // 0 after a swap. Otherwise it is wherever an interrupted swap stood, and it finishes from there
  // to 1.
  const qreal fromSwap = swap_;
  auto* animation = new QVariantAnimation(this);
  animation_ = animation;
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  animation->setDuration(kAnimationMs);
  animation->setEasingCurve(kit::easeInOut());
  QObject::connect(animation, &QVariantAnimation::valueChanged, this,
                   [this, fromMix, toMix, fromTurns, toTurns, fromSwap](const QVariant& v) {
                     const qreal t = v.toReal();
                     closeMix_ = fromMix + (toMix - fromMix) * t;
                     turns_ = fromTurns + (toTurns - fromTurns) * t;
                     swap_ = fromSwap + (1.0 - fromSwap) * t;
                     update();
                   });
  // Clears animation_ only if no newer animation has replaced this one.
  QObject::connect(animation, &QVariantAnimation::finished, this, [this, animation] {
    if (animation_ == animation) animation_ = nullptr;
    animation->deleteLater();
  });
  animation->start();
}

void ShellAddButton::placeCentreAt(const QPoint& centre) {
  // For example, a centre of (200, 16) on the 76 px widget moves it to (162, -22), so the widget
  // reaches above its parent's point.
  move(centre.x() - width() / 2, centre.y() - height() / 2);
}

bool ShellAddButton::hitButton(const QPoint& pos) const {
  const QPointF d = QPointF(pos) - QRectF(rect()).center();
  // Only the 28 px radius circle responds, not the shadow margin or the corners.
  return d.x() * d.x() + d.y() * d.y() <= (kDiameter / 2.0) * (kDiameter / 2.0);
}

void ShellAddButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = QRectF(rect()).center();
  const qreal radius = kDiameter / 2.0;

  // Shadow: black at 25 %, 3 px down, blurred over about 8 px.
  p.setPen(Qt::NoPen);
  // Eight rings drawn from outermost to innermost, each 0.6 px wider per step and 3 px lower.
  // Alpha rises from 1 at i = 8 to 14 at i = 1, and the overlapping rings darken towards the disc.
  for (int i = 8; i >= 1; --i) {
    p.setBrush(QColor(0, 0, 0, static_cast<int>(64.0 * (1.0 - i / 9.0) / 4.0)));
    p.drawEllipse(centre + QPointF(0, 3), radius + i * 0.6, radius + i * 0.6);
  }

  p.translate(centre);
  // Rotates both disc and icon about the centre. Only the icon shows the turn, at 180° per open
  // sheet.
  p.rotate(turns_ * 360.0);
  const QColor primary = QColor::fromRgba(kit::schemeOf(this).primary);
  const QColor fill = mix(primary, QColor::fromRgba(kCloseColor), closeMix_);
  p.setBrush(fill);
  p.drawEllipse(QPointF(0, 0), radius, radius);
  if (isDown() || underMouse() || hasFocus()) {
    // Press lightens more (40) than hover or focus (24).
    p.setBrush(QColor(255, 255, 255, isDown() ? 40 : 24));
    p.drawEllipse(QPointF(0, 0), radius, radius);
  }

  // White on the red; on the primary, its own content colour (white but in dark themes).
  const QColor ink = mix(QColor::fromRgba(kit::schemeOf(this).onPrimary), Qt::white, closeMix_);
  // Scales about the translated origin, at up to 28 px. Near-zero scales are skipped.
  auto drawIcon = [&p, &ink](NavIcon which, qreal scale) {
    if (scale <= 0.01) return;
    const qreal s = 28.0 * scale;
    paintNavIcon(p, which, QRectF(-s / 2, -s / 2, s, s), ink);
  };
  // The previous icon shrinks as swap_ rises to 1. Once settled, only the current icon is drawn.
  if (swap_ < 1.0) drawIcon(previousIcon_, 1.0 - swap_);
  drawIcon(icon(), swap_);
}

bool ShellAddButton::focusNextPrevChild(bool next) {
  // onTabAway_ returning true takes the Tab; otherwise Qt's own focus chain runs.
  if (onTabAway_ && onTabAway_(next)) return true;
  return QAbstractButton::focusNextPrevChild(next);
}

}  // namespace zentrova::shell
