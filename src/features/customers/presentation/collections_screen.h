#pragma once

#include <QDate>
#include <array>
#include <memory>
#include <optional>

#include "features/customers/application/collections_logic.h"
#include "features/customers/presentation/ledger_list_screen.h"

class QLabel;
class QStackedWidget;

namespace zentrova {

class KitIconButton;
class RingChart;
class SideCard;
class CollectionTableModel;
class CollectionTileModel;

// Every collection of the business: search, the filter panel and its chips, and either a
// paged table beside the summary ring and the shortcuts (from 900 px) or one list of tiles.
// Rows are models over pointers into the live list; amounts are masked in the models.
class CollectionsScreen : public FilteredLedgerScreen<CollectionFilterState> {
 public:
  explicit CollectionsScreen(CustomerScreenServices services, QWidget* parent = nullptr);
  ~CollectionsScreen() override;

  // What the controls do, for the keyboard and for tests.
  void exportCsv();
  // Asks, then moves the collection to its customer's trash in the background.
  void deleteCollection(const LedgerTransaction& entry);
  void addCollection();
  void openShortcut(int index);  // 0 add, 1 debts, 2 customers, 3 day-end report

  QString pageRangeText() const;
  QString pageNumberText() const;
  QString emptyText() const;
  RingChart* summaryRing() const { return ring_; }
  KitIconButton* previousButton() const { return pager_->previous(); }
  KitIconButton* nextButton() const { return pager_->next(); }

 private:
  void refresh() override;
  void deriveRows() override;
  void refreshRows() override;
  void applyWidth() override;  // the export button of narrow windows
  QStringList performers() const override;
  void build();
  QWidget* buildSidePanel(QWidget* parent);
  void refreshPage();
  void refreshSummary();
  void refreshOverdue();
  void showMenu(const LedgerTransaction& entry, const QPoint& globalPos);

  state::LivePtr<int> overdueCount_;
  state::LivePtr<double> overdueAmount_;
  state::LivePtr<bool> overdueReady_;
  CoalescedCall overdueCall_{this, [this] { refreshOverdue(); }};
  bool anyRows_ = false;
  CollectionFigures figures_;
  // The cards' figures of the last walk and what they came from, reused by a keystroke; used
  // by one walk at a time, as the instants are.
  struct PeriodFigures {
    std::optional<CollectionFigures> figures;
    LedgerTransactionList entries;
    CollectionDateFilter dateFilter{};
    std::optional<CustomerDayRange> range;
    QDate day;
  };
  std::shared_ptr<PeriodFigures> period_ = std::make_shared<PeriodFigures>();
  CollectionMethodSums sums_;

  QWidget* narrowExport_ = nullptr;
  QStackedWidget* lists_ = nullptr;
  ListEmptyState* empty_ = nullptr;
  CollectionTableModel* tableModel_ = nullptr;
  CollectionTileModel* tileModel_ = nullptr;
  SideCard* summary_ = nullptr;
  RingChart* ring_ = nullptr;
  QLabel* summaryEmpty_ = nullptr;
  QWidget* legend_ = nullptr;
  // A line per method, in kPaymentMethods' order, built with the first sums: a search changes
  // their values only.
  std::array<QLabel*, kPaymentMethods.size()> legendValues_{};
  ListPager* pager_ = nullptr;
};

}  // namespace zentrova
