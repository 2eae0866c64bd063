#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/data/payment_method.h"
#include "features/customers/data/chunk_instants.h"
#include "features/customers/data/models/customer.h"
#include "features/customers/data/models/ledger_transaction.h"
#include "features/dashboard/application/dashboard_figures.h"
#include "features/expenses/data/expense_repository.h"
#include "features/products/data/models/product.h"
#include "features/sales/data/models/sale.h"

namespace zentrova {

// The preset periods of the reports screen, in chip order.
enum class ReportPeriod { week, month, year, all };
inline constexpr ReportPeriod kReportPeriods[] = {ReportPeriod::week, ReportPeriod::month, ReportPeriod::year,
                                                  ReportPeriod::all};
// "Bu Hafta", "Bu Ay", "Bu Yıl", "Tümü".
QString label(ReportPeriod period);
// week: today 00:00 − 6 × 24 h; month: the 1st at 00:00; year: 1 January at 00:00; all: none.
std::optional<QDateTime> periodStart(ReportPeriod period, const QDateTime& now);

enum class RankBasis { quantity, revenue };
// "Adet", "Tutar".
QString label(RankBasis basis);

// A custom range of local days, both included; each held at 00:00.
struct ReportDateRange {
  QDate first;
  QDate last;
  friend bool operator==(const ReportDateRange&, const ReportDateRange&) = default;
};

struct ReportSelection {
  ReportPeriod period = ReportPeriod::month;
  std::optional<ReportDateRange> range;  // replaces the period's bounds while set
  bool compare = true;
  RankBasis basis = RankBasis::quantity;
  friend bool operator==(const ReportSelection&, const ReportSelection&) = default;
};

// One product's totals over the period, keyed by product id.
struct ReportProductAgg {
  QString productId;
  QString name;  // of the first item met
  QString unit;
  std::optional<QString> category;  // none when the product list does not hold the id
  double quantity = 0.0;
  double revenue = 0.0;
  friend bool operator==(const ReportProductAgg&, const ReportProductAgg&) = default;
};

struct ReportProductRow {
  QString name;
  double quantity = 0.0;
  QString unit;
  double value = 0.0;  // revenue, or estimated profit
  friend bool operator==(const ReportProductRow&, const ReportProductRow&) = default;
};

using ReportSeries = QList<double>;                            // ten buckets
using PaymentBreakdown = QList<QPair<PaymentMethod, double>>;  // in the order first met

// The period and the ledger's totals over it, as the screen shows and the exports print them.
struct ReportTotals {
  QString periodLabel;
  QString startLabel;  // dd.MM.yyyy
  QString endLabel;
  double totalDebt = 0.0;
  int debtorCount = 0;
  double totalCollection = 0.0;
  int collectionCount = 0;
  double netChange = 0.0;
  int transactionCount = 0;
  friend bool operator==(const ReportTotals&, const ReportTotals&) = default;
};

struct ReportFigures : ReportTotals {
  double cashSalesRevenue = 0.0;
  double totalExpense = 0.0;
  double netProfit = 0.0;
  std::optional<MonthlyTrend> debtTrend, collectionTrend, netChangeTrend, countTrend, profitTrend;
  ReportSeries debtSeries, collectionSeries, netChangeSeries, countSeries, salesSeries, profitSeries;
  QList<ReportProductAgg> topProducts;           // up to 5 by the basis
  QList<ReportProductRow> topProductsByRevenue;  // up to 10
  QList<ReportProductRow> topProfitProducts;     // up to 10
  PaymentBreakdown paymentBreakdown;
  QList<int> salesByHour;  // 24 counters
  int outOfStockCount = 0, criticalStockCount = 0, lowStockCount = 0, overstockCount = 0;
  double totalReceivables = 0.0;
  QList<QPointF> monthlyNetChange;  // x: day index from the 1st, y: running net change

  friend bool operator==(const ReportFigures&, const ReportFigures&) = default;
};

// What the figures read from each record that is costly to work out again: the epoch instant
// and local day and hour of its date (the chunk's shared `ChunkInstants`) and its customer and
// product ids as small numbers (so totals are kept in arrays, not string hashes). A shared
// chunk of a live list is worked out once and kept while the lists still hold it, so a period
// switch reads integers. Ids are numbered when a figure first needs them and keep their
// numbers for the cache's life.
class ReportListCache {
 public:
  static constexpr int kUnknown = -2;  // not numbered yet

