#pragma once

#include <QString>
#include <optional>

#include "platform/docstore/docstore.h"

namespace zentrova {
namespace auth {
class AuthService;
}

// What the feedback form sends.
struct FeedbackMessage {
  QString message;                      // trimmed when sent
  std::optional<QString> businessId;    // none while no business is known
  std::optional<QString> businessName;  // none when unknown or empty
};

// Writes feedback for the makers: a copy under the business (`businesses/{id}/feedback`) and
// the copy the administrator reads (`platform_feedback`, with the sender), in one batch.
class FeedbackRepository {
 public:
  FeedbackRepository(docstore::Database& db, auth::AuthService& auth);

  static QString platformCollection() { return QStringLiteral("platform_feedback"); }

  // Writes both documents under the id `feedbackId` (the caller keeps it for a retry of the
  // same message, so a retry overwrites instead of adding). Without a business the business
  // copy is skipped, without a signed-in user the platform copy. Returns whether the platform
  // copy was written. Throws with a Turkish message when there is nothing to write to or the
  // batch fails; then neither document is written.
  bool send(const FeedbackMessage& feedback, const QString& feedbackId) const;

  // Sets `imageUrl` on the platform document; only its sender may, and only once.
  void attachImage(const QString& feedbackId, const QString& url) const;

 private:
  docstore::Database* db_;
  auth::AuthService* auth_;
};

}  // namespace zentrova
