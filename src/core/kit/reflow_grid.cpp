/*
 * ReflowGrid keeps its tiles in insertion order and lays them row by row into a QGridLayout with
 * equally stretched columns. resizeEvent recomputes the column count and re-places the tiles only
 * when it changes; reflow forces a re-place. BoxDirectionByWidth is a QObject child of its host.
 * It filters the host's resize and layout-request events and flips the box between a row and a
 * column.
 */
#include "core/kit/reflow_grid.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QResizeEvent>
#include <algorithm>

#include "core/kit/kit_style.h"

namespace zentrova {

ReflowGrid::ReflowGrid(int maxColumns, int spacing, QWidget* parent, std::function<int(const QWidget*)> need)
    : QWidget(parent),
      grid_(new QGridLayout(this)),
      maxColumns_(std::max(1, maxColumns)),
      spacing_(spacing),
      columns_(std::max(1, maxColumns)),
      need_(std::move(need)) {
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(spacing);
}

void ReflowGrid::addTile(QWidget* tile) {
  tile->setParent(this);
  // The grid decides the width; a tile's own minimum must not widen the page.
  tile->setMinimumWidth(0);
  tiles_.push_back(tile);
  place(columns_);
}

int ReflowGrid::columnsFor(int width) const {
  int widest = 0;
  for (const QWidget* tile : tiles_)
    if (!tile->isHidden()) widest = std::max(widest, need_ ? need_(tile) : tile->sizeHint().width());
  int columns = maxColumns_;
  while (columns > 1 && columns * widest + (columns - 1) * spacing_ > width) columns /= 2;
  return std::max(1, columns);
}

void ReflowGrid::reflow() {
  // A width of zero, before the first layout, is skipped.
  if (width() > 0) place(columnsFor(width()));
}

void ReflowGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int columns = columnsFor(event->size().width());
  if (columns != columns_) place(columns);
}

void ReflowGrid::place(int columns) {
  for (QWidget* tile : tiles_) grid_->removeWidget(tile);
  // Stretch is cleared on every column that may have been used, so none stays stale when the count
  // drops.
  for (int c = 0; c < std::max(columns_, maxColumns_); ++c) grid_->setColumnStretch(c, 0);
  columns_ = columns;
  for (int c = 0; c < columns; ++c) grid_->setColumnStretch(c, 1);
  int i = 0;
  for (QWidget* tile : tiles_) {
    // Tile i goes to row i / columns and column i % columns, so 5 tiles in 2 columns fill rows 0
    // to 2, with one tile in the last row.
    grid_->addWidget(tile, i / columns, i % columns);
    ++i;
  }
}

BoxDirectionByWidth::BoxDirectionByWidth(QWidget* host, QBoxLayout* box, std::function<bool(int)> fitsInRow)
    : QObject(host), host_(host), box_(box), fitsInRow_(std::move(fitsInRow)) {
  host->setMinimumWidth(1);
  host->installEventFilter(this);
  update();
}

int BoxDirectionByWidth::leastRowWidth(const QBoxLayout* box) {
  int need = 0;
  int shown = 0;
  for (int i = 0; i < box->count(); ++i) {
    const QWidget* w = box->itemAt(i)->widget();
    if (!w || w->isHidden()) continue;
    // Each shown widget counts the larger of its minimum width and minimum size hint, plus spacing
    // before all but the first. Three 100 px widgets with spacing 8 give 316.
    need += std::max(w->minimumWidth(), w->minimumSizeHint().width()) + (shown++ > 0 ? box->spacing() : 0);
  }
  return need;
}

void BoxDirectionByWidth::update() {
  // A host that is hidden and at most one pixel wide has not been laid out, so its width says
  // nothing yet.
  if (host_->width() <= 1 && !host_->isVisible()) return;  // not laid out yet
  const auto direction = fitsInRow_(host_->width()) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  if (box_->direction() != direction) box_->setDirection(direction);
}

bool BoxDirectionByWidth::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
    kit::invokeSafely([this] { update(); }, "box direction");
  return QObject::eventFilter(watched, event);
}

}  // namespace zentrova
