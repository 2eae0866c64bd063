#pragma once

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/widgets/list_screen_parts.h"
#include "features/customers/application/collections_logic.h"
#include "features/customers/data/customer_repository.h"
#include "features/customers/presentation/customer_screen_services.h"
#include "features/customers/presentation/widgets/ledger_review_widgets.h"
#include "platform/state/live.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QTableView;

namespace zentrova {

class TableColumns;

class ActiveFilterChipsRow;
class AppBar;
class FilterButton;
class FloatingAddButton;
class KitButton;
class KitIconButton;
class FigureCard;
class MobileFilterSearchBar;
class PageHeaderBar;
class RingChart;
class SideCard;
class CollectionTableModel;
class CollectionTileModel;

// Every collection of the business: search, the filter panel and its chips, and either a
// paged table beside the summary ring and the shortcuts (from 900 px) or one list of tiles.
// Rows are models over pointers into the live list; amounts are masked in the models.
class CollectionsScreen : public QWidget {
 public:

  explicit CollectionsScreen(CustomerScreenServices services, QWidget* parent = nullptr);
  ~CollectionsScreen() override;

  // What the controls do, for the keyboard and for tests.
  void setSearchText(const QString& text);
  void setFilter(const CollectionFilterState& filter);
  void setPageSize(int size);
  void setPage(int page);
  void exportCsv();
  void printReceipt(const LedgerTransaction& entry);
  // Asks, then moves the collection to its customer's trash in the background.
  void deleteCollection(const LedgerTransaction& entry);
  void addCollection();
  void openFilterPanel();
  void openShortcut(int index);  // 0 add, 1 debts, 2 customers, 3 day-end report

  bool isWide() const { return wide_; }
  const LedgerRows& shown() const { return shown_; }
  const CollectionFilterState& filter() const { return filter_; }
  CustomerPage page() const;
  QString pageRangeText() const;
  QString pageNumberText() const;
  QString statValue(int card) const;
  QString statCaption(int card) const;
  QString emptyText() const;
  RingChart* summaryRing() const { return ring_; }
  QTableView* table() const { return table_; }
  QListView* list() const { return list_; }
  KitIconButton* previousButton() const { return prev_; }
  KitIconButton* nextButton() const { return next_; }
  void setNowForTesting(std::function<QDateTime()> now) { now_ = std::move(now); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();
  QWidget* buildSidePanel(QWidget* parent);
  void scheduleRefresh();
  void refresh();
  void refreshRows();
  void refreshPage();
  void refreshSummary();
  void applyLayout();
  void showMenu(const LedgerTransaction& entry, const QPoint& globalPos);
  void showSnack(const QString& text) const;
  void layoutColumns();

  CustomerScreenServices services_;
  LiveAsync<LedgerTransactionList> entries_;
  LiveAsync<CustomerList> customers_;
  state::LivePtr<int> overdueCount_;
  state::LivePtr<double> overdueAmount_;
  state::LivePtr<bool> masked_;
  std::vector<state::Subscription> subscriptions_;
  std::function<QDateTime()> now_;
  LedgerInstants instants_;

  QString search_;
  CollectionFilterState filter_;
  bool searchOpen_ = false;
  int pageSize_ = 20;
  int page_ = 0;
  bool wide_ = true;
  CoalescedCall refreshCall_{this, [this] { refresh(); }};
  bool receiptBusy_ = false;
  bool anyRows_ = false;
  LedgerRows shown_;

  ListScreenFrame frame_;
  QWidget* stats_ = nullptr;
  FigureCard* cards_[3] = {};
  MobileFilterSearchBar* mobileBar_ = nullptr;
  QWidget* narrowExport_ = nullptr;
  QWidget* toolbar_ = nullptr;
  QLineEdit* search_field_ = nullptr;
  FilterButton* filterButton_ = nullptr;
  ActiveFilterChipsRow* chips_ = nullptr;
  QStackedWidget* lists_ = nullptr;
  QLabel* empty_ = nullptr;
  QTableView* table_ = nullptr;
  TableColumns* columns_ = nullptr;
  CollectionTableModel* tableModel_ = nullptr;
  QListView* list_ = nullptr;
  CollectionTileModel* tileModel_ = nullptr;
  QWidget* side_ = nullptr;
  SideCard* summary_ = nullptr;
  RingChart* ring_ = nullptr;
  QLabel* summaryEmpty_ = nullptr;
  QWidget* legend_ = nullptr;
  QWidget* pagination_ = nullptr;
  QLabel* rangeLabel_ = nullptr;
  QComboBox* pageSizeBox_ = nullptr;
  KitIconButton* prev_ = nullptr;
  KitIconButton* next_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  FloatingAddButton* addButton_ = nullptr;
};

}  // namespace zentrova
