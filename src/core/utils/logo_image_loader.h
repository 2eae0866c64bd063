#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

#include "platform/http/http_client.h"

namespace zentrova {

// Loads business logos for screens and PDFs: http(s) addresses, or files of this data
// directory's logo store (see LocalFileService); any other address, a failure, a time-out or
// bytes that are not an image give no image (empty bytes). Successful loads are kept in
// memory per address. GUI thread; answers always come on a later event-loop turn.
class LogoImageLoader {
 public:
  static constexpr int kTimeoutMs = 5'000;
  static constexpr qint64 kMaxBytes = 10 * 1024 * 1024;

  explicit LogoImageLoader(QString dataDir);

  bool isAllowed(const QUrl& url) const;

  // `done` gets the encoded image bytes, or empty; never when `context` is destroyed first.
  void load(const QString& url, QObject* context, std::function<void(const QByteArray&)> done,
            int timeoutMs = kTimeoutMs);

 private:
  QString dataDir_;
  http::Client client_;
  QHash<QString, QByteArray> cache_;
};

}  // namespace zentrova
