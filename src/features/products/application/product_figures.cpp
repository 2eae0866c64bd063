#include "features/products/application/product_figures.h"
#include "platform/clock/local_time.h"

namespace zentrova {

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
void ProductSalesStatsCalculator::add(Parts& parts, const QString& productId, double quantity, const QDateTime* date,
                                      qint64 dateMs) {
  const int product = productIndex(productId);
  int& at = slot_[static_cast<std::size_t>(product)];
  if (at < 0) {
    at = static_cast<int>(parts.size());
    parts.push_back({product, 0.0, dateMs, date});
  }
  Part& p = parts[static_cast<std::size_t>(at)];
  p.quantity += quantity;
  if (dateMs > p.lastMs) {
    p.last = date;
    p.lastMs = dateMs;
  }
}

std::shared_ptr<const ProductSalesStatsCalculator::Parts> ProductSalesStatsCalculator::sumEntries(
    const QList<LedgerTransaction>& chunk) {
  auto parts = std::make_shared<Parts>();
  EpochMillis epochMs;
  for (const LedgerTransaction& t : chunk) {
    if (!t.isDebt() || t.items.isEmpty()) continue;
    const qint64 ms = epochMs(t.date);
    for (const TransactionItem& item : t.items) add(*parts, item.productId, item.quantity, &t.date, ms);
  }
  for (const Part& p : *parts) slot_[static_cast<std::size_t>(p.product)] = -1;
  parts->shrink_to_fit();  // kept per chunk for as long as the chunk lives
  return parts;
}

std::shared_ptr<const ProductSalesStatsCalculator::Parts> ProductSalesStatsCalculator::sumSales(
    const QList<Sale>& chunk) {
  auto parts = std::make_shared<Parts>();
  EpochMillis epochMs;
  for (const Sale& s : chunk) {
    if (s.isCancelled()) continue;
    const qint64 ms = epochMs(s.date);
    if (s.returns.isEmpty()) {
      // Nothing returned: every line counts whole, without building the returnable list.
      for (const TransactionItem& item : s.items)
        if (item.quantity > Sale::kQuantityTolerance) add(*parts, item.productId, item.quantity, &s.date, ms);
      continue;
    }
    for (const TransactionItem& item : s.returnableItems()) add(*parts, item.productId, item.quantity, &s.date, ms);
  }
  for (const Part& p : *parts) slot_[static_cast<std::size_t>(p.product)] = -1;
  parts->shrink_to_fit();  // kept per chunk for as long as the chunk lives
  return parts;
}

ProductSalesStats ProductSalesStatsCalculator::compute(const LedgerTransactionList& entries, const SaleList& sales) {
  auto walk = [](const auto& list, Cache& cache, auto sumChunk) {
    std::vector<std::shared_ptr<const Parts>> out;
    Cache next;
    for (const auto& chunk : list.chunks()) {
      const auto it = cache.find(chunk.get());
      std::shared_ptr<const Parts> parts = it != cache.end() ? it->second.parts : sumChunk(*chunk);
      next.emplace(chunk.get(), Cached{chunk, parts});
      out.push_back(std::move(parts));
    }
    cache = std::move(next);
    return out;
  };
  const auto entryParts = walk(entries, entryChunks_, [this](const auto& c) { return sumEntries(c); });
  const auto saleParts = walk(sales, saleChunks_, [this](const auto& c) { return sumSales(c); });

  std::vector<Part> total(ids_.size());
  auto merge = [&total](const std::vector<std::shared_ptr<const Parts>>& all) {
    for (const auto& parts : all)
      for (const Part& p : *parts) {
        Part& t = total[static_cast<std::size_t>(p.product)];
        t.quantity += p.quantity;
        if (!t.last || p.lastMs > t.lastMs) {
          t.last = p.last;
          t.lastMs = p.lastMs;
        }
      }
  };
  // Entries first, then sales: of equal times the earlier counted stays, as in one walk.
  merge(entryParts);
  merge(saleParts);

  ProductSalesStats out;
  for (std::size_t i = 0; i < total.size(); ++i)
    if (total[i].last) out.insert(ids_[i], ProductSalesStat{total[i].quantity, *total[i].last});
  return out;
}

ProductSalesStats productSalesStats(const LedgerTransactionList& entries, const SaleList& sales) {
  return ProductSalesStatsCalculator().compute(entries, sales);
}

}  // namespace zentrova
