#include "core/overlays/modal_sheet.h"

#include <QChildEvent>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "core/kit/kit_style.h"
#include "core/overlays/sheet_header.h"
#include "core/overlays/sheet_visibility.h"
#include "core/overlays/typed_work.h"

namespace zentrova {

namespace {
constexpr int kCornerRadius = 28;
constexpr int kHandleArea = 24;

// The part of a SheetBody that scrolls. With wrapping text it has no least height of its own:
// a wrapping label's least size is that of a narrow column, far taller than at the sheet's
// width, and the scroll area takes the height for the width instead.
class SheetMiddle : public QWidget {
 public:
  QSize minimumSizeHint() const override {
    if (layout() && layout()->hasHeightForWidth()) return {0, 0};
    return QWidget::minimumSizeHint();
  }
};

QVBoxLayout* stackIn(QWidget* box, int spacing) {
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

int heightAt(const QWidget* w, int width) {
  return w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
}
}  // namespace

SheetBody::SheetBody(int spacing, QWidget* parent) : QWidget(parent) {
  QVBoxLayout* column = stackIn(this, spacing);
  topBox_ = new QWidget(this);
  top_ = stackIn(topBox_, spacing);
  middleBox_ = new SheetMiddle;
  middle_ = stackIn(middleBox_, spacing);
  scroll_ = overlayScroll(this, middleBox_);
  // Given what is left between the top and the foot, however little.
  scroll_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  keepFocusInView(scroll_);
  footBox_ = new QWidget(this);
  foot_ = stackIn(footBox_, spacing);
  column->addWidget(topBox_);
  column->addWidget(scroll_, 1);
  column->addWidget(footBox_);
  middleBox_->installEventFilter(this);
  topBox_->installEventFilter(this);
  footBox_->installEventFilter(this);
}

void SheetBody::syncParts() const {
  // An empty top or foot takes no room, nor the gap after it.
  for (QWidget* box : {topBox_, footBox_}) box->setVisible(box->layout()->count() > 0);
  scroll_->setVisible(middle_->count() > 0);
}

namespace {
// Qt shows a widget put into a shown layout only from a queued call a turn later, and until
// then the layout measures and places it as if it were not there.
void showPending(QLayout* layout) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (QLayout* inner = item->layout()) showPending(inner);
    if (QWidget* w = item->widget(); w && w->isHidden() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
      w->show();
  }
}
}  // namespace

void SheetBody::settle() const {
  syncParts();
  if (!isVisible()) return;  // shown with the sheet, all at once
  for (QWidget* box : {topBox_, middleBox_, footBox_}) {
    showPending(box->layout());
    // Tells the column of the part's new height now, not when the part's layout has its turn.
    box->layout()->activate();
  }
}

int SheetBody::naturalHeight(int width) const {
  settle();
  int height = 0;
  int parts = 0;
  for (const QWidget* box : {topBox_, footBox_})
    if (!box->isHidden()) {
      height += heightAt(box, width);
      ++parts;
    }
  if (middle_->count() > 0) {
    // Measured beside a scroll bar: a bar shown once narrows the column, which may then wrap
    // to a line more than at the full width and keep the bar for good.
    height += heightAt(middleBox_, std::max(1, width - scroll_->verticalScrollBar()->sizeHint().width()));
    ++parts;
  }
  const QMargins margins = layout()->contentsMargins();
  return height + layout()->spacing() * std::max(0, parts - 1) + margins.top() + margins.bottom();
}

QRect SheetBody::footAction() const {
  if (footBox_->isHidden()) return {};
  for (int i = foot_->count() - 1; i >= 0; --i)
    if (const QWidget* w = foot_->itemAt(i)->widget(); w && w->isVisible())
      return QRect(w->mapTo(window(), QPoint(0, 0)), w->size());
  return {};
}

bool SheetBody::eventFilter(QObject* watched, QEvent* event) {
  // What scrolls changed its height: the sheet fits itself to it again.
  if (watched == middleBox_ && event->type() == QEvent::LayoutRequest)
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
  // A hidden part's layout asks for nothing: a widget put into it has the sheet measured again,
  // which shows the part. Not shown here: the widget is halfway through its reparenting, and a
  // part shown now leaves it hidden for good.
  if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType())
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
  if ((watched == topBox_ || watched == footBox_) &&
      (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ChildRemoved))
    syncParts();
  return QWidget::eventFilter(watched, event);
}

