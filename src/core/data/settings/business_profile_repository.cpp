/*
 * Reads and writes the business's profile keys in its settings document, requests account deletion
 * and uploads the logo. Profile writes go through updateFields, which checks that the business may
 * be written and then merges, so keys owned by other writers stay untouched. uploadLogo runs local
 * checks and hands the bytes to the given FileService. On success it merges the returned address
 * into logoUrl before reporting.
 */
#include "core/data/settings/business_profile_repository.h"

#include <QImage>
#include <QTimer>

#include "core/data/business_scope.h"
#include "core/data/default_vat_repository.h"
#include "core/data/error_text.h"
#include "platform/state/live_docstore.h"

namespace zentrova {

BusinessProfileRepository::BusinessProfileRepository(docstore::Database& db, QString businessId)
    : db_(db), businessId_(std::move(businessId)) {}

state::LivePtr<state::AsyncValue<BusinessProfile>> BusinessProfileRepository::watchProfile() const {
  return state::liveDocument<BusinessProfile>(businessSettingsDocument(db_, businessId_), &BusinessProfile::fromDocument);
}

BusinessProfile BusinessProfileRepository::fetchProfile() const {
  return BusinessProfile::fromDocument(businessSettingsDocument(db_, businessId_).get());
}

void BusinessProfileRepository::updateFields(const docstore::MapValue& fields) const {
  // The business is checked before anything is written, so the anonymous business is refused here.
  requireBusinessForWrite(businessId_);
  businessSettingsDocument(db_, businessId_).set(fields, docstore::SetOptions::Merge());
}

void BusinessProfileRepository::setAddressParts(const QString& addressLine, const QString& city,
                                                const QString& district) const {
  // businessAddress is recomposed from the same three values in the same write, so it cannot lag
  // behind the parts.
  updateFields({{QStringLiteral("city"), city},
                {QStringLiteral("district"), district},
                {QStringLiteral("addressLine"), addressLine},
                {QStringLiteral("businessAddress"), BusinessProfile::composeAddress(addressLine, city, district)}});
}

void BusinessProfileRepository::setTaxId(const QString& taxId) const {
  // A new tax id drops any earlier verification in the same merge; taxVerifiedAt is deleted rather
  // than kept.
  updateFields({{QStringLiteral("taxId"), taxId},
                {QStringLiteral("taxVerified"), false},
                {QStringLiteral("taxVerifiedAt"), docstore::FieldValue::deleteField()}});
}

void BusinessProfileRepository::verifyTaxId() const {
  updateFields({{QStringLiteral("taxVerified"), true},
                {QStringLiteral("taxVerifiedAt"), docstore::FieldValue::serverTimestamp()}});
}

void BusinessProfileRepository::requestAccountDeletion(const QString& businessName,
                                                       const QString& requestedByUid) const {
  requireBusinessForWrite(businessId_);
  db_.collection(QStringLiteral("account_deletion_requests"))
      .add({{QStringLiteral("businessId"), businessId_},
            {QStringLiteral("requestedByUid"), requestedByUid},
            {QStringLiteral("businessName"), businessName},
            {QStringLiteral("reason"), docstore::Value()},
            {QStringLiteral("status"), QStringLiteral("pending")},
            {QStringLiteral("createdAt"), docstore::FieldValue::serverTimestamp()}});
}

void BusinessProfileRepository::uploadLogo(const QByteArray& png, const std::optional<QString>& idToken,
                                           FileService& service, UploadCallback done) const {
  const auto refuse = [&](QString message) {
    // Refusals go through a zero-delay timer, so done runs later, just as it does after a real
    // upload. done and the message are captured by copy because this call's frame is gone by then.
    QTimer::singleShot(0, [done, message] {
      if (done) done(UploadResult::failure(message));
    });
  };
  if (!idToken || idToken->isEmpty()) return refuse(signInRequiredMessage());
  if (!isKnownBusinessId(businessId_)) return refuse(noBusinessMessage());
  if (QImage::fromData(png, "PNG").isNull()) return refuse(notAnImageMessage());

  // The upload callback may run after this call returns, so it captures a pointer to the database
  // and a copy of the id rather than this object.
  docstore::Database* db = &db_;
  const QString businessId = businessId_;
  service.uploadLogo(businessId, *idToken, png, [db, businessId, done](const UploadResult& result) {
    if (!result.ok()) {
      if (done) done(result);
      return;
    }
    UploadResult outcome = result;
    try {
      businessSettingsDocument(*db, businessId)
          .set({{QStringLiteral("logoUrl"), result.url}}, docstore::SetOptions::Merge());
    } catch (...) {
      // A failing settings write turns a successful upload into a failure carrying the error's
      // text, so done never reports an address that was not saved.
      outcome = UploadResult::failure(errorText(std::current_exception()));
    }
    if (done) done(outcome);
  });
}

}  // namespace zentrova
