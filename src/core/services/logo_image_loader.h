#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "core/services/logo_source.h"
#include "platform/http/http_client.h"

namespace zentrova {

// Loads business logos for screens and receipts by the same rule as documents (logo_source.h):
// only from the local logo store or under the configured file service, at most kLogoMaxBytes,
// a raster image within the pixel budget. Anything else, a failure or a time-out gives no image
// (empty bytes). Successful loads are kept in memory per address. GUI thread; answers always
// come on a later event-loop turn.
class LogoImageLoader {
 public:
  static constexpr int kTimeoutMs = kLogoTimeoutMs;

  // `fileServiceBaseUrl`: the configured file service, empty for the local one.
  explicit LogoImageLoader(QString dataDir, QString fileServiceBaseUrl = {});

  bool isAllowed(const QUrl& url) const;
  // Feedback screenshots: the senders write their addresses, so only the file service's own
  // (its scheme, host and port under "/upload-feedback/") or files of the local feedback
  // store count.
  bool isAllowedFeedbackImage(const QUrl& url) const;
  static bool isAllowedFeedbackImage(const QString& dataDir, const QString& fileServiceBaseUrl, const QUrl& url);

  // A screenshot by the rule above, with the same size and image checks as a logo (the
  // feedback store's own size limit); otherwise no image, and nothing is requested.
  void loadFeedbackImage(const QString& url, QObject* context, std::function<void(const QByteArray&)> done,
                         int timeoutMs = kTimeoutMs);

  // `done` gets the encoded image bytes, or empty; never when `context` is destroyed first.
  void load(const QString& url, QObject* context, std::function<void(const QByteArray&)> done,
            int timeoutMs = kTimeoutMs);

 private:
  using Cache = QHash<QString, QByteArray>;
  // Answers from memory when it can; otherwise `fetch` and keeps what is an image.
  void loadVia(const QString& address, QObject* context, std::function<void(const QByteArray&)> done,
               const std::function<void(std::function<void(std::optional<QByteArray>)>)>& fetch);

  LogoSources sources_;
  http::Client client_;
  // Shared with answers still on their way, which may arrive after the loader is gone.
  std::shared_ptr<Cache> cache_ = std::make_shared<Cache>();
};

}  // namespace zentrova
