#include "core/utils/logo_image_loader.h"

#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include "core/data/settings/local_file_service.h"

namespace zentrova {

namespace {
bool isImage(const QByteArray& bytes) { return !bytes.isEmpty() && !QImage::fromData(bytes).isNull(); }
}  // namespace

LogoImageLoader::LogoImageLoader(QString dataDir) : dataDir_(std::move(dataDir)) {}

bool LogoImageLoader::isAllowed(const QUrl& url) const {
  return http::Client::isAllowedUrl(url) || LocalFileService::isStoredLogo(dataDir_, url);
}

void LogoImageLoader::load(const QString& address, QObject* context, std::function<void(const QByteArray&)> done,
                           int timeoutMs) {
  QPointer<QObject> guard(context);
  const bool hasContext = context != nullptr;
  const auto answerLater = [guard, hasContext, done](QByteArray bytes) {
    QTimer::singleShot(0, [guard, hasContext, done, bytes = std::move(bytes)] {
      if (!hasContext || guard) done(bytes);
    });
  };
  if (const auto it = cache_.constFind(address); it != cache_.constEnd()) return answerLater(*it);
  const QUrl url(address, QUrl::StrictMode);
  if (address.isEmpty() || !isAllowed(url)) return answerLater({});

  if (url.isLocalFile()) {
    QFile file(url.toLocalFile());
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxBytes) bytes = file.readAll();
    if (!isImage(bytes)) bytes.clear();
    if (!bytes.isEmpty()) cache_.insert(address, bytes);
    return answerLater(bytes);
  }
  client_.get(url, {}, timeoutMs, context, [this, address, done](const http::Response& r) {
    QByteArray bytes = r.ok() && r.status == 200 && r.body.size() <= kMaxBytes ? r.body : QByteArray();
    if (!isImage(bytes)) bytes.clear();
    if (!bytes.isEmpty()) cache_.insert(address, bytes);
    done(bytes);
  });
}

}  // namespace zentrova
