#pragma once

#include <QBoxLayout>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "core/lists/list_screen_parts.h"
#include "core/services/latest_walk.h"
#include "core/services/off_thread.h"
#include "features/customers/application/ledger_rows.h"
#include "features/customers/data/customer_repository.h"
#include "features/customers/presentation/customer_screen_services.h"
#include "features/customers/presentation/widgets/ledger_filter_panels.h"
#include "features/customers/presentation/widgets/ledger_review_widgets.h"
#include "platform/state/live.h"

namespace zentrova {

class CustomerProviders;
class FigureCard;
class FloatingAddButton;
class LedgerTileModel;
class SidePanelHost;
class TableColumns;

// The paged list screen the collections screen and the credit feed share (the feed shows
// all its rows on one list): the frame with its figures, the
// search row of wide windows and the bar of narrow ones, the filter chips, the tiles of narrow
// windows, the table beside its side panel, the add button, and the live list of entries. A
// screen places these parts around its own lists, walks for its rows in `deriveRows` and
// fills them in `refreshRows`.
class LedgerListScreen : public PagedListScreen {
 public:
  ~LedgerListScreen() override;

  void setSearchText(const QString& text);
  virtual void openFilterPanel() = 0;
  void printReceipt(const LedgerTransaction& entry);

  const LedgerRows& shown() const { return shown_; }
  QString statValue(int card) const;
  QString statCaption(int card) const;
  QListView* list() const { return list_; }
  QTableView* table() const { return table_; }
  // A walk for the rows is in flight or waiting.
  bool rowsWalking() const { return rowsWalk_.busy(); }

 protected:
  // `paging`: the page sizes offered, for a list shown a page at a time.
  LedgerListScreen(CustomerScreenServices services, const QString& objectName, ListPageState paging, QWidget* parent);
  CustomerProviders& providers() const;

  void resizeEvent(QResizeEvent* event) override;

  // The frame with its title and subtitle, then the figure cards (at most four).
  void buildFrame(const QString& title, const QString& subtitle, std::initializer_list<FigureSpec> figures);
  // The search field beside the filter button, shown in wide windows.
  ListSearchRow makeSearchRow(QWidget* parent, const QString& hint);
  // The narrow filter and search bar, at the end of the frame's column.
  void addMobileBar(const QString& hint);
  // The active filter chips with the search row's rule under them.
  void addChips(QVBoxLayout* column);
  // A stack of lists whose first page is the empty state `empty` of an empty list.
  static QStackedWidget* makeListStack(QWidget* parent, Glyph glyph, ListEmptyState** empty);
  // The wide table over `model`, in the ledger tables' look, as the next page of `stack`.
  void addTable(QStackedWidget* stack, const QString& objectName, QAbstractItemModel* model, int rowHeight);
  // The narrow list's tiles over `model`: a tap opens the entry's customer, the tile's button
  // runs `onAction` with the entry.
  QListView* makeTiles(std::function<QRect(const QRect&)> actionRect, const QString& objectName, LedgerTileModel* model,
                       QAbstractItemDelegate* delegate, std::function<void(const LedgerTransaction&, const QPoint&)> onAction,
                       QWidget* parent);
  // `side` beside the table in `host` or, where the table's columns do not leave it room, over
  // the list from a header button named `label` (its open state kept under `key`).
  void addSidePanel(SidePanelHost* host, QWidget* side, const QString& label, const QString& key);
  // The floating add button of wide windows, kept clear of `list` and the side panel.
  void addAddButton(const QString& label, Glyph glyph, std::function<void()> onTap, QWidget* list);

  // Follows the entries, the customers, the mask and `lives`, and the window's width; then
  // lays the screen out and fills it once. A page built before it is placed learns its width
  // only when shown: filling it now would walk every entry twice (narrow, then wide), so it
  // fills next turn, after it is placed: building the page and walking a shop's entries are
  // two turns, so the page answers its opening click sooner.
  template <typename... Lives>
  void start(const Lives&... lives) {
    onAnyChange(subscriptions_, this, [this] { refreshCall_.schedule(); }, entries_, customers_, masked_, lives...);
    followWideLayout(this, &wide_, [this] {
      if (firstFillDue_) {
        refreshLayout();
        return;
      }
      refreshLayout();
      refresh();
    });
    if (!parentWidget()) {
      firstFillDue_ = true;
      hideNarrowBars();
      runAfterQueuedEvents(this, [this] {
        if (!std::exchange(firstFillDue_, false)) return;
        refreshLayout();
        refresh();
      });
      return;
    }
    refreshLayout();
    refresh();
  }

