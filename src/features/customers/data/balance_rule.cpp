/*
 * Both balance operations do plain double arithmetic and pass the result through finiteBalance. It
 * throws a docstore invalid-argument DatabaseException on infinity or NaN, and otherwise rounds
 * with limits::roundToKurus.
 */
#include "features/customers/data/balance_rule.h"

#include <cmath>

#include "core/data/record_limits.h"
#include "platform/docstore/error.h"

namespace zentrova::balancerule {

namespace {

// NaN also fails isfinite, so it is refused like infinity.
double finiteBalance(double result) {
  if (!std::isfinite(result))
    throw docstore::DatabaseException(docstore::ErrorCode::InvalidArgument,
                                      QStringLiteral("Tutar geçersiz: müşteri bakiyesi hesaplanamayacak kadar büyür"));
  return limits::roundToKurus(result);
}

}  // namespace

double addToBalance(double balance, double signedAmount) { return finiteBalance(balance + signedAmount); }

double replaceInBalance(double balance, double oldSignedAmount, double newSignedAmount) {
  return finiteBalance(balance - oldSignedAmount + newSignedAmount);
}

}  // namespace zentrova::balancerule
