#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>

namespace zentrova {

// What an upload gave: the stored file's address, or a Turkish message for the user.
struct UploadResult {
  QString url;
  QString error;
  // The service answered and stored nothing (a status other than 200); false for failures
  // without such an answer (no token, time-out, no connection, an unreadable 200).
  bool declined = false;

  bool ok() const { return error.isEmpty(); }
  static UploadResult success(QString url) { return {std::move(url), {}}; }
  static UploadResult failure(QString error) { return {{}, std::move(error)}; }
};

using UploadCallback = std::function<void(const UploadResult&)>;

// What a delete gave: the status the service answered (0 when none came) and, without one,
// a Turkish reason. The file is gone after 200, 204 or 404.
struct DeleteResult {
  int status = 0;
  QString error;

  bool gone() const { return status == 200 || status == 204 || status == 404; }
  // A Turkish reason for a delete that did not take effect.
  QString reason() const {
    if (!error.isEmpty()) return error;
    if (status == 0) return QStringLiteral("Sunucuya ulaşılamadı");
    return QStringLiteral("sunucu %1 yanıtı verdi").arg(status);
  }
};

using DeleteCallback = std::function<void(const DeleteResult&)>;

// The two image types a feedback screenshot may be.
inline QString feedbackFileName(const QString& mimeType) {
  return mimeType.contains(QLatin1String("png")) ? QStringLiteral("screenshot.png") : QStringLiteral("screenshot.jpg");
}
inline QString feedbackContentType(const QString& mimeType) {
  return mimeType.contains(QLatin1String("png")) ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
}

// Stores the images a business uploads (its logo, feedback screenshots) and hands back a
// readable address.
// Uploads are asynchronous: `done` runs once, on a later event-loop turn of the calling
// (GUI) thread, never inside the call. The identity token is a secret: never logged.
class FileService {
 public:
  virtual ~FileService() = default;
  virtual void uploadLogo(const QString& businessId, const QString& idToken, const QByteArray& png,
                          UploadCallback done) = 0;
  // The screenshot of feedback document `feedbackId` (one per document).
  virtual void uploadFeedbackImage(const QString& feedbackId, const QString& idToken, const QByteArray& bytes,
                                   const QString& mimeType, UploadCallback done) = 0;
  // Removes that screenshot; `done` as for uploads.
  virtual void deleteFeedbackImage(const QString& feedbackId, const QString& idToken, DeleteCallback done) = 0;
};

}  // namespace zentrova