  // Shown wide until the width is known (a narrow window shows them next turn): the narrow
  // bars are not polished with the page only to be hidden.
  void hideNarrowBars();
  // The entries' state, then the rows walked afresh and the figures.
  virtual void refresh() = 0;
  // Walks the live lists for the rows (on a worker for a large list); the rows show when the
  // walk ends. A newer search, filter or change drops an older walk's rows.
  virtual void deriveRows() = 0;
  // Shows the rows of the latest walk (a page or width change needs no walk).
  void refreshRows() override = 0;
  // The first walk's rows are there: the content replaces the loading page.
  void rowsArrived();
  virtual void clearFilter() = 0;
  int listRowCount() const override { return int(shown_.size()); }
  QString listRowId(int index) const override { return shown_.pointerAt(index)->id; }
  // What a screen shows or hides by width beyond the shared parts.
  virtual void applyWidth() {}
  void refreshLayout() override;
  void layoutColumns();
  // The progress ring, or the error page, until the entries are there; true once the rows
  // can be walked (the ring stays until the first walk's rows arrive). `keptRowsOverError`:
  // rows kept from before an error stay on the screen.
  bool showEntriesState(bool keptRowsOverError);
  void showFilterChips(QList<ActiveFilterChip> chips, int activeCount, bool empty);
  // The customer picker, then the add-entry sheet of `type`.
  void addEntry(TransactionType type);

  CustomerScreenServices services_;
  LiveAsync<LedgerTransactionList> entries_;
  LiveAsync<CustomerList> customers_;
  state::LivePtr<bool> masked_;
  // Shared with the walk in flight, which may outlive a closed screen.
  std::shared_ptr<LedgerInstants> instants_ = std::make_shared<LedgerInstants>();
  // The filter panel's authors, worked out by the walks (kept per chunk) and kept from the last.
  std::shared_ptr<AuthorNames> authors_;
  QStringList performers_;
  LatestWalk rowsWalk_;
  bool rowsArrived_ = false;
  QString query_;
  bool searchOpen_ = false;
  CoalescedCall refreshCall_{this, [this] {
    if (!firstFillDue_) refresh();  // else filled once its width is known
  }};
  bool firstFillDue_ = false;
  bool receiptBusy_ = false;
  bool reportedError_ = false;
  LedgerRows shown_;

  ListBody frame_;
  QWidget* stats_ = nullptr;
  FigureCard* cards_[4] = {};
  MobileFilterSearchBar* mobileBar_ = nullptr;  // narrow windows; wide ones have the search row
  ActiveFilterChipsRow* chips_ = nullptr;
  ListSearchRow searchRow_;
  QListView* list_ = nullptr;  // narrow windows; wide ones have the table
  QTableView* table_ = nullptr;
  TableColumns* columns_ = nullptr;
  QWidget* side_ = nullptr;
  FloatingAddButton* addButton_ = nullptr;
};

// A ledger list over a filter state: `State` has `defaults()`, `activeCount()`, `isEmpty()`,
// `activeChips()` and a filter panel (`showLedgerFilterPanel`).
template <typename State>
class FilteredLedgerScreen : public LedgerListScreen {
 public:
  void setFilter(const State& filter) {
    filter_ = filter;
    showFirstRowsOf(body_);
    deriveRows();
  }
  const State& filter() const { return filter_; }

  void openFilterPanel() override {
    QPointer<FilteredLedgerScreen> guard(this);
    openPanelSafely([this, guard] {
      showLedgerFilterPanel(this, filter_, performers(), customers_, [guard](std::optional<State> f) {
        if (guard && f) guard->setFilter(*f);
      });
    });
  }

 protected:
  using LedgerListScreen::LedgerListScreen;

  // The names the panel offers as authors.
  virtual QStringList performers() const = 0;
  void clearFilter() override { setFilter(State::defaults()); }
  void showFilter() {
    showFilterChips(filterChipsOf<State>(filter_, this, [this](const State& f) { setFilter(f); }), filter_.activeCount(),
                    filter_.isEmpty());
  }

  State filter_;
};

}  // namespace zentrova
