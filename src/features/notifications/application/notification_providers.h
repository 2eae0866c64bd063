#pragma once

#include <optional>

#include "features/notifications/data/notification_repository.h"

namespace zentrova {

// The notification repository of the current business, its live newest-50 list and the
// unread count. Without a business the list stays silent (never delivers) and the count is 0.
// setBusinessId() swaps the repository and re-subscribes. GUI thread only.
class NotificationProviders {
 public:
  NotificationProviders(docstore::Database& db, const std::optional<QString>& businessId,
                        std::shared_ptr<const Clock> clock);

  void setBusinessId(const std::optional<QString>& businessId);

  const NotificationRepository& notificationRepositoryProvider() const { return repository_; }
  state::LivePtr<state::AsyncValue<NotificationList>> notificationsStreamProvider() const { return stream_; }
  state::LivePtr<int> unreadNotificationCountProvider() const { return unread_; }

 private:
  void bind();

  docstore::Database& db_;
  std::shared_ptr<const Clock> clock_;
  NotificationRepository repository_;
  state::LivePtr<state::AsyncValue<NotificationList>> stream_;
  state::LivePtr<state::AsyncValue<NotificationList>> source_;
  state::Subscription sourceSubscription_;
  state::LivePtr<int> unread_;
  state::Subscription unreadSubscription_;
};

// The number of unread notifications in a list state; 0 while there is no list.
int unreadCount(const state::AsyncValue<NotificationList>& value);

// No push messages on a desktop: nothing registers, and no account counts as registered.
struct FcmRegistrationService {
  static FcmRegistrationService& instance();
};
struct AdminFcmRegistrationService {
  static AdminFcmRegistrationService& instance();
  bool isRegisteredOnThisDevice(const docstore::Database&) const { return false; }
};

}  // namespace zentrova
