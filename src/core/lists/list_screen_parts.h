#pragma once

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "core/kit/icons.h"
#include "core/lists/list_page_state.h"
#include "core/overlays/messenger.h"
#include "platform/state/live.h"

class QComboBox;
// The widgets a list screen holds, declared once for the screens that include this.
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QScrollArea;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace zentrova {

class ActiveFilterChipsRow;
class AppBar;
class FigureCard;
class FilterButton;
class FloatingAddButton;
class KitButton;
class KitIconButton;
class MobileFilterSearchBar;
class PageHeaderBar;
class Preferences;
class SidePanelHost;
class TableColumns;
class UnreadableNotice;

// The parts the list screens build alike.

// The top of a list screen: the narrow app bar (menu button) and, on the page below it (16
// px at the sides, 12 above, 12 between its parts), the wide page header. `actions(wide)`
// makes the buttons of each bar. The screen adds the rest to `column`.
struct ListScreenPage {
  AppBar* appBar = nullptr;
  PageHeaderBar* header = nullptr;
  QWidget* page = nullptr;
  QVBoxLayout* column = nullptr;
};
ListScreenPage makeListScreenPage(QWidget* screen, const QString& title, const QString& subtitle,
                                  const std::function<QList<QWidget*>(bool wide)>& actions = {});

// The bars' actions of a list with a trash: a "Çöp Kutusu" button in each (named `name`).
std::function<QList<QWidget*>(bool wide)> trashActions(std::function<void()> openTrash, const QString& name = {});

// A new search, filter or order: every list view under `lists` shows its first rows, now and
// once its rows have changed (rows that follow on a later turn, too), not the scroll of the
// rows before.
void showFirstRowsOf(QWidget* lists);

// The add button floating over `screen`, kept clear of `clear` (the list, a side panel).
FloatingAddButton* addListAddButton(QWidget* screen, const QString& label, Glyph glyph, std::function<void()> onAdd,
                                    std::initializer_list<QWidget*> clear);

// A search field (search icon in front, clear button) beside the FilterButton, for wide
// windows, alike on every list: the field 40 px high and up to kSearchFieldWidth wide, giving
// way down to its minimum in a narrow row; what the screen adds goes after the row's stretch.
// `rule` is the line that parts the search (and the chips under it) from the rows: the screen
// puts it just above its list; it shows and hides with the row.
struct ListSearchRow {
  static constexpr int kSearchFieldWidth = 320;
  QWidget* row = nullptr;
  QLineEdit* field = nullptr;
  FilterButton* filter = nullptr;
  QWidget* rule = nullptr;
};
ListSearchRow makeListSearchRow(QWidget* parent, const QString& hint, std::function<void(const QString&)> onQuery,
                                std::function<void()> onFilter);

// An action at the end of a search row (an outlined button with an icon and a label) that,
// when the row cannot give it the label's width, shows its icon alone with the label as the
// tooltip, so the row gives way instead of cutting it.
class SearchRowAction : public QWidget {
 public:
  SearchRowAction(const QString& label, Glyph glyph, std::function<void()> onClick, QWidget* parent = nullptr);

  KitButton* labelled() const { return labelled_; }
  KitIconButton* iconOnly() const { return iconOnly_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  KitButton* labelled_;
  KitIconButton* iconOnly_;
};

// One call of `run` on a later turn however often it is asked for before then: a list is
// rebuilt once when several of its providers change after one write. Nothing runs once
// `owner` is gone.
class CoalescedCall {
 public:
  CoalescedCall(QObject* owner, std::function<void()> run) : owner_(owner), run_(std::move(run)) {}
  void schedule();
  bool pending() const { return pending_; }

 private:
  QObject* owner_;
  std::function<void()> run_;
  bool pending_ = false;
};

// The figures above a wide list: cards in equal shares of one row, 12 px apart, the row added
// to `column`. `cards` receives each card, in the order of `specs` (as many as it holds); the title names the card.
struct FigureSpec {
  QString title;
  Glyph glyph;
  QColor accent;
};
QWidget* addFigureRow(QWidget* parent, QVBoxLayout* column, std::initializer_list<FigureSpec> specs,
                      std::span<FigureCard*> cards);

// Follows the window's width rule for a list screen: when the rule flips from `*wide`, stores
// the new state in it and runs `relayout`.
void followWideLayout(QWidget* screen, bool* wide, std::function<void()> relayout);

// The compact filter and search bar of narrow windows; its search button opens and folds its
// own field.
MobileFilterSearchBar* makeListMobileBar(QWidget* parent, const QString& hint, std::function<void()> onFilter,
                                         std::function<void(const QString&)> onQuery);

// The side panel beside a wide list: a column 300 px wide, without a frame or a horizontal bar,
// that scrolls on its own.
QScrollArea* makeSidePanelScroll(QWidget* parent, const QString& objectName);

// That column with the widget it scrolls and the layout its cards go into (4 px clear of the
// scroll bar, 12 between cards). `finishListSidePanel` ends the column, puts it in and gives the
// scroll area; the add button keeps the foot of its view clear (FloatingAddButton::keepClear).
// Once the focus leaves the column, it scrolls back to its top.
struct ListSidePanel {
  QScrollArea* scroll = nullptr;
  QWidget* inner = nullptr;
  QVBoxLayout* column = nullptr;
};
ListSidePanel makeListSidePanel(QWidget* parent, const QString& objectName);
QScrollArea* finishListSidePanel(const ListSidePanel& panel);

// Adds page 0, a centred progress indicator, and page 1, a centred plain text that wraps, to
// `body`; returns that text for the error.
QLabel* addLoadingAndErrorPages(QStackedWidget* body);
// The body of a list screen, added to `column` with its stretch: the loading and error pages
// (error named `errorName`) and page 2, the content, laid out by a column 12 px between parts
// and 12 px at the bottom. The content's first part is the notice of the records the list
// could not read (hidden while there are none).
struct ListBody {
  QStackedWidget* body = nullptr;
  QLabel* error = nullptr;
  QWidget* content = nullptr;
  QVBoxLayout* column = nullptr;
  UnreadableNotice* notice = nullptr;
};
ListBody addListBody(QWidget* parent, QVBoxLayout* column, const QString& errorName);

// The row of a list beside its side panel, added to `column` with its stretch: `left` (10 px
// between its parts) for the search, the chips and the list; the side panel goes into `host`
// (SidePanelHost::setPanel), beside the list or over it.
struct ListColumns {
  SidePanelHost* host = nullptr;
  QVBoxLayout* left = nullptr;
};
ListColumns addListColumns(QWidget* parent, QVBoxLayout* column);

// The side panel of a wide list beside its table or, where it does not fit, over the list; a
// button in `header` named after the panel (`label`) opens and closes it in either place, and
// both states are kept on the device under `key`.
void placeListSidePanel(SidePanelHost* host, QWidget* panel, TableColumns* columns, PageHeaderBar* header,
                        const QString& label, const QString& key, Preferences& preferences);

// Shows the page of `body` for what a list's value is: the progress while it loads, the error
// ("Bir hata oluştu: " and the reason) when it failed, page 2 once it has a value; true then.
bool showListBody(QStackedWidget* body, QLabel* error, bool hasValue, const std::optional<QString>& failure);
template <typename Value>
bool showListBody(QStackedWidget* body, QLabel* error, const Value& value) {
  return showListBody(body, error, value.hasValue(),
                      value.hasError() ? std::optional<QString>(value.error()) : std::nullopt);
}

// The paging row under a wide list, one form on every list: "21-25 / 25 ürün" at the left,
// then "Sayfa boyutu" with the sizes, and the page number ("3 / 3") between the arrows, with
// "İlk" and "Son" around them. It
// reports the page size and the page asked for; the screen keeps them and shows the page it
// then holds. An empty list has no paging row: it says so in its own place.
class ListPager : public QWidget {
 public:
  struct Options {
    // Object names: "product" gives productPagination, productPageSize… ; none gives
    // pagination, pageSize…
    QString name;
    QList<int> sizes;
    // What a row is called after the count: "ürün", "satış".
    QString noun;
    // The count alone ("Toplam 200 müşteri"), the sizes unlabelled and the page number alone in
    // a pill between the arrows, with no "İlk" and "Son".
    bool totalOnly = false;
  };
  ListPager(Options options, std::function<void(int size)> onSize, std::function<void(int page)> onPage,
            QWidget* parent);

  // Shows `page` of `total` rows at `size` rows a page; shown while `shown` and there are rows.
  void showRows(const ListPage& page, int size, int total, bool shown);
  // Narrow windows: the range takes a line of its own above the controls.
  void setRangeAbove(bool above);

  QLabel* range() const { return range_; }
  QLabel* number() const { return number_; }
  KitIconButton* previous() const { return previous_; }
  KitIconButton* next() const { return next_; }

 private:
  QString noun_;
  bool totalOnly_;
  QVBoxLayout* column_;
  QHBoxLayout* controls_;
  QLabel* range_;
  QComboBox* sizeBox_;
  KitButton* first_;
  KitIconButton* previous_;
  QLabel* number_;
  KitIconButton* next_;
  KitButton* last_;
  ListPage page_;
};

// The pager's texts: "21-25 / 25 ürün" (or "Toplam 25 ürün") and "3 / 3"; no range for an empty list.
QString listPageRangeText(const ListPage& page, int total, const QString& noun);
QString listPageTotalText(int total, const QString& noun);
QString listPageNumberText(const ListPage& page);

// What a list shows in place of its rows when it has none, alike on every list: a large grey
// icon, a title and, when there is one, a hint under it, centred. The greys are the
// palette's outline (icon) and muted text (hint), followed live. The labels take the names given.
class ListEmptyState : public QWidget {
 public:
  ListEmptyState(Glyph glyph, const QString& titleName, const QString& hintName, QWidget* parent);

  // An empty `hint` shows the title alone.
  void setTexts(const QString& title, const QString& hint = {});
  QLabel* icon() const { return icon_; }
  QLabel* title() const { return title_; }
  QLabel* hint() const { return hint_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void paintIcon();

  Glyph glyph_;
  QLabel* icon_;
  QLabel* title_;
  QLabel* hint_;
};

// The rows of one page of a wide table whose first column ticks them: `count` rows from
// index `first` of the screen's list, the ids ticked, and the column titles (a column past
// them has none). Subclasses keep the list and fill the cells. The header of the tick column
// carries the page's state (Qt::CheckStateRole): ticked when every row of the page is, partly
// when some are.
class TickedPageModel : public QAbstractTableModel {
 public:
  static constexpr int kCheckColumn = 0;

  TickedPageModel(QStringList titles, int columnCount, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::CheckState pageState() const;

 protected:
  // The id of a row of the page.
  virtual QString rowId(int row) const = 0;
  // Inside a model reset: the page and the ticks.
  void setPage(int first, int count, const QSet<QString>& ticked);
  // The index in the list of a row of the page; -1 outside the page.
  int listIndex(int row) const { return row >= 0 && row < count_ ? first_ + row : -1; }
  bool isTicked(const QString& id) const { return ticked_.contains(id); }
  // The tick box of a row's first cell.
  QVariant checkState(const QString& id) const { return isTicked(id) ? Qt::Checked : Qt::Unchecked; }

 private:
  QStringList titles_;
  int columns_;
  int first_ = 0;
  int count_ = 0;
  QSet<QString> ticked_;
};

// The rows of one page of a table over a list of `Rows`: `count` rows from index `first`, its
// amounts masked while `masked`; subclasses give the columns and fill the cells.
template <typename Rows>
class MaskedPageModel : public QAbstractTableModel {
 public:
  MaskedPageModel(int columnCount, QObject* parent) : QAbstractTableModel(parent), columns_(columnCount) {}

  void setRows(Rows rows, int first, int count, bool masked) {
    beginResetModel();
    rows_ = std::move(rows);
    first_ = first;
    count_ = count;
    masked_ = masked;
    endResetModel();
  }
  void setMasked(bool masked) {
    if (masked_ == masked) return;
    masked_ = masked;
    if (count_ > 0) Q_EMIT dataChanged(index(0, 0), index(count_ - 1, columns_ - 1));
  }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : count_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }

 protected:
  const Rows& rows() const { return rows_; }
  // The index in the list of a row of the page; -1 outside the page.
  int listIndex(int row) const { return row >= 0 && row < count_ ? first_ + row : -1; }
  bool masked() const { return masked_; }

 private:
  int columns_;
  Rows rows_;
  int first_ = 0;
  int count_ = 0;
  bool masked_ = false;
};

// The header of a table over a TickedPageModel: the tick column shows the page's select-all
// box (ticked, partly ticked or empty); a click on it reaches sectionClicked as before.
class SelectAllHeader : public QHeaderView {
 public:
  explicit SelectAllHeader(QWidget* parent);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// The frame of a paged list screen whose rows can be ticked: the page, the page size and the
// ticks (a ListPageState), the width rule's state, the clock and the subscriptions. Each change
// of the paging rebuilds the rows through refreshRows().
class PagedListScreen : public QWidget {
 public:
  // What the controls do, for the keyboard and for tests.
  void setPageSize(int size);
  void setPage(int page);
  void toggleSelected(const QString& id);
  // The select-all box of the page shown.
  void toggleAllOnPage();
  void clearSelection();

  bool isWide() const { return wide_; }
  const QSet<QString>& selection() const { return paging_.selection(); }
  // The page shown of the rows there are now.
  ListPage page() const { return paging_.page(listRowCount()); }
  void setNowForTesting(std::function<QDateTime()> now) { now_ = std::move(now); }

 protected:
  PagedListScreen(MessengerKey messenger, ListPageState paging, QWidget* parent);

  virtual void refreshRows() = 0;
  // Builds the screen's top (makeListScreenPage) and body (addListBody) into the members below;
  // returns the body for the content.
  ListBody buildListFrame(const QString& title, const QString& subtitle,
                          const std::function<QList<QWidget*>(bool wide)>& actions, const QString& errorName);
  // Shows or hides the parts of the wide and the narrow layout.
  virtual void refreshLayout() = 0;
  // The first page of the rows again: after a new search or filter.
  void restartRows();
  // From now on the window's width rule relays the screen out and rebuilds its rows.
  void followWindowWidth();
  // The rows after search and filters, all pages: how many, and the id of one.
  virtual int listRowCount() const = 0;
  virtual QString listRowId(int index) const = 0;
  void showSnack(const QString& text) const { messenger_.showSnackBar(text); }
  // Opens the filter panel `open` makes; a failure is told in a snack bar.
  void openPanelSafely(const std::function<void()>& open) const;

  MessengerKey messenger_;
  AppBar* appBar_ = nullptr;
  PageHeaderBar* header_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QLabel* error_ = nullptr;
  UnreadableNotice* notice_ = nullptr;
  ListPageState paging_;
  bool wide_ = true;
  std::function<QDateTime()> now_;
  std::vector<state::Subscription> subscriptions_;
};

}  // namespace zentrova
