#include "core/data/record_limits.h"

#include <cmath>

#include "platform/docstore/error.h"

namespace zentrova::limits {

namespace {

void require(bool ok, const QString& message) {
  if (!ok) throw docstore::DatabaseException(docstore::ErrorCode::InvalidArgument, message);
}

}  // namespace

bool isPrice(double v) { return std::isfinite(v) && v >= 0 && v <= kMaxPrice; }
bool isEnteredStock(double v) { return std::isfinite(v) && v >= 0 && v <= kMaxStock; }
bool isStock(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxStock; }
bool isQuantity(double v) { return std::isfinite(v) && v > 0 && v <= kMaxQuantity; }

void requirePrice(double v) { require(isPrice(v), kInvalidPriceMessage); }
void requireEnteredStock(double v) { require(isEnteredStock(v), kInvalidStockMessage); }
void requireStock(double v) { require(isStock(v), kInvalidStockMessage); }
void requireQuantity(double v) { require(isQuantity(v), kInvalidQuantityMessage); }
void requireAmount(double v) { require(isPrice(v), kInvalidAmountMessage); }

}  // namespace zentrova::limits
