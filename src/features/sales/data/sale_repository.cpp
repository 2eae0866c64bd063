/*
 * Stores a business's sales in the document store and moves product stock along with them. Reads
 * are plain queries: a live list ordered by date, a date range, or one sale by id. Each write
 * (adding, returning lines, cancelling) runs as one store transaction that reads the sale, its
 * counter and its products before writing any of them. Product reads and writes go through a
 * ProductStockChange, which is told which products it will touch before `read(tx)`. Every input
 * check runs before the transaction, and addSale's notifications are written only after it
 * returns.
 */
#include "features/sales/data/sale_repository.h"

#include <algorithm>
#include <memory>

#include "core/data/business_scope.h"
#include "core/data/record_error.h"
#include "core/data/record_limits.h"
#include "core/data/state_error.h"
#include "core/notifications/notification_writer.h"
#include "core/text/formatters.h"
#include "core/text/plain_text.h"
#include "features/customers/data/snapshot_list_mapper.h"
#include "features/products/data/product_stock.h"
#include "platform/state/live_docstore.h"

namespace zentrova {

using namespace docstore;

namespace {

const QString kDate = QStringLiteral("date");

// Builds the stored "items" array, one map per line in the given order, before the transaction so
// the closure only reads it.
Value itemsValue(const QList<TransactionItem>& items) {
  ArrayValue maps;
  maps.reserve(static_cast<std::size_t>(items.size()));
  for (const TransactionItem& item : items) maps.emplace_back(item.toMap());
  return Value(std::move(maps));
}

// The sum of the lines' totals, each to the kuruş.
double linesAmount(const QList<TransactionItem>& items) {
  // Rounding is applied once, to the sum, not to each line as it is added.
  double amount = 0.0;
  for (const TransactionItem& item : items) amount += item.total();
  return limits::roundToKurus(amount);
}

}  // namespace

// A missing id still yields a business path for reads; writes check the id again through
// requireBusinessForWrite.
SaleRepository::SaleRepository(Database& db, const std::optional<QString>& businessId)
    : db_(&db), businessId_(businessIdOrAnonymous(businessId)) {}

// Each call builds a fresh reference under the business document; nothing is cached.
CollectionReference SaleRepository::salesCollection() const {
  return businessDocument(*db_, businessId_).collection(QStringLiteral("sales"));
}

CollectionReference SaleRepository::productsCollection() const {
  return businessDocument(*db_, businessId_).collection(QStringLiteral("products"));
}

state::LivePtr<state::AsyncValue<SaleList>> SaleRepository::watchSales() const {
  // The mapper captures the database pointer, not the repository, so it uses only the database
  // once created.
  const Database* db = db_;
  // A large first list maps on several threads; the date is read from the stored form, so
  // nothing stays decoded in the store's cache beside the record.
  auto mapper = std::make_shared<SnapshotListMapper<Sale>>(
      [db](const DocumentSnapshot& doc) {
        // "Now" stands in only for a date not yet resolved; reading the clock in local time costs.
        static const FieldPath dateField(kDate);
        Value date;
        // `dated` holds only when the stored body already has a timestamp under "date"; then the
        // mapper passes a null QDateTime and never reads the clock.
        const bool dated = doc.stored() && doc.stored()->field(dateField, date) && date.isTimestamp();
        return Sale::fromDocument(doc, dated ? QDateTime() : db->clock().now());
      },
      /*parallel=*/true, Sale::timeFields());
  // `true` gives the newest-first order the header promises; every snapshot goes through the one
  // shared mapper, on a worker thread.
  return state::liveQuery<SaleList>(salesCollection().orderBy(kDate, true),
                                    [mapper](const QuerySnapshot& snap) { return mapper->map(snap); }, state::MapOn::Worker);
}

QList<Sale> SaleRepository::fetchSalesInRange(const QDateTime& start, const QDateTime& end) const {
  // The range is half-open: a sale dated exactly at `start` is kept, one at `end` is left out.
  const QuerySnapshot snap = salesCollection()
                                 .where(kDate, FilterOp::GreaterOrEqual, Timestamp::fromDateTime(start))
                                 .where(kDate, FilterOp::Less, Timestamp::fromDateTime(end))
                                 .orderBy(kDate, true)
                                 .get();
  QList<Sale> out;
  out.reserve(static_cast<qsizetype>(snap.size()));
  // Read once, so every undated sale in one fetch gets the same fallback time.
  const QDateTime now = db_->clock().now();
  for (const DocumentSnapshot& doc : snap) out.append(Sale::fromDocument(doc, now));
  return out;
}

std::optional<Sale> SaleRepository::fetchSale(const QString& id) const {
  const DocumentSnapshot snap = salesCollection().doc(id).get();
  if (!snap.exists()) return std::nullopt;
  return Sale::fromDocument(snap, db_->clock().now());
}

QString SaleRepository::addSale(const NewSale& s) const {
  // All refusals here (no business, no lines, bad line, bad note) throw before anything is read or
  // written.
  requireBusinessForWrite(businessId_);
  if (s.items.isEmpty()) throw DatabaseException(ErrorCode::InvalidArgument, limits::kNoLinesMessage);
  requireValidLines(s.items);
  // The signed-in member's name, not typed here: kept plain and cut to a name's length rather
  // than stopping a sale over it.
  const QString cashier = plainSingleLine(s.cashierName, limits::kMaxNameLength);
  const std::optional<QString> note = limits::requireNote(s.note);
  const double amount = linesAmount(s.items);
  // `doc()` with no id picks the new sale's id here, outside the closure, so the returned id and
  // the notification's target are fixed.
  const DocumentReference sale = salesCollection().doc();
  const DocumentReference counters =
      businessDocument(*db_, businessId_).collection(QStringLiteral("settings")).doc(QStringLiteral("counters"));
  // Products are registered before the transaction so `products.read(tx)` can read them all before
  // any write.
  ProductStockChange products(productsCollection());
  products.addChecked(s.items);
  const Value items = itemsValue(s.items);

  // Order inside: products and counter are read first; the sale, counter and stock are written
  // after.
  db_->runTransaction([&](Transaction& tx) {
    products.read(tx);
    const DocumentSnapshot counter = tx.get(counters);
    // `n` comes from the stored "saleSeq"; it becomes the sale's number and is merged back, so
    // other fields of "counters" stay as they are.
    const std::int64_t n = record::nextCounterValue(counter.data(), QStringLiteral("saleSeq"), counters.path());
    // "date" is a server timestamp, which is why the readers above fall back to the clock until it
    // is resolved.
    tx.set(sale, MapValue{{"items", items},
                          {"amount", amount},
                          {"note", note ? Value(*note) : Value()},
                          {"date", FieldValue::serverTimestamp()},
                          {"paymentMethod", storageName(s.paymentMethod)},
                          {"saleNumber", formatSaleNumber(n)},
                          {"cashierName", cashier}});
    tx.set(counters, MapValue{{"saleSeq", n}}, SetOptions::Merge());
    // A product that no longer exists is not skipped: its update fails the sale.
    for (const TransactionItem& item : s.items) products.lower(item.productId, item.quantity, item.productName);
    products.write(tx);
  });

  // Runs after the transaction has committed: if a notification fails, the sale and its stock
  // change are already stored. The cashier's name is appended after a dash only when it is not
  // empty.
  writeBusinessNotification(*db_, businessId_,
                            {QStringLiteral("sale"), QStringLiteral("Yeni Satış"),
                             Formatters::currency(amount) + QStringLiteral(" tutarında satış yapıldı") +
                                 (cashier.isEmpty() ? QString() : QStringLiteral(" — ") + cashier),
                             sale.id()});
  writeLowStockNotifications(*db_, businessId_, products.lowStock());
  return sale.id();
}

void SaleRepository::refundSaleItems(const QString& saleId, const QList<TransactionItem>& items,
                                     const std::optional<QString>& givenReason) const {
  requireBusinessForWrite(businessId_);
  if (items.isEmpty()) throw DatabaseException(ErrorCode::InvalidArgument, limits::kNoLinesMessage);
  requireValidLines(items);
  // The reason is checked like a sale's note, under its own label.
  const std::optional<QString> reason = limits::requireNote(givenReason, QStringLiteral("İade nedeni"));
  const DocumentReference saleRef = salesCollection().doc(saleId);
  ProductStockChange products(productsCollection());
  products.addChecked(items);

  db_->runTransaction([&](Transaction& tx) {
    // The sale is read before the products, and a cancelled sale is refused before any product is
    // read.
    const DocumentSnapshot snap = tx.get(saleRef);
    if (!snap.exists()) throw StateError(QStringLiteral("Satış bulunamadı"));
    const QDateTime now = db_->clock().now();
    const Sale sale = Sale::fromDocument(snap, now);
    if (sale.isCancelled()) throw StateError(QStringLiteral("İptal edilmiş bir satış iade edilemez"));
    products.read(tx);

    // Quantities are keyed by lineKey. Example: 5 sold, 2 already returned, and this request lists
    // the key twice with 2 each: the first passes (2 ≤ 3), the second sees 1 left and throws, so
    // the whole refund is refused.
    ProductQuantities sold, returned, thisReturn;
    for (const TransactionItem& item : sale.items) sold.add(item.lineKey(), item.quantity);
    for (const SaleReturn& r : sale.returns)
      for (const TransactionItem& item : r.items) returned.add(item.lineKey(), item.quantity);
    for (const TransactionItem& item : items) {
      const QString key = item.lineKey();
      const double available = sold.value(key) - returned.value(key) - thisReturn.value(key);
      if (item.quantity > available + Sale::kQuantityTolerance)
        throw StateError(QStringLiteral("İade miktarı satılan miktarı aşamaz"));
      thisReturn.add(key, item.quantity);
    }
    const double amount = sale.returnAmount(items);

    // The transaction has read the sale, so the whole list is written back: two equal returns
    // recorded in one moment stay two returns.
    const SaleReturn ret{items, amount, now, reason};
    ArrayValue all;
    all.reserve(static_cast<std::size_t>(sale.returns.size()) + 1);
    // The stored array is copied as stored, not rebuilt from `sale.returns`; a missing or
    // non-array field starts a new list.
    if (const Value* stored = snap.data().find(QStringLiteral("returns")); stored && stored->isArray())
      for (const Value& v : stored->toArray()) all.push_back(v);
    all.emplace_back(ret.toMap());
    tx.update(saleRef, MapValue{{"returns", Value(std::move(all))}});

    // A product deleted for good since the sale has no stock to take back; the return stands.
    for (const TransactionItem& item : items) products.raise(item.productId, item.quantity, {.skipMissing = true});
    products.write(tx);
  });
}

void SaleRepository::cancelSale(const QString& saleId) const {
  requireBusinessForWrite(businessId_);
  const DocumentReference saleRef = salesCollection().doc(saleId);
  const CollectionReference productsColl = productsCollection();

  // Unlike a refund, the products here are known only after reading the sale, so they are
  // registered inside the transaction with addStored.
  db_->runTransaction([&](Transaction& tx) {
    const DocumentSnapshot snap = tx.get(saleRef);
    if (!snap.exists()) throw StateError(QStringLiteral("Satış bulunamadı"));
    const Sale sale = Sale::fromDocument(snap, db_->clock().now());
    // A second cancel is a no-op, not an error, and writes nothing.
    if (sale.isCancelled()) return;

    // Keyed by productId. Example: 3 sold, 1 returned: 2 go back; a fully returned product nets 0
    // and is skipped by the tolerance check.
    ProductQuantities giveBack;
    giveBack.add(sale.items);
    for (const SaleReturn& r : sale.returns)
      for (const TransactionItem& item : r.items) giveBack.add(item.productId, -item.quantity);
    ProductStockChange products(productsColl);
    for (const auto& [id, quantity] : giveBack.entries())
      if (quantity > Sale::kQuantityTolerance) products.addStored(id);
    products.read(tx);

    tx.update(saleRef, MapValue{{"cancelledAt", FieldValue::serverTimestamp()}});
    for (const auto& [id, quantity] : giveBack.entries())
      if (quantity > Sale::kQuantityTolerance) products.raise(id, quantity, {.skipMissing = true});
    products.write(tx);
  });
}

}  // namespace zentrova
