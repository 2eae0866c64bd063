/*
 * Reads sale records from the document store and derives each sale's figures from its returns. The
 * field names are interned once, and a sale and its returns are read in place from a snapshot's
 * compact fields. A return and a quotation's listing are also converted to and from map values. A
 * missing date reads as the `now` the caller passes. The derived figures (returned amount, full or
 * partial return, status, net amount, return amount) all sum the returns through returnedKurus, so
 * their comparisons work in whole kuruş and never compare double sums.
 */
#include "features/sales/data/models/sale.h"

#include <QHash>
#include <array>
#include <string>
#include <algorithm>

#include "core/data/kurus.h"
#include "core/data/record_limits.h"
#include "features/customers/data/models/record_reads.h"
#include "platform/clock/local_time.h"
#include "platform/docstore/codec.h"

namespace zentrova {

namespace rr = recordread;
using docstore::Value;

namespace {

struct Keys {
  QString items = docstore::internFieldName(QStringLiteral("items"));
  QString amount = docstore::internFieldName(QStringLiteral("amount"));
  QString date = docstore::internFieldName(QStringLiteral("date"));
  QString note = docstore::internFieldName(QStringLiteral("note"));
  QString paymentMethod = docstore::internFieldName(QStringLiteral("paymentMethod"));
  QString saleNumber = docstore::internFieldName(QStringLiteral("saleNumber"));
  QString cashierName = docstore::internFieldName(QStringLiteral("cashierName"));
  QString cancelledAt = docstore::internFieldName(QStringLiteral("cancelledAt"));
  QString returns = docstore::internFieldName(QStringLiteral("returns"));
  QString reason = docstore::internFieldName(QStringLiteral("reason"));
  QString listing = docstore::internFieldName(QStringLiteral("listing"));
};

// Built on first use; a function-local static is initialised once even when several threads reach
// it together.
const Keys& keys() {
  static const Keys k;
  return k;
}

// A missing key gives an empty list; an element that is not a map is reported through rr::fail
// naming `key`.
QList<TransactionItem> readItems(const docstore::MapValue& m, const QString& key, const QString& where) {
  QList<TransactionItem> out;
  if (const Value* items = rr::typed(m, key, Value::Type::Array, where)) {
    out.reserve(static_cast<qsizetype>(items->toArray().size()));
    for (const Value& e : items->toArray()) {
      if (!e.isMap()) rr::fail(where, key);
      out.append(TransactionItem::fromMap(e.toMap(), where));
    }
  }
  return out;
}


// A text that differs in every document (a sale's number): made directly, since looking it
// up among the shared texts would only fill their table.
std::optional<QString> uniqueText(const docstore::CompactMap& m, const QString& key, const docstore::DocumentSnapshot& doc) {
  const docstore::CompactValue v = rr::typed(m, key, Value::Type::String, doc);
  // A sale made from a quotation has no number, so a missing key is an ordinary case here.
  if (v.isMissing()) return std::nullopt;
  const std::string_view bytes = v.utf8();
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

docstore::ArrayValue itemMaps(const QList<TransactionItem>& items) {
  docstore::ArrayValue out;
  out.reserve(static_cast<std::size_t>(items.size()));
  for (const TransactionItem& item : items) out.emplace_back(item.toMap());
  return out;
}

}  // namespace

QString label(SaleStatus status) {
  switch (status) {
    case SaleStatus::completed:
      return QStringLiteral("Tamamlandı");
    case SaleStatus::partiallyReturned:
      return QStringLiteral("Kısmi İade");
    case SaleStatus::returned:
      return QStringLiteral("İade Edildi");
    case SaleStatus::cancelled:
      return QStringLiteral("İptal");
  }
  // Reached only for a value outside the four enumerators.
  return {};
}

SaleReturn SaleReturn::fromMap(const docstore::MapValue& m, const QDateTime& now, const QString& where) {
  const Keys& k = keys();
  SaleReturn r;
  r.items = readItems(m, k.items, where);
  r.amount = limits::roundToKurus(rr::number(m, k.amount, where));
  const auto date = rr::optTimestamp(m, k.date, where);
  // A return stored without a date takes the caller's `now`, so reading the same map twice can
  // give two dates.
  r.date = date ? date->toDateTime() : now;
  r.reason = rr::optString(m, k.reason, where);
  return r;
}

docstore::MapValue SaleReturn::toMap() const {
  const Keys& k = keys();
  docstore::MapValue m;
  m.set(k.items, Value(itemMaps(items)));
  m.set(k.amount, amount);
  m.set(k.date, docstore::Timestamp::fromDateTime(date));
  // A missing reason is written as an empty Value rather than leaving the key out.
  m.set(k.reason, reason ? Value(*reason) : Value());
  return m;
}

SaleListing SaleListing::fromMap(const docstore::MapValue& m, const QString& where) {
  SaleListing out;
  // Runs `read` on each map element of the array under `key`; a missing key reads nothing, and a
  // non-map element fails naming `key`.
  const auto maps = [&](const QString& key, auto read) {
    if (const Value* list = rr::typed(m, key, Value::Type::Array, where))
      for (const Value& e : list->toArray()) {
        if (!e.isMap()) rr::fail(where, key);
        read(e.toMap());
      }
  };
  // All five fields of a line are required, unlike the optional fields of a sale.
  maps(QStringLiteral("lines"), [&](const docstore::MapValue& l) {
    out.lines.append({rr::string(l, QStringLiteral("name"), where), rr::number(l, QStringLiteral("quantity"), where),
                      rr::string(l, QStringLiteral("unit"), where), rr::number(l, QStringLiteral("unitPrice"), where),
                      rr::number(l, QStringLiteral("discountPercent"), where)});
  });
  maps(QStringLiteral("adjustments"), [&](const docstore::MapValue& a) {
    out.adjustments.append({rr::string(a, QStringLiteral("label"), where), rr::number(a, QStringLiteral("amount"), where)});
  });
  return out;
}

docstore::MapValue SaleListing::toMap() const {
  docstore::ArrayValue lineMaps, adjustmentMaps;
  for (const Line& l : lines)
    lineMaps.emplace_back(docstore::MapValue{{"name", l.name},
                                             {"quantity", l.quantity},
                                             {"unit", l.unit},
                                             {"unitPrice", l.unitPrice},
                                             {"discountPercent", l.discountPercent}});
  for (const Adjustment& a : adjustments)
    adjustmentMaps.emplace_back(docstore::MapValue{{"label", a.label}, {"amount", a.amount}});
  // Both arrays are written even when empty.
  return docstore::MapValue{{"lines", Value(std::move(lineMaps))}, {"adjustments", Value(std::move(adjustmentMaps))}};
}

SaleReturn SaleReturn::fromFields(const docstore::CompactMap& m, const QDateTime& now, const docstore::DocumentSnapshot& doc) {
  const Keys& k = keys();
  SaleReturn r;
  r.items = ItemLines::fromFields(m, k.items, doc);
  r.amount = limits::roundToKurus(rr::number(m, k.amount, doc));
  const auto date = rr::optTimestamp(m, k.date, doc);
  // Same reading as fromMap, except the timestamp arrives as microseconds and is made local here.
  r.date = date ? localDateTime(date->micros) : now;
  r.reason = rr::optString(m, k.reason, doc);
  return r;
}

const std::vector<QString>& Sale::timeFields() {
  // Only the sale's own times; the dates inside its returns are not listed.
  static const std::vector<QString> fields{keys().date, keys().cancelledAt};
  return fields;
}

Sale Sale::fromDocument(const docstore::DocumentSnapshot& doc, const QDateTime& now) {
  const Keys& k = keys();
  // Read in place: a record keeps its own copy, the store keeps none, and no field map is built.
  const docstore::CompactMap m = doc.fields();
  Sale s;
  s.id = doc.id();
  s.items = ItemLines::fromFields(m, k.items, doc);
  s.amount = limits::roundToKurus(rr::number(m, k.amount, doc));
  const auto date = rr::optTimestamp(m, k.date, doc);
  s.date = date ? localDateTime(date->micros) : now;
  s.note = rr::optString(m, k.note, doc);
  // A missing or absent method leaves the default cash, which is how a sale from a quotation
  // reads.
  if (const auto method = rr::optPaymentMethod(m, k.paymentMethod, doc)) s.paymentMethod = *method;
  s.saleNumber = uniqueText(m, k.saleNumber, doc);
  s.cashierName = rr::optString(m, k.cashierName, doc);
  s.cancelledAt = rr::optDateTime(m, k.cancelledAt, doc);
  const docstore::CompactValue listing = rr::typed(m, k.listing, Value::Type::Map, doc);
  // Unlike the other fields, the listing is decoded into a full map first, and errors name the
  // document's path.
  if (!listing.isMissing()) s.listing = SharedListing(SaleListing::fromMap(listing.decode().toMap(), doc.path()));
  const docstore::CompactValue returns = rr::typed(m, k.returns, Value::Type::Array, doc);
  if (!returns.isMissing()) {
    docstore::CompactArrayReader elements(returns);
    while (!elements.atEnd()) {
      const docstore::CompactValue e = elements.next();
      // A non-map element fails naming the returns key, not the element's position.
      if (e.type() != Value::Type::Map) rr::fail(doc, k.returns);
      s.returns.append(SaleReturn::fromFields(e.toMap(), now, doc));
    }
  }
  return s;
}

namespace {

// In whole kuruş, so that the status and what is left do not hang on how doubles add up
// (1,20 + 7,52 is 8,719999… and would leave a sale of 8,73 with one kuruş "partly" returned).
std::int64_t returnedKurus(const QList<SaleReturn>& returns) {
  std::int64_t sum = 0;
  for (const SaleReturn& r : returns) sum += limits::kurusOf(r.amount);
  return sum;
}

}  // namespace

// Summed in kuruş, then converted back once.
double Sale::returnedAmount() const { return limits::liraOf(returnedKurus(returns)); }

bool Sale::isFullyReturned() const {
  // A sale with no returns is never fully returned, even one of amount 0.
  if (isCancelled() || returns.isEmpty()) return false;
  // The tolerance allows a shortfall of one kuruş: a sale of 50,00 with returns of 49,99 counts as
  // fully returned.
  return returnedKurus(returns) >= limits::kurusOf(amount) - limits::kurusOf(kAmountTolerance);
}

bool Sale::isPartiallyReturned() const {
  if (isCancelled()) return false;
  // Some kuruş returned but short of the full-return bound; a cancelled sale is neither.
  return returnedKurus(returns) > 0 && !isFullyReturned();
}

SaleStatus Sale::status() const {
  // The order decides ties: cancellation wins over any returns, and a full return over a partial
  // one.
  if (isCancelled()) return SaleStatus::cancelled;
  if (isFullyReturned()) return SaleStatus::returned;
  if (isPartiallyReturned()) return SaleStatus::partiallyReturned;
  return SaleStatus::completed;
}

double Sale::netAmount() const {
  if (isCancelled()) return 0.0;
  // Bounds applied one after the other: a negative amount has no range to clamp into.
  const std::int64_t sold = limits::kurusOf(amount);
  // Example: 100,00 sold and 120,00 returned gives −2000 kuruş, which the second bound lifts to 0.
  std::int64_t net = sold - returnedKurus(returns);
  if (net > sold) net = sold;
  if (net < 0) net = 0;
  return limits::liraOf(net);
}

QList<TransactionItem> Sale::returnableItems() const {
  QList<TransactionItem> out;
  if (isCancelled()) return out;
  QHash<QString, double> returned;
  for (const SaleReturn& r : returns)
    for (const TransactionItem& item : r.items) returned[item.lineKey()] += item.quantity;
  for (const TransactionItem& item : items) {
    double remaining = item.quantity;
    auto it = returned.find(item.lineKey());
    if (it != returned.end() && *it > 0.0) {
      // This line absorbs as much of the product's returns as it holds; the rest goes to the
      // product's later lines.
      const double taken = std::min(*it, std::max(item.quantity, 0.0));
      remaining -= taken;
      *it -= taken;
    }
    if (remaining > kQuantityTolerance)
      out.append(TransactionItem{item.productId, item.productName, remaining, item.unit, item.unitPrice, 0.0});
  }
  return out;
}

double Sale::returnAmount(const QList<TransactionItem>& returning) const {
  QHash<QString, double> left;
  // Per line key: sold, less what earlier returns took back, less what this return takes back.
  for (const TransactionItem& item : items) left[item.lineKey()] += item.quantity;
  for (const SaleReturn& r : returns)
    for (const TransactionItem& item : r.items) left[item.lineKey()] -= item.quantity;
  std::int64_t lines = 0;
  for (const TransactionItem& item : returning) {
    left[item.lineKey()] -= item.quantity;
    // Each returning line's total is rounded to kuruş before summing.
    lines += limits::kurusOf(item.total());
  }
  const bool everythingBack =
      std::none_of(left.cbegin(), left.cend(), [](double quantity) { return quantity > kQuantityTolerance; });
  const std::int64_t remaining = std::max<std::int64_t>(limits::kurusOf(amount) - returnedKurus(returns), 0);
  // Example: 10,00 sold as 3 at 3,33: returning all 3 pays 10,00, not 9,99; returning 2 pays 6,66.
  return limits::liraOf(everythingBack ? remaining : std::min(lines, remaining));
}

QString formatSaleNumber(std::int64_t number) {
  // Pads to at least four digits without cutting longer numbers: 7 gives "SAT-0007", 12345 gives
  // "SAT-12345".
  return QStringLiteral("SAT-") + QString::number(number).rightJustified(4, u'0');
}

}  // namespace zentrova
