/*
 * Wraps logo_source's fetching with an in-memory cache and adds a second path for feedback
 * screenshots. load and loadFeedbackImage each hand loadVia a fetch step. loadVia answers a cached
 * address on the next event-loop turn; otherwise it runs the fetch and caches only bytes that
 * decode as an allowed raster image. The cache is held by a shared pointer, so an answer arriving
 * after the loader is gone only skips the insert.
 */
#include "core/services/logo_image_loader.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include "core/data/settings/local_file_service.h"

namespace zentrova {

LogoImageLoader::LogoImageLoader(QString dataDir, QString fileServiceBaseUrl)
    : sources_{std::move(dataDir), std::move(fileServiceBaseUrl)} {}

bool LogoImageLoader::isAllowed(const QUrl& url) const {
  return logoOrigin(url.toString(QUrl::FullyEncoded), sources_) != LogoOrigin::refused;
}

bool LogoImageLoader::isAllowedFeedbackImage(const QUrl& url) const {
  return isAllowedFeedbackImage(sources_.dataDir, sources_.fileServiceBaseUrl, url);
}

bool LogoImageLoader::isAllowedFeedbackImage(const QString& dataDir, const QString& fileServiceBaseUrl,
                                             const QUrl& url) {
  if (!url.isValid()) return false;
  // With no file service configured, only the local feedback store decides.
  if (fileServiceBaseUrl.isEmpty()) return LocalFileService::isStoredFeedbackImage(dataDir, url);
  // Strictly below "<base path>/upload-feedback/".
  QUrl base(fileServiceBaseUrl, QUrl::StrictMode);
  QString prefix = base.path(QUrl::FullyDecoded);
  while (prefix.endsWith(QLatin1Char('/'))) prefix.chop(1);
  // For example, a base path "/api/" gives the prefix "/api/upload-feedback". The path must be
  // longer than the prefix plus "/", so "/api/upload-feedback/" alone fails and
  // "/api/upload-feedback/a.png" passes.
  prefix += QStringLiteral("/upload-feedback");
  base.setPath(prefix, QUrl::DecodedMode);
  return url.userInfo().isEmpty() && isUnderBaseUrl(url, base) && url.path(QUrl::FullyDecoded).size() > prefix.size() + 1;
}

void LogoImageLoader::loadVia(const QString& address, QObject* context, std::function<void(const QByteArray&)> done,
                              const std::function<void(std::function<void(std::optional<QByteArray>)>)>& fetch) {
  if (const auto it = cache_->constFind(address); it != cache_->constEnd()) {
    QPointer<QObject> guard(context);
    // hasContext tells a null context, which is always answered, from one destroyed meanwhile,
    // which is never answered.
    const bool hasContext = context != nullptr;
    // A cache hit is still answered on a later turn, the same as a fetched answer.
    QTimer::singleShot(0, [guard, hasContext, done = std::move(done), bytes = *it] {
      if (!hasContext || guard) done(bytes);
    });
    return;
  }
  fetch([cache = std::weak_ptr<Cache>(cache_), address, done = std::move(done)](std::optional<QByteArray> bytes) {
    // Decoded (scaled) only to check it is an image of the allowed kinds.
    if (!bytes || !logoFrame(*bytes, kLogoMaxSide)) return done({});
    if (const auto kept = cache.lock()) kept->insert(address, *bytes);
    done(*bytes);
  });
}

void LogoImageLoader::load(const QString& address, QObject* context, std::function<void(const QByteArray&)> done,
                           int timeoutMs) {
  loadVia(address, context, std::move(done), [this, address, context, timeoutMs](auto answer) {
    fetchLogoBytes(address, sources_, client_, context, std::move(answer), timeoutMs);
  });
}

void LogoImageLoader::loadFeedbackImage(const QString& address, QObject* context,
                                        std::function<void(const QByteArray&)> done, int timeoutMs) {
  loadVia(address, context, std::move(done), [this, address, context, timeoutMs](auto answer) {
    const QUrl url(address, QUrl::StrictMode);
    constexpr qint64 maxBytes = LocalFileService::kMaxFeedbackImageBytes;
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    const auto answerLater = [guard, hasContext, answer](std::optional<QByteArray> bytes) {
      QTimer::singleShot(0, [guard, hasContext, answer, bytes = std::move(bytes)] {
        if (!hasContext || guard) answer(bytes);
      });
    };
    // An empty or refused address is answered without any read or request.
    if (address.isEmpty() || !isAllowedFeedbackImage(url)) return answerLater(std::nullopt);
    if (url.isLocalFile()) return answerLater(readBoundedFile(url.toLocalFile(), maxBytes));
    http::GetLimits limits;
    limits.maxBodyBytes = maxBytes;
    // Redirects are followed only to another allowed feedback address.
    limits.allowRedirect = [this](const QUrl& target) { return isAllowedFeedbackImage(target); };
    client_.get(url, {}, timeoutMs, limits, context, [answer](const http::Response& r) {
      if (r.ok() && r.status == 200 && !r.body.isEmpty() && r.body.size() <= maxBytes)
        answer(r.body);
      else
        answer(std::nullopt);
    });
  });
}

}  // namespace zentrova
