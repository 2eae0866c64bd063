#pragma once

#include "features/customers/application/transactions_feed_logic.h"
#include "features/customers/presentation/ledger_list_screen.h"

class QLabel;
class QStackedWidget;

namespace zentrova {

class RingChart;
class SideCard;
class DebtorTableModel;
class FeedTileModel;

// The credit module ("Veresiyeler"): every debt and collection of the business. Narrow
// windows list the entries as tiles; wide ones show four figures, one row per customer with a
// shown entry, and the side panel of debt cards. Lists are models over pointers into the
// live lists, so 100,000 entries cost no widgets.
class TransactionsFeedScreen : public FilteredLedgerScreen<TransactionsFeedFilterState> {
 public:
  explicit TransactionsFeedScreen(CustomerScreenServices services, QWidget* parent = nullptr);
  ~TransactionsFeedScreen() override;

  void addDebt();
  // The upcoming card's "Tümü" link.
  void openAllDues();

  const DebtorRows& debtors() const { return debtors_; }
  QString emptyText() const;
  QString errorText() const;
  RingChart* distributionRing() const { return ring_; }
  SideCard* upcomingCard() const { return upcoming_; }
  QWidget* sidePanel() const { return side_; }

 private:
  void build();
  QWidget* buildSidePanel(QWidget* parent);
  void refresh() override;
  // While the entries load, the wide table's rows from the early figures, for the unfiltered
  // newest-first view; false when they do not serve (the page then waits for the entries).
  bool showEarlyRows();
  void deriveRows() override;
  void refreshRows() override;
  QStringList performers() const override;
  void applyWidth() override;
  void refreshFigures();
  void refreshSidePanel();
  // The figures and the side panel, without a walk, once per turn: after a write the rows and
  // several of the figures' providers change together.
  CoalescedCall panelCall_{this, [this] {
    if (wide_ && !firstFillDue_ && (entries_->get().hasValue() || early_->get())) {
      refreshFigures();
      refreshSidePanel();
    }
  }};

  state::LivePtr<std::shared_ptr<const EarlyLedger>> early_;
  state::LivePtr<CustomerDateMap> dueDates_;
  state::LivePtr<QHash<QString, int>> counts_;
  state::LivePtr<double> overdueAmount_;
  state::LivePtr<int> overdueCount_;
  state::LivePtr<bool> overdueReady_;
  state::LivePtr<TodayTransactionsSummary> today_;
  state::LivePtr<Debtors> topDebtors_;
  state::LivePtr<UpcomingDueEntries> upcomingDues_;
  DebtorRows debtors_;
  // Shared with the walk in flight, as the instants are.
  std::shared_ptr<CustomerPlaces> places_ = std::make_shared<CustomerPlaces>();
  bool walkedWide_ = false;
  bool earlyRows_ = false;  // the rows shown come from the early figures

  QStackedWidget* lists_ = nullptr;  // narrow list, wide body
  QStackedWidget* narrowStack_ = nullptr;
  ListEmptyState* narrowEmpty_ = nullptr;
  FeedTileModel* tileModel_ = nullptr;
  QWidget* wideBody_ = nullptr;
  QStackedWidget* wideStack_ = nullptr;
  ListEmptyState* wideEmpty_ = nullptr;
  DebtorTableModel* tableModel_ = nullptr;
  SideCard* distribution_ = nullptr;
  RingChart* ring_ = nullptr;
  SideCard* top_ = nullptr;
  SideCard* upcoming_ = nullptr;
};

}  // namespace zentrova
