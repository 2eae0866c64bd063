/*
 * Decides which business id repositories carry and guards writes. An id is known when, trimmed, it
 * is neither empty nor "anonymous". Reads use businessDocument without a check; writes use
 * businessDocumentForWrite, which throws FailedPrecondition first. BusinessCollectionRepository
 * offers both paths for its one collection.
 */
#include "core/data/business_scope.h"

namespace zentrova {

QString businessIdOrAnonymous(const std::optional<QString>& businessId) {
  // A missing id, "" or "  " becomes "anonymous"; a known id is returned as given, not trimmed.
  return businessId && isKnownBusinessId(*businessId) ? *businessId : kAnonymousBusinessId;
}

bool isKnownBusinessId(const QString& businessId) {
  // Trimming makes " anonymous " count as unknown too, though callers keep using the untrimmed id.
  const QString trimmed = businessId.trimmed();
  return !trimmed.isEmpty() && trimmed != kAnonymousBusinessId;
}

QString noBusinessMessage() {
  return QStringLiteral("Bağlı bir işletme bulunamadığı için kayıt yapılamadı. Çıkış yapıp tekrar giriş yap.");
}

void requireBusinessForWrite(const QString& businessId) {
  if (!isKnownBusinessId(businessId))
    throw docstore::DatabaseException(docstore::ErrorCode::FailedPrecondition, noBusinessMessage());
}

docstore::DocumentReference businessDocument(docstore::Database& db, const QString& businessId) {
  return db.collection(QStringLiteral("businesses")).doc(businessId);
}

docstore::DocumentReference businessDocumentForWrite(docstore::Database& db, const QString& businessId) {
  requireBusinessForWrite(businessId);
  return businessDocument(db, businessId);
}

BusinessCollectionRepository::BusinessCollectionRepository(docstore::Database& db, QString businessId,
                                                           QString collectionName)
    : db_(db), businessId_(std::move(businessId)), collectionName_(std::move(collectionName)) {}

docstore::CollectionReference BusinessCollectionRepository::collection() const {
  return businessDocument(db_, businessId_).collection(collectionName_);
}

docstore::CollectionReference BusinessCollectionRepository::collectionForWrite() const {
  // The check runs on every call, so a repository holding "anonymous" can still read, but each
  // write through it throws.
  return businessDocumentForWrite(db_, businessId_).collection(collectionName_);
}

}  // namespace zentrova
