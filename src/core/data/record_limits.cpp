#include "core/data/record_limits.h"

#include <cmath>

#include "core/utils/formatters.h"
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

double roundToKurus(double v) {
  if (!std::isfinite(v) || std::fabs(v) >= 1e15) return v;
  // Most amounts already lie on a kuruş: k / 100 is then the very double they are, and
  // the decimal rounding below (which costs a text conversion) is needed only for the rest.
  const double cents = v * 100.0;
  const double whole = std::round(cents);
  if (std::fabs(cents - whole) < 1e-6) return whole / 100.0;
  return Formatters::roundedToKurus(v);
}

}  // namespace zentrova::limits
