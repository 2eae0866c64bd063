/*
 * Keeps logo and feedback screenshot files on local disk under a data directory, serving as the
 * FileService when none is configured. Each upload or delete runs its checks and file work at once
 * in a store or remove method. The async override then posts that result to the callback on a
 * later event-loop turn. Path helpers resolve candidates to canonical paths and accept only those
 * strictly inside the store folder. storedLogoPath maps stored logo addresses back to such a file.
 */
#include "core/data/settings/local_file_service.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

#include "platform/auth/auth_service.h"

namespace zentrova {

LocalFileService::LocalFileService(auth::AuthService& auth, docstore::Database& db, QString dataDir, AppConfig config)
    : auth_(auth), db_(db), dataDir_(std::move(dataDir)), config_(std::move(config)) {}

namespace {
// The resolved path of `path` when it lies inside `folder` (after resolving "..", links and the
// like); none otherwise or when it does not exist.
std::optional<QString> resolvedInside(const QString& folder, const QString& path) {
  // canonicalFilePath resolves links and "..", and gives empty for a path that does not exist, so
  // a missing file yields none.
  const QString store = QFileInfo(folder).canonicalFilePath();
  const QString file = QFileInfo(path).canonicalFilePath();
  // The added slash stops a sibling such as "/d/files/logos-old/x.png" from passing as inside
  // "/d/files/logos", and it means the store folder itself is not inside.
  if (store.isEmpty() || file.isEmpty() || !file.startsWith(store + QLatin1Char('/'))) return std::nullopt;
  return file;
}

bool isInside(const QString& folder, const QUrl& url) {
  return url.isLocalFile() && resolvedInside(folder, url.toLocalFile()).has_value();
}

// Where logos lie below a data directory, as stored addresses name them.
const QString kLogoFolder = QStringLiteral("files/logos");

// Ids become folder names: generated ids are letters and digits.
bool isSafeId(const QString& id) {
  static const QRegularExpression kSafeId(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
  // The id is also checked against the store's segment rule, since it serves both as a document id
  // and as a folder name.
  return docstore::isValidSegment(id) && kSafeId.match(id).hasMatch();
}

// The screenshot's own bytes decide its type, whatever name or type it came with.
QString sniffedImageSuffix(const QByteArray& bytes) {
  // Only the leading bytes decide: one prefix gives png, another gives jpg, and anything else
  // gives empty, which the caller refuses.
  if (bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8))) return QStringLiteral("png");
  if (bytes.startsWith(QByteArray("\xFF\xD8\xFF", 3))) return QStringLiteral("jpg");
  return {};
}

UploadResult declined(const QString& reason) {
  UploadResult r = UploadResult::failure(reason);
  r.declined = true;
  return r;
}
}  // namespace

QString LocalFileService::feedbackStoreDir(const QString& dataDir) {
  return QDir(dataDir).filePath(QStringLiteral("files/feedback"));
}

bool LocalFileService::isStoredFeedbackImage(const QString& dataDir, const QUrl& url) {
  return isInside(feedbackStoreDir(dataDir), url);
}

