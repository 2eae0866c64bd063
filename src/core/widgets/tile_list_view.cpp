/*
 * A frameless list view of uniformly sized tiles with pixel scrolling and no selection, where
 * Enter and Delete on the current row run the open and remove callbacks.
 */
#include "core/widgets/tile_list_view.h"

#include <QKeyEvent>

#include "core/widgets/kit_style.h"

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
}

void TileListView::keyPressEvent(QKeyEvent* event) {
  const int row = currentIndex().row();
  if (row >= 0 && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    if (open) kit::invokeSafely([&] { open(row); }, "tile list key");
    // The handler returns even when no callback is set, so Enter and Delete on a row never reach
    // QListView.
    return;
  }
  if (row >= 0 && event->key() == Qt::Key_Delete) {
    if (remove) kit::invokeSafely([&] { remove(row); }, "tile list key");
    return;
  }
  QListView::keyPressEvent(event);
}

}  // namespace zentrova
