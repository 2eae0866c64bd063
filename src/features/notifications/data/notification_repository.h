#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/notifications/app_notification.h"
#include "platform/clock/clock.h"
#include "platform/docstore/docstore.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

using NotificationList = QList<AppNotification>;

// The in-app notifications of one business (businesses/{id}/notifications). The business id
// is empty while none is known: nothing is read then, and every write is refused.
class NotificationRepository {
 public:
  static constexpr int kListLimit = 50;

  NotificationRepository(docstore::Database& db, QString businessId, std::shared_ptr<const Clock> clock);

  const QString& businessId() const { return businessId_; }

  // The newest 50, newest first. A document that does not read as a notification (a field of
  // another type) is left out; the others still show.
  state::LivePtr<state::AsyncValue<NotificationList>> watchNotifications() const;
  docstore::Query newestQuery() const;
  // Maps a snapshot in query order, leaving out documents that do not read.
  static NotificationList fromSnapshot(const docstore::QuerySnapshot& snapshot, const QDateTime& now);

  // Sets `read` on one notification. Throws without a known business or on a bad id.
  void markAsRead(const QString& id) const;
  // One batch for all ids, in order; an empty list writes nothing.
  void markAllAsRead(const QStringList& ids) const;

 private:
  docstore::CollectionReference collection() const;

  docstore::Database* db_;
  QString businessId_;
  std::shared_ptr<const Clock> clock_;
};

}  // namespace zentrova
