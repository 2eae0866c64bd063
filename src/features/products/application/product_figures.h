#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "features/customers/data/models/ledger_transaction.h"
#include "features/sales/data/models/sale.h"

namespace zentrova {

// How much of a product was sold, and when last.
struct ProductSalesStat {
  double totalQuantity = 0.0;
  std::optional<QDateTime> lastSaleAt;
  friend bool operator==(const ProductSalesStat&, const ProductSalesStat&) = default;
};

using ProductSalesStats = QHash<QString, ProductSalesStat>;

// Per product id ("" for lines without one): the full quantities of every debt entry's lines
// with the entry's date, and the quantities still held by every sale (its returnable lines:
// nothing of a cancelled sale, partial returns taken off) with the sale's date. Collections
// count nothing. No time window.
ProductSalesStats productSalesStats(const LedgerTransactionList& entries, const SaleList& sales);

// The same figure, recomputed after a change at the cost of the chunks that changed: each
// chunk of the two lists is summed once, per product, and kept while the lists share it (a new
// sale changes one chunk of 20,000 sales); the sums are then added up by a dense product index,
// without hashing. Reading a local time's instant is what costs, so it happens once per
// record. Not thread-safe.
class ProductSalesStatsCalculator {
 public:
  ProductSalesStats compute(const LedgerTransactionList& entries, const SaleList& sales);

  // One product's sum over one chunk.
  struct Part {
    int product = 0;
    double quantity = 0.0;
    qint64 lastMs = 0;
    const QDateTime* last = nullptr;  // into the chunk, which the cache keeps alive
  };
  using Parts = std::vector<Part>;

 private:
  struct Cached {
    std::shared_ptr<const void> chunk;
    std::shared_ptr<const Parts> parts;
  };
  using Cache = std::unordered_map<const void*, Cached>;

  int productIndex(const QString& productId);
  void add(Parts& parts, const QString& productId, double quantity, const QDateTime* date, qint64 dateMs);
  std::shared_ptr<const Parts> sumEntries(const QList<LedgerTransaction>& chunk);
  std::shared_ptr<const Parts> sumSales(const QList<Sale>& chunk);

  QHash<QString, int> index_;
  std::vector<QString> ids_;
  std::vector<int> slot_;  // product index → position in the chunk's parts being built, or -1
  Cache entryChunks_, saleChunks_;
};

}  // namespace zentrova
