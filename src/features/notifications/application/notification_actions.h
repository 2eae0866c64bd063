#pragma once

#include <QDateTime>
#include <QString>

#include "core/notifications/app_notification.h"

namespace zentrova {

// What a tap on a notification opens, decided from the notification alone.
struct NotificationAction {
  enum class Type {
    nothing,
    sale,                // id
    product,             // id
    missingProduct,      // "Bu bildirimde ilişkili ürün bilgisi yok."
    customer,            // id: push "/customers/{id}"
    transaction,         // id (customer), secondId (entry)
    missingTransaction,  // "Bu bildirimde ilişkili hareket bilgisi yok."
    overdueCustomers,
    report,              // label, start, end
    reportsPage,         // push "/reports"
  };
  Type type = Type::nothing;
  QString id;
  QString secondId;
  QString label;
  QDateTime start;
  QDateTime end;
};

// Related ids pass the store's id check before anything is read: "x/trash" opens nothing.
// Report times must be whole int64 milliseconds, or the report opens nothing.
NotificationAction notificationAction(const AppNotification& notification);

// "Günlük", "Haftalık", "Aylık", else "Satış".
QString reportPeriodLabel(const QString& period);

}  // namespace zentrova
