#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "platform/docstore/docstore.h"

namespace zentrova {

// Finds, creates and names businesses: businesses/{id}, the owner's member document,
// userBusinesses/{uid}/memberships/{id} and the number directory businessDirectory/{id}.
class BusinessRepository {
 public:
  // Draws one candidate business id: six decimal digits. Settable so tests can force clashes.
  using IdGenerator = std::function<QString()>;
  static constexpr int kMaxIdAttempts = 8;

  explicit BusinessRepository(docstore::Database& db, IdGenerator generator = {});

  // Six digits drawn uniformly from 0-9 each; leading zeros allowed.
  static QString randomBusinessId();
  // "İşletmem": the name of a business created without one from the sign-up.
  static QString defaultBusinessName();
  // "İşletme kimliği oluşturulamadı, tekrar dene."
  static QString idExhaustedMessage();

  // The business the user owns: their first owner membership in document-id order, or none.
  // Staff memberships do not count, so a staff account can never open a business as owner.
  std::optional<QString> resolveBusinessId(const QString& uid);
  // Whether the user belongs to some business in another role than owner (a staff member).
  bool hasNonOwnerMembership(const QString& uid);

  // The user's business, created when they own none yet. A free number is claimed in a
  // transaction (its directory entry is written only if absent), so two owners drawing the
  // same number cannot both take it; a clash (or a number a shop's server refuses) draws
  // again, up to kMaxIdAttempts numbers. A number the account claimed before is finished.
  // The other documents follow in one batch, with the six default message templates unless
  // the business was given them already (WhatsappTemplateRepository). Throws docstore::DatabaseException
  // (idExhaustedMessage() with "aborted") when every number drawn was taken.
  QString ensureBusiness(const QString& businessName, const std::optional<QString>& ownerName, const QString& uid);

  // The name in the number directory: none when the number is not registered, "" when the
  // entry has no name.
  std::optional<QString> businessNameForId(const QString& businessId);

 private:
  docstore::DocumentReference directoryDoc(const QString& businessId) const;
  docstore::DocumentReference membershipDoc(const QString& uid, const QString& businessId) const;

  docstore::Database& db_;
  IdGenerator generator_;
};

}  // namespace zentrova
