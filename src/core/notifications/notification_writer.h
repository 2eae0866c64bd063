#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "platform/docstore/docstore.h"

namespace zentrova {

struct BusinessNotification {
  QString type;
  QString title;
  QString body;
  std::optional<QString> relatedId;
};

// Adds one notification to businesses/{businessId}/notifications. Never fails: a lost
// notification must not undo or fail the change it reports, so every error is dropped.
void writeBusinessNotification(docstore::Database& db, const QString& businessId, const BusinessNotification& n);

}  // namespace zentrova
