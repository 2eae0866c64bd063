#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/lists/floating_add_button.h"
#include "core/lists/list_page_state.h"
#include "core/lists/list_screen_parts.h"
#include "core/services/latest_walk.h"
#include "features/customers/application/customer_filter_state.h"
#include "features/customers/application/customer_list_logic.h"
#include "features/customers/data/customer_repository.h"
#include "features/customers/presentation/customer_screen_services.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

class CustomerTableModel;
class CustomerCardModel;
class SidePanelHost;

// The customer list: four figures over every active customer, a search by name or account
// code, the filter chips, and either a paged table with checkboxes and bulk actions (from 900
// px) or cards over every match. Rows are models over pointers into the live list. Wide, the
// summary of one focused customer stands in a 360 px panel beside the table.
class CustomerListScreen : public PagedListScreen {
  Q_OBJECT

 public:
  explicit CustomerListScreen(CustomerScreenServices services, QWidget* parent = nullptr);

  // What the controls do, for the keyboard and for tests.
  void setSearchText(const QString& text);
  void setFilter(const CustomerFilterState& filter);
  void exportSelectedCsv();
  // Moves the selected customers to the trash; `confirmed` stands for the dialog's answer.
  void trashSelected(const std::function<bool(int count, std::int64_t days)>& confirm);
  // Asks in a dialog of the window, then moves the selection to the trash.
  void askTrashSelected();
  void tagSelected(const QStringList& add, const QStringList& remove);
  void openCustomer(const QString& id);
  void openFilterPanel();
  void editCustomer(const Customer& customer);
  // The customer whose summary the wide side panel shows; another focus replaces it. It stands
  // beside the table, whose names give way for it, or over the list where the table cannot
  // hold its columns beside it. Over the list, where the rows' eyes lie under it, a click on a
  // row moves it to that customer; in either place the arrow keys move it from row to row.
  void focusCustomer(const QString& id);
  void clearFocus();
  bool summaryOverList() const;
  void openTrash();

  const CustomerRows& filtered() const { return filtered_; }
  const CustomerFilterState& filter() const { return filter_; }
  const CustomerListFigures& figures() const { return figures_; }
  QTableView* table() const { return table_; }
  QListView* cards() const { return cards_; }
  const std::optional<QString>& focusedId() const { return focused_; }
  // The side panel; hidden while it has no customer to show.
  QWidget* sidePanel() const { return sidePanel_; }
  QWidget* addButton() const { return addButton_; }
  AppBar* appBar() const { return appBar_; }
  MobileFilterSearchBar* mobileBar() const { return mobileBar_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  struct TrashBatch {
    CustomerRows rows;
    std::int64_t days = 0;
  };
  // The selected customers and the trash retention in days; none when nothing is selected or
  // the retention cannot be read.
  std::optional<TrashBatch> trashBatch() const;
  // The list's state, then the rows and figures walked afresh.
  void refresh();
  void scheduleRefresh();
  // The notice of the customers and entries that could not be read.
  void showUnreadable();
  // Walks the customers for the rows and figures (on a worker for a large list); they show
  // when the walk ends, unless a newer search, filter or change came meanwhile.
  void deriveRows();
  // Shows the rows of the latest walk (a page, selection or width change needs no walk).
  void refreshRows() override;
  int listRowCount() const override { return int(filtered_.size()); }
  QString listRowId(int index) const override { return filtered_[index]->id; }
  void refreshLayout() override;
  void refreshChrome();
  void openTagDialog();
  void openReminderDialog();
  void openAddSheet();
  void openRowMenu(const Customer& customer, const QPoint& globalPos);
  void refreshSidePanel();
  void dropSummary();
  CustomerRows selectedCustomers() const;
  CustomerList customers() const;

  CustomerScreenServices services_;
  LiveAsync<CustomerList> customers_;
  // Followed for the records it could not read alone.
  LiveAsync<LedgerTransactionList> entries_;
  state::LivePtr<QSet<QString>> bought_;
  state::LivePtr<CustomerDateMap> dueDates_, lastDates_;
  state::LivePtr<double> todayCollections_;
  state::LivePtr<bool> masked_;

  QString search_;
  CustomerFilterState filter_;
  std::optional<QString> focused_;
  bool searchOpen_ = false;
  CoalescedCall refreshCall_{this, [this] { refresh(); }};
  CustomerRows filtered_;
  CustomerListFigures figures_;
  LatestWalk rowsWalk_;
  bool rowsArrived_ = false;

  FigureCard* statCards_[4] = {};
  QWidget* statsGrid_ = nullptr;
  QWidget* filterRow_ = nullptr;
  QLineEdit* searchField_ = nullptr;
  FilterButton* filterButton_ = nullptr;
  MobileFilterSearchBar* mobileBar_ = nullptr;
  ActiveFilterChipsRow* chips_ = nullptr;
  QWidget* bulkBar_ = nullptr;
  QLabel* bulkCount_ = nullptr;
  QStackedWidget* lists_ = nullptr;
  ListEmptyState* emptyState_ = nullptr;
  QTableView* table_ = nullptr;
  TableColumns* tableColumns_ = nullptr;
  QListView* cards_ = nullptr;
  CustomerTableModel* tableModel_ = nullptr;
  CustomerCardModel* cardModel_ = nullptr;
  QPoint lastTableClick_;
  bool tablePressed_ = false;  // a mouse button is down on the table
  QWidget* sidePanel_ = nullptr;
  SidePanelHost* panelHost_ = nullptr;  // the table and the summary
  QWidget* sideBody_ = nullptr;
  std::optional<Customer> sideShown_;
  ListPager* pager_ = nullptr;
  FloatingAddButton* addButton_ = nullptr;
};

QWidget* buildCustomerListScreen(CustomerScreenServices services);

}  // namespace zentrova
