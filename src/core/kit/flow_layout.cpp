/*
 * Lays items out in rows. arrange() walks them in insertion order, puts each at its size hint and
 * starts a new row when the next item would pass the right edge. setGeometry() runs it to place
 * the items, and heightForWidth() runs the same walk without placing anything, so the height the
 * parent reserves matches the rows drawn. The destructor deletes every item still held, so added
 * items belong to the layout.
 */
#include "core/kit/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace zentrova {

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), hSpacing_(hSpacing), vSpacing_(vSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

// The rect's height is ignored by arrange, and apply=false leaves the items where they are.
int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
  QSize size;
  // Takes the largest single minimum, not a sum, because when space is short each item can take a
  // row of its own.
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
  // One line as wide as everything; the height follows the width given.
  int w = 0;
  int h = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize s = item->sizeHint();
    w += (w > 0 ? hSpacing_ : 0) + s.width();
    h = std::max(h, s.height());
  }
  const QMargins m = contentsMargins();
  return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

// Returns the height used, measured from rect's top with the bottom margin included. Example: area
// 100 wide, spacing 8, items 60×20. The first goes at x 0. The second would end at 128, so it
// drops to y 28, giving 48.
int FlowLayout::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize s = item->sizeHint();
    // area.right() is x+width-1, hence the +1. An item that is first in its row never wraps, so
    // one wider than the area keeps a row to itself and is narrowed to the area's width below.
    if (x > area.x() && x + s.width() > area.right() + 1) {
      x = area.x();
      y += lineHeight + vSpacing_;
      lineHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), QSize(std::min(s.width(), area.width()), s.height())));
    x += s.width() + hSpacing_;
    lineHeight = std::max(lineHeight, s.height());
  }
  return y + lineHeight - rect.y() + contentsMargins().bottom();
}

}  // namespace zentrova
