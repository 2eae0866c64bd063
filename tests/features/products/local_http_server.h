/*
 * Serves canned HTTP replies over a real QTcpServer socket, so a client under test makes genuine
 * network calls. The constructor starts listening and hands each accepted connection to serve.
 * serve buffers the incoming bytes until the headers end, records the request, looks up a reply by
 * path and sends it from a timer. Replies must be registered with on before the client calls, and
 * requests() grows by one for each parsed request.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace zentrova::testing {

// A real HTTP/1.1 server on 127.0.0.1 (a free port) for testing HTTP clients: each path answers
// with a canned reply, after an optional delay, or drops the connection.
class LocalHttpServer {
 public:
  struct Reply {
    int status = 200;
    QByteArray body;
    int delayMs = 0;
    bool drop = false;  // close the connection without answering
  };
  struct Request {
    QByteArray target;                      // path and query as sent
    QHash<QByteArray, QByteArray> headers;  // names in lower case
  };

  LocalHttpServer() {
    server_ = std::make_unique<QTcpServer>();
    // Port 0 lets the system pick a free port, which baseUrl reads back through serverPort.
    server_->listen(QHostAddress::LocalHost, 0);
    QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(), [this] {
      while (QTcpSocket* socket = server_->nextPendingConnection()) serve(socket);
    });
  }

  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_->serverPort()); }
  void on(const QByteArray& path, Reply reply) { replies_.insert(path, std::move(reply)); }
  const QList<Request>& requests() const { return requests_; }

 private:
  void serve(QTcpSocket* socket) {
    // The lambda shares this buffer, so bytes from several readyRead calls pile up until the blank
    // line ends the headers; a request body is never parsed.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      buffer->append(socket->readAll());
      const qsizetype end = buffer->indexOf("\r\n\r\n");
      if (end < 0) return;
      const QList<QByteArray> lines = buffer->left(end).split('\n');
      Request request;
      const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
      request.target = first.value(1);
      for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
          request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
      }
      requests_.append(request);
      buffer->clear();
      // The query is cut off, so /a?x=1 matches a reply registered for /a; an unregistered path
      // gets 404 with the body {}.
      const QByteArray path = request.target.split('?').value(0);
      const Reply reply = replies_.value(path, Reply{404, QByteArrayLiteral("{}")});
      // The peer may disconnect during the delay, and deleteLater then destroys the socket, so the
      // timer only touches it through a QPointer.
      QPointer<QTcpSocket> guard(socket);
      QTimer::singleShot(reply.delayMs, socket, [guard, reply] {
        if (!guard) return;
        if (reply.drop) {
          guard->abort();
          return;
        }
        // Content-Length plus Connection: close mark where the body ends; the reason phrase X is
        // fixed whatever the status.
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: application/json\r\n" +
                         "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" +
                         reply.body;
        guard->write(out);
        guard->disconnectFromHost();
      });
    });
  }

  std::unique_ptr<QTcpServer> server_;
  QHash<QByteArray, Reply> replies_;
  QList<Request> requests_;
};

}  // namespace zentrova::testing
