#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

class QStyleOptionViewItem;

class QTableView;

namespace zentrova {

// How one column of a table takes its width.
struct TableColumn {
  enum class Fit {
    Fixed,    // exactly `width` pixels (tick boxes, action buttons)
    Content,  // as wide as its widest cell or its header: never elided
    Fill,     // names and notes: the only columns that may be elided
  };
  int column = 0;
  Fit fit = Fit::Content;
  // Fixed: the width. Fill: the least it keeps before an optional column is hidden (less when
  // its rows need less); it is offered up to twice that to show the rows in view whole.
  int width = 0;
  // 0: always shown. Otherwise the column is hidden when the width does not hold the table,
  // higher orders first.
  int dropOrder = 0;
  // An optional column that a side panel beside the table never pushes out (a status): the
  // panel gives way first.
  bool keptBesidePanel = false;
};

// The one rule for table widths: every column takes the width of its content, and only when
// the table is too narrow for all of them do the fill columns give up width, down to their
// least, before optional columns are hidden, least important first. Numbers and codes live in
// content columns, so they are never elided; when even the columns that are always shown do
// not fit, the table scrolls sideways rather than cut them. Fill columns are sized from the
// rows on the page (a long name far down an unpaged list does not take the width of the
// others); content columns from every row. The widths follow the viewport, the rows and the
// style.
class TableColumns : public QObject {
 public:
  // The cells of this many first rows are laid out at every sizing (a page holds fewer).
  static constexpr int kMeasuredRows = 100;
  // Past them, the texts of this many rows a turn are weighed glyph by glyph and the few widest
  // of each column laid out: a long unpaged table is measured whole without any one keystroke
  // paying for all of it.
  static constexpr int kWeighedPerTurn = 1000;
  static constexpr int kWeighedLaidOut = 4;

  TableColumns(QTableView* table, std::vector<TableColumn> columns);

  // Sizes the columns now (a resize does it at once, model changes on the next turn).
  void fit();
  // The width `column` needs to show its header and every measured cell whole (for a fill
  // column, the cells of the rows laid out at every sizing).
  int contentWidth(int column) const;
  // Whether every row has been measured since the rows last changed.
  bool measuredAll() const;
  // The least width that shows every column that is always shown (and those a side panel
  // never pushes out), names at their least.
  int leastWidth() const;
  // `side` stands beside the table in one row: it gives way (hides) while the table would
  // get less than its least width beside it, whenever either is resized or the panel is
  // shown, and comes back when there is room again unless its screen hid it meanwhile.
  void yieldSidePanel(QWidget* side, int spacing);
  // Whether the side panel is hidden for want of room (it comes back by itself).
  bool sidePanelYielded() const { return sideYielded_; }
  // The screen closed the panel while it had given way: it does not come back by itself.
  void sidePanelClosed() { sideYielded_ = false; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void schedule();
  void remeasure();
  void watchModel();
  void rowsChanged();
  void weighNext();
  void weighLater();
  int laidOutWidth(int column, int row, const QStyleOptionViewItem& option) const;
  QStyleOptionViewItem cellOption(int column) const;
  int slotOf(int column) const;

  QPointer<QTableView> table_;
  std::vector<TableColumn> columns_;
  std::vector<int> dropped_;
  void yieldSide(int tableWidth);

  QPointer<QObject> model_;
  QPointer<QWidget> side_;
  int sideSpacing_ = 0;
  bool sideYielded_ = false;
  bool yielding_ = false;
  int least_ = 0;
  bool pending_ = false;
  // The rows before weighedTo_ are measured; weighed_ holds, per entry of columns_, the widest
  // of them past the rows laid out at every sizing.
  std::vector<int> weighed_;
  int weighedTo_ = 0;
  // Per entry of columns_, the width of the header and the rows laid out at every sizing, as
  // last measured (-1: to measure): a resize or a second sizing in one turn measures nothing.
  mutable std::vector<int> laidOut_;
  bool weighing_ = false;
};

}  // namespace zentrova
