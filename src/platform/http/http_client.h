#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

namespace zentrova::http {

// The outcome of one request. `status` is the HTTP status (0 when no response arrived).
struct Response {
  int status = 0;
  QByteArray body;
  bool timedOut = false;
  bool networkError = false;  // no complete response: refused, dropped, aborted or timed out
  bool refusedUrl = false;    // not an http(s) address with a host: nothing was sent
  bool tooLarge = false;      // the body outgrew the caller's limit and was cut off
  bool redirectRefused = false;  // a redirect led where the caller does not allow

  // Whether a status arrived.
  bool ok() const { return !timedOut && !networkError && !refusedUrl && !tooLarge && !redirectRefused; }
  // A Turkish text for a failure without a status.
  QString errorText() const;
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Bounds of a GET beyond its time-out.
struct GetLimits {
  // A body larger than this is not read on: the request is aborted (`tooLarge`). -1: no limit.
  qint64 maxBodyBytes = -1;
  // Asked for every redirect target; a refused one aborts the request (`redirectRefused`)
  // before anything is sent there. Unset: redirects are followed as Qt does by default.
  std::function<bool(const QUrl&)> allowRedirect;
  int maxRedirects = 5;
};

// One file part of a multipart/form-data body.
struct FilePart {
  QString fieldName;
  QString fileName;
  QString contentType;
  QByteArray bytes;
};

// A small HTTP client over QNetworkAccessManager on the calling thread's event loop. Requests
// never block: the answer arrives later on the event loop, never inside the call. Only http
// and https addresses with a host are sent; anything else is answered `refusedUrl` without a
// request. Headers are never logged (they may carry a bearer token).
class Client {
 public:
  Client();
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  static bool isAllowedUrl(const QUrl& url);

  // GET `url` with `headers`; `done` runs exactly once with the response, unless `context` is
  // destroyed first (then never). The whole exchange may take at most `timeoutMs`; after that
  // the request is aborted and `done` gets a timed-out response.
  void get(const QUrl& url, const Headers& headers, int timeoutMs, QObject* context,
           std::function<void(const Response&)> done);
  // The same within `limits`.
  void get(const QUrl& url, const Headers& headers, int timeoutMs, const GetLimits& limits, QObject* context,
           std::function<void(const Response&)> done);

  // A multipart/form-data POST of one file part. `timeoutMs` bounds the send and the arrival
  // of the response head together; the body then gets the same bound again. `done` as for get.
  void postMultipart(const QUrl& url, const Headers& headers, const FilePart& file, int timeoutMs, QObject* context,
                     std::function<void(const Response&)> done);

  // A DELETE without a body; `done` as for get.
  void deleteResource(const QUrl& url, const Headers& headers, int timeoutMs, QObject* context,
                      std::function<void(const Response&)> done);

  // Whether a POST or DELETE follows a redirect (GET always does). Off for services that
  // get a bearer token: a redirect is answered as it came, never sent on elsewhere.
  void setFollowRedirects(bool follow) { followRedirects_ = follow; }

 private:
  void track(QNetworkReply* reply, int timeoutMs, bool restartOnHead, QObject* context,
             std::function<void(const Response&)> done, const GetLimits& limits = {});

  std::unique_ptr<QNetworkAccessManager> nam_;
  bool followRedirects_ = true;
};

}  // namespace zentrova::http
