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

void writeBusinessNotification(docstore::Database& db, const QString& businessId, const BusinessNotification& n) {
  using namespace docstore;
  // No business, no feed: a notification must not land in a shared "anonymous" record.
  if (!isKnownBusinessId(businessId)) return;
  try {
    db.collection(QStringLiteral("businesses"))
        .doc(businessId)
        .collection(QStringLiteral("notifications"))
        .add(notificationData(n));
  } catch (...) {
    // Dropped on purpose: the reported change is already stored.
  }
}

}  // namespace zentrova