UploadResult LocalFileService::storeFeedbackImage(const QString& feedbackId, const QString& idToken,
                                                  const QByteArray& bytes) {
  // Checks run in this order: token, id shape, the feedback's sender, an existing image, then size
  // and type. The first failure answers, and nothing is written until all pass.
  const std::optional<QString> uid = auth_.verifyIdToken(idToken);
  if (!uid) return declined(QStringLiteral("Oturumun süresi dolmuş; tekrar giriş yap."));
  if (!isSafeId(feedbackId)) return declined(QStringLiteral("Geçersiz geri bildirim numarası."));
  const docstore::DocumentSnapshot doc = db_.collection(QStringLiteral("platform_feedback")).doc(feedbackId).get();
  if (!doc.exists() || doc.getString(QStringLiteral("senderUid")) != *uid)
    return declined(QStringLiteral("Bu geri bildirime görsel ekleme yetkin yok."));
  // One screenshot per feedback: an imageUrl key already present refuses, whatever its value.
  if (doc.contains(QStringLiteral("imageUrl")))
    return declined(QStringLiteral("Bu geri bildirimin zaten bir görseli var."));
  const QString suffix = sniffedImageSuffix(bytes);
  if (bytes.size() > kMaxFeedbackImageBytes || suffix.isEmpty())
    return declined(QStringLiteral("Görsel PNG ya da JPEG olmalı ve en çok 10 MB olabilir."));

  QDir dir(feedbackStoreDir(dataDir_));
  if (!dir.mkpath(feedbackId)) return UploadResult::failure(QStringLiteral("Görsel kaydedilemedi."));
  // Milliseconds plus a zero-padded random number below 100000 keep names distinct; at 123456 ms
  // with random 42 the name is screenshot-123456-00042.png.
  const QString name = QStringLiteral("screenshot-%1-%2.%3")
                           .arg(QDateTime::currentMSecsSinceEpoch())
                           .arg(QRandomGenerator::global()->generate() % 100000, 5, 10, QLatin1Char('0'))
                           .arg(suffix);
  const QString path = QDir(dir.filePath(feedbackId)).filePath(name);
  // QSaveFile writes to a temporary file and renames it on commit, so a failed or short write
  // leaves no partial image at path.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    return UploadResult::failure(QStringLiteral("Görsel kaydedilemedi."));
  // Unlike a logo, a screenshot is addressed by an absolute file URL.
  return UploadResult::success(QUrl::fromLocalFile(path).toString());
}

DeleteResult LocalFileService::removeFeedbackImage(const QString& feedbackId, const QString& idToken) {
  const std::optional<QString> uid = auth_.verifyIdToken(idToken);
  // Answers use HTTP-style codes, as a remote service would: 401 for a bad token, 403 for a
  // non-administrator, 400 for a bad id, 404 when there is no folder, 500 when removal fails, 204
  // when done.
  if (!uid) return {401, QStringLiteral("Oturumun süresi dolmuş; tekrar giriş yap.")};
  const std::optional<QString> email = auth_.accountEmail(*uid);
  // Only an account whose email the config names as administrator may remove; an account without
  // an email is refused.
  if (!email || !config_.isAdministrator(*email)) return {403, QStringLiteral("Bu görseli silme yetkin yok.")};
  if (!isSafeId(feedbackId)) return {400, QStringLiteral("Geçersiz geri bildirim numarası.")};
  QDir dir(QDir(feedbackStoreDir(dataDir_)).filePath(feedbackId));
  if (!dir.exists()) return {404, {}};
  // The feedback's whole folder goes, with every file in it.
  if (!dir.removeRecursively()) return {500, QStringLiteral("Görsel silinemedi.")};
  return {204, {}};
}

void LocalFileService::uploadFeedbackImage(const QString& feedbackId, const QString& idToken, const QByteArray& bytes,
                                           const QString& /*mimeType*/, UploadCallback done) {
  const UploadResult result = storeFeedbackImage(feedbackId, idToken, bytes);
  // A zero-delay timer delivers the result on a later event-loop turn, so done never runs inside
  // this call.
  QTimer::singleShot(0, [done = std::move(done), result] {
    if (done) done(result);
  });
}

void LocalFileService::deleteFeedbackImage(const QString& feedbackId, const QString& idToken, DeleteCallback done) {
  const DeleteResult result = removeFeedbackImage(feedbackId, idToken);
  QTimer::singleShot(0, [done = std::move(done), result] {
    if (done) done(result);
  });
}

QString LocalFileService::logoStoreDir(const QString& dataDir) { return QDir(dataDir).filePath(kLogoFolder); }

bool LocalFileService::isStoredLogo(const QString& dataDir, const QUrl& url) {
  return isInside(logoStoreDir(dataDir), url);
}

