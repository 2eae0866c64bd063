/*
 * Resolves an address to encoded image bytes. load and loadFeedbackImage each parse the address
 * strictly, test it against their own rule and hand it to fetch. fetch answers refused addresses
 * and cache hits through a zero-delay timer, reads local files directly and sends anything else to
 * the HTTP client. File and network results are both capped at kMaxBytes and must decode as an
 * image. Only non-empty results are cached, keyed by the address string exactly as given, and the
 * cache is never cleared.
 */
#include "core/utils/logo_image_loader.h"

#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include "core/data/settings/local_file_service.h"

namespace zentrova {

namespace {
// The whole image is decoded just to test whether it is one.
bool isImage(const QByteArray& bytes) { return !bytes.isEmpty() && !QImage::fromData(bytes).isNull(); }
}  // namespace

LogoImageLoader::LogoImageLoader(QString dataDir, QString fileServiceBaseUrl)
    : dataDir_(std::move(dataDir)), fileServiceBaseUrl_(std::move(fileServiceBaseUrl)) {}

bool LogoImageLoader::isAllowed(const QUrl& url) const {
  return http::Client::isAllowedUrl(url) || LocalFileService::isStoredLogo(dataDir_, url);
}

bool LogoImageLoader::isAllowedFeedbackImage(const QUrl& url) const {
  return isAllowedFeedbackImage(dataDir_, fileServiceBaseUrl_, url);
}

// With no file service configured, only files of the local feedback store count; network addresses
// are then refused.
bool LogoImageLoader::isAllowedFeedbackImage(const QString& dataDir, const QString& fileServiceBaseUrl,
                                             const QUrl& url) {
  if (!url.isValid()) return false;
  if (fileServiceBaseUrl.isEmpty()) return LocalFileService::isStoredFeedbackImage(dataDir, url);
  const QUrl base(fileServiceBaseUrl, QUrl::StrictMode);
  if (!http::Client::isAllowedUrl(url) || !http::Client::isAllowedUrl(base)) return false;
  // A missing port defaults to 443 for https and 80 otherwise, so an https address with no port
  // and one with :443 compare equal.
  const auto port = [](const QUrl& u) { return u.port(u.scheme().toLower() == QLatin1String("https") ? 443 : 80); };
  if (url.scheme().toLower() != base.scheme().toLower() || url.host().toLower() != base.host().toLower() ||
      port(url) != port(base) || !url.userInfo().isEmpty())
    return false;
  // Under "<base path>/upload-feedback/", with no step back out of it.
  const QString prefix = base.path(QUrl::FullyDecoded) + QStringLiteral("/upload-feedback/");
  const QString path = url.path(QUrl::FullyDecoded);
  if (!path.startsWith(prefix) || path.size() == prefix.size()) return false;
  const QStringList segments = path.split(QLatin1Char('/'));
  return !segments.contains(QStringLiteral("..")) && !segments.contains(QStringLiteral(".")) &&
         !path.contains(QLatin1Char('\\'));
}

void LogoImageLoader::loadFeedbackImage(const QString& address, QObject* context,
                                        std::function<void(const QByteArray&)> done, int timeoutMs) {
  const QUrl url(address, QUrl::StrictMode);
  fetch(address, url, !address.isEmpty() && isAllowedFeedbackImage(url), context, std::move(done), timeoutMs);
}

void LogoImageLoader::load(const QString& address, QObject* context, std::function<void(const QByteArray&)> done,
                           int timeoutMs) {
  const QUrl url(address, QUrl::StrictMode);
  fetch(address, url, !address.isEmpty() && isAllowed(url), context, std::move(done), timeoutMs);
}

void LogoImageLoader::fetch(const QString& address, const QUrl& url, bool allowed, QObject* context,
                            std::function<void(const QByteArray&)> done, int timeoutMs) {
  // hasContext tells a null context, which always gets its answer, from one that was given and has
  // since been destroyed, which then gets none.
  QPointer<QObject> guard(context);
  const bool hasContext = context != nullptr;
  const auto answerLater = [guard, hasContext, done](QByteArray bytes) {
    // The zero-delay timer means done never runs inside the load call itself, even for a refusal
    // or a cache hit.
    QTimer::singleShot(0, [guard, hasContext, done, bytes = std::move(bytes)] {
      if (!hasContext || guard) done(bytes);
    });
  };
  if (!allowed) return answerLater({});
  // The cache is keyed by the raw address, so two spellings of the same URL are cached separately.
  if (const auto it = cache_.constFind(address); it != cache_.constEnd()) return answerLater(*it);

  if (url.isLocalFile()) {
    QFile file(url.toLocalFile());
    QByteArray bytes;
    // A file that cannot be opened, or is larger than kMaxBytes, leaves bytes empty; the empty
    // bytes then fail isImage.
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxBytes) bytes = file.readAll();
    if (!isImage(bytes)) bytes.clear();
    if (!bytes.isEmpty()) cache_.insert(address, bytes);
    return answerLater(bytes);
  }
  // The network answer calls done directly rather than through answerLater, and the lambda
  // captures this to fill the cache. Only status 200 is accepted, so other success codes give no
  // image.
  client_.get(url, {}, timeoutMs, context, [this, address, done](const http::Response& r) {
    QByteArray bytes = r.ok() && r.status == 200 && r.body.size() <= kMaxBytes ? r.body : QByteArray();
    if (!isImage(bytes)) bytes.clear();
    if (!bytes.isEmpty()) cache_.insert(address, bytes);
    done(bytes);
  });
}

}  // namespace zentrova
