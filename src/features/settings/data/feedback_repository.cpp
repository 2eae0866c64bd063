/*
 * Writes a user's feedback and can later attach an image to it. send files the message under the
 * business when a business id is given, and in the platform collection when someone is signed in.
 * Both copies share the same feedbackId and go into one batch. attachImage then sets imageUrl on
 * the platform copy, once, and only for its sender.
 */
#include "features/settings/data/feedback_repository.h"

#include "platform/auth/auth_service.h"

namespace zentrova {

using namespace docstore;

FeedbackRepository::FeedbackRepository(Database& db, auth::AuthService& auth) : db_(&db), auth_(&auth) {}

bool FeedbackRepository::send(const FeedbackMessage& feedback, const QString& feedbackId) const {
  const QString message = feedback.message.trimmed();
  // The trimmed text is what gets stored.
  if (message.isEmpty()) throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Mesaj boş."));
  const auth::AuthState& user = auth_->currentUser();
  const bool hasBusiness = feedback.businessId && !feedback.businessId->isEmpty();
  // With neither a business nor a user, there would be nothing to write.
  if (!hasBusiness && !user)
    throw DatabaseException(ErrorCode::FailedPrecondition,
                            QStringLiteral("Geri bildirim için giriş yapmış olman gerekiyor."));

  WriteBatch batch = db_->batch();
  if (hasBusiness) {
    batch.set(db_->collection(QStringLiteral("businesses"))
                  .doc(*feedback.businessId)
                  .collection(QStringLiteral("feedback"))
                  .doc(feedbackId),
              MapValue{{"message", message}, {"createdAt", FieldValue::serverTimestamp()}});
  }
  if (user) {
    const bool hasName = feedback.businessName && !feedback.businessName->isEmpty();
    batch.set(db_->collection(platformCollection()).doc(feedbackId),
              MapValue{{"message", message},
                       {"businessId", hasBusiness ? Value(*feedback.businessId) : Value()},
                       {"businessName", hasName ? Value(*feedback.businessName) : Value()},
                       {"senderUid", user->uid()},
                       {"senderEmail", user->email().isEmpty() ? Value() : Value(user->email())},
                       {"read", false},
                       {"createdAt", FieldValue::serverTimestamp()}});
  }
  batch.commit();
  // True when the platform copy was written, which is the only copy attachImage can reach.
  return user.has_value();
}

void FeedbackRepository::attachImage(const QString& feedbackId, const QString& url) const {
  const auth::AuthState& user = auth_->currentUser();
  const DocumentReference ref = db_->collection(platformCollection()).doc(feedbackId);
  // The read and the update run in one transaction, so the sender and imageUrl checks see the
  // state that is then updated.
  db_->runTransaction([&](Transaction& tx) {
    const DocumentSnapshot doc = tx.get(ref);
    if (!user || !doc.exists() || doc.getString(QStringLiteral("senderUid")) != user->uid())
      throw DatabaseException(ErrorCode::PermissionDenied, QStringLiteral("Bu geri bildirimi değiştirme yetkin yok."));
    // Any existing imageUrl field, even an empty one, blocks a second attachment.
    if (doc.contains(QStringLiteral("imageUrl")))
      throw DatabaseException(ErrorCode::FailedPrecondition, QStringLiteral("Bu geri bildirimin zaten bir görseli var."));
    tx.update(ref, MapValue{{"imageUrl", url}});
  });
}

}  // namespace zentrova
