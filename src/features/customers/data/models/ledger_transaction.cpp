#include "features/customers/data/models/ledger_transaction.h"

#include "features/customers/data/models/record_reads.h"
#include "platform/docstore/codec.h"

namespace zentrova {

namespace rr = recordread;
using docstore::Value;

namespace {

// Field names shared with the store's copies, so lookups match by pointer.
struct Keys {
  QString type = docstore::internFieldName(QStringLiteral("type"));
  QString amount = docstore::internFieldName(QStringLiteral("amount"));
  QString note = docstore::internFieldName(QStringLiteral("note"));
  QString date = docstore::internFieldName(QStringLiteral("date"));
  QString dueDate = docstore::internFieldName(QStringLiteral("dueDate"));
  QString items = docstore::internFieldName(QStringLiteral("items"));
  QString customerName = docstore::internFieldName(QStringLiteral("customerName"));
  QString deletedAt = docstore::internFieldName(QStringLiteral("deletedAt"));
  QString paymentMethod = docstore::internFieldName(QStringLiteral("paymentMethod"));
  QString createdByName = docstore::internFieldName(QStringLiteral("createdByName"));
  QString productId = docstore::internFieldName(QStringLiteral("productId"));
  QString productName = docstore::internFieldName(QStringLiteral("productName"));
  QString quantity = docstore::internFieldName(QStringLiteral("quantity"));
  QString unit = docstore::internFieldName(QStringLiteral("unit"));
  QString unitPrice = docstore::internFieldName(QStringLiteral("unitPrice"));
  QString vatRate = docstore::internFieldName(QStringLiteral("vatRate"));
};

const Keys& keys() {
  static const Keys k;
  return k;
}

const QString& defaultUnit() {
  static const QString unit = QStringLiteral("adet");
  return unit;
}

}  // namespace

QString storageName(TransactionType type) {
  return type == TransactionType::payment ? QStringLiteral("payment") : QStringLiteral("debt");
}

TransactionType TransactionTypeX::fromStorage(const std::optional<QString>& stored) {
  return stored && *stored == QLatin1String("payment") ? TransactionType::payment : TransactionType::debt;
}

double TransactionItem::vatAmount() const {
  if (vatRate <= 0) return 0.0;
  const double gross = quantity * unitPrice;
  return gross - gross / (1.0 + vatRate / 100.0);
}

TransactionItem TransactionItem::fromMap(const docstore::MapValue& m, const QString& where) {
  const Keys& k = keys();
  TransactionItem item;
  item.productId = rr::string(m, k.productId, where);
  item.productName = rr::string(m, k.productName, where);
  item.quantity = rr::number(m, k.quantity, where);
  item.unit = rr::string(m, k.unit, where, defaultUnit());
  item.unitPrice = rr::number(m, k.unitPrice, where);
  item.vatRate = rr::number(m, k.vatRate, where);
  return item;
}

docstore::MapValue TransactionItem::toMap() const {
  const Keys& k = keys();
  docstore::MapValue m;
  m.set(k.productId, productId);
  m.set(k.productName, productName);
  m.set(k.quantity, quantity);
  m.set(k.unit, unit);
  m.set(k.unitPrice, unitPrice);
  m.set(k.vatRate, vatRate);
  return m;
}

QStringView LedgerTransaction::parentDocumentId(QStringView path) {
  // …/{customerId}/{collection}/{entryId}
  const qsizetype entrySlash = path.lastIndexOf(u'/');
  if (entrySlash <= 0) return {};
  const qsizetype collectionSlash = path.left(entrySlash).lastIndexOf(u'/');
  if (collectionSlash <= 0) return {};
  const qsizetype idSlash = path.left(collectionSlash).lastIndexOf(u'/');
  return path.mid(idSlash + 1, collectionSlash - idSlash - 1);
}

LedgerTransaction LedgerTransaction::fromDocument(const docstore::DocumentSnapshot& doc, const QDateTime& now,
                                                   const std::optional<QString>& customerId) {
  const Keys& k = keys();
  // A copy, so that the list's read of every entry leaves no decoded copy in the store's cache.
  const docstore::MapValue m = doc.copyData();
  const QString at = doc.path();

  LedgerTransaction t;
  t.id = doc.id();
  t.type = TransactionTypeX::fromStorage(rr::optString(m, k.type, at));
  t.amount = rr::number(m, k.amount, at);
  t.note = rr::optString(m, k.note, at);
  const auto date = rr::optTimestamp(m, k.date, at);
  t.date = date ? date->toDateTime() : now;
  t.dueDate = rr::optDateTime(m, k.dueDate, at);
  if (const Value* items = rr::typed(m, k.items, Value::Type::Array, at)) {
    t.items.reserve(static_cast<qsizetype>(items->toArray().size()));
    for (const Value& e : items->toArray()) {
      if (!e.isMap()) rr::fail(at, k.items);
      t.items.append(TransactionItem::fromMap(e.toMap(), at));
    }
  }
  t.customerId = customerId ? *customerId : parentDocumentId(at).toString();
  t.customerName = rr::optString(m, k.customerName, at);
  t.deletedAt = rr::optDateTime(m, k.deletedAt, at);
  if (const auto method = rr::optString(m, k.paymentMethod, at)) t.paymentMethod = paymentMethodFromStorage(*method);
  t.createdByName = rr::optString(m, k.createdByName, at);
  return t;
}

}  // namespace zentrova
