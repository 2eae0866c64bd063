#include "platform/http/http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace zentrova::http {

Client::Client() : nam_(std::make_unique<QNetworkAccessManager>()) {}

Client::~Client() = default;

void Client::get(const QUrl& url, const Headers& headers, int timeoutMs, QObject* context,
                 std::function<void(const Response&)> done) {
  QNetworkRequest request(url);
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  QNetworkReply* reply = nam_->get(request);
  auto timedOut = std::make_shared<bool>(false);
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
    *timedOut = true;
    reply->abort();
  });
  timer->start(timeoutMs);
  QPointer<QObject> guard(context);
  const bool hasContext = context != nullptr;
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, timedOut, guard, hasContext, done = std::move(done)] {
    reply->deleteLater();
    if (hasContext && !guard) return;
    Response r;
    r.timedOut = *timedOut;
    r.networkError = reply->error() != QNetworkReply::NoError &&
                     reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 0;
    if (!r.timedOut) {
      r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      r.body = reply->readAll();
    } else {
      r.networkError = true;
    }
    done(r);
  });
}

}  // namespace zentrova::http
