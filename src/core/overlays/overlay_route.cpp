/*
 * Gives each in-window overlay its shared behaviour: a child widget covering its window with a
 * dimming barrier, whose surface a subclass places at a progress from 0 to 1 that an animation
 * drives. A process-wide list of live routes, in opening order, lets the static helpers find the
 * route that holds a widget, the topmost present route over a window, and the routes to close.
 * present() opens a route once; pop() or dismissNow() closes it; finish() delivers the result
 * exactly once, whether the route was popped or destroyed. Tab and Escape stay inside the route,
 * and window-level helpers tag widgets through dynamic properties so that barrier taps, stacking
 * and closing can treat those widgets specially.
 */
#include "core/overlays/overlay_route.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVariantAnimation>
#include <algorithm>
#include <vector>

#include "core/kit/kit_style.h"
#include "core/overlays/typed_work.h"

namespace zentrova {

namespace {

// Every route alive, in the order they opened.
std::vector<OverlayRoute*>& allRoutes() {
  // Routes add themselves in the constructor and erase themselves in the destructor, so the list
  // holds only live routes.
  static std::vector<OverlayRoute*> routes;
  return routes;
}

// A widget with a focus proxy hands its focus on, so it is left out; the proxy is collected on its
// own if it is a descendant.
bool canTakeTabFocus(const QWidget* w) {
  return w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

// Depth-first in child order: each widget comes before its children, and a hidden child or a
// separate window is skipped together with everything below it.
void collectTabStops(const QWidget* parent, std::vector<QWidget*>& out) {
  QObjectList children = parent->children();
  // A tab widget holds its pages before its tab bar; the bar stands above them, so it comes first.
  if (const auto* tabs = qobject_cast<const QTabWidget*>(parent))
    if (QTabBar* bar = tabs->tabBar(); bar && children.removeOne(bar)) children.prepend(bar);
  for (QObject* o : children) {
    auto* child = qobject_cast<QWidget*>(o);
    if (!child || child->isWindow() || child->isHidden()) continue;
    if (canTakeTabFocus(child)) out.push_back(child);
    collectTabStops(child, out);
  }
}

}  // namespace

// As a child of its window it can cover the window; the filter installed here keeps its geometry
// in step with the window's size and inset.
OverlayRoute::OverlayRoute(QWidget* window) : QWidget(window), window_(window) {
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  allRoutes().push_back(this);
  if (window) {
    setGeometry(window->rect());
    window->installEventFilter(this);
  }
  // Stays hidden until present().
  hide();
}

// The app-wide guard filter is removed first so that it never outlives the route. Erasing the
// route keeps lookups from returning it.
OverlayRoute::~OverlayRoute() {
  endOpenerGuard();
  std::erase(allRoutes(), this);
  if (window_) window_->removeEventFilter(this);
  // Destroyed while open (its window went away): the opener still hears that it closed.
  if (!finished_) {
    // Cleared before the handler runs, so a topOf() call made inside the handler no longer finds
    // this route.
    present_ = false;
    finish(QVariant());
  }
}

// Walks up from `widget` and compares each ancestor against the registered routes, so only a live
// route matches. The cost is the depth times the number of routes.
OverlayRoute* OverlayRoute::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    for (OverlayRoute* r : allRoutes())
      if (r == w) return r;
  }
  return nullptr;
}

// For example, with a dialog opened over a sheet on the same window, the reverse scan returns the
// dialog.
OverlayRoute* OverlayRoute::topOf(const QWidget* widget) {
  if (!widget) return nullptr;
  const QWidget* window = widget->window();
  // A route is a child of its window, so a widget inside one already names the window.
  if (const OverlayRoute* inside = of(widget)) window = inside->window_;
  const auto& routes = allRoutes();
  for (auto it = routes.rbegin(); it != routes.rend(); ++it)
    if ((*it)->present_ && (*it)->window_ == window) return *it;
  return nullptr;
}

// Closes the route that encloses `widget`, even when another route lies above it.
bool OverlayRoute::popNearest(const QWidget* widget, const QVariant& result) {
  OverlayRoute* route = of(widget);
  if (!route || !route->present_) return false;
  route->pop(result);
  return true;
}

// In opening order, so the last entry is the topmost.
QList<OverlayRoute*> OverlayRoute::presentRoutes(const QWidget* window) {
  QList<OverlayRoute*> out;
  for (OverlayRoute* r : allRoutes())
    if (r->present_ && r->window_ == window) out.push_back(r);
  return out;
}

