#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "features/customers/data/chunk_instants.h"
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

  // One product's sum over one chunk: the product's index, its latest record (the earliest of
  // equal dates) by its place in the chunk, whose instant the chunk's shared table holds, and
  // its quantity: a whole number within ±kWholeLimit as itself (most are), any other as
  // kOther, standing for the next of the chunk's others in order. A chunk's sums are kept as
  // long as the chunk is, and a chunk of a thousand entries has about as many products, so each
  // is 6 bytes; an index or a place past 16 bits (a larger business or chunk) is kept aside.
  struct Part {
    quint16 product = 0;
    quint16 record = 0;
    qint16 quantity = 0;
  };
  static constexpr qint16 kOther = std::numeric_limits<qint16>::min();
  static constexpr double kWholeLimit = std::numeric_limits<qint16>::max();
  struct Parts {
    std::shared_ptr<const ChunkInstants> times;
    std::vector<Part> parts;
    std::vector<double> others;
    // Aligned with the parts when an index or a place does not fit in a Part.
    std::vector<qint32> farProducts, farRecords;
    std::size_t product(std::size_t k) const {
      return farProducts.empty() ? parts[k].product : static_cast<std::size_t>(farProducts[k]);
    }
    std::size_t record(std::size_t k) const {
      return farRecords.empty() ? parts[k].record : static_cast<std::size_t>(farRecords[k]);
    }
  };

 private:
  struct Cached {
    std::shared_ptr<const void> chunk;
    std::shared_ptr<const Parts> parts;
  };
  using Cache = std::unordered_map<const void*, Cached>;

  int productIndex(const QString& productId);
  // A sum while a chunk is read.
  struct Sum {
    qint32 product;
    qint32 record;
    double quantity;
  };
  void add(std::vector<Sum>& sums, const ChunkInstants& times, const QString& productId, double quantity, int record);
  std::shared_ptr<const Parts> keep(std::shared_ptr<const ChunkInstants> times, std::vector<Sum>& sums);
  std::shared_ptr<const Parts> sumEntries(const LedgerTransactionList::ChunkPtr& chunk);
  std::shared_ptr<const Parts> sumSales(const SaleList::ChunkPtr& chunk);

  QHash<QString, int> index_;
  std::vector<QString> ids_;
  std::vector<int> slot_;  // product index → position in the chunk's parts being built, or -1
  Cache entryChunks_, saleChunks_;
};

}  // namespace zentrova
