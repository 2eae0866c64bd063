#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/data/compact_optional.h"
#include "features/customers/data/record_list.h"
#include "platform/docstore/snapshot.h"

namespace zentrova {

// A product or service of the business: businesses/{b}/products/{id}. Prices include VAT;
// stock is in the product's unit and may be negative. Nothing is rounded.
struct Product {
  QString id;
  QString name;
  QString unit = QStringLiteral("adet");
  double price = 0.0;
  double stock = 0.0;
  std::optional<double> costPrice;
  std::optional<double> vatRate;  // none: the business's default rate
  OptionalText barcode;
  OptionalText category;
  OptionalText productCode;
  OptionalText supplier;
  OptionalTime createdAt;
  OptionalTime deletedAt;
  OptionalTime expiryDate;
  bool isService = false;

  // Missing keys take their fallbacks (a document without data reads as all fallbacks); a key
  // of another type throws RecordFormatError.
  static Product fromDocument(const docstore::DocumentSnapshot& doc);
  // Only what a stock change needs (id, name, stock, service flag), read by the same rules; the
  // other fields keep their defaults, so a damaged price or date never blocks a sale or posting.
  static Product stockFieldsFromDocument(const docstore::DocumentSnapshot& doc);

  bool isTrashed() const { return deletedAt.has_value(); }

  friend bool operator==(const Product&, const Product&) = default;
};

using ProductList = RecordList<Product>;

// "ÜRN-" and the number padded to four digits: 1 → ÜRN-0001, 12345 → ÜRN-12345.
QString formatProductCode(std::int64_t number);

}  // namespace zentrova
