#pragma once

#include <QString>

#include "features/settings/data/feedback_item.h"
#include "platform/docstore/docstore.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {
struct AppConfig;
namespace auth {
class AuthService;
}

// The administrator's reading of all feedback. Every call first checks that the signed-in
// account is the configured administrator; a refusal throws "permission-denied" and writes
// nothing. GUI thread only; the three references must outlive it and its streams.
class FeedbackInboxRepository {
 public:
  FeedbackInboxRepository(docstore::Database& db, auth::AuthService& auth, const AppConfig& config);

  static QString permissionDeniedText() { return QStringLiteral("Bu sayfayı görüntüleme yetkin yok."); }

  // Whether the signed-in account is the administrator.
  bool isAdministrator() const;

  // All feedback by `createdAt`, newest first, live. When the account signs out or another
  // signs in, the value becomes the permission error and the listener ends.
  state::LivePtr<state::AsyncValue<FeedbackList>> watchInbox() const;
  void setRead(const QString& feedbackId, bool read) const;
  // Removes `imageUrl` (the file is the file service's business).
  void removeImage(const QString& feedbackId) const;

 private:
  // The administrator's account id; throws "permission-denied" otherwise.
  QString requireAdministrator() const;

  docstore::Database* db_;
  auth::AuthService* auth_;
  const AppConfig* config_;
};

}  // namespace zentrova
