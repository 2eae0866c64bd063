#include "core/lock/lock_transition_overlay.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "core/kit/icons.h"
#include "core/kit/kit_style.h"

namespace zentrova {

namespace {
constexpr int kFrameMs = 16;
constexpr int kBadge = 56;
constexpr int kBadgeIcon = 26;
constexpr int kBadgePopMs = 160;
// The blur is drawn from a copy this many times smaller, scaled back up smoothly.
constexpr int kBlurDownscale = 10;
}  // namespace

LockTransitionOverlay::LockTransitionOverlay(QWidget* window, Covered covered, bool unlocking,
                                             std::function<void()> done)
    : QWidget(window), window_(window), covered_(std::move(covered)), unlocking_(unlocking), done_(std::move(done)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(window->rect());
  window->installEventFilter(this);
  grabBackground();
  raise();
  show();
  ticker_.setInterval(kFrameMs);
  ticker_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker_, &QTimer::timeout, this, [this] { tick(); });
  badgeClock_.invalidate();
  enter(Phase::Blur);
  ticker_.start();
}

LockTransitionOverlay::~LockTransitionOverlay() {
  if (window_) window_->removeEventFilter(this);
}

qreal LockTransitionOverlay::revealRadius(qreal width, qreal height, qreal progress) {
  return std::sqrt(width * width + height * height) / 2.0 * progress;
}

void LockTransitionOverlay::grabBackground() {
  if (!window_) return;
  // What lies below, without this cover itself.
  const bool wasVisible = isVisible();
  if (wasVisible) hide();
  const QPixmap shot = window_->grab();
  if (wasVisible) show();
  if (shot.isNull()) return;
  const QSize small(std::max(1, shot.width() / kBlurDownscale), std::max(1, shot.height() / kBlurDownscale));
  const QImage reduced = shot.toImage().scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  blurred_ = QPixmap::fromImage(
      reduced.scaled(window_->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void LockTransitionOverlay::enter(Phase phase) {
  phase_ = phase;
  phaseClock_.start();
  if (phase == Phase::Held) {
    QPointer<LockTransitionOverlay> self(this);
    auto release = [self] {
      if (self) self->released_ = true;
    };
    if (covered_) {
      kit::invokeSafely([&] { covered_(release); }, "lock transition");
    } else {
      released_ = true;
    }
  }
  if (phase == Phase::Fade) grabBackground();
}

void LockTransitionOverlay::tick() {
  const qreal elapsed = static_cast<qreal>(phaseClock_.elapsed());
  auto progress = [elapsed](int duration) { return std::clamp(elapsed / duration, 0.0, 1.0); };
  switch (phase_) {
    case Phase::Blur:
      blur_ = progress(kBlurMs);
      if (blur_ > 0.25 && !badgeClock_.isValid()) badgeClock_.start();
      if (blur_ >= 1) enter(Phase::Pause);
      break;
    case Phase::Pause:
      if (elapsed >= kPauseMs) enter(Phase::Reveal);
      break;
    case Phase::Reveal:
      reveal_ = progress(kRevealMs);
      if (reveal_ >= 1) enter(Phase::Held);
      break;
    case Phase::Held:
      if (released_ || elapsed >= kMaxHoldMs) enter(Phase::Settle);
      break;
    case Phase::Settle:
      if (elapsed >= kSettleMs) enter(Phase::Fade);
      break;
    case Phase::Fade:
      fade_ = progress(kFadeMs);
      if (fade_ >= 1) {
        phase_ = Phase::Done;
        ticker_.stop();
        hide();
        auto done = std::move(done_);
        deleteLater();
        if (done) kit::invokeSafely(done, "lock transition end");
        return;
      }
      break;
    case Phase::Done:
      return;
  }
  raise();
  update();
}

void LockTransitionOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setOpacity(1.0 - fade_);
  const QRectF area = rect();

  // 1. The window behind, blurred and darkened as the blur grows.
  if (blur_ > 0 && !blurred_.isNull()) {
    p.save();
    p.setOpacity((1.0 - fade_) * blur_);
    p.drawPixmap(rect(), blurred_);
    p.restore();
  }
  p.fillRect(area, QColor(0, 0, 0, static_cast<int>(255 * 0.35 * blur_)));

  // 2. The pale circle from the centre.
  if (reveal_ > 0) {
    const qreal radius = revealRadius(area.width(), area.height(), reveal_);
    QPainterPath circle;
    circle.addEllipse(area.center(), radius, radius);
    p.fillPath(circle, QColor::fromRgba(kCoverColor));
  }

  // 3. The lock badge, fading while the circle grows.
  if (blur_ > 0.25) {
    const qreal pop = badgeClock_.isValid() ? std::clamp(badgeClock_.elapsed() / qreal(kBadgePopMs), 0.0, 1.0) : 1.0;
    const qreal scale = QEasingCurve(QEasingCurve::OutBack).valueForProgress(pop) * blur_;
    const qreal opacity = std::clamp(1.0 - reveal_, 0.0, 1.0);
    if (opacity > 0 && scale > 0) {
      p.save();
      p.setOpacity((1.0 - fade_) * opacity);
      p.translate(area.center());
      p.scale(scale, scale);
      p.setPen(Qt::NoPen);
      for (int i = 1; i <= 8; ++i) {
        p.setBrush(QColor(0, 0, 0, 8));
        p.drawEllipse(QPointF(0, 3), kBadge / 2.0 + i, kBadge / 2.0 + i);
      }
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(0, 0), kBadge / 2.0, kBadge / 2.0);
      paintGlyph(p, iconClosed() ? Glyph::Lock : Glyph::LockOpen,
                 QRectF(-kBadgeIcon / 2.0, -kBadgeIcon / 2.0, kBadgeIcon, kBadgeIcon), QColor::fromRgba(kBrandColor));
      p.restore();
    }
  }
}

bool LockTransitionOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    if (event->type() == QEvent::Resize) setGeometry(window_->rect());
    // Anything added to the window meanwhile (a page, a snack bar) stays below the cover.
    if (event->type() == QEvent::ChildAdded) raise();
  }
  return QWidget::eventFilter(watched, event);
}

LockTransitionOverlay* playLockTransition(QWidget* from, LockTransitionOverlay::Covered covered, bool unlocking,
                                          std::function<void()> done) {
  QWidget* window = from ? from->window() : nullptr;
  if (!window) {
    if (covered) covered([] {});
    if (done) done();
    return nullptr;
  }
  return new LockTransitionOverlay(window, std::move(covered), unlocking, std::move(done));
}

}  // namespace zentrova
