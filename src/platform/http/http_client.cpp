/*
 * Sends GET, multipart POST and DELETE requests through one QNetworkAccessManager and reports each
 * outcome as a Response on a later event-loop turn. Each public call first checks the address with
 * isAllowedUrl: a refused address is answered through refuseLater without a request, and any other
 * builds a QNetworkRequest and hands the reply to track. track adds the time-out, the optional
 * size and redirect checks and the finished handler, and shared flags tell that handler why a
 * reply was aborted.
 */
#include "platform/http/http_client.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace zentrova::http {

// Time-out is checked before the plain network error because a time-out also sets networkError; an
// ok response gives an empty text.
QString Response::errorText() const {
  if (refusedUrl) return QStringLiteral("Geçersiz adres");
  if (timedOut) return QStringLiteral("İstek zaman aşımına uğradı");
  if (tooLarge) return QStringLiteral("Yanıt çok büyük");
  if (redirectRefused) return QStringLiteral("İzin verilmeyen bir adrese yönlendirildi");
  if (networkError) return QStringLiteral("Sunucuya ulaşılamadı");
  return {};
}

Client::Client() : nam_(std::make_unique<QNetworkAccessManager>()) {}

Client::~Client() = default;

bool Client::isAllowedUrl(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

namespace {
// Answers a refused address on a later turn, like any other answer.
void refuseLater(QObject* context, std::function<void(const Response&)> done) {
  // Without a context the callback always runs; with one, the QPointer turns null once the context
  // is destroyed and the answer is dropped.
  QPointer<QObject> guard(context);
  const bool hasContext = context != nullptr;
  // A zero-delay timer defers the answer, so done never runs inside the call, as on the network
  // paths.
  QTimer::singleShot(0, [guard, hasContext, done = std::move(done)] {
    if (hasContext && !guard) return;
    Response r;
    r.refusedUrl = true;
    done(r);
  });
}
}  // namespace

void Client::get(const QUrl& url, const Headers& headers, int timeoutMs, QObject* context,
                 std::function<void(const Response&)> done) {
  get(url, headers, timeoutMs, GetLimits{}, context, std::move(done));
}

void Client::get(const QUrl& url, const Headers& headers, int timeoutMs, const GetLimits& limits, QObject* context,
                 std::function<void(const Response&)> done) {
  if (!isAllowedUrl(url)) return refuseLater(context, std::move(done));
  QNetworkRequest request(url);
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  // This policy makes Qt wait at each redirect until track's handler emits redirectAllowed;
  // without allowRedirect the request keeps Qt's default policy.
  if (limits.allowRedirect) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(limits.maxRedirects);
  }
  track(nam_->get(request), timeoutMs, false, context, std::move(done), limits);
}

void Client::postMultipart(const QUrl& url, const Headers& headers, const FilePart& file, int timeoutMs,
                           QObject* context, std::function<void(const Response&)> done) {
  if (!isAllowedUrl(url)) return refuseLater(context, std::move(done));
  // The names come from our own code, but a quote or a line break would break the header.
  const auto clean = [](QString s) {
    s.remove(QLatin1Char('"')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return s;
  };
  auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentDispositionHeader,
                 QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(clean(file.fieldName), clean(file.fileName)));
  part.setHeader(QNetworkRequest::ContentTypeHeader, clean(file.contentType));
  part.setBody(file.bytes);
  multipart->append(part);

  QNetworkRequest request(url);
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  // With redirects off, a 3xx comes back as the response itself and the request is not sent on to
  // the target.
  if (!followRedirects_)
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  QNetworkReply* reply = nam_->post(request, multipart);
  // The multipart body must live until the upload ends; parenting it to the reply deletes it with
  // the reply.
  multipart->setParent(reply);
  track(reply, timeoutMs, true, context, std::move(done));
}

void Client::deleteResource(const QUrl& url, const Headers& headers, int timeoutMs, QObject* context,
                            std::function<void(const Response&)> done) {
  if (!isAllowedUrl(url)) return refuseLater(context, std::move(done));
  QNetworkRequest request(url);
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  if (!followRedirects_)
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  track(nam_->deleteResource(request), timeoutMs, false, context, std::move(done));
}

void Client::track(QNetworkReply* reply, int timeoutMs, bool restartOnHead, QObject* context,
                   std::function<void(const Response&)> done, const GetLimits& limits) {
  // An abort alone looks like any other network error, so the abort handlers record their reason
  // here for the finished handler.
  auto timedOut = std::make_shared<bool>(false);
  auto tooLarge = std::make_shared<bool>(false);
  auto redirectRefused = std::make_shared<bool>(false);
  if (limits.maxBodyBytes >= 0) {
    const qint64 most = limits.maxBodyBytes;
    // The announced length stops it before the body comes; a body without one stops when it
    // outgrows the limit.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge, most](qint64 received, qint64 total) {
      // total is -1 when no length is announced, which always passes, so then only received
      // counts. Example: with most 1000, an announced total of 5000 aborts at the first progress
      // signal.
      if (*tooLarge || (received <= most && total <= most)) return;
      *tooLarge = true;
      reply->abort();
    });
  }
  if (limits.allowRedirect) {
    QObject::connect(reply, &QNetworkReply::redirected, reply,
                     [reply, redirectRefused, allow = limits.allowRedirect](const QUrl& target) {
                       // A relative target such as "/next" is resolved against the current address
                       // before the scheme check and the caller's predicate see it.
                       const QUrl resolved = reply->url().resolved(target);
                       if (isAllowedUrl(resolved) && allow(resolved)) {
                         Q_EMIT reply->redirectAllowed();
                         return;
                       }
                       *redirectRefused = true;
                       reply->abort();
                     });
  }
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
    *timedOut = true;
    reply->abort();
  });
  if (restartOnHead)
    QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, [timer, timeoutMs] { timer->start(timeoutMs); });
  timer->start(timeoutMs);
  QPointer<QObject> guard(context);
  const bool hasContext = context != nullptr;
  QObject::connect(reply, &QNetworkReply::finished, reply,
                   [reply, timer, timedOut, tooLarge, redirectRefused, guard, hasContext, done = std::move(done)] {
    // Stopping the timer keeps it from aborting a finished reply; deleteLater runs even when the
    // callback is then suppressed.
    timer->stop();
    reply->deleteLater();
    if (hasContext && !guard) return;
    Response r;
    r.timedOut = *timedOut;
    r.tooLarge = *tooLarge;
    r.redirectRefused = *redirectRefused;
    // Size and redirect aborts give no status or body, only their flag and networkError.
    if (r.tooLarge || r.redirectRefused) {
      r.networkError = true;
      done(r);
      return;
    }
    // Both a Qt error and no status are needed: a 404 carries an error code but status 404, so it
    // stays ok and the caller sees the status.
    r.networkError = reply->error() != QNetworkReply::NoError &&
                     reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 0;
    // A timed-out reply gives no status or body, even if part of it arrived.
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
