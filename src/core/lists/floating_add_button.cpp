#include "core/lists/floating_add_button.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>

#include "core/kit/kit_style.h"
#include "core/overlays/overlay_route.h"

namespace zentrova {

namespace {
constexpr int kShadow = 8;  // room for the shadow around the pill
constexpr int kHeight = 56;

// A scroll area's viewport margins are for its subclasses to set; the band kept clear of the
// button is one.
struct ViewportMargins : QAbstractScrollArea {
  static QMargins of(const QAbstractScrollArea* area) { return (area->*(&ViewportMargins::viewportMargins))(); }
  static void set(QAbstractScrollArea* area, const QMargins& margins) {
    void (QAbstractScrollArea::*setter)(const QMargins&) = &ViewportMargins::setViewportMargins;
    (area->*setter)(margins);
  }
};

}  // namespace

FloatingAddButton::FloatingAddButton(const QString& label, Glyph icon, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), onTap_(std::move(onTap)) {
  setText(label);
  setAccessibleName(label);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);  // a click leaves no focus ring behind
  setFixedSize(sizeHint());
  QObject::connect(this, &QAbstractButton::clicked, this, [this] { kit::invokeSafely(onTap_, "add button"); });
}

QSize FloatingAddButton::sizeHint() const {
  const QFontMetrics fm(kit::fontPx(font(), 14, 600));
  return {16 + 24 + 12 + fm.horizontalAdvance(text()) + 20 + 2 * kShadow, kHeight + 2 * kShadow};
}

QRect FloatingAddButton::pillRect() const { return rect().adjusted(kShadow, kShadow - 2, -kShadow, -kShadow - 2); }


void FloatingAddButton::attachTo(QWidget* page) {
  if (page_) page_->removeEventFilter(this);
  page_ = page;
  if (!page) return;
  setParent(page);
  page->installEventFilter(this);
  place();
  raiseOnPage();
  show();
}

void FloatingAddButton::raiseOnPage() {
  raise();
  // Routes of this window that share the button's parent go back above it, oldest first.
  for (OverlayRoute* route : OverlayRoute::presentRoutes(window()))
    if (route->parentWidget() == parentWidget()) route->raise();
  if (parentWidget() == window()) raiseAboveSheets(window());
}

void FloatingAddButton::sitBeside(QWidget* row) {
  if (row_) row_->removeEventFilter(this);
  row_ = row;
  if (row) {
    rowBase_ = row->contentsMargins();
    rowReserved_ = 0;
    row->installEventFilter(this);
  }
  place();
}

void FloatingAddButton::place() {
  if (!page_) return;
  // The pill, not the shadow around it, keeps the margins.
  const QRect pill = pillRect();
  int bottom = page_->height() - kMargin;  // where the pill ends
  beside_ = false;
  if (row_ && row_->isVisibleTo(page_)) {
    const QRect row(row_->mapTo(page_, QPoint(0, 0)), row_->size());
    // What the row needs without the room it gives the button, and that room, within the page
    // (the room given holds the row wider than the page once the page is too narrow for both).
    const int right = std::min(row.right(), page_->width() - 1 - kMargin);
    const int need = row_->minimumSizeHint().width() - rowReserved_;
    const int room = kMargin + pill.width() + kGap - (page_->width() - right - 1);
    beside_ = need + room <= right - row.left() + 1;
    bottom = beside_ ? page_->height() - kBesideMargin : row.top() - kGap;
  }
  move(page_->width() - kMargin - pill.right() - 1, bottom - pill.bottom() - 1);
  reserveRow();
  reserve();
}

void FloatingAddButton::reserveRow() {
  if (!row_) return;
  int room = 0;
  if (beside_ && !isHidden()) {
    const QRect row(row_->mapTo(page_, QPoint(0, 0)), row_->size());
    room = std::max(0, row.right() + 1 - (pillGeometry().left() - kGap));
  }
  // The room given never holds the page wider: the row's least width stays that of its
  // controls, and a page too narrow for both has the button above the row again.
  const int need = row_->minimumSizeHint().width() - rowReserved_;
  row_->setMinimumWidth(room > 0 ? need : 0);
  if (room == rowReserved_) return;
  rowReserved_ = room;
  row_->setContentsMargins(rowBase_ + QMargins(0, 0, room, 0));
}

