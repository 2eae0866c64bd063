#pragma once

#include <QString>

#include "platform/files/file_service.h"
#include "platform/http/http_client.h"

namespace zentrova::http {

// The deployment's file service over HTTP: a multipart POST of "logo.png" (field "file",
// image/png) to <base>/upload-logo/<businessId> with "Authorization: Bearer <token>".
// 200 answers {"url": "..."}; any other status may carry {"error": "..."} for the user.
class HttpFileService final : public FileService {
 public:
  static constexpr int kUploadTimeoutMs = 30'000;

  // `baseUrl` without a trailing "/" (the configuration drops it).
  explicit HttpFileService(QString baseUrl, int timeoutMs = kUploadTimeoutMs);

  void uploadLogo(const QString& businessId, const QString& idToken, const QByteArray& png,
                  UploadCallback done) override;
  // POST of "screenshot.png" (image/png) or "screenshot.jpg" (image/jpeg) to
  // <base>/upload-feedback/<id>; 200 with a text "url" stores it, another status declines.
  void uploadFeedbackImage(const QString& feedbackId, const QString& idToken, const QByteArray& bytes,
                           const QString& mimeType, UploadCallback done) override;
  void deleteFeedbackImage(const QString& feedbackId, const QString& idToken, DeleteCallback done) override;

  // The outcome of a feedback upload's answer (see uploadFeedbackImage).
  static UploadResult feedbackResultOf(const Response& response);

  // The outcome of an upload's answer: the address of a 200 with a text "url", else the
  // server's "error" text, else "Logo yüklenemedi (<status>).".
  static UploadResult resultOf(const Response& response);

 private:
  QString baseUrl_;
  int timeoutMs_;
  Client client_;
};

}  // namespace zentrova::http
