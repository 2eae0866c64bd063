#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractButton;
class QScrollArea;
class QVariantAnimation;

namespace zentrova {

// A modal layer over a whole window: a barrier that dims what is below and a surface placed by
// the subclass (a bottom sheet, a side panel). Routes of a window stack in the order they
// open; popping one closes it with a result (an invalid QVariant means none) and plays its
// exit, after which it deletes itself.
class OverlayRoute : public QWidget {
 public:
  using ResultHandler = std::function<void(const QVariant&)>;

  ~OverlayRoute() override;

  // The route that holds `widget` (itself included), or none.
  static OverlayRoute* of(const QWidget* widget);
  // The newest route of the window that holds `widget` that has not been popped, or none.
  static OverlayRoute* topOf(const QWidget* widget);
  // Pops the route that holds `widget`; false when none does.
  static bool popNearest(const QWidget* widget, const QVariant& result = {});
  // Routes of `window` not yet popped, oldest first.
  static QList<OverlayRoute*> presentRoutes(const QWidget* window);

  // Open and not yet popped.
  bool isPresent() const { return present_; }
  // Closes the route with `result`; later calls do nothing.
  void pop(const QVariant& result = {});
  // Closes it with no result and takes it off screen at once, without the exit animation.
  void dismissNow();
  // Told once, when the route is popped or destroyed while open (then with no result).
  void setResultHandler(ResultHandler handler) { onResult_ = std::move(handler); }

  bool barrierDismissible() const { return dismissible_; }
  void setBarrierDismissible(bool dismissible) { dismissible_ = dismissible; }
  // The barrier at full strength; it fades with the route.
  void setBarrierColor(const QColor& color);
  // 0 while off screen, 1 when in place.
  qreal progress() const { return progress_; }
  bool isAnimating() const;
  // What Tab reaches inside the route, in order: its shown, enabled widgets that take Tab,
  // in the order of its widget tree.
  std::vector<QWidget*> tabStops() const;

 protected:
  explicit OverlayRoute(QWidget* window);

  // Shows the route above everything in its window and plays the entrance.
  void present(int durationMs, const QEasingCurve& curve);
  // Unless the keyboard is already inside: typing starts in the first text field, or else on
  // the first control that focusSkips() lets through. Called a turn after present(), once the
  // content had its own first turn.
  void focusFirstField();
  // Whether Esc asks before closing the route (it holds typed work).
  virtual bool asksBeforeEscape() const { return false; }
  // A control the keyboard should not start on (a tab bar and a scrolling frame never do).
  virtual bool focusSkips(const QWidget*) const { return false; }
  void setExit(int durationMs, const QEasingCurve& curve);
  void animateTo(qreal target, int durationMs, const QEasingCurve& curve, std::function<void()> done = {});
  void setProgress(qreal progress);

  // The part of the window the route covers (barrier included): all of it by default.
  virtual QRect area() const;
  // Places the surface for `progress`; called on every step and resize.
  virtual void layoutSurface(qreal progress) = 0;
  // The surface's area: presses elsewhere are on the barrier.
  virtual QRect surfaceRect() const = 0;
  // Paints under the surface, above the barrier (its shadow).
  virtual void paintBelowSurface(QPainter& painter);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend void closeWindowOverlays(QWidget* window);
  void finish(const QVariant& result);
  void escape();
  void endOpenerGuard();

  QPointer<QWidget> window_;
  QPointer<QWidget> previousFocus_;
  QColor barrier_{0, 0, 0, 138};
  bool dismissible_ = true;
  bool present_ = false;
  bool finished_ = false;
  bool barrierPressed_ = false;
  bool guardOpener_ = false;
  qreal progress_ = 0;
  int exitMs_ = 200;
  QEasingCurve exitCurve_{QEasingCurve::InCubic};
  QVariantAnimation* animation_ = nullptr;
  std::function<void()> animationDone_;
  ResultHandler onResult_;
};

// The height at the bottom of `window` that sheets leave free (the narrow shell's bottom bar
// with its add button, which stay above a sheet's barrier); 0 gives sheets the whole window.
void setSheetBottomInset(QWidget* window, int height);
int sheetBottomInset(const QWidget* window);
// Marks a widget of the window that stays above sheets (the shell's add button): every sheet
// that opens raises it again.
void markAboveSheets(QWidget* widget);
void raiseAboveSheets(QWidget* window);

// Marks a button of the window (the shell's navigation) that a tap on a barrier over it still
// reaches: every route of the window closes, then the button is clicked.
void markReachableThroughBarrier(QAbstractButton* button);
// The shown, enabled marked button at `at` (window coordinates), or none.
QAbstractButton* buttonThroughBarrier(QWidget* window, const QPoint& at);

// Marks a widget floating over a window outside any route (a popup calendar) so that
// closeWindowOverlays takes it away with the routes.
void markWindowOverlay(QWidget* overlay);
// Takes every route and marked overlay of `window` off screen at once, newest first; the
// routes' openers hear that they closed without a result.
void closeWindowOverlays(QWidget* window);

// A field inside `scroll`'s widget that takes the keyboard (Tab walks a route's stops itself)
// scrolls whole into view, not only its caret (which is all ensureWidgetVisible keeps in view).
void keepFocusInView(QScrollArea* scroll);
// A frameless, see-through area that scrolls `content` up and down over the surface under it;
// not a Tab stop of its own: the keyboard goes to the fields, which it scrolls into view.
QScrollArea* overlayScroll(QWidget* parent, QWidget* content);

// Closes the sheet or panel that holds `from` with `result` (what its opener hears); false
// when none holds it.
inline bool closeSheet(const QWidget* from, const QVariant& result = {}) {
  return OverlayRoute::popNearest(from, result);
}

}  // namespace zentrova
