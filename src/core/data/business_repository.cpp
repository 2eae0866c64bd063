/*
 * Finds and creates businesses in the document store. resolveBusinessId and hasNonOwnerMembership
 * query the user's memberships under userBusinesses/{uid}. ensureBusiness first claims a six-digit
 * number in businessDirectory with a transaction, then writes the business, its owner member, its
 * settings and the owner's membership in one batch. The claim and the batch are separate writes,
 * so a failure between them leaves only a directory entry carrying ownerUid, which the next
 * ensureBusiness call finds and finishes.
 */
#include "core/data/business_repository.h"

#include <QRandomGenerator>

#include "core/data/business_scope.h"
#include "core/data/record_error.h"
#include "core/data/settings/whatsapp_template_repository.h"
#include "core/data/staff_access.h"

namespace zentrova {

using docstore::MapValue;
using docstore::FieldValue::serverTimestamp;

BusinessRepository::BusinessRepository(docstore::Database& db, IdGenerator generator)
    : db_(db), generator_(generator ? std::move(generator) : IdGenerator(&BusinessRepository::randomBusinessId)) {}

QString BusinessRepository::randomBusinessId() {
  QString id;
  id.reserve(6);
  // bounded(10) gives 0 to 9, added to '0' to make a digit; draws 0,4,7,1,9,2 give "047192".
  for (int i = 0; i < 6; ++i) id.append(QChar(u'0' + QRandomGenerator::global()->bounded(10)));
  return id;
}

QString BusinessRepository::defaultBusinessName() {
  return QStringLiteral("İşletmem");
}

QString BusinessRepository::idExhaustedMessage() {
  return QStringLiteral("İşletme kimliği oluşturulamadı, tekrar dene.");
}

docstore::DocumentReference BusinessRepository::directoryDoc(const QString& businessId) const {
  return db_.collection(QStringLiteral("businessDirectory")).doc(businessId);
}

docstore::DocumentReference BusinessRepository::membershipDoc(const QString& uid, const QString& businessId) const {
  return db_.collection(QStringLiteral("userBusinesses"))
      .doc(uid)
      .collection(QStringLiteral("memberships"))
      .doc(businessId);
}

std::optional<QString> BusinessRepository::resolveBusinessId(const QString& uid) {
  const auto snap = db_.collection(QStringLiteral("userBusinesses"))
                        .doc(uid)
                        .collection(QStringLiteral("memberships"))
                        .whereEqualTo(QStringLiteral("role"), QStringLiteral("owner"))
                        .limit(1)
                        .get();
  // Memberships are keyed by business id (see membershipDoc), so the id of the first owner
  // membership found is the business id.
  if (snap.empty()) return std::nullopt;
  return snap[0].id();
}

bool BusinessRepository::hasNonOwnerMembership(const QString& uid) {
  // True as soon as one membership has a role other than "owner"; limit(1) stops at the first.
  return !db_.collection(QStringLiteral("userBusinesses"))
              .doc(uid)
              .collection(QStringLiteral("memberships"))
              .where(QStringLiteral("role"), docstore::FilterOp::NotEqual, QStringLiteral("owner"))
              .limit(1)
              .get()
              .empty();
}

QString BusinessRepository::ensureBusiness(const QString& businessName, const std::optional<QString>& ownerName,
                                           const QString& uid) {
  // An owned business returns at once, so repeated calls create nothing more.
  if (auto existing = resolveBusinessId(uid)) return *existing;

  // A number this account claimed before the rest was written (an interrupted first sign-in)
  // is finished, not left for another: a shop's server lets an account claim one only.
  std::optional<QString> claimed;
  const auto earlier = db_.collection(QStringLiteral("businessDirectory"))
                           .whereEqualTo(QStringLiteral("ownerUid"), uid)
                           .limit(1)
                           .get();
  // Setting claimed here skips the draw loop, so the earlier number is reused and its documents
  // are written below.
  if (!earlier.empty()) claimed = earlier[0].id();
  for (int attempt = 0; attempt < kMaxIdAttempts && !claimed; ++attempt) {
    const QString candidate = generator_();
    const docstore::DocumentReference entry = directoryDoc(candidate);
    bool free = false;
    try {
      free = db_.runTransaction([&](docstore::Transaction& tx) {
        // The entry is read and written in one transaction and written only when absent, so a
        // number another owner holds returns false and a new one is drawn.
        if (tx.get(entry).exists()) return false;
        tx.set(entry, MapValue{{QStringLiteral("ownerUid"), uid}, {QStringLiteral("businessName"), businessName}});
        return true;
      });
    } catch (const docstore::DatabaseException& e) {
      // A shop's server refuses a number someone holds without a directory entry: draw again.
      if (e.code() != docstore::ErrorCode::PermissionDenied) throw;
    }
    // free stays false after a clash or a PermissionDenied refusal; any other error leaves
    // ensureBusiness through the rethrow.
    if (free) claimed = candidate;
  }
  // Reached after kMaxIdAttempts (8) candidates were all taken or refused.
  if (!claimed) throw docstore::DatabaseException(docstore::ErrorCode::Aborted, idExhaustedMessage());
  const QString& id = *claimed;

  // A six-digit id is never blank or "anonymous", so the write guard passes.
  const docstore::DocumentReference business = businessDocumentForWrite(db_, id);
  const docstore::DocumentReference settings =
      business.collection(QStringLiteral("settings")).doc(QStringLiteral("business"));
  // A business has its message templates from its first day (one the seed tool wrote has them).
  const bool templatesSeeded = WhatsappTemplateRepository::defaultsSeeded(settings.get());
  auto batch = db_.batch();
  batch.set(business, MapValue{{QStringLiteral("name"), businessName},
                               {QStringLiteral("ownerUid"), uid},
                               {QStringLiteral("parentOrgId"), nullptr},
                               {QStringLiteral("status"), QStringLiteral("active")},
                               {QStringLiteral("createdAt"), serverTimestamp()}});
  batch.set(business.collection(QStringLiteral("members")).doc(uid),
            MapValue{{QStringLiteral("role"), QStringLiteral("owner")},
                     {QStringLiteral("permissions"), permissionMapValue(ownerPermissions())},
                     {QStringLiteral("status"), QStringLiteral("active")},
                     {QStringLiteral("name"), ownerName.value_or(QString())},
                     {QStringLiteral("authMethod"), QStringLiteral("syntheticEmail")},
                     {QStringLiteral("joinedAt"), serverTimestamp()}});
  // Merge replaces businessName and keeps any other fields an existing settings document has.
  batch.set(settings, MapValue{{QStringLiteral("businessName"), businessName}}, docstore::SetOptions::Merge());
  if (!templatesSeeded) WhatsappTemplateRepository::addDefaults(batch, business);
  // The membership goes in the same batch, so resolveBusinessId finds the business only after all
  // its documents are committed together.
  batch.set(membershipDoc(uid, id), MapValue{{QStringLiteral("role"), QStringLiteral("owner")},
                                             {QStringLiteral("joinedAt"), serverTimestamp()}});
  batch.commit();
  return id;
}

std::optional<QString> BusinessRepository::businessNameForId(const QString& businessId) {
  const docstore::DocumentSnapshot entry = directoryDoc(businessId).get();
  if (!entry.exists()) return std::nullopt;
  // The name comes from the directory entry that ensureBusiness wrote, not from the business
  // document.
  return record::string(entry, QStringLiteral("businessName"));
}

}  // namespace zentrova
