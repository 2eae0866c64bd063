#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace zentrova {

// What an upload gave: the stored file's address, or a Turkish message for the user.
struct UploadResult {
  QString url;
  QString error;

  bool ok() const { return error.isEmpty(); }
  static UploadResult success(QString url) { return {std::move(url), {}}; }
  static UploadResult failure(QString error) { return {{}, std::move(error)}; }
};

using UploadCallback = std::function<void(const UploadResult&)>;

// Stores the images a business uploads (its logo) and hands back a readable address.
// Uploads are asynchronous: `done` runs once, on a later event-loop turn of the calling
// (GUI) thread, never inside the call. The identity token is a secret: never logged.
class FileService {
 public:
  virtual ~FileService() = default;
  virtual void uploadLogo(const QString& businessId, const QString& idToken, const QByteArray& png,
                          UploadCallback done) = 0;
};

}  // namespace zentrova