// The sheet's raised surface; it also carries the swipe that closes the sheet.
class ModalSheet::Surface : public QWidget {
 public:
  Surface(ModalSheet* sheet, bool handle) : QWidget(sheet), sheet_(sheet), handle_(handle) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const QRectF r = rect();
    QPainterPath path;
    path.moveTo(r.left(), r.bottom() + 1);
    path.lineTo(r.left(), r.top() + kCornerRadius);
    path.arcTo(QRectF(r.left(), r.top(), 2 * kCornerRadius, 2 * kCornerRadius), 180, -90);
    path.lineTo(r.right() + 1 - kCornerRadius, r.top());
    path.arcTo(QRectF(r.right() + 1 - 2 * kCornerRadius, r.top(), 2 * kCornerRadius, 2 * kCornerRadius), 90, -90);
    path.lineTo(r.right() + 1, r.bottom() + 1);
    path.closeSubpath();
    QPainter p(this);
    const kit::KitColors c = kit::paintSurface(p, this, path);
    if (handle_) {
      p.setPen(Qt::NoPen);
      p.setBrush(kit::withAlpha(c.scheme->onSurfaceVariant, 0.4));
      p.drawRoundedRect(QRectF((width() - 32) / 2.0, 12, 32, 4), 2, 2);
    }
  }
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (event->button() != Qt::LeftButton || !sheet_->barrierDismissible()) return;
    pressY_ = event->globalPosition().y();
    lastY_ = pressY_;
    clock_.start();
    pressed_ = true;
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    event->accept();
    if (!pressed_) return;
    const qreal y = event->globalPosition().y();
    const qreal dt = std::max<qint64>(1, clock_.restart());
    velocity_ = (y - lastY_) / static_cast<qreal>(dt);
    lastY_ = y;
    sheet_->dragBy(static_cast<int>(y - pressY_));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (!pressed_) return;
    pressed_ = false;
    sheet_->endDrag(static_cast<int>(event->globalPosition().y() - pressY_), velocity_);
  }

 private:
  ModalSheet* sheet_;
  bool handle_;
  bool pressed_ = false;
  qreal pressY_ = 0;
  qreal lastY_ = 0;
  qreal velocity_ = 0;
  QElapsedTimer clock_;
};

ModalSheet::ModalSheet(QWidget* window, QWidget* content, const SheetOptions& options)
    : OverlayRoute(window), options_(options), content_(content) {
  setBarrierColor(QColor(0, 0, 0, static_cast<int>(255 * kBarrierOpacity)));
  setBarrierDismissible(options.dismissible);
  setExit(kExitMs, QEasingCurve(QEasingCurve::InCubic));

  surface_ = new Surface(this, options.dragHandle);
  auto* column = new QVBoxLayout(surface_);
  column->setContentsMargins(0, options.dragHandle ? kHandleArea : 12, 0, 0);
  column->setSpacing(0);

  body_ = new QWidget;
  auto* bodyLayout = new QVBoxLayout(body_);
  bodyLayout->setContentsMargins(options.padding);
  bodyLayout->setSpacing(0);
  if (content_) bodyLayout->addWidget(content_);
  parts_ = dynamic_cast<SheetBody*>(content_);
  if (parts_) {
    // It scrolls its own middle, between a top and a foot that stay.
    body_->setParent(surface_);
    column->addWidget(body_);
    parts_->installEventFilter(this);
  } else {
    scroll_ = overlayScroll(surface_, body_);
    column->addWidget(scroll_);
  }
  body_->installEventFilter(this);
  if (options_.heightFraction > 0) {
    if (options_.minHeightFraction <= 0) options_.minHeightFraction = options_.heightFraction;
    if (options_.maxHeightFraction <= 0) options_.maxHeightFraction = options_.heightFraction;
    options_.minHeightFraction = std::min(options_.minHeightFraction, options_.heightFraction);
    options_.maxHeightFraction = std::clamp(std::max(options_.maxHeightFraction, options_.heightFraction), 0.0, 1.0);
    fraction_ = options_.heightFraction;
  }
}

void ModalSheet::open() {
  if (options_.askBeforeDiscard) watchTypedWork(content_);
  present(kEnterMs, QEasingCurve(QEasingCurve::OutCubic));
  raiseAboveSheets(parentWidget());
  // After the content's own first turn, which may choose a field of its own.
  if (options_.focusFirstField)
    QTimer::singleShot(0, this, [this] { kit::invokeSafely([this] { focusFirstField(); }, "sheet focus"); });
}

bool ModalSheet::focusSkips(const QWidget* w) const {
  for (; w && w != this; w = w->parentWidget())
    if (dynamic_cast<const SheetHeader*>(w)) return true;
  return false;
}

bool ModalSheet::asksBeforeEscape() const { return options_.askBeforeDiscard && holdsTypedWork(content_); }

QRect ModalSheet::area() const {
  QRect r = OverlayRoute::area();
  r.setBottom(r.bottom() - sheetBottomInset(parentWidget()));
  return r;
}

QWidget* ModalSheet::surface() const { return surface_; }

QRect ModalSheet::keptClearOfMessages() const { return parts_ && isPresent() ? parts_->footAction() : QRect(); }

QRect ModalSheet::surfaceRect() const { return surface_->geometry(); }