QRect OverlayRoute::area() const {
  return window_ ? window_->rect() : QRect();
}

void OverlayRoute::setBarrierColor(const QColor& color) {
  barrier_ = color;
  update();
}

bool OverlayRoute::isAnimating() const { return animation_ && animation_->state() == QAbstractAnimation::Running; }

// A route opens only once: after pop() or finish(), this does nothing. The previous focus is
// remembered only within the same window, and pop() gives it back.
void OverlayRoute::present(int durationMs, const QEasingCurve& curve) {
  if (present_ || finished_) return;
  present_ = true;
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus->window() == window()) previousFocus_ = focus;
  if (window_) setGeometry(area());
  raise();
  show();
  setProgress(0);
  // The route takes the keyboard from what is below; content may move it to a field.
  setFocus(Qt::PopupFocusReason);
  animateTo(1.0, durationMs, curve);
}

// Acts only for the topmost route, and not when focus is already inside it. A first pass takes the
// first editable text field. Failing that, a second pass takes the first stop that focusSkips()
// allows and that is not a tab bar or a scroll area.
void OverlayRoute::focusFirstField() {
  if (!isPresent() || topOf(this) != this) return;
  const QWidget* focus = window()->focusWidget();
  if (focus && focus != this && isAncestorOf(focus)) return;
  const auto textField = [](const QWidget* w) {
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
    return qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
  };
  const std::vector<QWidget*> stops = tabStops();
  QWidget* first = nullptr;
  for (QWidget* w : stops)
    if (textField(w)) {
      first = w;
      break;
    }
  for (auto it = stops.begin(); !first && it != stops.end(); ++it)
    if (!focusSkips(*it) && !qobject_cast<QTabBar*>(*it) && !qobject_cast<QScrollArea*>(*it)) first = *it;
  // As Tab would: a field that holds a value (an entry being edited) has it selected, so typing
  // replaces it.
  if (first) first->setFocus(Qt::TabFocusReason);
}

void OverlayRoute::setExit(int durationMs, const QEasingCurve& curve) {
  exitMs_ = durationMs;
  exitCurve_ = curve;
}

// The order matters. Clearing present_ first makes a repeated pop do nothing. Focus returns before
// the handler runs. The handler runs before the exit animation starts. The QPointer covers a
// handler that deletes the route.
void OverlayRoute::pop(const QVariant& result) {
  if (!present_) return;
  present_ = false;
  // What is below takes input again while this one leaves.
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  if (previousFocus_) previousFocus_->setFocus(Qt::PopupFocusReason);
  else if (hasFocus() || isAncestorOf(QApplication::focusWidget())) clearFocus();
  // A key pressed again while the route still shows leaving (a quick second Return on the
  // button that closed it) is not meant for the button that opened it: it would open it again.
  if (qobject_cast<QAbstractButton*>(previousFocus_.data()) && exitMs_ > 0) {
    guardOpener_ = true;
    qApp->installEventFilter(this);
  }
  QPointer<OverlayRoute> self(this);
  finish(result);
  if (!self) return;
  animateTo(0.0, exitMs_, exitCurve_, [self] {
    if (!self) return;
    self->endOpenerGuard();
    self->hide();
    self->deleteLater();
  });
}

// After pop(), the exit animation and its callback are dropped, so its deleteLater is not reached
// a second time; the route hides at once.
void OverlayRoute::dismissNow() {
  QPointer<OverlayRoute> self(this);
  pop();
  if (!self) return;
  if (animation_) {
    animation_->stop();
    animation_->deleteLater();
    animation_ = nullptr;
  }
  animationDone_ = nullptr;
  endOpenerGuard();
  hide();
  deleteLater();
}

// The handler is moved out before the call, so a re-entrant finish() or a later pop() finds no
// handler to run again.
void OverlayRoute::finish(const QVariant& result) {
  if (finished_) return;
  finished_ = true;
  ResultHandler handler = std::move(onResult_);
  onResult_ = nullptr;
  if (handler) kit::invokeSafely([&] { handler(result); }, "route result");
}

