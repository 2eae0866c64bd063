#pragma once

#include <QString>
#include <optional>

#include "platform/docstore/docstore.h"

namespace zentrova {

// The business id repositories carry while none is known. Reading under it finds nothing;
// writing under it is refused, so no record of a real shop can land in a shared
// "businesses/anonymous" that every signed-out device would see.
inline const QString kAnonymousBusinessId = QStringLiteral("anonymous");

// The id to carry: the known one, or "anonymous" (also for an empty id).
QString businessIdOrAnonymous(const std::optional<QString>& businessId);
// False for "", blanks only and "anonymous".
bool isKnownBusinessId(const QString& businessId);

// The text of the refusal below.
QString noBusinessMessage();
// Throws docstore::DatabaseException ("failed-precondition", noBusinessMessage()) unless the
// id is known. Every write under businesses/{id} goes through this.
void requireBusinessForWrite(const QString& businessId);

// businesses/{businessId}, for reading.
docstore::DocumentReference businessDocument(docstore::Database& db, const QString& businessId);
// businesses/{businessId}, for writing: refused without a known business id.
docstore::DocumentReference businessDocumentForWrite(docstore::Database& db, const QString& businessId);

// A repository of one collection under businesses/{id}. The business id may be "anonymous":
// reads then find nothing, writes are refused.
class BusinessCollectionRepository {
 public:
  const QString& businessId() const { return businessId_; }

 protected:
  BusinessCollectionRepository(docstore::Database& db, QString businessId, QString collectionName);

  docstore::CollectionReference collection() const;
  docstore::CollectionReference collectionForWrite() const;

  docstore::Database& db_;
  QString businessId_;

 private:
  QString collectionName_;
};

}  // namespace zentrova
