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

  // `fileServiceBaseUrl`: the configured file service, empty for the local one.
  explicit LogoImageLoader(QString dataDir, QString fileServiceBaseUrl = {});

  bool isAllowed(const QUrl& url) const;
  // Feedback screenshots: the senders write their addresses, so only the file service's own
  // (its scheme, host and port under "/upload-feedback/") or files of the local feedback
  // store count.
  bool isAllowedFeedbackImage(const QUrl& url) const;
  static bool isAllowedFeedbackImage(const QString& dataDir, const QString& fileServiceBaseUrl, const QUrl& url);

  // A screenshot by the rule above; otherwise no image, and nothing is requested.
  void loadFeedbackImage(const QString& url, QObject* context, std::function<void(const QByteArray&)> done,
                         int timeoutMs = kTimeoutMs);

  // `done` gets the encoded image bytes, or empty; never when `context` is destroyed first.
  void load(const QString& url, QObject* context, std::function<void(const QByteArray&)> done,
            int timeoutMs = kTimeoutMs);

 private:
  void fetch(const QString& address, const QUrl& url, bool allowed, QObject* context,
             std::function<void(const QByteArray&)> done, int timeoutMs);

  QString dataDir_;
  QString fileServiceBaseUrl_;
  http::Client client_;
  QHash<QString, QByteArray> cache_;
};

}  // namespace zentrova
