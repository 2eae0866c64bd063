#include "core/notifications/notification_writer.h"

#include "core/data/business_scope.h"

namespace zentrova {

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
