#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QObject;

namespace zentrova {
namespace http {
class Client;
}

// The only places a business logo is loaded from, for screens and documents alike: the local
// file service's own store and the configured file service. A settings document may name any
// address; nothing else is read.
struct LogoSources {
  QString dataDir;             // the local store is below it (see LocalFileService); empty: none
  QString fileServiceBaseUrl;  // AppConfig::fileServiceBaseUrl; empty: none
};

enum class LogoOrigin { refused, localStore, fileService };

// Where `url` points: a file inside the local store (LocalFileService::storedLogoPath: a path
// relative to the data directory, or a file URL, after resolving "..", links and the like), or
// an http(s) address under the file service's base
// (same scheme, host, port and path prefix, no dot segments); else refused.
LogoOrigin logoOrigin(const QString& url, const LogoSources& sources);

// Whether `url` is under `base` as logoOrigin means it.
bool isUnderBaseUrl(const QUrl& url, const QUrl& base);

inline constexpr int kLogoTimeoutMs = 5000;
inline constexpr qint64 kLogoMaxBytes = 5 * 1024 * 1024;

// Reads the logo's bytes from an allowed place: at most kLogoMaxBytes, at most `timeoutMs`,
// redirects followed only under the file service's base. `done` runs once on a later turn of
// the calling thread's event loop with the bytes, or none (refused, missing, failed, too
// large, too slow), unless `context` is destroyed first. A refused address is never requested.
void fetchLogoBytes(const QString& url, const LogoSources& sources, http::Client& client, QObject* context,
                    std::function<void(std::optional<QByteArray>)> done, int timeoutMs = kLogoTimeoutMs);

// The first frame of `bytes` when they are a raster image (PNG, JPEG, GIF, BMP, WebP) within a
// pixel budget, decoded scaled down to `maxSide` on its longer side (0: full size); else none.
// A vector image is refused: it may name other files to draw.
std::optional<QImage> logoFrame(const QByteArray& bytes, int maxSide);

// The first frame of `bytes` re-encoded as PNG, or none when they are not an image (logoFrame).
// The frame is scaled down to kLogoMaxSide on its longer side.
inline constexpr int kLogoMaxSide = 512;
std::optional<QByteArray> logoPng(const QByteArray& bytes);

// A local file's bytes, read from its canonical path; none when it is missing, empty or larger
// than `maxBytes`.
std::optional<QByteArray> readBoundedFile(const QString& path, qint64 maxBytes);

}  // namespace zentrova
