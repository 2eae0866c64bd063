#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/kit/icons.h"

class QFrame;
class QHBoxLayout;
class QVBoxLayout;

namespace zentrova {

class KitButton;
class TableColumns;

// A list beside its side panel. The panel stands beside the list while the table keeps its
// least width (every column, names at their least) beside it; otherwise the panel opens over
// the list's right edge, the list ending where it starts and scrolling sideways to its last
// columns, so that none is out of reach. A button in the page header
// (`toggle()`) opens and closes it in both places: over the list it is never more than one
// click away, and beside it whoever wants the names whole gives the list the panel's room.
// Both states are kept (`setOpenStore`, `setBesideStore`). The screen still shows and hides the
// panel itself (a narrow layout, a summary with nothing focused); this places what it shows.
class SidePanelHost : public QWidget {
 public:
  static constexpr int kSpacing = 16;

  explicit SidePanelHost(QWidget* parent);

  // The list's column: the search, the chips, the table or tiles.
  QVBoxLayout* left() const { return left_; }
  // `panel` (a fixed width) placed by the least width of `columns`.
  void setPanel(QWidget* panel, TableColumns* columns);
  // The header button that opens and closes the panel, with the panel's name, while the
  // screen shows the panel. Without it, the panel opens over the list whenever its screen
  // shows it.
  KitButton* makeToggle(const QString& label, const QString& objectName);
  KitButton* toggle() const { return toggle_; }
  // Where the open state over the list is read from and written to.
  void setOpenStore(std::function<bool()> read, std::function<void(bool)> write);
  // Where whether it is closed beside the list is read from and written to.
  void setBesideStore(std::function<bool()> readClosed, std::function<void(bool)> writeClosed);
  // A panel the user asked for on one row (a summary): it stands beside the table while the
  // table holds its columns with the names given way down to their squeezed least.
  void setNamesGiveWay(bool giveWay);

  // The panel stands beside the list (when the screen shows it).
  bool beside() const { return beside_; }
  // Over the list: whether it is open.
  bool isOpen() const { return open_; }
  void setOpen(bool open);
  // Beside the list: whether the user closed it there.
  bool closedBeside() const { return closedBeside_; }
  void setClosedBeside(bool closed);
  // The frame the panel lies in, beside or over the list.
  QFrame* holder() const { return holder_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void place();
  bool panelWanted() const;
  int panelWidth() const;

  QWidget* leftWidget_;
  QVBoxLayout* left_;
  QFrame* holder_;
  QHBoxLayout* holderLayout_;
  QPointer<QWidget> panel_;
  QPointer<TableColumns> columns_;
  KitButton* toggle_ = nullptr;
  std::function<void(bool)> writeOpen_;
  std::function<void(bool)> writeClosedBeside_;
  bool beside_ = true;
  bool open_ = false;
  bool closedBeside_ = false;
  bool namesGiveWay_ = false;
  bool placing_ = false;
};

}  // namespace zentrova
