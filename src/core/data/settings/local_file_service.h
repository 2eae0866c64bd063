#pragma once

#include <QDir>
#include <QString>
#include <QUrl>
#include <optional>

#include "platform/config/app_config.h"
#include "platform/docstore/docstore.h"
#include "platform/files/file_service.h"

namespace zentrova {
namespace auth {
class AuthService;
}

// The file service of an installation without a configured one: logos are kept under
// <dataDir>/files/logos/<businessId>/ and addressed relative to the data directory
// ("files/logos/<businessId>/<name>"), so they travel with it; feedback screenshots are kept
// under <dataDir>/files/feedback/<feedbackId>/, addressed by file URLs. Like a remote service
// it checks the bearer token's account: a logo for the business's owner, a screenshot for
// the feedback's sender while it has none, a removal for the administrator. GUI thread only.
class LocalFileService final : public FileService {
 public:
  static constexpr qint64 kMaxFeedbackImageBytes = 10 * 1024 * 1024;

  LocalFileService(auth::AuthService& auth, docstore::Database& db, QString dataDir, AppConfig config = {});

  static QString logoStoreDir(const QString& dataDir);
  // Whether `url` names a file inside the logo store of `dataDir` (after resolving links).
  static bool isStoredLogo(const QString& dataDir, const QUrl& url);
  // The file in the logo store of `dataDir` that a stored logo address names, resolved; none
  // when it names nothing there. The address is the stored form, a path relative to the data
  // directory, or a file URL as earlier versions stored it: inside the store, or else read by
  // its part after "files/logos/" in this store, so a data directory copied or moved elsewhere
  // keeps its logo. Nothing outside the store is ever named (no "..", link or absolute path
  // leads out of it).
  static std::optional<QString> storedLogoPath(const QString& dataDir, const QString& address);

  static QString feedbackStoreDir(const QString& dataDir);
  static bool isStoredFeedbackImage(const QString& dataDir, const QUrl& url);

  void uploadLogo(const QString& businessId, const QString& idToken, const QByteArray& png,
                  UploadCallback done) override;
  void uploadFeedbackImage(const QString& feedbackId, const QString& idToken, const QByteArray& bytes,
                           const QString& mimeType, UploadCallback done) override;
  void deleteFeedbackImage(const QString& feedbackId, const QString& idToken, DeleteCallback done) override;

  // The feedback checks and writes, answered at once. A refusal stores and removes nothing;
  // it is `declined` like a remote service's status other than 200.
  UploadResult storeFeedbackImage(const QString& feedbackId, const QString& idToken, const QByteArray& bytes);
  DeleteResult removeFeedbackImage(const QString& feedbackId, const QString& idToken);

  // The same check and write, answered at once.
  UploadResult storeLogo(const QString& businessId, const QString& idToken, const QByteArray& png);

 private:
  auth::AuthService& auth_;
  docstore::Database& db_;
  QString dataDir_;
  AppConfig config_;
};

}  // namespace zentrova