// Replaces a running animation and starts from the current progress. For example, a pop at
// progress 0.6 during the enter animation exits from 0.6. The previous done callback is
// overwritten and never runs.
void OverlayRoute::animateTo(qreal target, int durationMs, const QEasingCurve& curve, std::function<void()> done) {
  if (animation_) {
    animation_->stop();
    animation_->deleteLater();
    animation_ = nullptr;
  }
  animationDone_ = std::move(done);
  // Adding 1 to both sides avoids qFuzzyCompare's failure at zero, so a target of 0 reached from 0
  // completes at once.
  if (durationMs <= 0 || qFuzzyCompare(progress_ + 1, target + 1)) {
    setProgress(target);
    if (auto cb = std::exchange(animationDone_, nullptr)) cb();
    return;
  }
  auto* anim = new QVariantAnimation(this);
  animation_ = anim;
  anim->setStartValue(progress_);
  anim->setEndValue(target);
  anim->setDuration(durationMs);
  anim->setEasingCurve(curve);
  QObject::connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setProgress(v.toReal()); });
  QObject::connect(anim, &QVariantAnimation::finished, this, [this, anim] {
    // Ignores an animation that is no longer the current one.
    if (animation_ != anim) return;
    animation_ = nullptr;
    anim->deleteLater();
    if (auto cb = std::exchange(animationDone_, nullptr)) cb();
  });
  anim->start();
}

void OverlayRoute::setProgress(qreal progress) {
  // Kept within 0 to 1 whatever value arrives.
  progress_ = std::clamp(progress, 0.0, 1.0);
  layoutSurface(progress_);
  update();
}

void OverlayRoute::paintBelowSurface(QPainter&) {}

void OverlayRoute::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QColor c = barrier_;
  // The barrier fades with the surface. An alpha of 0.54 at progress 0.5 paints about 0.27.
  c.setAlphaF(static_cast<float>(barrier_.alphaF() * progress_));
  p.fillRect(rect(), c);
  paintBelowSurface(p);
}

void OverlayRoute::mousePressEvent(QMouseEvent* event) {
  // Both the press and the release must land outside the surface, so a drag that starts on the
  // surface and ends on the barrier does not close the route.
  barrierPressed_ = event->button() == Qt::LeftButton && !surfaceRect().contains(event->position().toPoint());
  event->accept();
}

void OverlayRoute::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const bool onBarrier = barrierPressed_ && !surfaceRect().contains(at);
  barrierPressed_ = false;
  event->accept();
  if (!onBarrier || !dismissible_) return;
  QPointer<QAbstractButton> through = window_ ? buttonThroughBarrier(window_, mapTo(window_, at)) : nullptr;
  const QList<OverlayRoute*> open = presentRoutes(window_);
  // If any open layer is not dismissible, or no marked button lies under the tap, only this route
  // closes.
  if (!through || std::any_of(open.begin(), open.end(), [](const OverlayRoute* r) { return !r->dismissible_; }))
    return pop();
  // A tap on the navigation behind the barrier closes every layer and goes where it points.
  std::vector<QPointer<OverlayRoute>> routes(open.begin(), open.end());
  // Top down, with QPointers, because a pop may delete a route that is still to come in the loop.
  for (auto it = routes.rbegin(); it != routes.rend(); ++it)
    if (*it) (*it)->pop();
  if (through) through->click();
}

void OverlayRoute::keyPressEvent(QKeyEvent* event) {
  // Escape is accepted even when the route is not dismissible, so it never reaches the widgets
  // below.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // A held key closes one layer, not every layer below it too.
    if (dismissible_ && !event->isAutoRepeat()) escape();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void OverlayRoute::escape() {
  if (!asksBeforeEscape()) return pop();
  QPointer<OverlayRoute> self(this);
  // Closes only if the route still exists when the user confirms.
  askBeforeDiscarding(this, [self] {
    if (self) self->pop();
  });
}

void OverlayRoute::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutSurface(progress_);
}

std::vector<QWidget*> OverlayRoute::tabStops() const {
  std::vector<QWidget*> out;
  collectTabStops(this, out);
  return out;
}

