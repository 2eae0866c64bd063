#include "features/sales/data/models/sale.h"

#include <QHash>
#include <algorithm>

#include "features/customers/data/models/record_reads.h"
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
};

const Keys& keys() {
  static const Keys k;
  return k;
}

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
  return {};
}

SaleReturn SaleReturn::fromMap(const docstore::MapValue& m, const QDateTime& now, const QString& where) {
  const Keys& k = keys();
  SaleReturn r;
  r.items = readItems(m, k.items, where);
  r.amount = rr::number(m, k.amount, where);
  const auto date = rr::optTimestamp(m, k.date, where);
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
  m.set(k.reason, reason ? Value(*reason) : Value());
  return m;
}

Sale Sale::fromDocument(const docstore::DocumentSnapshot& doc, const QDateTime& now) {
  const Keys& k = keys();
  const docstore::MapValue m = doc.copyData();  // a record keeps its own copy: the store keeps none
  const QString& at = doc.path();
  Sale s;
  s.id = doc.id();
  s.items = readItems(m, k.items, at);
  s.amount = rr::number(m, k.amount, at);
  const auto date = rr::optTimestamp(m, k.date, at);
  s.date = date ? date->toDateTime() : now;
  s.note = rr::optString(m, k.note, at);
  if (const auto method = rr::optString(m, k.paymentMethod, at)) s.paymentMethod = paymentMethodFromStorage(*method);
  s.saleNumber = rr::optString(m, k.saleNumber, at);
  s.cashierName = rr::optString(m, k.cashierName, at);
  s.cancelledAt = rr::optDateTime(m, k.cancelledAt, at);
  if (const Value* returns = rr::typed(m, k.returns, Value::Type::Array, at)) {
    for (const Value& e : returns->toArray()) {
      if (!e.isMap()) rr::fail(at, k.returns);
      s.returns.append(SaleReturn::fromMap(e.toMap(), now, at));
    }
  }
  return s;
}

double Sale::returnedAmount() const {
  double sum = 0.0;
  for (const SaleReturn& r : returns) sum += r.amount;
  return sum;
}

bool Sale::isFullyReturned() const {
  if (isCancelled() || returns.isEmpty()) return false;
  return returnedAmount() >= amount - kAmountTolerance;
}

bool Sale::isPartiallyReturned() const {
  if (isCancelled()) return false;
  return returnedAmount() > 0 && !isFullyReturned();
}

SaleStatus Sale::status() const {
  if (isCancelled()) return SaleStatus::cancelled;
  if (isFullyReturned()) return SaleStatus::returned;
  if (isPartiallyReturned()) return SaleStatus::partiallyReturned;
  return SaleStatus::completed;
}

double Sale::netAmount() const {
  if (isCancelled()) return 0.0;
  // Bounds applied one after the other: a negative amount has no range to clamp into.
  double net = amount - returnedAmount();
  if (net > amount) net = amount;
  if (net < 0.0) net = 0.0;
  return net;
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

QString formatSaleNumber(std::int64_t number) {
  return QStringLiteral("SAT-") + QString::number(number).rightJustified(4, u'0');
}

}  // namespace zentrova
