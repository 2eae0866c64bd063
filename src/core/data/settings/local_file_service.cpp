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

LocalFileService::LocalFileService(auth::AuthService& auth, docstore::Database& db, QString dataDir)
    : auth_(auth), db_(db), dataDir_(std::move(dataDir)) {}

QString LocalFileService::logoStoreDir(const QString& dataDir) {
  return QDir(dataDir).filePath(QStringLiteral("files/logos"));
}

bool LocalFileService::isStoredLogo(const QString& dataDir, const QUrl& url) {
  if (!url.isLocalFile()) return false;
  const QString store = QFileInfo(logoStoreDir(dataDir)).canonicalFilePath();
  const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
  return !store.isEmpty() && !file.isEmpty() && file.startsWith(store + QLatin1Char('/'));
}

UploadResult LocalFileService::storeLogo(const QString& businessId, const QString& idToken, const QByteArray& png) {
  // Business ids are six digits today; anything that could leave the folder is refused.
  static const QRegularExpression kSafeId(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
  if (!kSafeId.match(businessId).hasMatch()) return UploadResult::failure(QStringLiteral("Geçersiz işletme numarası."));
  const std::optional<QString> uid = auth_.verifyIdToken(idToken);
  if (!uid) return UploadResult::failure(QStringLiteral("Oturumun süresi dolmuş; tekrar giriş yap."));
  const docstore::DocumentSnapshot membership =
      db_.collection(QStringLiteral("userBusinesses")).doc(*uid).collection(QStringLiteral("memberships")).doc(businessId).get();
  if (membership.getString(QStringLiteral("role")) != QLatin1String("owner"))
    return UploadResult::failure(QStringLiteral("Bu işletmenin logosunu değiştirme yetkin yok."));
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
  return UploadResult::success(QUrl::fromLocalFile(path).toString());
}

void LocalFileService::uploadLogo(const QString& businessId, const QString& idToken, const QByteArray& png,
                                  UploadCallback done) {
  const UploadResult result = storeLogo(businessId, idToken, png);
  QTimer::singleShot(0, [done = std::move(done), result] {
    if (done) done(result);
  });
}

}  // namespace zentrova
