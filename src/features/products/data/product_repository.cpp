#include "features/products/data/product_repository.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/data/bulk_add.h"
#include "core/data/business_scope.h"
#include "core/data/record_error.h"
#include "core/notifications/notification_writer.h"
#include "features/customers/data/customer_repository.h"
#include "features/customers/data/snapshot_list_mapper.h"
#include "platform/state/live_docstore.h"

namespace zentrova {

using namespace docstore;

namespace {

Value textOrNull(const std::optional<QString>& s) {
  return s ? Value(*s) : Value();
}
Value numberOrNull(const std::optional<double>& d) {
  return d ? Value(*d) : Value();
}

void requireFinite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Tutar geçersiz"));
}

MapValue newProductData(const NewProduct& p, const QString& code) {
  return MapValue{
      {"name", p.name},
      {"price", p.price},
      {"stock", p.isService ? Value(0) : Value(p.stock)},
      {"unit", p.unit},
      {"barcode", textOrNull(p.barcode)},
      {"category", textOrNull(p.category)},
      {"isService", p.isService},
      {"costPrice", numberOrNull(p.costPrice)},
      {"productCode", code},
      {"createdAt", FieldValue::serverTimestamp()},
      {"supplier", textOrNull(p.supplier)},
      {"expiryDate", p.expiryDate ? Value(Timestamp::fromDateTime(*p.expiryDate)) : Value()},
      {"vatRate", numberOrNull(p.vatRate)},
  };
}

BusinessNotification newProductNotification(const QString& name, const QString& id) {
  return {QStringLiteral("product"), QStringLiteral("Yeni Ürün"), name + QStringLiteral(" eklendi"), id};
}

}  // namespace

ProductRepository::ProductRepository(Database& db, const std::optional<QString>& businessId)
    : db_(&db), businessId_(businessIdOrAnonymous(businessId)) {}

CollectionReference ProductRepository::productsCollection() const {
  return businessDocument(*db_, businessId_).collection(QStringLiteral("products"));
}

state::LivePtr<state::AsyncValue<ProductList>> ProductRepository::watchProducts() const {
  auto mapper = std::make_shared<SnapshotListMapper<Product>>(&Product::fromDocument);
  auto active = std::make_shared<ChunkFilter<Product>>([](const Product& p) { return !p.isTrashed(); });
  // In the Turkish alphabet rather than the store's code-point order.
  auto byName = std::make_shared<NameOrder<Product>>([](const Product& p) { return p.name; });
  return state::liveQuery<ProductList>(
      productsCollection().orderBy(QStringLiteral("name")),
      [mapper, active, byName](const QuerySnapshot& snap) { return byName->order(active->filter(mapper->map(snap))); });
}

state::LivePtr<state::AsyncValue<ProductList>> ProductRepository::watchTrashedProducts() const {
  auto mapper = std::make_shared<SnapshotListMapper<Product>>(&Product::fromDocument);
  auto trashed = std::make_shared<ChunkFilter<Product>>([](const Product& p) { return p.isTrashed(); });
  return state::liveQuery<ProductList>(productsCollection(), [mapper, trashed](const QuerySnapshot& snap) {
    QList<Product> list = trashed->filter(mapper->map(snap)).toList();
    std::stable_sort(list.begin(), list.end(),
                     [](const Product& a, const Product& b) { return *a.deletedAt > *b.deletedAt; });
    return ProductList(std::move(list));
  });
}

std::optional<Product> ProductRepository::fetchProduct(const QString& id) const {
  const DocumentSnapshot snap = productsCollection().doc(id).get();
  if (!snap.exists()) return std::nullopt;
  return Product::fromDocument(snap);
}

std::optional<Product> ProductRepository::findByBarcode(const QString& barcode) const {
  // Every product without a barcode would match an empty one.
  if (barcode.isEmpty()) return std::nullopt;
  const QuerySnapshot found = productsCollection().whereEqualTo(QStringLiteral("barcode"), barcode).limit(1).get();
  if (found.empty()) return std::nullopt;
  return Product::fromDocument(found[0]);
}

