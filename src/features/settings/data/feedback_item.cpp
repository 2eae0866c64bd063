/*
 * Maps one feedback document to a FeedbackItem and formats its business label and local creation
 * time for display.
 */
#include "features/settings/data/feedback_item.h"

namespace zentrova {

FeedbackItem FeedbackItem::fromDocument(const docstore::DocumentSnapshot& doc) {
  FeedbackItem item;
  item.id = doc.id();
  item.message = doc.getString(QStringLiteral("message"));
  item.businessName = doc.getString(QStringLiteral("businessName"));
  item.senderEmail = doc.getString(QStringLiteral("senderEmail"));
  item.imageUrl = doc.getString(QStringLiteral("imageUrl"));
  item.read = doc.getBool(QStringLiteral("read"));
  // A missing or non-timestamp createdAt leaves the field empty; a present one is converted to
  // local time, which is how dateText shows it.
  if (const auto at = doc.getTimestamp(QStringLiteral("createdAt"))) item.createdAt = at->toDateTime().toLocalTime();
  return item;
}

QString FeedbackItem::businessLabel() const {
  return businessName.isEmpty() ? QStringLiteral("Bilinmeyen işletme") : businessName;
}

QString FeedbackItem::dateText() const {
  return createdAt ? createdAt->toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

}  // namespace zentrova
