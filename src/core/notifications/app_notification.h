#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "platform/docstore/snapshot.h"

namespace zentrova {

enum class NotificationKind { sale, payment, lowStock, newCustomer, debt, product, overdueCustomer, report, other };

namespace NotificationKindX {
// Exact, case-sensitive match of the stored names; anything else (or nothing) is `other`.
NotificationKind fromStorage(const std::optional<QString>& stored);
// The stored name; `other` has none and gives "".
QString storageName(NotificationKind kind);
}  // namespace NotificationKindX

// One in-app notification of a business, as read back from businesses/{id}/notifications.
struct AppNotification {
  QString id;
  NotificationKind kind = NotificationKind::other;
  QString title;
  QString body;
  QDateTime createdAt;
  bool read = false;
  std::optional<QString> relatedId;

  // Fields missing take their fallbacks (a missing createdAt — a server time not yet
  // resolved — reads as `now`); a field of another type throws RecordFormatError.
  static AppNotification fromDocument(const docstore::DocumentSnapshot& doc, const QDateTime& now);
};

}  // namespace zentrova
