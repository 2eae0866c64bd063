#include "features/products/data/models/product.h"

#include "core/data/record_limits.h"
#include "features/customers/data/models/record_reads.h"
#include "platform/docstore/codec.h"

namespace zentrova {

namespace rr = recordread;

namespace {

struct Keys {
  QString name = docstore::internFieldName(QStringLiteral("name"));
  QString price = docstore::internFieldName(QStringLiteral("price"));
  QString stock = docstore::internFieldName(QStringLiteral("stock"));
  QString unit = docstore::internFieldName(QStringLiteral("unit"));
  QString barcode = docstore::internFieldName(QStringLiteral("barcode"));
  QString category = docstore::internFieldName(QStringLiteral("category"));
  QString createdAt = docstore::internFieldName(QStringLiteral("createdAt"));
  QString costPrice = docstore::internFieldName(QStringLiteral("costPrice"));
  QString productCode = docstore::internFieldName(QStringLiteral("productCode"));
  QString deletedAt = docstore::internFieldName(QStringLiteral("deletedAt"));
  QString supplier = docstore::internFieldName(QStringLiteral("supplier"));
  QString expiryDate = docstore::internFieldName(QStringLiteral("expiryDate"));
  QString vatRate = docstore::internFieldName(QStringLiteral("vatRate"));
  QString isService = docstore::internFieldName(QStringLiteral("isService"));
  QString adet = QStringLiteral("adet");
};

const Keys& keys() {
  static const Keys k;
  return k;
}

// Only a stored true makes a service: a damaged flag must not fail every posting, edit and
// trash that names the product, and counting its stock is the safe reading.
bool serviceFlag(const docstore::MapValue& m) {
  const docstore::Value* service = m.find(keys().isService);
  return service && service->isBool() && service->toBool();
}

}  // namespace

Product Product::fromDocument(const docstore::DocumentSnapshot& doc) {
  const Keys& k = keys();
  const docstore::MapValue m = doc.copyData();  // a record keeps its own copy: the store keeps none
  const QString& at = doc.path();
  Product p;
  p.id = doc.id();
  p.name = rr::string(m, k.name, at);
  // A price stored with a fraction of a kuruş (before prices were rounded) sells as it shows.
  p.price = limits::roundToKurus(rr::number(m, k.price, at));
  p.stock = rr::number(m, k.stock, at);
  p.unit = rr::string(m, k.unit, at, k.adet);
  p.barcode = rr::optString(m, k.barcode, at);
  p.category = rr::optString(m, k.category, at);
  p.createdAt = rr::optDateTime(m, k.createdAt, at);
  p.costPrice = rr::optNumber(m, k.costPrice, at);
  if (p.costPrice) p.costPrice = limits::roundToKurus(*p.costPrice);
  p.productCode = rr::optString(m, k.productCode, at);
  p.deletedAt = rr::optDateTime(m, k.deletedAt, at);
  p.supplier = rr::optString(m, k.supplier, at);
  p.expiryDate = rr::optDateTime(m, k.expiryDate, at);
  p.vatRate = rr::optNumber(m, k.vatRate, at);
  p.isService = serviceFlag(m);
  return p;
}

Product Product::stockFieldsFromDocument(const docstore::DocumentSnapshot& doc) {
  const Keys& k = keys();
  const docstore::MapValue m = doc.copyData();  // a record keeps its own copy: the store keeps none
  Product p;
  p.id = doc.id();
  p.name = rr::string(m, k.name, doc.path());
  p.stock = rr::number(m, k.stock, doc.path());
  p.isService = serviceFlag(m);
  return p;
}

QString formatProductCode(std::int64_t number) {
  return QStringLiteral("ÜRN-") + QString::number(number).rightJustified(4, u'0');
}

}  // namespace zentrova
