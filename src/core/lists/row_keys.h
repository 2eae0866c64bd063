#pragma once

#include <QPoint>
#include <functional>

class QAbstractItemView;

namespace zentrova {

// What the keys do to the current row of a list or table; an action left empty leaves its key
// to the view.
struct RowKeyActions {
  std::function<void(int row)> open;    // Enter
  std::function<void(int row)> toggle;  // Space: ticks or unticks the row
  std::function<void(int row)> remove;  // Delete
  // The menu key and Shift+F10, at the row; with `rightClickMenu`, a right click too.
  std::function<void(int row, const QPoint& globalAt)> menu;
  bool rightClickMenu = false;
};

// The keyboard rule of every list: the list is one Tab stop (Tab leaves it, the arrow keys move
// inside), it starts on its first row when the keyboard brings the focus in, and the keys above
// act on the current row. What an action throws stays inside.
void installRowKeys(QAbstractItemView* view, RowKeyActions actions);

}  // namespace zentrova
