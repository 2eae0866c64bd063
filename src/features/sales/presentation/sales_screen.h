#pragma once

#include <QWidget>
#include <vector>

#include "core/lists/list_screen_parts.h"
#include "core/pdf/receipt_pdf_builder.h"
#include "features/sales/application/sales_list_logic.h"
#include "features/sales/presentation/sales_screen_services.h"
#include "platform/state/live.h"

namespace zentrova {

class SaleRowsModel;
class SidePanelHost;
class UnreadableNotice;
class PaymentSplitCard;

// The receipt of a sale as sold: every line and the gross amount, whatever came back later.
ReceiptData saleReceipt(const Sale& sale);

// "/sales" and "/staff-sales": figures, a summary and the payment split beside a paged table
// from 900 pixels (with export and its own add button); below, the compact filter bar, the
// net total and tiles over every match. Everything shown is derived from the sales, the
// products, the filter and the search (on a pool thread for a shop's sales), then paged on the
// GUI thread; masking happens in the models' data().
class SalesScreen : public QWidget {
 public:
  explicit SalesScreen(SalesScreenServices services, QWidget* parent = nullptr);
  ~SalesScreen() override;

  // What the controls do, for the keyboard and for tests.
  void setFilter(const SalesFilterState& filter);
  void setQuery(const QString& query);
  void setPageSize(int size);
  void setPage(int page);
  void openFilterPanel();
  void addSale();
  void exportCsv();
  void printReceipt(const Sale& sale);
  void refund(const Sale& sale);
  void cancel(const Sale& sale);

  bool isWide() const { return wide_; }
  const SalesViewInputs& inputs() const { return inputs_->get(); }
  const SalesView& view() const { return view_->get(); }
  // "loading", "error", "table", "tiles", "empty" or "none" (no sale at all, narrow).
  QString bodyState() const;
  QString errorText() const;
  QString emptyText() const;
  QTableView* table() const { return table_; }
  QListView* tiles() const { return tiles_; }
  SaleRowsModel* tableModel() const { return tableModel_; }
  SaleRowsModel* tileModel() const { return tileModel_; }
  FigureCard* statCard(int index) const { return stats_[std::size_t(index)]; }
  // The summary card's values, top to bottom.
  QStringList summaryValues() const;
  QStringList legendTexts() const;
  QString splitCentreText() const;
  QString narrowTotalText() const;
  QString pageRangeText() const;
  QString pageNumberText() const;
  KitIconButton* previousButton() const;
  KitIconButton* nextButton() const;
  ActiveFilterChipsRow* chipsRow() const { return chips_; }

 private:
  void build();
  void applyLayout();
  void render();
  void updateInputs(const std::function<void(SalesViewInputs&)>& change);
  void openRowMenu(int row, const QPoint& at, bool fromTiles);
  void showSnack(const QString& text) const;
  QWidget* buildSidePanel();
  // Builds the side panel into its place beside the list.
  void addSidePanel();

  SalesScreenServices services_;
  state::LivePtr<SalesViewInputs> inputs_;
  state::LivePtr<SalesViewInputs> criteria_;  // inputs_ without the page
  state::LivePtr<SalesView> view_;
  state::LivePtr<bool> masked_;
  std::vector<state::Subscription> subscriptions_;
  bool wide_ = true;
  bool firstRenderDue_ = false;
  bool receiptBusy_ = false;
  bool exportBusy_ = false;

  AppBar* appBar_ = nullptr;
  PageHeaderBar* header_ = nullptr;
  QWidget* statsRow_ = nullptr;
  std::vector<FigureCard*> stats_;
  MobileFilterSearchBar* mobileBar_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QLabel* error_ = nullptr;
  UnreadableNotice* notice_ = nullptr;
  QWidget* wideSearchRow_ = nullptr;
  QLineEdit* search_ = nullptr;
  FilterButton* filterButton_ = nullptr;
  ActiveFilterChipsRow* chips_ = nullptr;
  QWidget* narrowTotal_ = nullptr;
  QLabel* narrowTotalCaption_ = nullptr;
  QLabel* narrowTotalValue_ = nullptr;
  QStackedWidget* lists_ = nullptr;
  QTableView* table_ = nullptr;
  TableColumns* tableColumns_ = nullptr;
  QListView* tiles_ = nullptr;
  SaleRowsModel* tableModel_ = nullptr;
  SaleRowsModel* tileModel_ = nullptr;
  ListEmptyState* empty_ = nullptr;
  QWidget* noSales_ = nullptr;
  SidePanelHost* panelHost_ = nullptr;  // the list and the side panel
  QWidget* sidePanel_ = nullptr;    // built the turn after the page when the router builds it
  std::vector<QLabel*> summary_;
  PaymentSplitCard* split_ = nullptr;
  ListPager* pager_ = nullptr;
  FloatingAddButton* addButton_ = nullptr;
};

}  // namespace zentrova
