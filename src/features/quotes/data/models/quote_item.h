#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "core/data/compact_optional.h"
#include "platform/docstore/value.h"

namespace zentrova {

enum class QuoteItemType : std::uint8_t { product, service };

QString storageName(QuoteItemType type);

namespace QuoteItemTypeX {
// "service" is a service; anything else, nothing included, is a product.
QuoteItemType fromStorage(const std::optional<QString>& stored);
}  // namespace QuoteItemTypeX

// One line of a quotation. Its unit price is net (VAT excluded); nothing is rounded.
struct QuoteItem {
  OptionalText productId;
  QString name;
  double quantity = 0.0;
  QString unit = QStringLiteral("adet");
  double unitPrice = 0.0;
  QuoteItemType type = QuoteItemType::product;
  double discountPercent = 0.0;
  double vatRate = 20.0;

  // quantity × unit price × discount percent ÷ 100.
  double discountAmount() const;
  // quantity × unit price less the line discount.
  double net() const;

  // A line without `vatRate` takes `defaultVatRate` (the quotation's). A key of another type
  // throws RecordFormatError naming `where`.
  static QuoteItem fromMap(const docstore::MapValue& map, double defaultVatRate, const QString& where = {});
  // The eight keys of a line, the type by its stored name.
  docstore::MapValue toMap() const;

  friend bool operator==(const QuoteItem&, const QuoteItem&) = default;
};

}  // namespace zentrova
