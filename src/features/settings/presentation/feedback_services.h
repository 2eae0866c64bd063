#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "core/overlays/messenger.h"
#include "features/settings/data/feedback_inbox_repository.h"
#include "features/settings/data/feedback_repository.h"
#include "platform/auth/auth_service.h"
#include "platform/files/file_service.h"

namespace zentrova {

// What the feedback form and the inbox need from the application. Every function is asked
// at the moment of use, so it follows the session and the business of that moment.
struct FeedbackServices {
  MessengerKey messenger;
  std::function<FeedbackRepository()> feedbackRepository;
  std::function<FeedbackInboxRepository()> inboxRepository;
  std::function<std::optional<QString>()> businessId;
  // The current profile's business name, without waiting; none before it arrives or when empty.
  std::function<std::optional<QString>()> businessName;
  std::function<auth::AuthState()> currentUser;
  std::function<FileService&()> fileService;
  // A screenshot's bytes, or empty; refused addresses are never requested.
  std::function<void(const QString& url, QObject* context, std::function<void(const QByteArray&)> done)> loadImage;
  std::function<bool(const QUrl& url)> isAllowedImage;
  // Opens the address in the browser; false when nothing opened it.
  std::function<bool(const QUrl& url)> openUrl;
  // The image file the user picked, or empty when cancelled (a file dialog unless replaced).
  std::function<QString(QWidget* parent)> pickImageFile;
};

}  // namespace zentrova