std::optional<QString> LocalFileService::storedLogoPath(const QString& dataDir, const QString& address) {
  if (dataDir.isEmpty() || address.isEmpty()) return std::nullopt;
  const QString store = logoStoreDir(dataDir);
  // Strict parsing rejects malformed addresses instead of repairing them.
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  if (url.scheme().isEmpty()) {
    // The stored form: relative to the data directory. An absolute path is no stored form.
    const QString path = url.path(QUrl::FullyDecoded);
    // Empty, absolute and backslash-led paths, and any address with a host, are refused. A
    // relative address such as files/logos/123456/logo.png then resolves to
    // dataDir/files/logos/123456/logo.png and is kept only if it is inside the store.
    if (path.isEmpty() || !QDir::isRelativePath(path) || path.startsWith(u'\\') || !url.host().isEmpty())
      return std::nullopt;
    return resolvedInside(store, QDir(dataDir).filePath(path));
  }
  if (!url.isLocalFile()) return std::nullopt;
  const QString file = url.toLocalFile();
  if (std::optional<QString> inside = resolvedInside(store, file)) return inside;
  // A file URL of this store at another place: the data directory was copied or moved.
  const QString marker = QLatin1Char('/') + kLogoFolder + QLatin1Char('/');
  // The last occurrence is used, so /old/data/files/logos/123/logo-1.png maps to
  // <store>/123/logo-1.png; that file must still exist and lie inside.
  const qsizetype at = file.lastIndexOf(marker);
  if (at < 0) return std::nullopt;
  return resolvedInside(store, QDir(store).filePath(file.mid(at + marker.size())));
}

UploadResult LocalFileService::storeLogo(const QString& businessId, const QString& idToken, const QByteArray& png) {
  // Business ids are six digits today; anything that could leave the folder is refused.
  static const QRegularExpression kSafeId(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
  // The id is checked before the token, so a malformed id is refused without asking the auth
  // service.
  if (!kSafeId.match(businessId).hasMatch()) return UploadResult::failure(QStringLiteral("Geçersiz işletme numarası."));
  const std::optional<QString> uid = auth_.verifyIdToken(idToken);
  if (!uid) return UploadResult::failure(QStringLiteral("Oturumun süresi dolmuş; tekrar giriş yap."));
  const docstore::DocumentSnapshot membership =
      db_.collection(QStringLiteral("userBusinesses")).doc(*uid).collection(QStringLiteral("memberships")).doc(businessId).get();
  // Only the owner role may change the logo; any other role, or none, is refused.
  if (membership.getString(QStringLiteral("role")) != QLatin1String("owner"))
    return UploadResult::failure(QStringLiteral("Bu işletmenin logosunu değiştirme yetkin yok."));
  // The bytes are decoded rather than sniffed, so they must form a whole readable PNG image.
  if (QImage::fromData(png, "PNG").isNull())
    return UploadResult::failure(QStringLiteral("Seçilen dosya okunabilir bir PNG görseli değil."));

  QDir dir(logoStoreDir(dataDir_));
  if (!dir.mkpath(businessId)) return UploadResult::failure(QStringLiteral("Logo kaydedilemedi."));
  // A new name per upload, so a cached older logo is never shown for the new one.
  const QString name = QStringLiteral("logo-%1-%2.png")
                           .arg(QDateTime::currentMSecsSinceEpoch())
                           .arg(QRandomGenerator::global()->generate() % 100000, 5, 10, QLatin1Char('0'));
  const QString path = QDir(dir.filePath(businessId)).filePath(name);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
    return UploadResult::failure(QStringLiteral("Logo kaydedilemedi."));
  // Addressed relative to the data directory: the logo goes where the directory goes.
  return UploadResult::success(kLogoFolder + QLatin1Char('/') + businessId + QLatin1Char('/') + name);
}

void LocalFileService::uploadLogo(const QString& businessId, const QString& idToken, const QByteArray& png,
                                  UploadCallback done) {
  const UploadResult result = storeLogo(businessId, idToken, png);
  QTimer::singleShot(0, [done = std::move(done), result] {
    if (done) done(result);
  });
}

}  // namespace zentrova
