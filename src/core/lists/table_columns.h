#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QStyleOptionViewItem;

class QTableView;

namespace zentrova {

// How one column of a table takes its width.
struct TableColumn {
  enum class Fit {
    Fixed,    // exactly `width` pixels (tick boxes, action buttons)
    Content,  // as wide as its widest cell or its header: never elided
    Name,     // a name: elided, never below kNameLeast (less when its rows need less)
    Note,     // a note: elided, gives way before the names, down to kNoteFloor
  };
  int column = 0;
  Fit fit = Fit::Content;
  // Fixed: the width. Name: more than kNameLeast to keep (rarely needed). Names and notes are
  // offered up to twice this (at least kNameLeast and kNoteFloor) to show the rows in view whole.
  int width = 0;
  // 0: always shown. Otherwise the column may be hidden, higher orders first, but only while
  // the screen's content area is narrower than kKeepColumnsFrom and the table cannot hold it.
  int dropOrder = 0;
};

// The one rule for table widths: every column takes the width of its content, and only when
// the table is too narrow for all of them do the notes, then the names, give up width, down to
// their least (a name never below kNameLeast; its whole text in a tooltip). Numbers and codes
// live in content columns, so they are never elided. While the screen's content area is at
// least kKeepColumnsFrom wide no column is hidden: a table that cannot hold them scrolls
// sideways; narrower, optional columns go, least important first. Headers may take two lines
// rather than widen a column past its cells. Names and notes are sized from the rows on the
// page (a long name far down an unpaged list does not take the width of the others); content
// columns from every row. The widths follow the viewport, the rows and the style.
class TableColumns : public QObject {
 public:
  static constexpr int kNameLeast = 180;
  static constexpr int kNoteFloor = 80;
  static constexpr int kKeepColumnsFrom = 1000;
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
  // The width `column` needs to show its header (on two lines at most) and every measured cell
  // whole (for a name or a note, the cells of the rows laid out at every sizing).
  int contentWidth(int column) const;
  // Whether every row has been measured since the rows last changed.
  bool measuredAll() const;
  // The least width of the viewport that shows every column, names and notes at their least.
  int leastWidth() const;
  // That of the whole table (its frame and vertical scroll bar too).
  int leastTableWidth() const;
  // The screen's content area (the page beside the sidebar): its width decides whether an
  // optional column may go. Without one, columns may go whenever the table cannot hold them.
  void setContentArea(QWidget* area);
  // Runs when the least width changes (a side panel beside the table may no longer fit).
  void setOnLeastChanged(std::function<void()> onChanged) { onLeastChanged_ = std::move(onChanged); }
  // The columns hidden at the last sizing.
  const std::vector<int>& droppedColumns() const { return dropped_; }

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

  bool showCutText(QEvent* event);
  void wrapHeader(const std::vector<int>& width);

  QPointer<QObject> model_;
  QPointer<QWidget> area_;
  std::function<void()> onLeastChanged_;
  int least_ = 0;
  int headerLines_ = 1;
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
