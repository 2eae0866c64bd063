#include "features/products/application/product_figures.h"

namespace zentrova {

namespace {

// Later dates win; the time is compared as milliseconds, once per line.
struct Accumulator {
  struct Entry {
    double quantity = 0.0;
    qint64 lastMs = 0;
    const QDateTime* last = nullptr;
  };
  QHash<QString, Entry> byProduct;

  void add(const QString& productId, double quantity, const QDateTime& date, qint64 dateMs) {
    Entry& e = byProduct[productId];
    e.quantity += quantity;
    if (!e.last || dateMs > e.lastMs) {
      e.last = &date;
      e.lastMs = dateMs;
    }
  }
};

}  // namespace

ProductSalesStats productSalesStats(const LedgerTransactionList& entries, const SaleList& sales) {
  Accumulator acc;
  acc.byProduct.reserve(8192);
  for (const LedgerTransaction& t : entries) {
    if (!t.isDebt() || t.items.isEmpty()) continue;
    const qint64 ms = t.date.toMSecsSinceEpoch();
    for (const TransactionItem& item : t.items) acc.add(item.productId, item.quantity, t.date, ms);
  }
  for (const Sale& s : sales) {
    if (s.isCancelled()) continue;
    const qint64 ms = s.date.toMSecsSinceEpoch();
    if (s.returns.isEmpty()) {
      // Nothing returned: every line counts whole (the common case, without building a list).
      for (const TransactionItem& item : s.items)
        if (item.quantity > Sale::kQuantityTolerance) acc.add(item.productId, item.quantity, s.date, ms);
      continue;
    }
    for (const TransactionItem& item : s.returnableItems()) acc.add(item.productId, item.quantity, s.date, ms);
  }
  ProductSalesStats out;
  out.reserve(acc.byProduct.size());
  for (auto it = acc.byProduct.cbegin(); it != acc.byProduct.cend(); ++it)
    out.insert(it.key(), ProductSalesStat{it->quantity, *it->last});
  return out;
}

}  // namespace zentrova
