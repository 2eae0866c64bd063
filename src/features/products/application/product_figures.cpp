/*
 * Totals, per product id, the quantity sold and the latest sale date over the debt entries and the
 * sales, reusing sums already made for chunks the lists still share. Each chunk is read once by
 * sumEntries or sumSales: add accumulates one Sum per product in a scratch vector, finding it
 * through slot_, and keep packs those sums into compact Parts and resets slot_. compute then takes
 * each chunk's Parts from the cache, keyed by the chunk's address, or builds them, and merges
 * every Parts into a dense per-index total. The product index (index_, ids_, slot_) only grows and
 * outlives each call, so an index kept in a cached Part keeps naming the same id.
 */
#include "features/products/application/product_figures.h"

#include <cmath>

namespace zentrova {

// Indices are given in first-seen order and never removed; a new id also gets a slot of -1,
// meaning it has no sum yet in the chunk being built.
int ProductSalesStatsCalculator::productIndex(const QString& productId) {
  auto it = index_.constFind(productId);
  if (it == index_.cend()) {
    it = index_.insert(productId, static_cast<int>(ids_.size()));
    ids_.push_back(productId);
    slot_.push_back(-1);
  }
  return *it;
}

// Later dates win; the earlier of equal dates stays.
void ProductSalesStatsCalculator::add(std::vector<Sum>& sums, const ChunkInstants& times, const QString& productId,
                                      double quantity, int record) {
  const int product = productIndex(productId);
  // Taken after productIndex, which may grow slot_, so the reference is not left dangling.
  int& at = slot_[static_cast<std::size_t>(product)];
  // The product's first line in this chunk appends a Sum that starts at this record with quantity
  // 0 and remembers its position.
  if (at < 0) {
    at = static_cast<int>(sums.size());
    sums.push_back({product, record, 0.0});
  }
  Sum& p = sums[static_cast<std::size_t>(at)];
  p.quantity += quantity;
  if (times.ms(static_cast<std::size_t>(record)) > times.ms(static_cast<std::size_t>(p.record))) p.record = record;
}

std::shared_ptr<const ProductSalesStatsCalculator::Parts> ProductSalesStatsCalculator::keep(
    std::shared_ptr<const ChunkInstants> times, std::vector<Sum>& sums) {
  auto out = std::make_shared<Parts>();
  out->times = std::move(times);
  // 65535: when the chunk's records or the known products exceed it, the full values go to
  // farRecords or farProducts for every part of the chunk, and the Part fields hold 0.
  constexpr std::size_t kNear = std::numeric_limits<quint16>::max();
  const bool farRecords = out->times->size() > kNear;
  const bool farProducts = ids_.size() > kNear;
  out->parts.reserve(sums.size());
  if (farRecords) out->farRecords.reserve(sums.size());
  if (farProducts) out->farProducts.reserve(sums.size());
  for (const Sum& sum : sums) {
    // Resetting the slot lets the next chunk start with no sums, which add relies on.
    slot_[static_cast<std::size_t>(sum.product)] = -1;
    Part p{farProducts ? quint16(0) : static_cast<quint16>(sum.product),
           farRecords ? quint16(0) : static_cast<quint16>(sum.record), kOther};
    if (farProducts) out->farProducts.push_back(sum.product);
    if (farRecords) out->farRecords.push_back(sum.record);
    // A whole quantity within ±32767 fits the qint16: 3.0 is kept as 3, while 2.5 or 40000 keep
    // kOther and go to others, in the order merge reads them back.
    if (sum.quantity == std::trunc(sum.quantity) && std::abs(sum.quantity) <= kWholeLimit)
      p.quantity = static_cast<qint16>(sum.quantity);
    else
      out->others.push_back(sum.quantity);
    out->parts.push_back(p);
  }
  out->others.shrink_to_fit();
  sums.clear();
  return out;
}

std::shared_ptr<const ProductSalesStatsCalculator::Parts> ProductSalesStatsCalculator::sumEntries(
    const LedgerTransactionList::ChunkPtr& chunk) {
  auto times = entryInstants(chunk);
  std::vector<Sum> sums;
  // Counts every record, skipped ones included, so it is the record's place in the chunk, which
  // merge uses to reach the record's date.
  int record = -1;
  for (const LedgerTransaction& t : *chunk) {
    ++record;
    if (!t.isDebt() || t.items.isEmpty()) continue;
    for (const TransactionItem& item : t.items) add(sums, *times, item.productId, item.quantity, record);
  }
  return keep(std::move(times), sums);
}

std::shared_ptr<const ProductSalesStatsCalculator::Parts> ProductSalesStatsCalculator::sumSales(
    const SaleList::ChunkPtr& chunk) {
  auto times = ChunkInstants::ofDates(chunk);
  std::vector<Sum> sums;
  int record = -1;
  for (const Sale& s : *chunk) {
    ++record;
    if (s.isCancelled()) continue;
    if (s.returns.isEmpty()) {
      // Nothing returned: every line counts whole, without building the returnable list.
      for (const TransactionItem& item : s.items)
        if (item.quantity > Sale::kQuantityTolerance) add(sums, *times, item.productId, item.quantity, record);
      continue;
    }
    for (const TransactionItem& item : s.returnableItems()) add(sums, *times, item.productId, item.quantity, record);
  }
  return keep(std::move(times), sums);
}

ProductSalesStats ProductSalesStatsCalculator::compute(const LedgerTransactionList& entries, const SaleList& sales) {
  // Builds a new cache holding only the chunks the list has now, so sums of chunks it dropped go
  // away; each entry also holds the chunk, so its address cannot be reused by another chunk while
  // cached.
  auto walk = [](const auto& list, Cache& cache, auto sumChunk) {
    std::vector<std::shared_ptr<const Parts>> out;
    Cache next;
    for (const auto& chunk : list.chunks()) {
      const auto it = cache.find(chunk.get());
      std::shared_ptr<const Parts> parts = it != cache.end() ? it->second.parts : sumChunk(chunk);
      next.emplace(chunk.get(), Cached{chunk, parts});
      out.push_back(std::move(parts));
    }
    cache = std::move(next);
    return out;
  };
  const auto entryParts = walk(entries, entryChunks_, [this](const auto& c) { return sumEntries(c); });
  const auto saleParts = walk(sales, saleChunks_, [this](const auto& c) { return sumSales(c); });

  struct Total {
    double quantity = 0.0;
    qint64 lastMs = 0;
    const QDateTime* last = nullptr;  // into a chunk of the lists
  };
  // Sized by ids_, which covers every index any Parts can hold, since indices only grow.
  std::vector<Total> total(ids_.size());
  auto merge = [&total](const auto& list, const std::vector<std::shared_ptr<const Parts>>& all) {
    for (std::size_t c = 0; c < all.size(); ++c) {
      const auto& chunk = *list.chunks()[c];
      const Parts& parts = *all[c];
      const ChunkInstants& times = *parts.times;
      std::size_t other = 0;  // the next of the chunk's others
      for (std::size_t k = 0; k < parts.parts.size(); ++k) {
        const Part& p = parts.parts[k];
        Total& t = total[parts.product(k)];
        // other advances only for kOther parts, matching the order keep appended them.
        t.quantity += p.quantity != kOther ? double(p.quantity) : parts.others[other++];
        const std::size_t record = parts.record(k);
        const qint64 ms = times.ms(record);
        // Strictly later wins, so across chunks and lists the first counted of equal times stays.
        if (!t.last || ms > t.lastMs) {
          t.last = &chunk[static_cast<qsizetype>(record)].date;
          t.lastMs = ms;
        }
      }
    }
  };
  // Entries first, then sales: of equal times the earlier counted stays, as in one walk.
  merge(entries, entryParts);
  merge(sales, saleParts);

  ProductSalesStats out;
  // Products without a counted line in the current lists have no date and are left out, though
  // their ids stay in ids_.
  for (std::size_t i = 0; i < total.size(); ++i)
    if (total[i].last) out.insert(ids_[i], ProductSalesStat{total[i].quantity, *total[i].last});
  return out;
}

ProductSalesStats productSalesStats(const LedgerTransactionList& entries, const SaleList& sales) {
  // A fresh calculator each time, so nothing is reused between calls.
  return ProductSalesStatsCalculator().compute(entries, sales);
}

}  // namespace zentrova
