#include "core/notifications/notification_writer.h"

namespace zentrova {

void writeBusinessNotification(docstore::Database& db, const QString& businessId, const BusinessNotification& n) {
  using namespace docstore;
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