  // Per record r, its items' product numbers are items[itemStart[r] .. itemStart[r + 1]);
  // both are made when a chunk's first item is numbered.
  struct ItemNumbers {
    std::vector<int> itemStart, items;
    // The number of record `row`'s item `k`, numbered now if it is not yet.
    template <typename Chunk>
    int product(ReportListCache& cache, const Chunk& chunk, std::size_t row, qsizetype k, const TransactionItem& item) {
      if (itemStart.empty()) {
        itemStart.reserve(static_cast<std::size_t>(chunk.size()) + 1);
        for (const auto& r : chunk) {
          itemStart.push_back(static_cast<int>(items.size()));
          items.resize(items.size() + static_cast<std::size_t>(r.items.size()), kUnknown);
        }
        itemStart.push_back(static_cast<int>(items.size()));
      }
      int& n = items[static_cast<std::size_t>(itemStart[row]) + static_cast<std::size_t>(k)];
      if (n == kUnknown) n = cache.productIndex(item.lineKey());
      return n;
    }
  };
  // Dates from the chunk's shared instants; customers numbered when a figure first needs one.
  struct EntryChunk : ItemNumbers {
    std::shared_ptr<const ChunkInstants> times;
    std::vector<int> customers;  // empty until the first is asked for
    int customer(ReportListCache& cache, const LedgerTransactionList::Chunk& chunk, std::size_t row);
  };
  struct SaleChunk : ItemNumbers {
    std::shared_ptr<const ChunkInstants> times;
  };

  EntryChunk& entries(const LedgerTransactionList::ChunkPtr& chunk);
  SaleChunk& sales(const SaleList::ChunkPtr& chunk);
  const ChunkInstants& expenses(const ExpenseList::ChunkPtr& chunk);
  int productIndex(const QString& productId);
  int customerIndex(const QString& customerId);  // -1 for an empty id
  // Forgets the chunks no lookup asked for since the last sweep.
  void sweep();
  std::size_t chunkCount() const { return entries_.size() + sales_.size() + expenses_.size(); }

 private:
  template <typename Value>
  struct Slot {
    std::shared_ptr<const void> chunk;  // keeps the address from being reused while cached
    Value value;
    bool used = true;
  };

  std::unordered_map<const void*, Slot<EntryChunk>> entries_;
  std::unordered_map<const void*, Slot<SaleChunk>> sales_;
  std::unordered_map<const void*, Slot<std::shared_ptr<const ChunkInstants>>> expenses_;
  QHash<QString, int> products_, customers_;
};

// Every figure of the reports screen, from the complete lists, with one pass over each.
// Durations are exact hours: the end is the last day (or now) plus 24 hours, and the
// comparison period is the same length just before the start. Lists not yet delivered are
// passed empty. `now` is the local time, read once by the caller.
ReportFigures computeReportFigures(const LedgerTransactionList& entries, const SaleList& sales,
                                   const ExpenseList& expenses, const ProductList& products,
                                   const CustomerList& customers, const ReportSelection& selection,
                                   const QDateTime& now, ReportListCache* cache = nullptr);

// The axes of the month's net-change line: y from the lowest value less a fifth of the span to
// the highest plus a fifth (a span under 1 counts as 100), in four equal steps; x from 0 to
// n − 1, labelled with the day of the month (x + 1) at every ⌈n ÷ 5⌉-th point from the first.
struct NetChangeAxes {
  double yMin = 0.0, yMax = 0.0;
  int yTickCount = 5;  // four steps
  double xMax = 0.0;
  QList<QPair<int, QString>> xLabels;  // point index, label
  friend bool operator==(const NetChangeAxes&, const NetChangeAxes&) = default;
};
NetChangeAxes netChangeAxes(const QList<QPointF>& points);
// The hover text at chart position x: the nearest point's value as an amount; empty off the line.
QString netChangeTooltip(const QList<QPointF>& points, double x);

}  // namespace zentrova
