#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QObject;

namespace zentrova::http {

// The outcome of one request. `status` is the HTTP status (0 when no response arrived).
struct Response {
  int status = 0;
  QByteArray body;
  bool timedOut = false;
  bool networkError = false;  // no complete response: refused, dropped, aborted or timed out
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

// A small HTTP client over QNetworkAccessManager on the calling thread's event loop. Requests
// never block: the answer arrives later on the event loop, never inside the call.
class Client {
 public:
  Client();
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // GET `url` with `headers`; `done` runs exactly once with the response, unless `context` is
  // destroyed first (then never). The whole exchange may take at most `timeoutMs`; after that
  // the request is aborted and `done` gets a timed-out response.
  void get(const QUrl& url, const Headers& headers, int timeoutMs, QObject* context,
           std::function<void(const Response&)> done);

 private:
  std::unique_ptr<QNetworkAccessManager> nam_;
};

}  // namespace zentrova::http
