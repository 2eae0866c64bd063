/*
 * Reads and writes the business's default VAT rate in the shared settings document.
 * watchDefaultVatRate hands that document to liveDocument with rateFrom as the converter, so each
 * snapshot becomes a double. setDefaultVatRate checks the business id first, then does a merge
 * write that leaves the document's other keys as they are.
 */
#include "core/data/default_vat_repository.h"

#include "core/data/business_scope.h"
#include "platform/state/live_docstore.h"

namespace zentrova {

docstore::DocumentReference businessSettingsDocument(docstore::Database& db, const QString& businessId) {
  return businessDocument(db, businessId).collection(QStringLiteral("settings")).doc(QStringLiteral("business"));
}

DefaultVatRepository::DefaultVatRepository(docstore::Database& db, QString businessId)
    : db_(db), businessId_(std::move(businessId)) {}

double DefaultVatRepository::rateFrom(const docstore::DocumentSnapshot& settings) {
  const docstore::Value* v = settings.get(QStringLiteral("defaultVatRate"));
  // Text or null in the key falls back to kFallbackRate here rather than throwing, unlike the
  // record:: readers.
  return v && v->isNumber() ? v->toDouble() : kFallbackRate;
}

state::LivePtr<state::AsyncValue<double>> DefaultVatRepository::watchDefaultVatRate() const {
  return state::liveDocument<double>(businessSettingsDocument(db_, businessId_), &DefaultVatRepository::rateFrom);
}

void DefaultVatRepository::setDefaultVatRate(double rate) const {
  requireBusinessForWrite(businessId_);
  businessSettingsDocument(db_, businessId_)
      .set(docstore::MapValue{{QStringLiteral("defaultVatRate"), rate}}, docstore::SetOptions::Merge());
}

}  // namespace zentrova
