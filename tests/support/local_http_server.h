/*
 * Runs a loopback HTTP responder on the test's Qt event loop, so requests are seen only while
 * events are processed. Each accepted socket feeds onData, which buffers its bytes until the head
 * and the Content-Length body are whole. It then appends the request to `requests`, asks `respond`
 * for the reply, writes it with Connection: close and disconnects. Set `respond` before the client
 * sends.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <functional>

namespace zentrova::testing {

// A small HTTP/1.1 server on 127.0.0.1 for tests of HTTP clients. It reads each request whole
// (Content-Length bodies), records it, and answers with what `respond` gives. A reply with
// `hang` set never answers (for time-outs).
class LocalHttpServer {
 public:
  struct Request {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers;  // lower-case names
    QByteArray body;
  };
  struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    bool hang = false;
    QList<QPair<QByteArray, QByteArray>> headers{};  // more response headers (Location …)
  };

  LocalHttpServer() {
    // Port 0 lets the system choose; url() reads back the port it got.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // Owned by the server, so sockets still open go with it.
        socket->setParent(&server_);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onData(socket); });
      }
    });
  }

  QUrl url(const QString& path = {}) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
  }
  QString baseUrl() const { return url().toString(QUrl::StripTrailingSlash); }

  std::function<Reply(const Request&)> respond = [](const Request&) { return Reply{}; };
  QList<Request> requests;

 private:
  void onData(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const int headEnd = buffer.indexOf("\r\n\r\n");
    // The head is not complete yet: keep the bytes and wait for the next readyRead.
    if (headEnd < 0) return;
    Request r;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.path = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
      const int colon = lines[i].indexOf(':');
      if (colon > 0) r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const int length = r.headers.value("content-length", "0").toInt();
    // The body is not complete yet either; for example, Content-Length 10 with only 6 body bytes
    // buffered waits for more.
    if (buffer.size() < headEnd + 4 + length) return;
    r.body = buffer.mid(headEnd + 4, length);
    // Dropped so that another request on this socket starts from an empty buffer.
    buffers_.remove(socket);
    requests.append(r);
    const Reply reply = respond(r);
    // A hanging reply leaves the socket open with nothing written.
    if (reply.hang) return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: " + reply.contentType +
                     "\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    out += "Connection: close\r\n\r\n" + reply.body;
    socket->write(out);
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  QHash<QTcpSocket*, QByteArray> buffers_;
};

}  // namespace zentrova::testing
