#include "platform/http/http_file_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace zentrova::http {

HttpFileService::HttpFileService(QString baseUrl, int timeoutMs) : baseUrl_(std::move(baseUrl)), timeoutMs_(timeoutMs) {}

UploadResult HttpFileService::resultOf(const Response& response) {
  if (!response.ok()) return UploadResult::failure(response.errorText());
  QJsonParseError parseError;
  const QJsonDocument json = QJsonDocument::fromJson(response.body, &parseError);
  const bool isObject = parseError.error == QJsonParseError::NoError && json.isObject();
  if (response.status == 200) {
    const QJsonValue url = isObject ? json.object().value(QLatin1String("url")) : QJsonValue();
    if (!url.isString() || url.toString().isEmpty())
      return UploadResult::failure(QStringLiteral("Sunucunun yanıtı okunamadı"));
    return UploadResult::success(url.toString());
  }
  const QJsonValue error = isObject ? json.object().value(QLatin1String("error")) : QJsonValue();
  if (error.isString() && !error.toString().isEmpty()) return UploadResult::failure(error.toString());
  return UploadResult::failure(QStringLiteral("Logo yüklenemedi (%1).").arg(response.status));
}

void HttpFileService::uploadLogo(const QString& businessId, const QString& idToken, const QByteArray& png,
                                 UploadCallback done) {
  // The business id is one path segment, whatever it holds.
  const QUrl url(baseUrl_ + QStringLiteral("/upload-logo/") + QString::fromLatin1(QUrl::toPercentEncoding(businessId)),
                 QUrl::StrictMode);
  const Headers headers{{"Authorization", "Bearer " + idToken.toUtf8()}};
  client_.postMultipart(url, headers,
                        FilePart{QStringLiteral("file"), QStringLiteral("logo.png"), QStringLiteral("image/png"), png},
                        timeoutMs_, nullptr, [done = std::move(done)](const Response& r) {
                          if (done) done(resultOf(r));
                        });
}

}  // namespace zentrova::http
