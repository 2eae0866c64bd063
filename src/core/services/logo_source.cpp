/*
 * Decides where a logo address may be read from, reads it within size limits, and checks that the
 * bytes decode as a raster image. logoOrigin classifies an address, using isUnderBaseUrl for the
 * file service. fetchLogoBytes acts on that class: it reads the local file, or issues a bounded
 * GET whose redirects must stay under the base. logoFrame refuses frames over the pixel budget
 * before decoding them, and logoPng re-encodes the frame it gives. Refused and local answers go
 * through answerLater, so they arrive on a later turn like network answers.
 */
#include "core/services/logo_source.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "core/data/settings/local_file_service.h"
#include "platform/http/http_client.h"

namespace zentrova {

namespace {

// Larger frames are not decoded at all: 16 megapixels already take 64 MB.
constexpr qint64 kMaxSourcePixels = 16LL * 1024 * 1024;

// StrictMode makes malformed text give an invalid URL instead of a repaired one.
QUrl parsed(const QString& text) { return QUrl(text, QUrl::StrictMode); }

void answerLater(QObject* context, std::function<void(std::optional<QByteArray>)> done, std::optional<QByteArray> bytes) {
  QPointer<QObject> guard(context);
  const bool hasContext = context != nullptr;
  QTimer::singleShot(0, [guard, hasContext, done = std::move(done), bytes = std::move(bytes)] {
    // A non-null context destroyed meanwhile drops the answer; a null context is always answered.
    if (hasContext && !guard) return;
    done(bytes);
  });
}

}  // namespace

std::optional<QByteArray> readBoundedFile(const QString& path, qint64 maxBytes) {
  // The canonical path resolves links and dot segments; an empty result means the file does not
  // exist.
  const QString canonical = QFileInfo(path).canonicalFilePath();
  if (canonical.isEmpty() || !QFileInfo(canonical).isFile()) return std::nullopt;
  QFile file(canonical);
  // The size check skips reading an oversized file. Reading maxBytes + 1 then catches a file that
  // grew after the check: at a 5 MB limit, getting 5 MB plus one byte is refused.
  if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes) return std::nullopt;
  QByteArray bytes = file.read(maxBytes + 1);
  if (bytes.size() > maxBytes || bytes.isEmpty()) return std::nullopt;
  return bytes;
}

bool isUnderBaseUrl(const QUrl& url, const QUrl& base) {
  if (!http::Client::isAllowedUrl(url) || !http::Client::isAllowedUrl(base)) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme != base.scheme().toLower()) return false;
  if (url.host().compare(base.host(), Qt::CaseInsensitive) != 0) return false;
  // An omitted port counts as the scheme's default, so https with ":443" and https with no port
  // match.
  const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
  if (url.port(defaultPort) != base.port(defaultPort)) return false;
  // A server resolves "..", encoded or not, and some take "\" for "/": either could leave the prefix.
  const QString path = url.path(QUrl::FullyDecoded);
  if (path.contains(QLatin1Char('\\'))) return false;
  for (const QString& segment : path.split(QLatin1Char('/')))
    if (segment == QLatin1String(".") || segment == QLatin1String("..")) return false;
  QString prefix = base.path(QUrl::FullyDecoded);
  while (prefix.endsWith(QLatin1Char('/'))) prefix.chop(1);
  // A prefix "/logos" accepts "/logos" and "/logos/a.png" but not "/logosx"; an empty prefix, from
  // a base path "/", accepts any path.
  return prefix.isEmpty() || path == prefix || path.startsWith(prefix + QLatin1Char('/'));
}

LogoOrigin logoOrigin(const QString& url, const LogoSources& sources) {
  const QUrl u = parsed(url.trimmed());
  if (!u.isValid()) return LogoOrigin::refused;
  // A file URL or an address with no scheme can only be the local store, and storedLogoPath alone
  // decides it.
  if (u.isLocalFile() || u.scheme().isEmpty())
    return LocalFileService::storedLogoPath(sources.dataDir, url.trimmed()) ? LogoOrigin::localStore
                                                                            : LogoOrigin::refused;
  // With no file service configured, every network address is refused.
  if (!sources.fileServiceBaseUrl.isEmpty() && isUnderBaseUrl(u, parsed(sources.fileServiceBaseUrl)))
    return LogoOrigin::fileService;
  return LogoOrigin::refused;
}

void fetchLogoBytes(const QString& url, const LogoSources& sources, http::Client& client, QObject* context,
                    std::function<void(std::optional<QByteArray>)> done, int timeoutMs) {
  switch (logoOrigin(url, sources)) {
    case LogoOrigin::refused: return answerLater(context, std::move(done), std::nullopt);
    case LogoOrigin::localStore: {
      // The resolved path that was checked, not the address again.
      const std::optional<QString> path = LocalFileService::storedLogoPath(sources.dataDir, url.trimmed());
      return answerLater(context, std::move(done), path ? readBoundedFile(*path, kLogoMaxBytes) : std::nullopt);
    }
    case LogoOrigin::fileService: break;
  }
  http::GetLimits limits;
  limits.maxBodyBytes = kLogoMaxBytes;
  limits.allowRedirect = [base = parsed(sources.fileServiceBaseUrl)](const QUrl& target) {
    return isUnderBaseUrl(target, base);
  };
  client.get(parsed(url.trimmed()), {}, timeoutMs, limits, context, [done = std::move(done)](const http::Response& r) {
    // Only status 200 with a non-empty body within the limit counts; any other response gives
    // nothing.
    if (r.ok() && r.status == 200 && !r.body.isEmpty() && r.body.size() <= kLogoMaxBytes)
      done(r.body);
    else
      done(std::nullopt);
  });
}

std::optional<QImage> logoFrame(const QByteArray& bytes, int maxSide) {
  if (bytes.isEmpty()) return std::nullopt;
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  static const QList<QByteArray> kRaster{"png", "jpeg", "jpg", "gif", "bmp", "webp"};
  // The format is judged from the content, so a renamed file gives no pass, and SVG or any
  // unlisted format stops here.
  if (!kRaster.contains(reader.format().toLower())) return std::nullopt;
  const QSize size = reader.size();
  // The product is taken in 64 bits. For example, 4096x4096 is exactly the budget and passes,
  // while 4097x4096 is refused.
  if (!size.isValid() || size.isEmpty() || static_cast<qint64>(size.width()) * size.height() > kMaxSourcePixels)
    return std::nullopt;
  // For example, 2000x1000 with maxSide 512 is decoded at 512x256, and an image already within
  // maxSide keeps its size.
  if (maxSide > 0 && std::max(size.width(), size.height()) > maxSide)
    reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
  QImage frame = reader.read();  // the first frame
  if (frame.isNull()) return std::nullopt;
  return frame;
}

std::optional<QByteArray> logoPng(const QByteArray& bytes) {
  const std::optional<QImage> frame = logoFrame(bytes, kLogoMaxSide);
  if (!frame) return std::nullopt;
  QByteArray png;
  QBuffer out(&png);
  out.open(QIODevice::WriteOnly);
  // A failed encode gives none rather than empty bytes.
  if (!frame->save(&out, "PNG")) return std::nullopt;
  return png;
}

}  // namespace zentrova
