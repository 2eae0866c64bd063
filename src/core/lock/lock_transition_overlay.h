#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace zentrova {

// The short cover over the whole window while the lock closes or opens: the window blurs
// and darkens, a lock badge pops up, a pale circle grows from the centre until it fills the
// window, the caller's change happens under it, and the cover fades away. Pointer events
// pass through it. It lives until its end and then deletes itself.
class LockTransitionOverlay : public QWidget {
 public:
  // Called once the window is covered; the cover stays until `release` is called (the
  // change has happened), at most kMaxHoldMs.
  using Covered = std::function<void(std::function<void()> release)>;

  static constexpr int kBlurMs = 220;
  static constexpr int kPauseMs = 70;
  static constexpr int kRevealMs = 260;
  static constexpr int kSettleMs = 40;
  static constexpr int kFadeMs = 220;
  static constexpr int kMaxHoldMs = 10000;
  static constexpr QRgb kCoverColor = 0xFFF0FBF9;
  static constexpr QRgb kBrandColor = 0xFF0F766E;

  LockTransitionOverlay(QWidget* window, Covered covered, bool unlocking, std::function<void()> done);
  ~LockTransitionOverlay() override;

  // The three animations' values, 0 to 1.
  qreal blur() const { return blur_; }
  qreal reveal() const { return reveal_; }
  qreal fadeOut() const { return fade_; }
  bool iconClosed() const { return !unlocking_; }

  // The radius that reaches the corners of a w × h box at full reveal.
  static qreal revealRadius(qreal width, qreal height, qreal progress);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Phase { Blur, Pause, Reveal, Held, Settle, Fade, Done };
  void tick();
  void enter(Phase phase);
  void grabBackground();

  QPointer<QWidget> window_;
  Covered covered_;
  bool unlocking_;
  std::function<void()> done_;
  QTimer ticker_;
  QElapsedTimer phaseClock_;
  QElapsedTimer badgeClock_;
  Phase phase_ = Phase::Blur;
  qreal blur_ = 0;
  qreal reveal_ = 0;
  qreal fade_ = 0;
  bool released_ = false;
  QPixmap blurred_;
};

// Plays the transition over `from`'s window. `covered` runs once the window is fully
// covered and calls its `release` when the change is done; `done` runs after the cover has
// gone. Nothing plays without a window: `covered` then runs at once.
LockTransitionOverlay* playLockTransition(QWidget* from, LockTransitionOverlay::Covered covered, bool unlocking,
                                          std::function<void()> done = {});

}  // namespace zentrova
