#include "features/quotes/data/quote_repository.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/data/business_scope.h"
#include "core/data/record_limits.h"
#include "core/data/stale_record.h"
#include "core/data/default_vat_repository.h"
#include "core/data/record_error.h"
#include "core/data/state_error.h"
#include "core/text/quantity_format.h"
#include "features/customers/data/customer_repository.h"
#include "features/customers/data/snapshot_list_mapper.h"
#include "features/products/data/product_stock.h"
#include "features/sales/data/models/sale.h"
#include "platform/state/live_docstore.h"

namespace zentrova {

using namespace docstore;

namespace {

const QString kDate = QStringLiteral("date");

Value textOrNull(const std::optional<QString>& s) {
  return s ? Value(*s) : Value();
}

Value itemsValue(const QList<QuoteItem>& items) {
  ArrayValue maps;
  maps.reserve(static_cast<std::size_t>(items.size()));
  for (const QuoteItem& item : items) maps.emplace_back(item.toMap());
  return Value(std::move(maps));
}

// The keys the editor writes, shared by the add and the update.
MapValue editableFields(const QuoteInput& q) {
  return MapValue{
      {"date", Timestamp::fromDateTime(q.date)},
      {"customerId", textOrNull(q.customerId)},
      {"customerName", q.customerName},
      {"customerPhone", textOrNull(q.customerPhone)},
      {"title", textOrNull(q.title)},
      {"note", textOrNull(q.note)},
      {"items", itemsValue(q.items)},
      {"discount", q.discount},
      {"discountType", storageName(q.discountType)},
      {"vatEnabled", q.vatEnabled},
      {"vatRate", q.vatRate},
      {"showLogo", q.showLogo},
      {"showBusinessName", q.showBusinessName},
      {"validUntil", q.validUntil ? Value(Timestamp::fromDateTime(*q.validUntil)) : Value()},
      {"templateStyle", storageName(q.templateStyle)},
      {"accentColor", q.accentColor},
      {"showContactFooter", q.showContactFooter},
  };
}

// The editor's rules, whoever writes: a customer's name, at least one line and a date; each
// line's quantity above 0 and at most 10^9, prices 0 … 10^12 (a price before VAT keeps its
// fraction of a kuruş, so that with the VAT it adds back to the price asked), an amount
// discount in whole kuruş, rates 0 … 100, discount rates to two decimals as the PDF prints
// them, a total within 10^12, and plain bounded texts. A quotation with a line of −5 would raise
// stock when converted. The quotation as stored.
QuoteInput checkedQuote(QuoteInput q) {
  q.customerName = limits::requireName(q.customerName, limits::kQuoteCustomerRequiredMessage, QStringLiteral("Müşteri adı"));
  if (q.items.isEmpty()) throw DatabaseException(ErrorCode::InvalidArgument, limits::kNoQuoteLinesMessage);
  if (!q.date.isValid()) throw DatabaseException(ErrorCode::InvalidArgument, limits::kInvalidDateMessage);
  if (q.validUntil && !q.validUntil->isValid()) throw DatabaseException(ErrorCode::InvalidArgument, limits::kInvalidDateMessage);
  q.customerPhone = limits::requireLine(q.customerPhone, QStringLiteral("Telefon"));
  q.title = limits::requireLine(q.title, QStringLiteral("Başlık"), limits::kMaxNameLength);
  q.note = limits::requireNote(q.note);
  double sum = 0.0;
  for (QuoteItem& item : q.items) {
    limits::requireQuoteQuantity(item.quantity);
    limits::requirePrice(item.unitPrice);
    item.discountPercent = limits::roundRate(item.discountPercent);
    limits::requireRate(item.discountPercent);
    limits::requireRate(item.vatRate);
    item.name = limits::requireName(item.name, limits::kProductNameRequiredMessage);
    item.unit = limits::requireLine(item.unit, QStringLiteral("Birim"));
    sum += item.quantity * item.unitPrice;
  }
  limits::requireAmount(sum);
  // A percentage above 100 is kept as typed (the totals take it as 100).
  q.discount = q.discountType == QuoteDiscountType::percent ? limits::roundRate(q.discount) : limits::roundToKurus(q.discount);
  limits::requireAmount(q.discount);
  limits::requireRate(q.vatRate);
  return q;
}

// The quotation as a write leaves it: the stored fields with `written` laid over them.
Quotation asWritten(const DocumentReference& ref, MapValue stored, const MapValue& written, const QDateTime& now) {
  for (const auto& [key, value] : written) stored.set(key, value);
  return Quotation::fromFields(ref.id(), ref.path(), stored, now);
}

// "x2", "x1.5", "x1.255": the decimals the quantity holds (a quotation's, three at most), with a
// point, so the comma only ever parts the services.
QString quantityText(double quantity) {
  QString text = fixedPointText(quantity, 3);
  if (!text.contains(QLatin1Char('.'))) return text;
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

}  // namespace


QuoteRepository::QuoteRepository(Database& db, const std::optional<QString>& businessId)
    : db_(&db), businessId_(businessIdOrAnonymous(businessId)) {}

CollectionReference QuoteRepository::quotesCollection() const {
  return businessDocument(*db_, businessId_).collection(QStringLiteral("quotes"));
}

state::LivePtr<state::AsyncValue<QuotationList>> QuoteRepository::watchQuotes() const {
  const Database* db = db_;
  auto mapper = std::make_shared<SnapshotListMapper<Quotation>>(
      [db](const DocumentSnapshot& doc) { return Quotation::fromDocument(doc, db->clock().now()); });
  auto active = std::make_shared<ChunkFilter<Quotation>>([](const Quotation& q) { return !q.isTrashed(); });
  // Two thousand quotations with their items take the mapper tens of milliseconds.
  return state::liveQuery<QuotationList>(
      quotesCollection().orderBy(kDate, true),
      [mapper, active](const QuerySnapshot& snap) { return active->filter(mapper->map(snap)); }, state::MapOn::Worker);
}

state::LivePtr<state::AsyncValue<std::optional<Quotation>>> QuoteRepository::watchQuote(const QString& id) const {
  const Database* db = db_;
  return state::liveDocument<std::optional<Quotation>>(quotesCollection().doc(id), [db](const DocumentSnapshot& snap) {
    return snap.exists() ? std::optional<Quotation>(Quotation::fromDocument(snap, db->clock().now())) : std::nullopt;
  });
}

state::LivePtr<state::AsyncValue<QuotationList>> QuoteRepository::watchTrashedQuotes() const {
  const Database* db = db_;
  auto mapper = std::make_shared<SnapshotListMapper<Quotation>>(
      [db](const DocumentSnapshot& doc) { return Quotation::fromDocument(doc, db->clock().now()); });
  auto trashed = std::make_shared<ChunkFilter<Quotation>>([](const Quotation& q) { return q.isTrashed(); });
  return state::liveQuery<QuotationList>(quotesCollection(), [mapper, trashed](const QuerySnapshot& snap) {
    QList<Quotation> list = trashed->filter(mapper->map(snap)).toList();
    std::stable_sort(list.begin(), list.end(),
                     [](const Quotation& a, const Quotation& b) { return *a.deletedAt > *b.deletedAt; });
    return QuotationList(std::move(list));
  });
}

std::optional<Quotation> QuoteRepository::fetchQuote(const QString& id) const {
  const DocumentSnapshot snap = quotesCollection().doc(id).get();
  if (!snap.exists()) return std::nullopt;
  return Quotation::fromDocument(snap, db_->clock().now());
}

QString QuoteRepository::addQuotation(const QuoteInput& given, Quotation* written) const {
  const DocumentReference business = businessDocumentForWrite(*db_, businessId_);
  const QuoteInput q = checkedQuote(given);
  const DocumentReference ref = quotesCollection().doc();
  const DocumentReference settings = businessSettingsDocument(*db_, businessId_);
  const DocumentReference counters = business.collection(QStringLiteral("counters")).doc(QStringLiteral("quotes"));
  const int year = q.date.date().year();
  MapValue data = editableFields(q);
  data.set(QStringLiteral("status"), storageName(QuoteStatus::pending));
  data.set(QStringLiteral("convertedSaleId"), Value());

  db_->runTransaction([&](Transaction& tx) {
    const InvoiceNumberingConfig numbering = InvoiceNumberingConfig::fromSnapshot(tx.get(settings));
    const DocumentSnapshot counter = tx.get(counters);
    const QuoteNumber number = nextQuoteNumber(numbering, counter.data(), year);
    tx.set(counters, MapValue{{number.counterKey, number.value}}, SetOptions::Merge());
    MapValue doc = data;
    doc.set(QStringLiteral("quoteNumber"), number.text);
    tx.set(ref, doc);
    if (written) *written = asWritten(ref, {}, doc, db_->clock().now());
  });
  return ref.id();
}

void QuoteRepository::updateQuotation(const QString& id, const QuoteInput& q, const std::optional<Quotation>& opened,
                                      Quotation* written) const {
  requireBusinessForWrite(businessId_);
  const DocumentReference ref = quotesCollection().doc(id);
  const MapValue fields = editableFields(checkedQuote(q));
  if (!opened && !written) return ref.update(fields);
  db_->runTransaction([&](Transaction& tx) {
    const DocumentSnapshot snap = tx.get(ref);
    if (snap.exists() && opened) requireAsOpened(Quotation::fromDocument(snap, opened->date) == *opened);
    tx.update(ref, fields);
    if (written) *written = asWritten(ref, snap.copyData(), fields, db_->clock().now());
  });
}

void QuoteRepository::setStatus(const QString& id, QuoteStatus status) const {
  requireBusinessForWrite(businessId_);
  quotesCollection().doc(id).update(MapValue{{"status", storageName(status)}});
}

void QuoteRepository::deleteQuotation(const QString& id) const {
  requireBusinessForWrite(businessId_);
  quotesCollection().doc(id).update(MapValue{{"deletedAt", FieldValue::serverTimestamp()}});
}

void QuoteRepository::restoreQuotation(const QString& id) const {
  requireBusinessForWrite(businessId_);
  quotesCollection().doc(id).update(MapValue{{"deletedAt", FieldValue::deleteField()}});
}

void QuoteRepository::permanentlyDeleteQuotation(const QString& id) const {
  requireBusinessForWrite(businessId_);
  quotesCollection().doc(id).remove();
}

void QuoteRepository::purgeExpiredQuoteTrash(int days) const {
  requireBusinessForWrite(businessId_);
  const auto limit = trashPurgeLimit(db_->clock(), days);
  if (!limit) return;
  const CollectionReference quotes = quotesCollection();
  WriteBatch batch = db_->batch();
  for (const DocumentSnapshot& doc : quotes.get()) {
    const Value* deletedAt = doc.data().find(QStringLiteral("deletedAt"));
    if (deletedAt && deletedAt->isTimestamp() && deletedAt->toTimestamp() < *limit) batch.remove(quotes.doc(doc.id()));
  }
  if (batch.size() > 0) batch.commit();
}

QString QuoteRepository::convertToSale(const QString& id) const {
  const DocumentReference business = businessDocumentForWrite(*db_, businessId_);
  const DocumentReference quoteRef = quotesCollection().doc(id);
  const DocumentReference sale = business.collection(QStringLiteral("sales")).doc();
  const CollectionReference productsColl = business.collection(QStringLiteral("products"));
  std::vector<LowStockProduct> lowStock;

  db_->runTransaction([&](Transaction& tx) {
    lowStock.clear();
    const DocumentSnapshot snap = tx.get(quoteRef);
    if (!snap.exists()) throw StateError(QStringLiteral("Teklif bulunamadı"));
    const Quotation q = Quotation::fromDocument(snap, db_->clock().now());
    if (q.convertedSaleId) throw StateError(QStringLiteral("Bu teklif zaten satışa çevrilmiş"));

    QList<const QuoteItem*> productLines, serviceLines;
    for (const QuoteItem& item : q.items) {
      if (item.type == QuoteItemType::service)
        serviceLines.append(&item);
      else if (item.productId && !item.productId->isEmpty())
        productLines.append(&item);
    }
    ProductStockChange products(productsColl);
    for (const QuoteItem* item : productLines) products.addStored(*item->productId);
    products.read(tx);

    // Every line is written at what the customer pays for it (line discount, its share of the
    // overall discount and its VAT), so the lines add up to the amount and returning them all
    // pays back the amount. A line without a product (a service, a free line) moves no stock.
    const QuoteTotals totals = q.totals();
    ArrayValue items;
    items.reserve(static_cast<std::size_t>(q.items.size()));
    for (qsizetype i = 0; i < q.items.size(); ++i) {
      const QuoteItem& item = q.items[i];
      const bool stocked = item.type == QuoteItemType::product && item.productId && !item.productId->isEmpty();
      const double charge = totals.lineCharges[i];
      items.emplace_back(TransactionItem{stocked ? *item.productId : QString(), item.name, item.quantity, item.unit,
                                         item.quantity > 0.0 ? charge / item.quantity : charge,
                                         q.vatEnabled ? item.vatRate : 0.0}
                             .toMap());
    }
    QStringList note{QStringLiteral("Teklif ") + q.quoteNumber + QStringLiteral("'den satışa çevrildi.")};
    if (!serviceLines.isEmpty()) {
      QStringList services;
      for (const QuoteItem* item : serviceLines)
        services.append(item->name + QStringLiteral(" x") + quantityText(item->quantity));
      note.append(QStringLiteral("Hizmetler: ") + services.join(QStringLiteral(", ")));
    }
    if (q.note && !q.note->isEmpty()) note.append(*q.note);
    // A quotation stored before the bounds held is checked again: its lines move stock.
    for (const QuoteItem* item : productLines) limits::requireQuantity(item->quantity);
    const double amount = totals.total;
    limits::requireAmount(amount);

    // The quotation as quoted, for the receipt: list prices, line discounts, discount and VAT.
    SaleListing listing;
    for (const QuoteItem& item : q.items)
      listing.lines.append({item.name, item.quantity, item.unit, item.unitPrice, item.discountPercent});
    for (const auto& [label, value] : quoteAdjustments(q, totals)) listing.adjustments.append({label, value});
    tx.set(sale, MapValue{{"items", Value(std::move(items))},
                          {"amount", amount},
                          {"note", note.join(u'\n')},
                          {"listing", Value(listing.toMap())},
                          {"date", FieldValue::serverTimestamp()}});
    // The one stock rule: a service keeps its stock (a cancellation or return of this sale
    // would never give it back). A product that no longer exists is skipped; its line stays.
    for (const QuoteItem* item : productLines)
      products.lower(*item->productId, item->quantity, item->name, {.skipMissing = true});
    products.write(tx);
    tx.update(quoteRef, MapValue{{"convertedSaleId", sale.id()}, {"status", storageName(QuoteStatus::accepted)}});
    lowStock = products.lowStock();
  });

  writeLowStockNotifications(*db_, businessId_, lowStock);
  return sale.id();
}

}  // namespace zentrova
