#include "core/lists/tile_list_view.h"

#include "core/lists/row_keys.h"

namespace zentrova {

TileListView::TileListView(QWidget* parent, const QString& name) : QListView(parent) {
  setObjectName(name);
  setUniformItemSizes(true);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setResizeMode(QListView::Adjust);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFrameShape(QFrame::NoFrame);
  setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  RowKeyActions keys;
  keys.open = [this](int row) {
    if (open) open(row);
  };
  keys.remove = [this](int row) {
    if (remove) remove(row);
  };
  installRowKeys(this, std::move(keys));
}

QListView* plainListView(QWidget* parent) {
  auto* view = new QListView(parent);
  view->setFrameShape(QFrame::NoFrame);
  view->setUniformItemSizes(true);
  view->setMouseTracking(true);
  view->setSelectionMode(QAbstractItemView::NoSelection);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  view->viewport()->setAutoFillBackground(false);
  return view;
}

}  // namespace zentrova
