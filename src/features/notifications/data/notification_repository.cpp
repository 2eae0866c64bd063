/*
 * Reads and writes the notification documents of one business. Every path goes through
 * collection(), the notifications collection under the business document. watchNotifications()
 * wraps the newest-first query in a live query that maps each snapshot, and the two mark methods
 * set the `read` field.
 */
#include "features/notifications/data/notification_repository.h"

#include "core/data/business_scope.h"
#include "core/data/record_error.h"
#include "platform/state/live_docstore.h"

namespace zentrova {

NotificationRepository::NotificationRepository(docstore::Database& db, QString businessId,
                                               std::shared_ptr<const Clock> clock)
    : db_(&db), businessId_(std::move(businessId)), clock_(std::move(clock)) {}

docstore::CollectionReference NotificationRepository::collection() const {
  return businessDocument(*db_, businessIdOrAnonymous(businessId_)).collection(QStringLiteral("notifications"));
}

docstore::Query NotificationRepository::newestQuery() const {
  // The true flag asks for descending createdAt, so the limit keeps the 50 newest.
  return collection().orderBy(QStringLiteral("createdAt"), true).limit(kListLimit);
}

NotificationList NotificationRepository::fromSnapshot(const docstore::QuerySnapshot& snapshot, const QDateTime& now) {
  NotificationList list;
  list.reserve(static_cast<qsizetype>(snapshot.size()));
  for (const auto& doc : snapshot) {
    try {
      list.push_back(AppNotification::fromDocument(doc, now));
    } catch (const RecordFormatError&) {
      // A damaged document must not hide the rest of the feed.
    }
  }
  return list;
}

state::LivePtr<state::AsyncValue<NotificationList>> NotificationRepository::watchNotifications() const {
  // The clock pointer is copied into the mapper so it lives as long as the query; each snapshot is
  // mapped with the time at which it arrives.
  auto clock = clock_;
  return state::liveQuery<NotificationList>(newestQuery(), [clock](const docstore::QuerySnapshot& s) {
    return fromSnapshot(s, clock->now());
  });
}

void NotificationRepository::markAsRead(const QString& id) const {
  requireBusinessForWrite(businessId_);
  collection().doc(id).update(docstore::MapValue{{"read", true}});
}

void NotificationRepository::markAllAsRead(const QStringList& ids) const {
  // The empty check comes before the business check, so an empty list returns without throwing
  // even when no business is known.
  if (ids.isEmpty()) return;
  requireBusinessForWrite(businessId_);
  auto batch = db_->batch();
  const auto feed = collection();
  for (const QString& id : ids) batch.update(feed.doc(id), docstore::MapValue{{"read", true}});
  batch.commit();
}

}  // namespace zentrova