void FloatingAddButton::keepClear(QWidget* area) {
  if (!area) return;
  // A table sets its own viewport margins (for its headers) and drops any other: a list held by
  // a stack is kept clear by the stack, which lays its pages out in what its margins leave.
  if (auto* view = qobject_cast<QAbstractItemView*>(area))
    if (auto* stack = qobject_cast<QStackedWidget*>(view->parentWidget())) area = stack;
  for (const Clear& c : clear_)
    if (c.area == area) return;
  const auto* scroll = qobject_cast<QAbstractScrollArea*>(area);
  clear_.push_back({area, scroll ? ViewportMargins::of(scroll) : area->contentsMargins(), 0});
  area->installEventFilter(this);
  reserve();
}

int FloatingAddButton::reservedIn(const QWidget* area) const {
  for (const Clear& c : clear_)
    if (c.area == area) return c.reserved;
  return 0;
}

void FloatingAddButton::reserve() {
  const bool shown = page_ && !isHidden();
  const QRect pill = pillGeometry().adjusted(-kGap, -kGap, kGap, kGap);
  for (Clear& c : clear_) {
    if (!c.area) continue;
    int depth = 0;
    if (shown && c.area->isVisibleTo(page_)) {
      const QRect area(c.area->mapTo(page_, QPoint(0, 0)), c.area->size());
      if (area.intersects(pill)) depth = std::max(0, area.bottom() - pill.top() + 1);
    }
    if (depth == c.reserved) continue;
    c.reserved = depth;
    const QMargins margins = c.base + QMargins(0, 0, 0, depth);
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(c.area.data()))
      ViewportMargins::set(scroll, margins);
    else
      c.area->setContentsMargins(margins);
  }
}

void FloatingAddButton::showEvent(QShowEvent* event) {
  QAbstractButton::showEvent(event);
  reserveRow();
  reserve();
}

void FloatingAddButton::hideEvent(QHideEvent* event) {
  QAbstractButton::hideEvent(event);
  reserveRow();
  reserve();
}

bool FloatingAddButton::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == page_ && (type == QEvent::Resize || type == QEvent::LayoutRequest)) {
    place();
  } else if (watched == row_ && (type == QEvent::Resize || type == QEvent::Move || type == QEvent::ShowToParent ||
                                 type == QEvent::HideToParent || type == QEvent::LayoutRequest)) {
    place();
  } else if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show || type == QEvent::Hide) {
    for (const Clear& c : clear_)
      if (c.area == watched) {
        reserve();
        break;
      }
  }
  return QAbstractButton::eventFilter(watched, event);
}

void FloatingAddButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const kit::KitColors c = kit::colorsOf(this);
  const QRectF pill = pillRect();
  constexpr qreal radius = 16;
  for (int i = 1; i <= kShadow; ++i) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, std::max(1, 18 - 2 * i)));
    p.drawRoundedRect(pill.adjusted(-i / 2.0, -i / 2.0 + 2, i / 2.0, i / 2.0 + 2), radius + i / 2.0, radius + i / 2.0);
  }
  QPainterPath shape;
  shape.addRoundedRect(pill, radius, radius);
  const QColor fill = QColor::fromRgba(c.scheme->primaryContainer);
  const QColor content = QColor::fromRgba(c.scheme->onPrimaryContainer);
  p.fillPath(shape, fill);
  if (isDown() || underMouse()) p.fillPath(shape, kit::withAlpha(content, isDown() ? 0.12 : 0.08));
  if (hasFocus()) {
    p.setPen(QPen(kit::withAlpha(content, 0.5), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(pill.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
  }
  paintGlyph(p, icon_, QRectF(pill.left() + 16, pill.center().y() - 12, 24, 24), content);
  p.setPen(content);
  p.setFont(kit::fontPx(font(), 14, 600));
  p.drawText(pill.adjusted(16 + 24 + 12, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}

}  // namespace zentrova
