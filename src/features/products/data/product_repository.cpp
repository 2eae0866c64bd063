/*
 * Checks product input, turns it into stored documents and writes, reads and watches the products
 * of one business. Every new product goes through checkedProduct, which bounds and rounds it, and
 * takes a number from the business's settings/counters document before it is stored.
 * ProductImportMatcher decides which import rows are already in the shop: by every EAN-13 / UPC-A
 * form of a barcode, or for rows without one by name, unit and category. Trashing only sets
 * `deletedAt`; restoring removes it, and purging removes the documents trashed before a limit in
 * one batch.
 */
#include "features/products/data/product_repository.h"

#include <algorithm>
#include <QSet>
#include <memory>

#include "core/data/bulk_add.h"
#include "core/text/formatters.h"
#include "core/data/business_scope.h"
#include "core/data/record_error.h"
#include "core/data/record_limits.h"
#include "core/data/stale_record.h"
#include "core/notifications/notification_writer.h"
#include "core/text/barcode_code.h"
#include "features/customers/data/customer_repository.h"
#include "features/customers/data/snapshot_list_mapper.h"
#include "platform/state/live_docstore.h"

namespace zentrova {

using namespace docstore;

namespace {

// A missing text is written as a default Value rather than leaving the key out, so an update with
// none replaces the stored text.
Value textOrNull(const std::optional<QString>& s) {
  return s ? Value(*s) : Value();
}
Value numberOrNull(const std::optional<double>& d) {
  return d ? Value(*d) : Value();
}

// Only a given rate is checked; none stands for the business's default rate and has no bounds.
void requireVatRate(const std::optional<double>& rate) {
  if (rate) limits::requireVatRate(*rate);
}

// The texts as stored: a name that is there, every text plain and bounded, a barcode as given
// but bounded and free of control characters (it is looked up as it is).
template <typename Fields>
void checkProductTexts(Fields& p) {
  // Each check returns the text as it is to be stored, so the assignments keep the checked form
  // rather than the one given.
  p.name = limits::requireName(p.name, limits::kProductNameRequiredMessage);
  p.unit = limits::requireLine(p.unit, QStringLiteral("Birim"));
  p.category = limits::requireLine(p.category, QStringLiteral("Kategori"));
  p.supplier = limits::requireLine(p.supplier, QStringLiteral("Tedarikçi"), limits::kMaxNameLength);
  if (p.barcode) limits::requireLineText(*p.barcode, QStringLiteral("Barkod"), limits::kMaxShortTextLength);
}

// The product form's rules, whoever writes: prices 0 … 10^12, an entered stock 0 … 10^12 (a
// service keeps none), VAT 0 … 100 %, and the texts above. The product as stored.
NewProduct checkedProduct(NewProduct p) {
  // The bounds are checked on the values as given, before they are rounded to kuruş below.
  limits::requirePrice(p.price);
  // A service's stock is not checked because newProductData stores 0 for it whatever was entered.
  if (!p.isService) limits::requireEnteredStock(p.stock);
  if (p.costPrice) limits::requirePrice(*p.costPrice);
  // Prices are whole kuruş, as every screen shows them (an import may hand over 12,345).
  p.price = limits::roundToKurus(p.price);
  if (p.costPrice) p.costPrice = limits::roundToKurus(*p.costPrice);
  requireVatRate(p.vatRate);
  checkProductTexts(p);
  return p;
}

// The product code comes from the caller: nextProductCode for a single add, or the batch's counter
// number for an import. `createdAt` is set by the server.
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

// Runs the same checks as a write and throws the result away; the message is the one of the first
// check that fails.
std::optional<QString> productRefusal(const NewProduct& product) {
  try {
    checkedProduct(product);
  } catch (const DatabaseException& e) {
    return e.message();
  }
  return std::nullopt;
}

namespace {
// A product without a barcode as an import tells it from others: its name, unit and category as
// the store keeps them.
QString unlabelledKey(const QString& name, const QString& unit, const std::optional<QString>& category) {
  // When plainLine refuses a text, the raw text is used instead, so building a key never throws.
  // The 0x1f separator keeps "ab"+"c" apart from "a"+"bc". A missing category and an empty one
  // give the same key.
  const auto plain = [](const QString& s) { return limits::plainLine(s, s.size()).value_or(s); };
  return plain(name) + QChar(u'\x1f') + plain(unit) + QChar(u'\x1f') + plain(category.value_or(QString()));
}
// An empty barcode counts as none, so such products are matched by name, unit and category.
bool hasBarcode(const std::optional<QString>& barcode) { return barcode && !barcode->isEmpty(); }
}  // namespace

// Trashed products are recorded as well, under their own reason, so an import does not bring back
// a product that sits in the trash.
void ProductImportMatcher::addStored(const Product& product) {
  if (!hasBarcode(product.barcode)) {
    unlabelled_.addStored(unlabelledKey(product.name, product.unit, product.category), product.isTrashed());
    return;
  }
  const QString& reason = product.isTrashed() ? kInTrashReason : kAlreadyStoredReason;
  for (const QString& form : barcodeLookupForms(*product.barcode)) {
    // An active product outweighs one in the trash with the same code.
    const auto it = barcodes_.find(form);
    // The first reason recorded for a form stays, except that an active product replaces a trashed
    // one: a trashed 0123 followed by an active 0123 leaves "already stored".
    if (it == barcodes_.end() || (*it == kInTrashReason && !product.isTrashed())) barcodes_.insert(form, reason);
  }
}

// A barcode that is new in every form claims all of its forms with the repeated-barcode reason, so
// a later row that carries any form of it is skipped.
std::optional<QString> ProductImportMatcher::skipReason(const NewProduct& row) {
  if (!hasBarcode(row.barcode))
    return unlabelled_.take(unlabelledKey(row.name, row.unit, row.category), kRepeatedProductReason);
  const QStringList forms = barcodeLookupForms(*row.barcode);
  for (const QString& form : forms)
    if (const auto it = barcodes_.constFind(form); it != barcodes_.constEnd()) return *it;
  for (const QString& form : forms) barcodes_.insert(form, kRepeatedBarcodeReason);
  return std::nullopt;
}

// Only entries claimed by skipReason are removed; forms recorded from stored products keep their
// reasons.
void ProductImportMatcher::forget(const NewProduct& row) {
  if (!hasBarcode(row.barcode)) {
    unlabelled_.forget(unlabelledKey(row.name, row.unit, row.category), kRepeatedProductReason);
    return;
  }
  for (const QString& form : barcodeLookupForms(*row.barcode))
    if (const auto it = barcodes_.find(form); it != barcodes_.end() && *it == kRepeatedBarcodeReason)
      barcodes_.erase(it);
}

// An empty or missing business id becomes the anonymous one here, so later paths never see it
// empty.
ProductRepository::ProductRepository(Database& db, const std::optional<QString>& businessId)
    : db_(&db), businessId_(businessIdOrAnonymous(businessId)) {}

CollectionReference ProductRepository::productsCollection() const {
  return businessDocument(*db_, businessId_).collection(QStringLiteral("products"));
}

// The store query orders by name only to pass the documents on; the mapper re-sorts them by the
// Turkish key. The lambda holds the mapper and the filter, so they live for as long as the query.
state::LivePtr<state::AsyncValue<ProductList>> ProductRepository::watchProducts() const {
  auto mapper = std::make_shared<SnapshotListMapper<Product>>(&Product::fromDocument);
  // In the Turkish alphabet rather than the store's code-point order.
  mapper->orderBy(nameSortKeyOf(QStringLiteral("name")));
  auto active = std::make_shared<ChunkFilter<Product>>([](const Product& p) { return !p.isTrashed(); });
  return state::liveQuery<ProductList>(
      productsCollection().orderBy(QStringLiteral("name")),
      [mapper, active](const QuerySnapshot& snap) { return active->filter(mapper->map(snap)); }, state::MapOn::Worker);
}

state::LivePtr<state::AsyncValue<ProductList>> ProductRepository::watchTrashedProducts() const {
  auto mapper = std::make_shared<SnapshotListMapper<Product>>(&Product::fromDocument);
  auto trashed = std::make_shared<ChunkFilter<Product>>([](const Product& p) { return p.isTrashed(); });
  // The filter keeps only trashed products, so every `deletedAt` dereferenced in the sort is set.
  // The stable sort keeps the mapper's order for products trashed at the same time.
  return state::liveQuery<ProductList>(productsCollection(), [mapper, trashed](const QuerySnapshot& snap) {
    QList<Product> list = trashed->filter(mapper->map(snap)).toList();
    std::stable_sort(list.begin(), list.end(),
                     [](const Product& a, const Product& b) { return *a.deletedAt > *b.deletedAt; });
    return ProductList(std::move(list));
  }, state::MapOn::Worker);
}

std::optional<Product> ProductRepository::fetchProduct(const QString& id) const {
  const DocumentSnapshot snap = productsCollection().doc(id).get();
  if (!snap.exists()) return std::nullopt;
  return Product::fromDocument(snap);
}

// Each form costs one query limited to one document; the first form that finds anything wins, and
// trashed products are not filtered out.
std::optional<Product> ProductRepository::findByBarcode(const QString& barcode) const {
  // Every product without a barcode would match an empty one.
  if (barcode.isEmpty()) return std::nullopt;
  // The code as given, then its EAN-13 / UPC-A forms: a label read as UPC-A finds the product
  // typed from its 13 printed digits, and the other way round.
  QStringList forms{barcode};
  // barcodeLookupForms may return the code itself, so duplicates are skipped to avoid asking
  // twice.
  for (const QString& f : barcodeLookupForms(barcode))
    if (!forms.contains(f)) forms << f;
  for (const QString& form : forms) {
    const QuerySnapshot found = productsCollection().whereEqualTo(QStringLiteral("barcode"), form).limit(1).get();
    if (!found.empty()) return Product::fromDocument(found[0]);
  }
  return std::nullopt;
}

QString ProductRepository::nextProductCode() const {
  const DocumentReference counters = businessDocumentForWrite(*db_, businessId_)
                                         .collection(QStringLiteral("settings"))
                                         .doc(QStringLiteral("counters"));
  // The read and the merge happen in one transaction, so two adds never get the same number; the
  // merge leaves the document's other counters untouched.
  const std::int64_t n = db_->runTransaction([&](Transaction& tx) {
    const DocumentSnapshot snap = tx.get(counters);
    const std::int64_t next = record::nextCounterValue(snap.data(), QStringLiteral("productSeq"), counters.path());
    tx.set(counters, MapValue{{"productSeq", next}}, SetOptions::Merge());
    return next;
  });
  return formatProductCode(n);
}

// The checks run before a number is taken, so refused input uses up no code; a failing add after
// nextProductCode leaves a gap. The notification is written only once the product is stored.
QString ProductRepository::addProduct(const NewProduct& given) const {
  requireBusinessForWrite(businessId_);
  const NewProduct p = checkedProduct(given);
  const CollectionReference products = productsCollection();
  const QString code = nextProductCode();
  const DocumentReference ref = products.add(newProductData(p, code));
  writeBusinessNotification(*db_, businessId_, newProductNotification(p.name, ref.id()));
  return ref.id();
}

ProductImportMatcher ProductRepository::importMatcher() const {
  ProductImportMatcher matcher;
  // Reads the whole collection, trash included, once per import.
  for (const DocumentSnapshot& doc : productsCollection().get()) matcher.addStored(Product::fromDocument(doc));
  return matcher;
}

BulkAddResult ProductRepository::addProducts(const QList<NewProduct>& products) const {
  ProductImportMatcher matcher = importMatcher();
  return addProducts(products, matcher);
}

// addImportRows uses productRefusal to set refused rows apart; the rows that remain are checked
// and converted again inside addNumberedInBatches, each with its consecutive counter number.
BulkAddResult ProductRepository::addProducts(const QList<NewProduct>& products, ProductImportMatcher& matcher) const {
  requireBusinessForWrite(businessId_);
  const DocumentReference counters = businessDocumentForWrite(*db_, businessId_)
                                         .collection(QStringLiteral("settings"))
                                         .doc(QStringLiteral("counters"));
  return addImportRows(
      products, matcher, [](const NewProduct& p) { return productRefusal(p).has_value(); },
      [&](const QList<NewProduct>& fresh) {
        return addNumberedInBatches(
            *db_, productsCollection(), counters, QStringLiteral("productSeq"), fresh,
            [](const NewProduct& p) { checkedProduct(p); },
            [](const NewProduct& p, std::int64_t number) { return newProductData(checkedProduct(p), formatProductCode(number)); });
      });
}

void ProductRepository::notifyImported(int count) const {
  // A count of zero or below writes nothing.
  if (count <= 0) return;
  writeBusinessNotification(*db_, businessId_,
                            {QStringLiteral("product"), QStringLiteral("Ürünler İçe Aktarıldı"),
                             QStringLiteral("%1 ürün içe aktarıldı").arg(Formatters::count(count)), std::nullopt});
}

// The checks are those of an add, except that a stock is optional and may be negative
// (requireStock), and the texts are checked first. Stock and cost price are written only when
// given; a clear flag wins over a given expiry date or VAT rate. With `opened`, the compare and
// the update run in one transaction.
void ProductRepository::updateProduct(const QString& id, const ProductUpdate& given) const {
  requireBusinessForWrite(businessId_);
  ProductUpdate u = given;
  checkProductTexts(u);
  limits::requirePrice(u.price);
  // Sales may have taken a stock below 0; an edit may keep it there, within the same bounds.
  if (u.stock) limits::requireStock(*u.stock);
  if (u.costPrice) limits::requirePrice(*u.costPrice);
  requireVatRate(u.vatRate);
  u.price = limits::roundToKurus(u.price);
  if (u.costPrice) u.costPrice = limits::roundToKurus(*u.costPrice);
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
  const DocumentReference ref = productsCollection().doc(id);
  if (!u.opened) {
    ref.update(fields);
  } else {
    db_->runTransaction([&](Transaction& tx) {
      const DocumentSnapshot snap = tx.get(ref);
      // A missing document skips the compare; tx.update then fails for it.
      if (snap.exists()) {
        Product stored = Product::fromDocument(snap);
        // When this update leaves the stock alone, the stored stock is replaced by the opened one
        // before the compare, so a sale posted meanwhile does not make the edit stale.
        if (!u.stock) stored.stock = u.opened->stock;
        requireAsOpened(stored == *u.opened);
      }
      tx.update(ref, fields);
    });
  }
  writeBusinessNotification(
      *db_, businessId_,
      {QStringLiteral("product"), QStringLiteral("Ürün Güncellendi"), u.name + QStringLiteral(" güncellendi"), id});
}

// A soft delete: the server timestamp marks the product as trashed, and watchProducts drops it.
void ProductRepository::deleteProduct(const QString& id) const {
  requireBusinessForWrite(businessId_);
  productsCollection().doc(id).update(MapValue{{"deletedAt", FieldValue::serverTimestamp()}});
}

void ProductRepository::restoreProduct(const QString& id) const {
  requireBusinessForWrite(businessId_);
  // Removing the key, rather than writing a null, makes `deletedAt` read as none again.
  productsCollection().doc(id).update(MapValue{{"deletedAt", FieldValue::deleteField()}});
}

void ProductRepository::permanentlyDeleteProduct(const QString& id) const {
  requireBusinessForWrite(businessId_);
  productsCollection().doc(id).remove();
}

void ProductRepository::purgeExpiredProductTrash(int days) const {
  requireBusinessForWrite(businessId_);
  // No limit (for example a retention below one day) means nothing is purged.
  const auto limit = trashPurgeLimit(db_->clock(), days);
  if (!limit) return;
  const CollectionReference products = productsCollection();
  WriteBatch batch = db_->batch();
  for (const DocumentSnapshot& doc : products.get()) {
    const Value* deletedAt = doc.data().find(QStringLiteral("deletedAt"));
    // Only a stored timestamp earlier than the limit counts; a `deletedAt` of any other type is
    // left alone.
    if (deletedAt && deletedAt->isTimestamp() && deletedAt->toTimestamp() < *limit)
      batch.remove(products.doc(doc.id()));
  }
  // An empty batch is not committed, so a purge with nothing to delete writes nothing.
  if (batch.size() > 0) batch.commit();
}

}  // namespace zentrova
