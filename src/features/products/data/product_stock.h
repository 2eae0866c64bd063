#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "features/customers/data/models/ledger_transaction.h"
#include "features/products/data/models/product.h"
#include "platform/docstore/docstore.h"

namespace zentrova {

// Stock falls "low" when a change takes it from above this level to this level or below.
inline constexpr double kLowStockLevel = 5.0;

// A product whose stock fell low during a change, named as the notification names it.
struct LowStockProduct {
  QString id;
  QString name;
  friend bool operator==(const LowStockProduct&, const LowStockProduct&) = default;
};

// How a change treats the products its lines name.
struct StockPolicy {
  // Services keep their stock.
  bool skipServices = true;
  // A product that no longer exists is left out; otherwise its update fails the transaction.
  bool skipMissing = false;
};

// The stock rule shared by every transaction that moves stock (ledger entries, sales, returns,
// cancellations, quotation conversions): the distinct products of some lines, read inside the
// transaction by the product record's rules (Product::stockFieldsFromDocument), changed line
// by line (each line applied to the stock the previous one left), and written back at the end. Lowering a product from
// above 5 to 5 or less is remembered once per product for a "Düşük Stok" notification after the commit.
class ProductStockChange {
 public:
  explicit ProductStockChange(docstore::CollectionReference products);

  // Product ids given by the caller: one that is not a valid document id fails the call.
  void addChecked(const QString& productId);
  void addChecked(const QList<TransactionItem>& items);
  // Product ids read from a stored record: one that cannot name a document names no product.
  void addStored(const QString& productId);
  void addStored(const QList<TransactionItem>& items);

  // The transaction's reads of every product, in the order they were added. Call once per
  // attempt, before any write: it forgets the changes of an earlier attempt.
  void read(docstore::Transaction& tx);

  // Changes the stock of `productId` by −quantity / +quantity under `policy`; an id not added
  // (or empty) is ignored. `lineName` names the product when its document has no name.
  void lower(const QString& productId, double quantity, const QString& lineName, StockPolicy policy = {});
  void raise(const QString& productId, double quantity, StockPolicy policy = {});

  // Writes every changed stock. A stock taken past ±10^12 refuses the whole change
  // (invalid-argument "Geçersiz stok", nothing written).
  void write(docstore::Transaction& tx) const;

  // The products that fell low in this attempt, in the order they fell.
  const std::vector<LowStockProduct>& lowStock() const { return lowStock_; }
  // The product as read in this attempt; none when the id was not added or not yet read.
  const Product* product(const QString& productId) const;
  bool exists(const QString& productId) const;

 private:
  struct State {
    QString id;
    docstore::DocumentReference ref;
    bool exists = false;
    Product product;
    bool changed = false;
    bool lowStockRaised = false;
  };
  void add(const QString& id);
  State* find(const QString& id);
  bool applies(const State& s, StockPolicy policy) const;

  docstore::CollectionReference products_;
  std::vector<State> states_;
  QHash<QString, std::size_t> index_;
  std::vector<LowStockProduct> lowStock_;
};

// Sums of quantities per product id, in the order each id first appears.
class ProductQuantities {
 public:
  void add(const QString& productId, double quantity);
  void add(const QList<TransactionItem>& items);
  double value(const QString& productId) const;
  const std::vector<std::pair<QString, double>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<QString, double>> entries_;
  QHash<QString, std::size_t> index_;
};

// One "Düşük Stok" notification per product, in order. Never fails.
void writeLowStockNotifications(docstore::Database& db, const QString& businessId,
                                const std::vector<LowStockProduct>& products);

// Refuses, before anything is written, a line whose quantity is not above 0 and at most 10^9 or
// whose price is not 0 … 10^12, and lines whose total passes 10^12: such values would spoil
// balances, stock and totals for good. Fails with invalid-argument and the form's message.
void requireValidLines(const QList<TransactionItem>& items);

}  // namespace zentrova
