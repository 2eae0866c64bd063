#pragma once

#include <QListView>
#include <functional>

namespace zentrova {

// A list of painted tiles (a delegate draws each row): no selection, no frame, per-pixel
// scrolling, hover tracking, one Tab stop. Enter opens the current row (`open`), Delete asks to remove it
// (`remove`); what they throw stays inside.
class TileListView : public QListView {
 public:
  std::function<void(int row)> open;
  std::function<void(int row)> remove;

  explicit TileListView(QWidget* parent = nullptr, const QString& name = {});
};

// A plain list of painted rows for a sheet: no frame, no selection, per-pixel scrolling, hover
// tracking and no ground of its own (the sheet's shows through).
QListView* plainListView(QWidget* parent);

}  // namespace zentrova
