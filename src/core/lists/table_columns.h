#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractItemModel;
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
  // A note that takes spare room along with the names (evenly with them) rather than after them.
  bool withNames = false;
};

// The one rule for table widths: every column takes the width of its content, and only when
// the table is too narrow for all of them do the notes, then the names, give up width, down to
// their least (kNameLeast; the whole text in a tooltip), then the room between the content
// columns narrows down to kTightGap, then the names give way further, down to kNameSqueezed,
// rather than push a column out of sight. Numbers and codes live in content columns, so they
// are never elided. No column is ever hidden: a table that still cannot hold them all scrolls
// sideways; one that holds them never does (a click on a row's last cell does not move it). Headers may take two lines rather than widen a column past its
// cells. Names and notes are sized from the rows on the page (a long name far down an unpaged
// list does not take the width of the others); content columns from every row. The widths
// follow the viewport, the rows and the style.
class TableColumns : public QObject {
 public:
  static constexpr int kNameLeast = 180;
  // Where the table would otherwise scroll sideways (its row actions off screen), names go down to this.
  static constexpr int kNameSqueezed = 96;
  static constexpr int kNoteFloor = 80;
  // Room after a content column's widest cell, and the least it narrows to when room is short.
  static constexpr int kColumnGap = 12;
  static constexpr int kTightGap = 4;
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
  // The least width of the viewport that shows every column: names at kNameLeast and notes at
  // kNoteFloor whatever the rows, content columns at the widest they have measured since the
  // style last changed with kTightGap after them. A search or another page never lowers it, so
  // what is placed by it (a side panel beside the table) follows the width alone.
  int leastWidth() const;
  // That of the whole table (its frame and vertical scroll bar too, shown or not); `squeezed`,
  // with names at kNameSqueezed instead.
  int leastTableWidth(bool squeezed = false) const;
  // A model of every row of the list (unpaged, unsearched, with the table's columns), when the
  // table shows a part: the content columns count all of its rows in the least width from the
  // start, so a search or another page that shows a wider row does not raise it (and move a
  // side panel while the user types).
  void setLeastModel(QAbstractItemModel* all);
  // Runs when the least width changes (a side panel beside the table may no longer fit).
  void setOnLeastChanged(std::function<void()> onChanged) { onLeastChanged_ = std::move(onChanged); }
  // The room between content columns at the last sizing (kColumnGap unless room was short).
  int columnGap() const { return gap_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fitOnce();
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

  bool showCutText(QEvent* event);
  void wrapHeader(const std::vector<int>& width);

  QPointer<QObject> model_;
  std::function<void()> onLeastChanged_;
  int least_ = 0;
  // What names give way in least_ when squeezed.
  int squeezable_ = 0;
  bool fitting_ = false;
  bool refit_ = false;
  int gap_ = kColumnGap;
  int headerLines_ = 1;
  bool pending_ = false;
  // The sideways scroll a mouse press holds in place while it is handled; -1: none held.
  int pressedAt_ = -1;
  // The rows before weighedTo_ are measured; weighed_ holds, per entry of columns_, the widest
  // of them past the rows laid out at every sizing.
  std::vector<int> weighed_;
  int weighedTo_ = 0;
  // Per entry of columns_, the width of the header and the rows laid out at every sizing, as
  // last measured (-1: to measure): a resize or a second sizing in one turn measures nothing.
  mutable std::vector<int> laidOut_;
  // Per entry of columns_, the widest a content column has measured since the style changed.
  std::vector<int> widestSeen_;
  bool weighing_ = false;
  void weighLeastModel();
  QPointer<QAbstractItemModel> leastModel_;
  // Per entry of columns_, the widest cell of leastModel_ (content columns).
  std::vector<int> leastSeen_;
  bool leastPending_ = false;  // a weighing of the least model is due this turn
};

}  // namespace zentrova
