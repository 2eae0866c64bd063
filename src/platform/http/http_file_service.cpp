/*
 * Uploads logos and feedback screenshots and deletes screenshots through one Client, turning each
 * Response into the caller's UploadResult or DeleteResult. Each request carries the identity token
 * as a bearer header and goes out without a context, so its callback runs whenever the client
 * answers. Logo and feedback answers are read differently: feedbackResultOf marks answers the
 * service gave as declined, while resultOf prefers the service's own error text.
 */
#include "platform/http/http_file_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace zentrova::http {

HttpFileService::HttpFileService(QString baseUrl, int timeoutMs) : baseUrl_(std::move(baseUrl)), timeoutMs_(timeoutMs) {
  // The bearer token goes to this service only.
  client_.setFollowRedirects(false);
}

namespace {
// Percent-encoding keeps the id a single path segment: "a/b" becomes "a%2Fb".
QUrl feedbackUrl(const QString& baseUrl, const QString& feedbackId) {
  return QUrl(baseUrl + QStringLiteral("/upload-feedback/") + QString::fromLatin1(QUrl::toPercentEncoding(feedbackId)),
              QUrl::StrictMode);
}
}  // namespace

UploadResult HttpFileService::feedbackResultOf(const Response& response) {
  if (!response.ok()) return UploadResult::failure(response.errorText());
  // Any non-200 status is a decline; an unreadable 200 below is not, since it could not be read as
  // an answer.
  if (response.status != 200) {
    UploadResult declined = UploadResult::failure(QStringLiteral("Görsel kaydedilmedi (%1).").arg(response.status));
    declined.declined = true;
    return declined;
  }
  QJsonParseError parseError;
  const QJsonDocument json = QJsonDocument::fromJson(response.body, &parseError);
  if (parseError.error != QJsonParseError::NoError || !json.isObject())
    return UploadResult::failure(QStringLiteral("Sunucunun yanıtı okunamadı"));
  const QJsonValue url = json.object().value(QLatin1String("url"));
  // A readable 200 without a text url still counts as a decline, since the service did answer.
  if (!url.isString() || url.toString().isEmpty()) {
    UploadResult declined = UploadResult::failure(QStringLiteral("Sunucu görselin adresini vermedi."));
    declined.declined = true;
    return declined;
  }
  return UploadResult::success(url.toString());
}

void HttpFileService::uploadFeedbackImage(const QString& feedbackId, const QString& idToken, const QByteArray& bytes,
                                          const QString& mimeType, UploadCallback done) {
  const Headers headers{{"Authorization", "Bearer " + idToken.toUtf8()}};
  client_.postMultipart(feedbackUrl(baseUrl_, feedbackId), headers,
                        FilePart{QStringLiteral("file"), feedbackFileName(mimeType), feedbackContentType(mimeType), bytes},
                        timeoutMs_, nullptr, [done = std::move(done)](const Response& r) {
                          // The null check lets callers pass an empty callback.
                          if (done) done(feedbackResultOf(r));
                        });
}

void HttpFileService::deleteFeedbackImage(const QString& feedbackId, const QString& idToken, DeleteCallback done) {
  const Headers headers{{"Authorization", "Bearer " + idToken.toUtf8()}};
  client_.deleteResource(feedbackUrl(baseUrl_, feedbackId), headers, timeoutMs_, nullptr,
                         [done = std::move(done)](const Response& r) {
                           if (!done) return;
                           DeleteResult result;
                           // ok() means a status arrived, whatever it is: a 500 is kept as the
                           // status, so gone() is false and reason() names it, while failures
                           // without a status carry only the error text.
                           if (r.ok())
                             result.status = r.status;
                           else
                             result.error = r.errorText();
                           done(result);
                         });
}

UploadResult HttpFileService::resultOf(const Response& response) {
  if (!response.ok()) return UploadResult::failure(response.errorText());
  QJsonParseError parseError;
  const QJsonDocument json = QJsonDocument::fromJson(response.body, &parseError);
  const bool isObject = parseError.error == QJsonParseError::NoError && json.isObject();
  // A 200 without a readable url is a failure, never a success with an empty address.
  if (response.status == 200) {
    const QJsonValue url = isObject ? json.object().value(QLatin1String("url")) : QJsonValue();
    if (!url.isString() || url.toString().isEmpty())
      return UploadResult::failure(QStringLiteral("Sunucunun yanıtı okunamadı"));
    return UploadResult::success(url.toString());
  }
  // Example: a 413 whose body is {"error":"..."} shows that text; a 500 with an HTML body gives
  // "Logo yüklenemedi (500)."; declined is never set here.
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
