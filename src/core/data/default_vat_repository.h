#pragma once

#include <QString>

#include "platform/docstore/docstore.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

// The VAT rate new lines take when their product has none: `defaultVatRate` of
// businesses/{id}/settings/business.
class DefaultVatRepository {
 public:
  static constexpr double kFallbackRate = 20.0;

  // `businessId` may be "anonymous": reads then give the fallback, writes are refused.
  DefaultVatRepository(docstore::Database& db, QString businessId);

  // The stored number (an integer reads as the same double); 20.0 when the document or key
  // is missing or holds no number.
  static double rateFrom(const docstore::DocumentSnapshot& settings);

  state::LivePtr<state::AsyncValue<double>> watchDefaultVatRate() const;
  // Merge-writes only `defaultVatRate`; the caller has validated the rate.
  void setDefaultVatRate(double rate) const;

 private:
  docstore::Database& db_;
  QString businessId_;
};

// businesses/{businessId}/settings/business, shared by the settings repositories.
docstore::DocumentReference businessSettingsDocument(docstore::Database& db, const QString& businessId);

}  // namespace zentrova
