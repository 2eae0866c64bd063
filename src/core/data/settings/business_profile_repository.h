#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/data/settings/business_profile.h"
#include "platform/docstore/docstore.h"
#include "platform/files/file_service.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

// The business profile keys of businesses/{id}/settings/business, the logo upload and the
// account deletion request. Every write merges only its own keys.
class BusinessProfileRepository {
 public:
  // `businessId` may be "anonymous": reads then give the fallbacks, writes are refused.
  BusinessProfileRepository(docstore::Database& db, QString businessId);

  const QString& businessId() const { return businessId_; }

  state::LivePtr<state::AsyncValue<BusinessProfile>> watchProfile() const;
  BusinessProfile fetchProfile() const;

  // One merge-set of `fields`.
  void updateFields(const docstore::MapValue& fields) const;
  // city, district, addressLine and the composed businessAddress; the caller trims.
  void setAddressParts(const QString& addressLine, const QString& city, const QString& district) const;
  // taxId, taxVerified false, taxVerifiedAt removed.
  void setTaxId(const QString& taxId) const;
  // taxVerified true and taxVerifiedAt the server time: the owner's own confirmation.
  void verifyTaxId() const;
  // Adds an account_deletion_requests document ("pending").
  void requestAccountDeletion(const QString& businessName, const QString& requestedByUid) const;

  // Uploads the PNG to `service` and merge-writes the address it returns to `logoUrl`;
  // `done` gets that address or a Turkish message (then `logoUrl` is unchanged). Without a
  // sign-in token nothing is sent; bytes that do not decode as a PNG image are refused before
  // sending; no known business refuses too. `done` always runs on a later event-loop turn.
  void uploadLogo(const QByteArray& png, const std::optional<QString>& idToken, FileService& service,
                  UploadCallback done) const;

  static QString signInRequiredMessage() {
    return QStringLiteral("Logo yüklemek için giriş yapmış olman gerekiyor.");
  }
  static QString notAnImageMessage() { return QStringLiteral("Seçilen dosya okunabilir bir PNG görseli değil."); }

 private:
  docstore::Database& db_;
  QString businessId_;
};

}  // namespace zentrova
