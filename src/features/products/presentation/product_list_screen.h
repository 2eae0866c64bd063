#pragma once

#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/lists/list_page_state.h"
#include "core/lists/list_screen_parts.h"
#include "core/services/latest_walk.h"
#include "features/customers/application/customer_list_logic.h"
#include "features/products/application/product_figures.h"
#include "features/products/application/product_filter_state.h"
#include "features/products/application/product_list_logic.h"
#include "features/products/presentation/product_screen_services.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

class FloatingAddButton;
class ProductSidePanel;
class SidePanelHost;
class ProductStatsRow;
class ProductTableModel;
class ProductTileModel;
class ProductTileView;

// The products module: figures over the whole catalogue, a search by name, barcode or code,
// the filter panel's chips, and one page of rows: a table beside the stock panel from 900 px,
// tiles below. A row is moved to the trash from its menu, the tile's bin, a leftward drag of
// the tile, the context menu or the Delete key, after a confirmation.
class ProductListScreen : public PagedListScreen {
 public:
  explicit ProductListScreen(ProductScreenServices services, QWidget* parent = nullptr);

  // What the controls do, for the keyboard and for tests.
  void setQuery(const QString& query);
  void setFilter(const ProductFilterState& filter);
  void openFilterPanel();
  void openTrash();
  void editProduct(const QString& id);
  // Asks, then moves the product to the trash. `swiped`: a tile dragged away, put back when
  // the answer is no or the move fails.
  void confirmDelete(const QString& id, bool swiped = false);

  const ProductRows& rows() const { return rows_; }
  const ProductFilterState& filter() const { return filter_; }
  const StockFigures& figures() const { return figures_; }
  // "21-25 / 25 ürün", "3 / 3".
  QString rangeText() const;
  QString pageText() const;
  QTableView* table() const;
  QListView* tiles() const;
  ProductStatsRow* statsRow() const;
  ProductSidePanel* sidePanel() const;

 private:
  // What the rows shown were worked out from.
  struct RowsKey {
    QString query;
    ProductFilterState filter;
    QSet<QString> hidden;
    int listVersion = 0;
    int statsVersion = 0;
    friend bool operator==(const RowsKey&, const RowsKey&) = default;
  };

  // The header and the body's skeleton; the body's content (figures, search, table, tiles,
  // side panel, paging) is built by buildContent, a turn later when the router builds the page.
  void buildFrame();
  // The content in three parts: figures and search; the table; the tiles, side panel and paging.
  void buildTop();
  void buildTable();
  void buildRest();
  // Builds the next part; false once every part is built.
  bool buildStep();
  void scheduleContentStep();
  void buildContent();  // every part not yet built, now
  void finishContent();
  void content() const;  // builds the content now if it is not yet
  // Styles the hidden body and loads its fonts behind the skeleton, a turn each.
  void warmBody();
  void scheduleRefresh();
  void refresh();
  void refreshRows() override;
  // What the rows shown now should be worked out from.
  RowsKey currentKey() const;
  // Works out the rows for `key`: at once for a small list (true), else on a pool thread,
  // after which the screen is refreshed (false).
  bool deriveRows(const RowsKey& key);
  void applyRows(ProductListView view, const RowsKey& key);
  void showRows();
  void showFigures();
  int listRowCount() const override { return int(rows_.size()); }
  QString listRowId(int index) const override { return rows_[index]->id; }
  void refreshLayout() override;
  ProductList products() const;
  const Product* findShown(const QString& id) const;

  ProductScreenServices services_;
  state::LivePtr<state::AsyncValue<ProductList>> products_;
  state::LivePtr<ProductSalesStats> salesStats_;
  state::LivePtr<bool> masked_;

  QString query_;
  ProductFilterState filter_;
  QSet<QString> hidden_;  // moved to the trash, not yet gone from the list
  CoalescedCall refreshCall_{this, [this] { refresh(); }};
  int listVersion_ = 0;
  int statsVersion_ = 0;
  std::optional<RowsKey> rowsKey_;     // of rows_; none before the first rows
  std::optional<RowsKey> pendingKey_;  // of the latest walk asked for, until its rows show
  LatestWalk rowsWalk_;                // one walk at a time; only the latest ask's rows show
  bool asking_ = false;                // inside rowsWalk_.run: rows given at once are shown by the caller
  bool givenAtOnce_ = false;
  ProductRows rows_;
  StockFigures figures_;

  bool contentBuilt_ = false;
  int contentStep_ = 0;  // the next part buildStep builds
  SidePanelHost* panelHost_ = nullptr;
  QVBoxLayout* left_ = nullptr;
  TableColumns* tableColumns_ = nullptr;
  QWidget* content_ = nullptr;
  QVBoxLayout* contentColumn_ = nullptr;
  ProductStatsRow* stats_ = nullptr;
  ProductSidePanel* side_ = nullptr;
  QWidget* sideScroll_ = nullptr;
  QWidget* searchRow_ = nullptr;
  QLineEdit* search_ = nullptr;
  FilterButton* filterButton_ = nullptr;
  MobileFilterSearchBar* mobileBar_ = nullptr;
  ActiveFilterChipsRow* chips_ = nullptr;
  QWidget* lowStockCard_ = nullptr;
  QLabel* lowStockText_ = nullptr;
  QLabel* hint_ = nullptr;
  QStackedWidget* lists_ = nullptr;
  ListEmptyState* empty_ = nullptr;
  QTableView* table_ = nullptr;
  ProductTableModel* tableModel_ = nullptr;
  ProductTileView* tiles_ = nullptr;
  ProductTileModel* tileModel_ = nullptr;
  ListPager* pager_ = nullptr;
  FloatingAddButton* addButton_ = nullptr;
  // Every product, for the table's least width (see TableColumns::setLeastModel).
  ProductTableModel* wholeModel_ = nullptr;
};

}  // namespace zentrova
