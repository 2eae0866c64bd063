#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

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

}  // namespace zentrova
