/*
 * Tests logo uploads through BusinessProfileRepository::uploadLogo against an HTTP file service
 * and a local one. The cases cover the request's shape, the error message for each server answer,
 * refusals before anything is sent, timeouts, ownership checks, address resolution after the data
 * directory is moved, and the SettingsProviders wiring. The fixture's upload helper drives every
 * case: the callback must arrive after uploadLogo returns, and a missing answer becomes a failure
 * result. Each test checks the stored logoUrl to see whether a result reached the profile.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "core/application/settings_providers.h"
#include "core/business_fixture.h"
#include "core/data/settings/business_profile_repository.h"
#include "core/data/settings/local_file_service.h"
#include "core/services/logo_source.h"
#include "platform/http/http_client.h"
#include "platform/http/http_file_service.h"
#include "support/local_http_server.h"

using namespace zentrova;
using zentrova::testing::BusinessFixture;
using zentrova::testing::LocalHttpServer;
using zentrova::testing::waitUntil;

namespace {

// Called afresh wherever bytes are needed; comparing the bytes of two calls relies on the same
// image always encoding to the same PNG.
QByteArray pngBytes() {
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class LogoUploadTest : public BusinessFixture {
 protected:
  // Defaults to business 123456 and a fresh PNG; a nullopt token stands for a signed-out user. If
  // waitUntil's default timeout passes, a "<no answer>" failure is returned.
  UploadResult upload(FileService& service, const std::optional<QString>& token, const QByteArray& png = pngBytes(),
                      const QString& business = "123456") {
    std::optional<UploadResult> result;
    BusinessProfileRepository(db(), business).uploadLogo(png, token, service, [&](const UploadResult& r) { result = r; });
    EXPECT_FALSE(result.has_value()) << "never inside the call";
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    return result.value_or(UploadResult::failure("<no answer>"));
  }
  // Seeds an old logoUrl so a failed upload can be shown to leave it in place.
  void businessSettingsBefore() {
    db().doc("businesses/123456/settings/business").set({{"logoUrl", "https://old.example/logo.png"}});
  }
  // Returns nullopt while the profile has no logo.
  std::optional<QString> storedLogo() {
    return BusinessProfileRepository(db(), "123456").fetchProfile().logoUrl;
  }
};

TEST_F(LogoUploadTest, HttpUploadSendsOneMultipartFileWithTheBearerToken) {
  LocalHttpServer server;
  server.respond = [](const LocalHttpServer::Request&) {
    return LocalHttpServer::Reply{200, R"({"url":"https://files.example/logo-1.png"})"};
  };
  http::HttpFileService service(server.baseUrl());
  const QByteArray png = pngBytes();
  const UploadResult r = upload(service, QString("tok-123"), png);
  ASSERT_TRUE(r.ok()) << r.error.toStdString();
  EXPECT_EQ(r.url, "https://files.example/logo-1.png");
  EXPECT_EQ(storedLogo(), QString("https://files.example/logo-1.png"));

  ASSERT_EQ(server.requests.size(), 1);
  const auto& req = server.requests[0];
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.path, "/upload-logo/123456");
  EXPECT_EQ(req.headers.value("authorization"), "Bearer tok-123");
  EXPECT_TRUE(req.headers.value("content-type").startsWith("multipart/form-data; boundary="));
  // A single Content-Disposition means the multipart body holds exactly one part.
  EXPECT_EQ(req.body.count("Content-Disposition"), 1);
  EXPECT_TRUE(req.body.contains(R"(form-data; name="file"; filename="logo.png")"));
  EXPECT_TRUE(req.body.contains("Content-Type: image/png"));
  EXPECT_TRUE(req.body.contains(png));
}

// A string "error" in a JSON body becomes the message; otherwise the generic message carries the
// status, as for the numeric error 42. A 200 without a string url in a JSON object gives the
// unreadable-answer message.
TEST_F(LogoUploadTest, StatusMatrix) {
  const struct {
    int status;
    QByteArray body;
    const char* expectedError;  // nullptr: success
  } cases[] = {
      {200, R"({"url":"https://f.example/a.png"})", nullptr},
      {500, R"({"error":"Depolama dolu"})", "Depolama dolu"},
      {500, "<html>Internal Server Error</html>", "Logo yüklenemedi (500)."},
      {403, R"({"error":42})", "Logo yüklenemedi (403)."},
      {413, "", "Logo yüklenemedi (413)."},
      {200, "not json", "Sunucunun yanıtı okunamadı"},
      {200, R"({"url":5})", "Sunucunun yanıtı okunamadı"},
      {200, R"(["https://f.example/a.png"])", "Sunucunun yanıtı okunamadı"},
  };
  for (const auto& c : cases) {
    // Reseeded on every case because a success overwrites logoUrl; each case also gets its own
    // server.
    businessSettingsBefore();
    LocalHttpServer server;
    server.respond = [&](const LocalHttpServer::Request&) { return LocalHttpServer::Reply{c.status, c.body}; };
    http::HttpFileService service(server.baseUrl());
    const UploadResult r = upload(service, QString("tok"));
    if (!c.expectedError) {
      EXPECT_TRUE(r.ok()) << r.error.toStdString();
      EXPECT_EQ(storedLogo(), QString("https://f.example/a.png"));
    } else {
      EXPECT_EQ(r.error, QString::fromUtf8(c.expectedError)) << c.status << " " << c.body.toStdString();
      EXPECT_EQ(storedLogo(), QString("https://old.example/logo.png")) << "a failure leaves logoUrl unchanged";
    }
  }
}

// A missing or empty token, bytes with a PNG signature that do not decode, and the business id
// "anonymous" are all refused before any request reaches the server.
TEST_F(LogoUploadTest, NothingIsSentWithoutATokenOrForAnUndecodablePng) {
  LocalHttpServer server;
  http::HttpFileService service(server.baseUrl());
  EXPECT_EQ(upload(service, std::nullopt).error, "Logo yüklemek için giriş yapmış olman gerekiyor.");
  EXPECT_EQ(upload(service, QString()).error, "Logo yüklemek için giriş yapmış olman gerekiyor.");
  EXPECT_EQ(upload(service, QString("tok"), QByteArray("\x89PNG\r\n\x1a\nbroken")).error,
            BusinessProfileRepository::notAnImageMessage());
  EXPECT_FALSE(upload(service, QString("tok"), pngBytes(), "anonymous").ok());
  EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(LogoUploadTest, TimeOutAndUnreachableServerFailWithAMessage) {
  LocalHttpServer server;
  server.respond = [](const LocalHttpServer::Request&) { return LocalHttpServer::Reply{200, {}, {}, true}; };
  // The reply never finishes, so the 200 ms timeout decides the result.
  http::HttpFileService slow(server.baseUrl(), 200);
  const UploadResult timedOut = upload(slow, QString("tok"));
  EXPECT_EQ(timedOut.error, "İstek zaman aşımına uğradı");

  // Nothing listens on loopback port 1; only the message's beginning is checked, since more detail
  // may follow it.
  http::HttpFileService nowhere("http://127.0.0.1:1");
  const UploadResult unreachable = upload(nowhere, QString("tok"));
  EXPECT_FALSE(unreachable.ok());
  EXPECT_TRUE(unreachable.error.startsWith("Sunucuya ulaşılamadı")) << unreachable.error.toStdString();
  EXPECT_FALSE(storedLogo().has_value());

  // A base URL that is not HTTP is refused with the invalid-address message.
  http::HttpFileService notHttp("file:///tmp");
  EXPECT_EQ(upload(notHttp, QString("tok")).error, "Geçersiz adres");
}

TEST_F(LogoUploadTest, LocalServiceStoresTheOwnersLogoAndRefusesOthers) {
  const QString owner = signUp("sahip@ornek.com");
  seedOwnerBusiness("123456", owner);
  const QString ownerToken = auth().currentUser()->idToken();
  // Another shop's owner, signed in at the same time.
  auth::AuthService& other = auth().instance("other");
  const QString stranger = other.createUserWithEmailAndPassword("baska@ornek.com", kPassword).user.uid();
  seedOwnerBusiness("654321", stranger);
  const QString strangerToken = other.currentUser()->idToken();

  // The local service checks that the token's user owns the business; a valid token of another
  // business's owner and an unknown token get different messages.
  LocalFileService service(auth(), db(), dir.path());
  EXPECT_EQ(upload(service, strangerToken).error, "Bu işletmenin logosunu değiştirme yetkin yok.");
  EXPECT_EQ(upload(service, QString("uydurma")).error, "Oturumun süresi dolmuş; tekrar giriş yap.");
  EXPECT_FALSE(storedLogo().has_value());
  // An id holding a traversal is refused outright.
  EXPECT_FALSE(service.storeLogo("../123456", strangerToken, pngBytes()).ok());

  const UploadResult r = upload(service, ownerToken);
  ASSERT_TRUE(r.ok()) << r.error.toStdString();
  // Addressed relative to the data directory.
  EXPECT_TRUE(r.url.startsWith("files/logos/123456/logo-")) << r.url.toStdString();
  // Turns the data-directory-relative address into an absolute path that isStoredLogo accepts as a
  // file URL.
  const std::optional<QString> path = LocalFileService::storedLogoPath(dir.path(), r.url);
  ASSERT_TRUE(path.has_value());
  EXPECT_TRUE(LocalFileService::isStoredLogo(dir.path(), QUrl::fromLocalFile(*path)));
  EXPECT_FALSE(QImage(*path).isNull());
  EXPECT_EQ(storedLogo(), r.url);
  // Other files in the data directory, such as the database, never count as stored logos.
  EXPECT_FALSE(LocalFileService::isStoredLogo(dir.path(), QUrl::fromLocalFile(dir.file("zentrova.db"))));
}

namespace {
// Recursively copies a directory, creating target directories as needed.
void copyTree(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
    const QString target = QDir(to).filePath(entry.fileName());
    if (entry.isDir())
      copyTree(entry.filePath(), target);
    else
      QFile::copy(entry.filePath(), target);
  }
}
}  // namespace

// A data directory copied to another place keeps its logo: the address stored now, and a file URL
// an earlier version stored, are read from the copy's own store; nothing outside it is read.
TEST_F(LogoUploadTest, TheLogoTravelsWithItsDataDirectory) {
  const QString owner = signUp("sahip@ornek.com");
  seedOwnerBusiness("123456", owner);
  LocalFileService service(auth(), db(), dir.path());
  const UploadResult r = upload(service, auth().currentUser()->idToken());
  ASSERT_TRUE(r.ok()) << r.error.toStdString();
  const QString original = *LocalFileService::storedLogoPath(dir.path(), r.url);
  // The file URL points into the original directory, yet the copy must resolve it to its own
  // store.
  const QString earlierForm = QUrl::fromLocalFile(original).toString();

  QTemporaryDir elsewhere;
  const QString copy = elsewhere.filePath("tasindi/veri");
  copyTree(dir.path(), copy);
  for (const QString& address : {r.url, earlierForm}) {
    SCOPED_TRACE(address.toStdString());
    const std::optional<QString> read = LocalFileService::storedLogoPath(copy, address);
    ASSERT_TRUE(read.has_value());
    // The result is compared against the canonical path because the copy's location may pass
    // through symbolic links.
    EXPECT_TRUE(read->startsWith(QFileInfo(copy).canonicalFilePath() + "/files/logos/123456/")) << read->toStdString();
    // Both address forms count as the local store when given the copy and an empty remote base.
    EXPECT_EQ(logoOrigin(address, {copy, QString()}), LogoOrigin::localStore);
    std::optional<std::optional<QByteArray>> bytes;
    http::Client client;
    fetchLogoBytes(address, {copy, QString()}, client, nullptr, [&](std::optional<QByteArray> b) { bytes = b; });
    ASSERT_TRUE(waitUntil([&] { return bytes.has_value(); }));
    EXPECT_EQ(bytes->value_or(QByteArray()), pngBytes()) << "the PDF header's read";
  }
  // The copy without its logo: the original, outside the copy, is never read.
  ASSERT_TRUE(QFile::remove(QDir(LocalFileService::logoStoreDir(copy)).filePath("123456/" + QFileInfo(original).fileName())));
  EXPECT_FALSE(LocalFileService::storedLogoPath(copy, earlierForm).has_value());
  EXPECT_FALSE(LocalFileService::storedLogoPath(copy, r.url).has_value());

  // Addresses that would lead out of the store are refused, whatever is there.
  ASSERT_TRUE(QFile::copy(original, dir.file("outside.png")));
  // Covers dot segments climbing out, a bare file name, an absolute path outside the store, a
  // leading slash, a file URL elsewhere with traversal, a network-path address and the store root
  // itself.
  for (const QString& address :
       {QString("files/logos/123456/../../../outside.png"), QString("outside.png"), dir.file("outside.png"),
        QString("/files/logos/123456/") + QFileInfo(original).fileName(),
        QUrl::fromLocalFile("/elsewhere/files/logos/123456/../../../outside.png").toString(),
        QString("//host/files/logos/123456/x.png"), QString("files/logos")})
    EXPECT_FALSE(LocalFileService::storedLogoPath(dir.path(), address).has_value()) << address.toStdString();
}

TEST_F(LogoUploadTest, ProvidersUseTheSignedInUsersToken) {
  const QString owner = signUp("sahip@ornek.com");
  seedOwnerBusiness("123456", owner);
  // Built from the running app, so uploads use the currently signed-in user's token.
  SettingsProviders providers(*app, QString("123456"));
  std::optional<UploadResult> result;
  providers.uploadLogo(pngBytes(), [&](const UploadResult& r) { result = r; });
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_TRUE(result->ok()) << result->error.toStdString();

  const auto profile = providers.businessProfileStreamProvider();
  ASSERT_TRUE(waitUntil([&] { return profile->get().hasData() && profile->get().value().hasLogo(); }));

  // A business change rebuilds the streams for the new id.
  providers.setBusinessId(QString("654321"));
  // The same stream object must come to show no logo, because business 654321 was never given one.
  ASSERT_TRUE(waitUntil([&] { return profile->get().hasData() && !profile->get().value().hasLogo(); }));
}

}  // namespace