bool OverlayRoute::focusNextPrevChild(bool next) {
  // Tab stays inside the route (what is below is behind the barrier) and walks the route's own
  // widgets in the order they stand, so a line added later is reached where it shows, however
  // many widgets the window's screens hold.
  const std::vector<QWidget*> stops = tabStops();
  // With no stops, focus still does not leave the route.
  if (stops.empty()) return true;
  const auto count = static_cast<std::ptrdiff_t>(stops.size());
  std::ptrdiff_t at = -1;
  // Walks up from the focus widget, so focus inside a compound widget maps to the stop that
  // contains it.
  for (const QWidget* w = window()->focusWidget(); w && w != this && at < 0; w = w->parentWidget())
    if (const auto it = std::find(stops.begin(), stops.end(), w); it != stops.end()) at = it - stops.begin();
  std::ptrdiff_t to = 0;
  if (at < 0) to = next ? 0 : count - 1;
  else to = (at + (next ? 1 : count - 1)) % count;
  stops[static_cast<std::size_t>(to)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void OverlayRoute::endOpenerGuard() {
  if (!guardOpener_) return;
  guardOpener_ = false;
  qApp->removeEventFilter(this);
}

bool OverlayRoute::eventFilter(QObject* watched, QEvent* event) {
  // Installed both on the window (resize tracking) and, during the guard, on the application.
  // Activation keys aimed at the opener or its descendants are swallowed.
  if (guardOpener_ && event->type() == QEvent::KeyPress && previousFocus_ &&
      (watched == previousFocus_ || previousFocus_->isAncestorOf(qobject_cast<QWidget*>(watched)))) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Space:
      case Qt::Key_Select:
        return true;
      default:
        break;
    }
  }
  // A dynamic property change can alter the bottom inset that area() uses.
  if (watched == window_ && (event->type() == QEvent::Resize || event->type() == QEvent::DynamicPropertyChange))
    setGeometry(area());
  return QWidget::eventFilter(watched, event);
}

namespace {
const char* const kThroughBarrier = "zentrovaThroughBarrier";
const char* const kWindowOverlay = "zentrovaWindowOverlay";
const char* const kSheetBottomInset = "zentrovaSheetBottomInset";
const char* const kAboveSheets = "zentrovaAboveSheets";
}  // namespace

void setSheetBottomInset(QWidget* window, int height) {
  // An unchanged value is not written, so no property change event makes the routes recompute
  // their geometry.
  if (!window || sheetBottomInset(window) == height) return;
  window->setProperty(kSheetBottomInset, height);
}

int sheetBottomInset(const QWidget* window) {
  // An unset property reads as 0.
  return window ? window->property(kSheetBottomInset).toInt() : 0;
}

void markReachableThroughBarrier(QAbstractButton* button) {
  if (button) button->setProperty(kThroughBarrier, true);
}

// Returns the first matching marked button in findChildren order.
QAbstractButton* buttonThroughBarrier(QWidget* window, const QPoint& at) {
  if (!window) return nullptr;
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!button->property(kThroughBarrier).toBool() || !button->isVisible() || !button->isEnabled()) continue;
    // Only where it shows: a button scrolled out of its list is not under the tap.
    if (button->visibleRegion().contains(button->mapFrom(window, at))) return button;
  }
  return nullptr;
}

void markAboveSheets(QWidget* widget) {
  if (widget) widget->setProperty(kAboveSheets, true);
}

void raiseAboveSheets(QWidget* window) {
  if (!window) return;
  // Direct children only. The marked widgets are raised in findChildren order, so the last one
  // raised ends up on top.
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->property(kAboveSheets).toBool() && child->isVisible()) child->raise();
}

QScrollArea* overlayScroll(QWidget* parent, QWidget* content) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  // The content's width follows the viewport. NoFocus keeps the scroll area itself out of the tab
  // stops.
  scroll->setWidgetResizable(true);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  scroll->setWidget(content);
  content->setAutoFillBackground(false);  // setWidget turned it on: the surface shows through
  return scroll;
}

void keepFocusInView(QScrollArea* scroll) {
  QObject::connect(qApp, &QApplication::focusChanged, scroll, [scroll](QWidget*, QWidget* now) {
    QWidget* content = scroll->widget();
    if (!now || !content || !content->isAncestorOf(now)) return;
    const QRect r(now->mapTo(content, QPoint(0, 0)), now->size());
    // The margins of half the size, plus 8 px vertically, bring the whole focused widget into view
    // with a little room below it. The connection lasts as long as the scroll area.
    scroll->ensureVisible(r.center().x(), r.center().y(), r.width() / 2, r.height() / 2 + 8);
  });
}

void markWindowOverlay(QWidget* overlay) {
  if (overlay) overlay->setProperty(kWindowOverlay, true);
}

void closeWindowOverlays(QWidget* window) {
  if (!window) return;
  std::vector<QPointer<OverlayRoute>> routes;
  for (OverlayRoute* r : allRoutes())
    if (r->window_ == window && r->isVisible()) routes.emplace_back(r);
  for (auto it = routes.rbegin(); it != routes.rend(); ++it)
    if (*it) (*it)->dismissNow();
  // Then the direct children marked as window overlays are hidden and deleted later.
  for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->property(kWindowOverlay).toBool()) continue;
    child->hide();
    child->deleteLater();
  }
}

}  // namespace zentrova