QString ProductRepository::nextProductCode() const {
  const DocumentReference counters = businessDocumentForWrite(*db_, businessId_)
                                         .collection(QStringLiteral("settings"))
                                         .doc(QStringLiteral("counters"));
  const std::int64_t n = db_->runTransaction([&](Transaction& tx) {
    const DocumentSnapshot snap = tx.get(counters);
    const std::int64_t next = record::nextCounterValue(snap.data(), QStringLiteral("productSeq"), counters.path());
    tx.set(counters, MapValue{{"productSeq", next}}, SetOptions::Merge());
    return next;
  });
  return formatProductCode(n);
}

QString ProductRepository::addProduct(const NewProduct& p) const {
  requireBusinessForWrite(businessId_);
  requireFinite({p.price, p.stock, p.costPrice.value_or(0.0), p.vatRate.value_or(0.0)});
  const CollectionReference products = productsCollection();
  const QString code = nextProductCode();
  const DocumentReference ref = products.add(newProductData(p, code));
  writeBusinessNotification(*db_, businessId_, newProductNotification(p.name, ref.id()));
  return ref.id();
}

BulkAddResult ProductRepository::addProducts(const QList<NewProduct>& products) const {
  requireBusinessForWrite(businessId_);
  const DocumentReference counters = businessDocumentForWrite(*db_, businessId_)
                                         .collection(QStringLiteral("settings"))
                                         .doc(QStringLiteral("counters"));
  return addNumberedInBatches(
      *db_, businessId_, productsCollection(), counters, QStringLiteral("productSeq"), products,
      [](const NewProduct& p) { requireFinite({p.price, p.stock, p.costPrice.value_or(0.0), p.vatRate.value_or(0.0)}); },
      [](const NewProduct& p, std::int64_t number) { return newProductData(p, formatProductCode(number)); },
      [this](const NewProduct& p) { return addProduct(p); },
      [](const NewProduct& p, const QString& id) { return newProductNotification(p.name, id); });
}

void ProductRepository::updateProduct(const QString& id, const ProductUpdate& u) const {
  requireBusinessForWrite(businessId_);
  requireFinite({u.price, u.stock.value_or(0.0), u.costPrice.value_or(0.0), u.vatRate.value_or(0.0)});
  MapValue fields{
      {"name", u.name},
      {"price", u.price},
      {"unit", u.unit},
      {"barcode", textOrNull(u.barcode)},
      {"category", textOrNull(u.category)},
      {"isService", u.isService},
      {"supplier", textOrNull(u.supplier)},
  };
  if (u.stock) fields.set(QStringLiteral("stock"), *u.stock);
  if (u.costPrice) fields.set(QStringLiteral("costPrice"), *u.costPrice);
  if (u.clearExpiryDate)
    fields.set(QStringLiteral("expiryDate"), Value());
  else if (u.expiryDate)
    fields.set(QStringLiteral("expiryDate"), Timestamp::fromDateTime(*u.expiryDate));
  if (u.clearVatRate)
    fields.set(QStringLiteral("vatRate"), Value());
  else if (u.vatRate)
    fields.set(QStringLiteral("vatRate"), *u.vatRate);
  productsCollection().doc(id).update(fields);
  writeBusinessNotification(
      *db_, businessId_,
      {QStringLiteral("product"), QStringLiteral("Ürün Güncellendi"), u.name + QStringLiteral(" güncellendi"), id});
}

void ProductRepository::deleteProduct(const QString& id) const {
  requireBusinessForWrite(businessId_);
  productsCollection().doc(id).update(MapValue{{"deletedAt", FieldValue::serverTimestamp()}});
}

void ProductRepository::restoreProduct(const QString& id) const {
  requireBusinessForWrite(businessId_);
  productsCollection().doc(id).update(MapValue{{"deletedAt", FieldValue::deleteField()}});
}

void ProductRepository::permanentlyDeleteProduct(const QString& id) const {
  requireBusinessForWrite(businessId_);
  productsCollection().doc(id).remove();
}

void ProductRepository::purgeExpiredProductTrash(int days) const {
  requireBusinessForWrite(businessId_);
  const auto limit = trashPurgeLimit(db_->clock(), days);
  if (!limit) return;
  const CollectionReference products = productsCollection();
  WriteBatch batch = db_->batch();
  for (const DocumentSnapshot& doc : products.get()) {
    const Value* deletedAt = doc.data().find(QStringLiteral("deletedAt"));
    if (deletedAt && deletedAt->isTimestamp() && deletedAt->toTimestamp() < *limit)
      batch.remove(products.doc(doc.id()));
  }
  if (batch.size() > 0) batch.commit();
}

}  // namespace zentrova