void ModalSheet::layoutSurface(qreal progress) {
  const int w = std::min(width(), options_.maxWidth);
  const int gap = std::max(48, static_cast<int>(height() * 0.08));
  const int maxH = std::max(0, height() - gap);
  const int top = options_.dragHandle ? kHandleArea : 12;
  if (fraction_ > 0) {
    sheetHeight_ = static_cast<int>(std::lround(height() * fraction_));
  } else {
    const QMargins& pad = options_.padding;
    const int wanted = top + (parts_ ? pad.top() + pad.bottom() + parts_->naturalHeight(w - pad.left() - pad.right())
                                     : heightAt(body_, w));
    sheetHeight_ = std::min(wanted, maxH);
  }
  const int shown = static_cast<int>(std::lround(sheetHeight_ * progress));
  surface_->setGeometry((width() - w) / 2, height() - shown, w, sheetHeight_);
  // The parts take their share of the height now: a content that changed what it shows at an
  // unchanged height would otherwise keep the old shares until its layout has its turn.
  if (parts_ && parts_->isVisible()) {
    if (QLayout* l = surface_->layout()) l->activate();
    if (QLayout* l = body_->layout()) l->activate();
    parts_->layout()->activate();
  }
}

void ModalSheet::paintBelowSurface(QPainter& painter) {
  // A soft edge where the sheet meets the barrier.
  const QRect r = surface_->geometry();
  if (r.height() <= 0) return;
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = 1; i <= 6; ++i) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, static_cast<int>(10 * progress() / i)));
    painter.drawRoundedRect(QRectF(r).adjusted(-i, -i, i, 0), kCornerRadius + i, kCornerRadius + i);
  }
}

bool ModalSheet::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == body_ || (parts_ && watched == parts_)) && event->type() == QEvent::LayoutRequest && !dragging_)
    layoutSurface(progress());
  return OverlayRoute::eventFilter(watched, event);
}

void ModalSheet::dragBy(int dy) {
  if (!isPresent() || sheetHeight_ <= 0) return;
  if (!dragging_) dragStartHeight_ = sheetHeight_;
  dragging_ = true;
  if (fraction_ > 0 && height() > 0) {
    // Up to the upper bound the sheet grows and shrinks; below the lower one it goes down.
    const qreal h = height();
    const qreal wanted = dragStartHeight_ - dy;
    const qreal least = options_.minHeightFraction * h;
    if (wanted >= least) {
      fraction_ = std::min(wanted, options_.maxHeightFraction * h) / h;
      setProgress(1.0);
    } else {
      fraction_ = options_.minHeightFraction;
      setProgress(least > 0 ? wanted / least : 0.0);
    }
    return;
  }
  setProgress(1.0 - std::max(0, dy) / static_cast<qreal>(sheetHeight_));
}

void ModalSheet::dragGrip(int dy, qreal velocity) {
  dragBy(dy);
  endDrag(dy, velocity);
}

void ModalSheet::endDrag(int dy, qreal velocity) {
  if (!dragging_) return;
  dragging_ = false;
  if (!isPresent()) return;
  if (fraction_ > 0 && height() > 0) {
    const qreal least = options_.minHeightFraction * height();
    const qreal below = least - (dragStartHeight_ - dy);
    if (below <= 0) return;  // it stays where it was dragged
    if (below > least / 3 || velocity > 0.7) {
      pop();
      return;
    }
    animateTo(1.0, 200, QEasingCurve(QEasingCurve::OutCubic));
    return;
  }
  // Past a third of its height, or flung downwards: the swipe closes the sheet.
  if (dy > sheetHeight_ / 3 || velocity > 0.7) {
    pop();
    return;
  }
  animateTo(1.0, 200, QEasingCurve(QEasingCurve::OutCubic));
}

ModalSheet* openSheet(QWidget* parent, const SheetBuilder& build, SheetCallback onClosed, const SheetOptions& options) {
  ModalSheet* opened = nullptr;
  sheetVisibilityController().track(
      parent,
      [&](SheetVisibilityController::Done completion) {
        if (!parent) throw std::invalid_argument("Pencere açılamadı.");
        std::unique_ptr<QWidget> content(build ? build() : nullptr);
        if (!content) throw std::invalid_argument("Pencere açılamadı.");
        auto* sheet = new ModalSheet(parent->window(), content.release(), options);
        sheet->setResultHandler(std::move(completion));
        sheet->open();
        opened = sheet;
      },
      std::move(onClosed));
  return opened;
}

ModalSheet* openSheet(QWidget* parent, QWidget* content, SheetCallback onClosed, const SheetOptions& options) {
  auto owned = std::make_shared<std::unique_ptr<QWidget>>(content);
  return openSheet(
      parent, [owned]() -> QWidget* { return owned->release(); }, std::move(onClosed), options);
}

}  // namespace zentrova
