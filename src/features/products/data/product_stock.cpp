/*
 * Keeps products' stock in step with the lines of a posting inside one store transaction. A
 * ProductStockChange is filled with product ids, then read(tx) loads each one's stock fields,
 * lower and raise change them in memory, and write(tx) updates only the changed stocks; the calls
 * must come in that order, within the same transaction. A lowering that takes a product from above
 * kLowStockLevel to it or below is collected for writeLowStockNotifications. ProductQuantities
 * sums the quantities per product in first-seen order, and requireValidLines checks the lines and
 * their total.
 */
#include "features/products/data/product_stock.h"

#include <cmath>

#include "core/data/record_limits.h"
#include "core/notifications/notification_writer.h"

namespace zentrova {

using namespace docstore;

ProductStockChange::ProductStockChange(CollectionReference products) : products_(std::move(products)) {}

// Empty and repeated ids are ignored; `index_` maps each id to its place in `states_`, which keeps
// the order in which ids were added.
void ProductStockChange::add(const QString& id) {
  if (id.isEmpty() || index_.contains(id)) return;
  index_.insert(id, states_.size());
  State s;
  s.id = id;
  s.ref = products_.doc(id);  // validates the id
  states_.push_back(std::move(s));
}

// An invalid id throws here; addStored instead skips ids of stored records that fail the segment
// check.
void ProductStockChange::addChecked(const QString& productId) {
  if (productId.isEmpty() || index_.contains(productId)) return;
  validateSegment(productId);
  add(productId);
}

void ProductStockChange::addChecked(const QList<TransactionItem>& items) {
  for (const TransactionItem& item : items) addChecked(item.productId);
}

void ProductStockChange::addStored(const QString& productId) {
  if (!index_.contains(productId) && isValidSegment(productId)) add(productId);
}

void ProductStockChange::addStored(const QList<TransactionItem>& items) {
  for (const TransactionItem& item : items) addStored(item.productId);
}

// The flags are reset on every read, so a transaction that is run again starts from the stock it
// reads. A missing document reads as fallbacks with `exists` false.
void ProductStockChange::read(Transaction& tx) {
  lowStock_.clear();
  for (State& s : states_) {
    const DocumentSnapshot snap = tx.get(s.ref);
    s.exists = snap.exists();
    s.product = Product::stockFieldsFromDocument(snap);
    s.changed = false;
    s.lowStockRaised = false;
  }
}

// The pointer stays valid only until the next add, which may grow `states_`.
ProductStockChange::State* ProductStockChange::find(const QString& id) {
  const auto it = index_.constFind(id);
  return it == index_.cend() ? nullptr : &states_[*it];
}

const Product* ProductStockChange::product(const QString& productId) const {
  const auto it = index_.constFind(productId);
  return it == index_.cend() ? nullptr : &states_[*it].product;
}

bool ProductStockChange::exists(const QString& productId) const {
  const auto it = index_.constFind(productId);
  return it != index_.cend() && states_[*it].exists;
}

bool ProductStockChange::applies(const State& s, StockPolicy policy) const {
  if (policy.skipMissing && !s.exists) return false;
  if (policy.skipServices && s.product.isService) return false;
  return true;
}

void ProductStockChange::lower(const QString& productId, double quantity, const QString& lineName, StockPolicy policy) {
  State* s = find(productId);
  if (!s || !applies(*s, policy)) return;
  const double before = s->product.stock;
  s->product.stock -= quantity;
  s->changed = true;
  // Raised only on the crossing, once per read: with a level of 5, a stock going from 7 to 4
  // raises it, and a further lowering to 2 does not. A product with an empty stored name is named
  // after the line.
  if (before > kLowStockLevel && s->product.stock <= kLowStockLevel && !s->lowStockRaised) {
    s->lowStockRaised = true;
    lowStock_.push_back({s->id, s->product.name.isEmpty() ? lineName : s->product.name});
  }
}

// Raising does not reset `lowStockRaised`, so a lowering after a raise in the same read raises
// nothing new.
void ProductStockChange::raise(const QString& productId, double quantity, StockPolicy policy) {
  State* s = find(productId);
  if (!s || !applies(*s, policy)) return;
  s->product.stock += quantity;
  s->changed = true;
}

void ProductStockChange::write(Transaction& tx) const {
  for (const State& s : states_) {
    if (!s.changed) continue;
    // A stock out of bounds throws before its update, so the whole transaction fails; unchanged
    // products are not written.
    limits::requireStock(s.product.stock);
    tx.update(s.ref, MapValue{{"stock", s.product.stock}});
  }
}

// A product met again adds to its first entry: A 2, B 1, A 3 gives A 5 and B 1, in that order.
void ProductQuantities::add(const QString& productId, double quantity) {
  auto it = index_.constFind(productId);
  if (it == index_.cend()) {
    it = index_.insert(productId, entries_.size());
    entries_.emplace_back(productId, 0.0);
  }
  entries_[*it].second += quantity;
}

void ProductQuantities::add(const QList<TransactionItem>& items) {
  for (const TransactionItem& item : items) add(item.productId, item.quantity);
}

double ProductQuantities::value(const QString& productId) const {
  const auto it = index_.constFind(productId);
  return it == index_.cend() ? 0.0 : entries_[*it].second;
}

void writeLowStockNotifications(Database& db, const QString& businessId, const std::vector<LowStockProduct>& products) {
  for (const LowStockProduct& p : products)
    writeBusinessNotification(db, businessId,
                              {QStringLiteral("lowStock"), QStringLiteral("Düşük Stok"),
                               p.name + QStringLiteral(" stoğu kritik seviyeye düştü"), p.id});
}

void requireValidLines(const QList<TransactionItem>& items) {
  double total = 0.0;
  for (const TransactionItem& item : items) {
    limits::requireQuantity(item.quantity);
    limits::requirePrice(item.unitPrice);
    limits::requireVatRate(item.vatRate);
    limits::requireLineText(item.productName, QStringLiteral("Ürün adı"), limits::kMaxNameLength);
    limits::requireLineText(item.unit, QStringLiteral("Birim"), limits::kMaxShortTextLength);
    // Each line is checked on its own first; the sum of the line totals is then bounded as an
    // amount.
    total += item.total();
  }
  limits::requireAmount(total);
}

}  // namespace zentrova
