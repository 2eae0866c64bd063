#include "core/notifications/notification_writer.h"

#include "core/data/business_scope.h"

namespace zentrova {

namespace {

docstore::MapValue notificationData(const BusinessNotification& n) {
  using namespace docstore;
  return MapValue{{"type", n.type},
                  {"title", n.title},
                  {"body", n.body},
                  {"relatedId", n.relatedId ? Value(*n.relatedId) : Value()},
                  {"read", false},
                  {"createdAt", FieldValue::serverTimestamp()}};
}

}  // namespace

void writeBusinessNotifications(docstore::Database& db, const QString& businessId,
                                const std::vector<BusinessNotification>& notifications) {
  using namespace docstore;
  if (!isKnownBusinessId(businessId) || notifications.empty()) return;
  try {
    const CollectionReference feed =
        db.collection(QStringLiteral("businesses")).doc(businessId).collection(QStringLiteral("notifications"));
    WriteBatch batch = db.batch();
    for (const BusinessNotification& n : notifications) batch.set(feed.doc(), notificationData(n));
    batch.commit();
  } catch (...) {
    // Dropped on purpose, as above.
  }
}

void writeBusinessNotification(docstore::Database& db, const QString& businessId, const BusinessNotification& n) {
  using namespace docstore;
  // No business, no feed: a notification must not land in a shared "anonymous" record.
  if (!isKnownBusinessId(businessId)) return;
  try {
    db.collection(QStringLiteral("businesses"))
        .doc(businessId)
        .collection(QStringLiteral("notifications"))
        .add(MapValue{{"type", n.type},
                      {"title", n.title},
                      {"body", n.body},
                      {"relatedId", n.relatedId ? Value(*n.relatedId) : Value()},
                      {"read", false},
                      {"createdAt", FieldValue::serverTimestamp()}});
  } catch (...) {
    // Dropped on purpose: the reported change is already stored.
  }
}

}  // namespace zentrova
