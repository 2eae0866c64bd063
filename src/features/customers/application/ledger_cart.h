#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "core/data/record_limits.h"
#include "features/customers/data/models/ledger_transaction.h"
#include "features/products/data/models/product.h"

namespace zentrova {

// One line the continuous scanner returns: a product and a quantity above 0. Several lines may
// name the same product; a cart merges them by product id.
struct ScannedCartItem {
  Product product;
  double quantity = 1.0;
};

// One line of an entry sheet's cart. It copies what it needs of the product when it is added
// (or of the stored line when an entry is edited), so later changes of the product do not
// reach it.
struct LedgerCartLine {
  QString productId;
  QString productName;
  QString unit;
  double unitPrice = 0.0;  // VAT included
  double quantity = 0.0;
  std::optional<double> vatRate;  // none: the business default when saved

  double total() const { return limits::roundToKurus(unitPrice * quantity); }
  static LedgerCartLine fromProduct(const Product& product, double quantity);
  static LedgerCartLine fromItem(const TransactionItem& item);
  friend bool operator==(const LedgerCartLine&, const LedgerCartLine&) = default;
};

// The cart of the add and edit entry sheets: at most one line per product, every quantity
// above 0.
struct LedgerCart {
  std::vector<LedgerCartLine> lines;

  static LedgerCart fromItems(const QList<TransactionItem>& items);

  // A product already in the cart gains 1 (keeping its price and rate); else a new line of 1.
  void add(const Product& product);
  // Quantity + delta; a result not above 0 removes the line. An index out of range does nothing.
  void step(std::size_t index, double delta);
  void remove(std::size_t index);
  // Each scanned line in order adds its quantity to the line of its product, or becomes a new
  // line. Quantities not above 0 are skipped.
  void mergeScanned(const std::vector<ScannedCartItem>& scanned);

  bool isEmpty() const { return lines.empty(); }
  // Sum of unit price × quantity.
  double total() const;
  // The lines as posted, in cart order; a line without its own rate takes `defaultVatRate`.
  QList<TransactionItem> items(double defaultVatRate) const;
};

// The rate a line without its own takes: the business default once it has arrived, else 20.
inline constexpr double kFallbackVatRate = 20.0;

}  // namespace zentrova
