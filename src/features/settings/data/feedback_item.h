#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/docstore/docstore.h"

namespace zentrova {

// One message of the administrator's inbox, as read from `platform_feedback`. Fields of the
// wrong type read as their fallbacks.
struct FeedbackItem {
  QString id;
  QString message;
  QString businessName;
  QString senderEmail;
  QString imageUrl;
  bool read = false;
  std::optional<QDateTime> createdAt;  // none: missing or not a time

  static FeedbackItem fromDocument(const docstore::DocumentSnapshot& doc);

  bool hasImage() const { return !imageUrl.isEmpty(); }
  // "Bilinmeyen işletme" without a name.
  QString businessLabel() const;
  // Local "dd.MM.yyyy HH:mm", empty without a time.
  QString dateText() const;

  friend bool operator==(const FeedbackItem&, const FeedbackItem&) = default;
};

using FeedbackList = std::shared_ptr<const std::vector<FeedbackItem>>;

}  // namespace zentrova
