#pragma once

#include <QDir>
#include <QString>
#include <QUrl>

#include "platform/docstore/docstore.h"
#include "platform/files/file_service.h"

namespace zentrova {
namespace auth {
class AuthService;
}

// The file service of an installation without a configured one: logos are kept under
// <dataDir>/files/logos/<businessId>/ and addressed by file URLs. Like a remote service it
// checks the bearer token and that its account owns the business. GUI thread only.
class LocalFileService final : public FileService {
 public:
  LocalFileService(auth::AuthService& auth, docstore::Database& db, QString dataDir);

  static QString logoStoreDir(const QString& dataDir);
  // Whether `url` names a file inside the logo store of `dataDir` (after resolving links).
  static bool isStoredLogo(const QString& dataDir, const QUrl& url);

  void uploadLogo(const QString& businessId, const QString& idToken, const QByteArray& png,
                  UploadCallback done) override;

  // The same check and write, answered at once.
  UploadResult storeLogo(const QString& businessId, const QString& idToken, const QByteArray& png);

 private:
  auth::AuthService& auth_;
  docstore::Database& db_;
  QString dataDir_;
};

}  // namespace zentrova
