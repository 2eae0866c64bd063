#pragma once

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/widgets/list_screen_parts.h"
#include "features/customers/application/transactions_feed_logic.h"
#include "features/customers/data/customer_repository.h"
#include "features/customers/presentation/customer_screen_services.h"
#include "features/customers/presentation/widgets/ledger_review_widgets.h"
#include "platform/state/live.h"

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
class FigureCard;
class MobileFilterSearchBar;
class PageHeaderBar;
class RingChart;
class SideCard;
class FeedTileModel;
class DebtorTableModel;

// The credit module ("Veresiyeler"): every debt and collection of the business. Narrow
// windows list the entries as tiles; wide ones show four figures, one row per customer with a
// shown entry, and the side panel of debt cards. Lists are models over pointers into the
// live lists, so 100,000 entries cost no widgets.
class TransactionsFeedScreen : public QWidget {
 public:

  explicit TransactionsFeedScreen(CustomerScreenServices services, QWidget* parent = nullptr);
  ~TransactionsFeedScreen() override;

  void setSearchText(const QString& text);
  void setFilter(const TransactionsFeedFilterState& filter);
  void openFilterPanel();
  void addDebt();
  void printReceipt(const LedgerTransaction& entry);
  // The upcoming card's "Tümü" link.
  void openAllDues();

  bool isWide() const { return wide_; }
  const LedgerRows& shown() const { return shown_; }
  const DebtorRows& debtors() const { return debtors_; }
  const TransactionsFeedFilterState& filter() const { return filter_; }
  QString statValue(int card) const;
  QString statCaption(int card) const;
  QString emptyText() const;
  QString errorText() const;
  QListView* list() const { return list_; }
  QTableView* table() const { return table_; }
  RingChart* distributionRing() const { return ring_; }
  SideCard* upcomingCard() const { return upcoming_; }
  QWidget* sidePanel() const { return side_; }
  void setNowForTesting(std::function<QDateTime()> now) { now_ = std::move(now); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();
  QWidget* buildSidePanel(QWidget* parent);
  void scheduleRefresh();
  void refresh();
  void refreshRows();
  void refreshFigures();
  void refreshSidePanel();
  void applyLayout();
  void layoutColumns();
  void showSnack(const QString& text) const;

  CustomerScreenServices services_;
  LiveAsync<LedgerTransactionList> entries_;
  LiveAsync<CustomerList> customers_;
  state::LivePtr<CustomerDateMap> dueDates_;
  state::LivePtr<QHash<QString, int>> counts_;
  state::LivePtr<double> overdueAmount_;
  state::LivePtr<int> overdueCount_;
  state::LivePtr<TodayTransactionsSummary> today_;
  state::LivePtr<Debtors> topDebtors_;
  state::LivePtr<UpcomingDueEntries> upcomingDues_;
  state::LivePtr<bool> masked_;
  std::vector<state::Subscription> subscriptions_;
  std::function<QDateTime()> now_;
  LedgerInstants instants_;
  bool reportedError_ = false;

  QString query_;
  TransactionsFeedFilterState filter_;
  bool searchOpen_ = false;
  bool wide_ = true;
  CoalescedCall refreshCall_{this, [this] { refresh(); }};
  bool receiptBusy_ = false;
  LedgerRows shown_;
  DebtorRows debtors_;

  ListScreenFrame frame_;
  QWidget* stats_ = nullptr;
  FigureCard* cards_[4] = {};
  QWidget* searchRow_ = nullptr;
  QLineEdit* search_ = nullptr;
  FilterButton* filterButton_ = nullptr;
  MobileFilterSearchBar* mobileBar_ = nullptr;
  ActiveFilterChipsRow* chips_ = nullptr;
  QStackedWidget* lists_ = nullptr;  // narrow list, wide body
  QStackedWidget* narrowStack_ = nullptr;
  QLabel* narrowEmpty_ = nullptr;
  QListView* list_ = nullptr;
  FeedTileModel* tileModel_ = nullptr;
  QWidget* wideBody_ = nullptr;
  QStackedWidget* wideStack_ = nullptr;
  QLabel* wideEmpty_ = nullptr;
  QTableView* table_ = nullptr;
  TableColumns* columns_ = nullptr;
  DebtorTableModel* tableModel_ = nullptr;
  QWidget* side_ = nullptr;
  SideCard* distribution_ = nullptr;
  RingChart* ring_ = nullptr;
  SideCard* top_ = nullptr;
  SideCard* upcoming_ = nullptr;
  FloatingAddButton* addButton_ = nullptr;
};

}  // namespace zentrova
