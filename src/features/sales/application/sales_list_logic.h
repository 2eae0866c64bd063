#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/lists/list_page_state.h"
#include "core/text/text_fold.h"
#include "features/customers/application/customer_list_logic.h"
#include "features/customers/data/chunk_instants.h"
#include "features/products/data/models/product.h"
#include "features/sales/application/sales_filter_state.h"
#include "features/sales/data/models/sale.h"
#include "platform/state/async_value.h"

namespace zentrova {

// The sales a list shows: pointers into the list they keep alive, in the list's order.
struct SaleRows {
  SaleList source;
  std::vector<const Sale*> rows;

  int size() const { return int(rows.size()); }
  bool isEmpty() const { return rows.empty(); }
  const Sale& operator[](int i) const { return *rows[std::size_t(i)]; }
};

// The product id → category map of the listed products (a product without one is left out)
// and their distinct non-empty categories, sorted by code units.
struct SalesCatalog {
  QHash<QString, QString> categoryOf;
  QStringList categories;
};
SalesCatalog salesCatalog(const ProductList& products);

// The distinct non-empty cashier names of all sales, sorted by code units.
QStringList saleCashierNames(const SaleList& sales);

// A date window of the list as instants (milliseconds since the epoch), taken once from `now`
// (local): [from, to). "Bugün" and "Bu Hafta" have no upper bound; a custom range takes its
// last day whole.
struct SaleDateWindow {
  SaleDateWindow(SaleDateFilter filter, const std::optional<SaleDayRange>& range, const QDateTime& now);
  bool contains(qint64 at) const { return at >= from && at < to; }
  qint64 from;
  qint64 to;
};

// What a keystroke on the list reads of every sale, read once per list instead of once per
// keystroke: each sale's instant and folded search texts, the cashier names and the list's
// orders. The instants and texts are kept per chunk of the list, so a list that gained one
// sale reads one chunk again. Read on one thread.
class SalesIndex {
 public:
  // Reuses what `previous` (the index of an earlier list) read of the chunks both share.
  explicit SalesIndex(SaleList sales, const SalesIndex* previous = nullptr);

  const SaleList& sales() const { return sales_; }
  std::size_t size() const { return rows_.size(); }
  const Sale& at(std::size_t i) const { return *rows_[i]; }
  const Sale* pointerAt(std::size_t i) const { return rows_[i]; }
  // The sale's date as an instant.
  qint64 instant(std::size_t i) const { return instants_[i]; }
  // Whether the sale number or the cashier name, folded, contains the query.
  bool matches(std::size_t i, const FoldedQuery& query) const;
  // The positions in the filter's order (ties in list order).
  const std::vector<std::uint32_t>& order(SaleSortOption option) const;
  // The distinct non-empty cashier names, sorted by code units.
  const QStringList& cashiers() const;
  // Whether `other` is the same list (the same chunks).
  bool isOf(const SaleList& other) const;

 private:
  struct ChunkTexts {
    std::shared_ptr<const ChunkInstants> instants;  // shared with the figures over the chunk
    std::vector<QString> numbers, cashiers;  // folded, filled on the first search
  };
  using ChunkPtr = SaleList::ChunkPtr;
  void foldTexts() const;

  SaleList sales_;
  std::vector<const Sale*> rows_;
  std::vector<qint64> instants_;
  std::vector<std::pair<ChunkPtr, std::shared_ptr<ChunkTexts>>> chunks_;
  mutable bool folded_ = false;
  mutable std::vector<const QString*> numbers_, cashierTexts_;
  mutable std::unordered_map<int, std::vector<std::uint32_t>> orders_;
  mutable std::optional<QStringList> cashierNames_;
};

// The list pipeline: payment, date, status, product and category, gross amount, cashier, then
// the search (trimmed, lower-cased, literal) in the sale number or the cashier name, then the
// filter's order.
SaleRows filterSales(const SalesIndex& sales, const SalesFilterState& filter, const QHash<QString, QString>& categoryOf,
                     const QString& query, const QDateTime& now);
SaleRows filterSales(const SaleList& sales, const SalesFilterState& filter, const QHash<QString, QString>& categoryOf,
                     const QString& query, const QDateTime& now);

// The five cards over all sales (net amounts; counts include cancelled and returned sales).
struct SalesStats {
  double today = 0.0;
  int todayCount = 0;
  double week = 0.0;
  int weekCount = 0;
  double month = 0.0;
  int monthCount = 0;
  double average = 0.0;
  int count = 0;
  double highest = 0.0;
  std::optional<QDateTime> highestDate;  // the first sale in list order on a tie
};
SalesStats salesStats(const SalesIndex& sales, const QDateTime& now);
SalesStats salesStats(const SaleList& sales, const QDateTime& now);

// The summary card over the filtered sales.
struct SalesSummary {
  double gross = 0.0;
  double returned = 0.0;  // gross − net: cancelled sales count whole
  double net = 0.0;
  int count = 0;
  double average = 0.0;  // net ÷ count, 0 without sales
};
SalesSummary salesSummary(const SaleRows& rows);

// Net amounts per payment method: the methods above 0, largest first, and their total.
struct PaymentShare {
  PaymentMethod method = PaymentMethod::cash;
  double amount = 0.0;
};
struct PaymentSplit {
  std::vector<PaymentShare> shares;
  double total = 0.0;
};
PaymentSplit paymentSplit(const SaleRows& rows);

// The sale's number, or "—" for one made from a quotation.
QString saleNumberText(const Sale& sale);
// The cashier, or "İşletmem" when missing.
QString saleCashierText(const Sale& sale);

// The export of `rows`: BOM, ";" separated, LF, a header and one row per sale.
QByteArray salesCsv(const SaleRows& rows);
// "satislar_" + the local time stamp + ".csv".
QString salesCsvFileName(const QDateTime& localNow);

// What the sales screen shows besides its rows' widgets: the filter, search and page it was
// asked for, and everything computed from them and the two lists.
struct SalesViewInputs {
  SalesFilterState filter;
  QString query;
  ListPageState paging{{10, 20}, 20};
  friend bool operator==(const SalesViewInputs&, const SalesViewInputs&) = default;
};
struct SalesView {
  enum class State { loading, error, data };
  State state = State::loading;
  QString error;
  SaleList all;
  SaleRows filtered;
  SalesStats stats;
  SalesSummary summary;
  PaymentSplit split;
  CustomerPage page;
  QStringList cashiers;
  QStringList categories;
};
// What one screen's views keep between turns: the index of the last sales list and the catalog
// of the last product list, each made again only when its list changes.
struct SalesViewCache {
  std::shared_ptr<const SalesIndex> index;
  ProductList products;
  std::shared_ptr<const SalesCatalog> catalog;
};

// Products that have not arrived (or failed before their first list) count as none.
SalesView computeSalesView(const state::AsyncValue<SaleList>& sales, const state::AsyncValue<ProductList>& products,
                           const SalesViewInputs& inputs, const QDateTime& now, SalesViewCache& cache);
SalesView computeSalesView(const state::AsyncValue<SaleList>& sales, const state::AsyncValue<ProductList>& products,
                           const SalesViewInputs& inputs, const QDateTime& now);

}  // namespace zentrova
