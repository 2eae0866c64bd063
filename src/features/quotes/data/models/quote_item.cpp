/*
 * Gives each quotation line the stored name of its type, its discount and net from quantity, unit
 * price and line discount percent, and its reading from and writing to a stored map.
 */
#include "features/quotes/data/models/quote_item.h"

#include "features/customers/data/models/record_reads.h"

namespace zentrova {

namespace rr = recordread;
using docstore::Value;

QString storageName(QuoteItemType type) {
  return type == QuoteItemType::service ? QStringLiteral("service") : QStringLiteral("product");
}

QuoteItemType QuoteItemTypeX::fromStorage(const std::optional<QString>& stored) {
  return stored && *stored == QLatin1String("service") ? QuoteItemType::service : QuoteItemType::product;
}

// Example: 3 × 12,50 at 10 % is 37,50 gross with a 3,75 discount, and net() gives 33,75. Neither
// method rounds; quoteTotals rounds the net.
double QuoteItem::discountAmount() const {
  const double x = quantity * unitPrice;
  return x * discountPercent / 100.0;
}

double QuoteItem::net() const {
  const double x = quantity * unitPrice;
  return x - discountPercent * x / 100.0;
}

QuoteItem QuoteItem::fromMap(const docstore::MapValue& m, double defaultVatRate, const QString& where) {
  QuoteItem item;
  item.productId = rr::optString(m, QStringLiteral("productId"), where);
  item.name = rr::string(m, QStringLiteral("name"), where);
  item.quantity = rr::number(m, QStringLiteral("quantity"), where);
  item.unit = rr::string(m, QStringLiteral("unit"), where, QStringLiteral("adet"));
  item.unitPrice = rr::number(m, QStringLiteral("unitPrice"), where);
  item.type = QuoteItemTypeX::fromStorage(rr::optString(m, QStringLiteral("type"), where));
  item.discountPercent = rr::number(m, QStringLiteral("discountPercent"), where);
  // A line without its own rate takes defaultVatRate, which is why Quotation::fromFields reads the
  // quotation's rate first.
  item.vatRate = rr::number(m, QStringLiteral("vatRate"), where, defaultVatRate);
  return item;
}

docstore::MapValue QuoteItem::toMap() const {
  // An absent productId is written as null, so the key is present in every map.
  return docstore::MapValue{
      {"productId", productId ? Value(*productId) : Value()},
      {"name", name},
      {"quantity", quantity},
      {"unit", unit},
      {"unitPrice", unitPrice},
      {"type", storageName(type)},
      {"discountPercent", discountPercent},
      {"vatRate", vatRate},
  };
}

}  // namespace zentrova
