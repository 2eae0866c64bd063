/*
 * Tests feedback screenshot handling in three pieces. LocalFileService stores and removes images
 * under the data directory after checking the caller's token. http::HttpFileService posts and
 * deletes the same images on a server and reports back through a callback. LogoImageLoader decides
 * which feedback image addresses may be fetched at all. The fixture signs in three accounts on
 * separate auth instances and seeds one feedback document owned by the sender, so each test starts
 * with fb1 carrying no image. Most cases are tables of rows checked in one loop, with the row name
 * streamed into each failure message.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include "core/business_fixture.h"
#include "core/data/settings/local_file_service.h"
#include "core/services/logo_image_loader.h"
#include "platform/http/http_file_service.h"
#include "support/local_http_server.h"

using namespace zentrova;
using zentrova::testing::BusinessFixture;
using zentrova::testing::LocalHttpServer;
using zentrova::testing::waitUntil;

namespace {

// Encodes a small solid image in the given Qt format so the bytes decode as a real image; the size
// and colour only need to be valid.
QByteArray imageBytes(const char* format) {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

class FeedbackFilesTest : public BusinessFixture {
 protected:
  // The configured administrator address differs from the registered account only in surrounding
  // spaces and letter case, so the administrator removal row later succeeds only if both are
  // normalised before comparing.
  FeedbackFilesTest() {
    config.adminEmail = QStringLiteral("  Yonetici@Ornek.com ");
    admin = auth().instance("admin").createUserWithEmailAndPassword("yonetici@ornek.com", kPassword).user.uid();
    adminToken = auth().instance("admin").currentUser()->idToken();
    sender = auth().instance("sender").createUserWithEmailAndPassword("sahip@ornek.com", kPassword).user.uid();
    senderToken = auth().instance("sender").currentUser()->idToken();
    // The third account's uid is not kept; only its token is needed, to act as a signed-in user
    // who owns nothing.
    auth().instance("other").createUserWithEmailAndPassword("baska@ornek.com", kPassword);
    otherToken = auth().instance("other").currentUser()->idToken();
    // fb1 starts without imageUrl, which is what lets the first successful store go through.
    db().doc("platform_feedback/fb1").set({{"message", "Merhaba"}, {"senderUid", sender}, {"read", false}});
  }

  // Collects stored files as "subdirectory/file" names exactly one level below the feedback store;
  // files lying directly in the store root or nested deeper are not listed.
  QStringList storedFiles() const {
    QStringList files;
    QDir root(LocalFileService::feedbackStoreDir(dir.path()));
    for (const QString& sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      for (const QString& f : QDir(root.filePath(sub)).entryList(QDir::Files)) files << sub + "/" + f;
    return files;
  }

  // Only services constructed with this config get an administrator; the service built without it
  // further down has none.
  AppConfig config;
  QString admin, adminToken, sender, senderToken, otherToken;
};

// Runs refusals first, then two successful stores into fb1, then removals, so each phase depends
// on the files the previous one left.
TEST_F(FeedbackFilesTest, LocalServiceChecksTheTokensAccountTheIdAndTheBytes) {
  LocalFileService service(auth(), db(), dir.path(), config);
  // fb2 already carries an imageUrl, which the "already has an image" row relies on.
  db().doc("platform_feedback/fb2").set({{"senderUid", sender}, {"imageUrl", "file:///x.png"}});
  const QByteArray png = imageBytes("PNG");
  struct Row {
    const char* name;
    QString id;
    QString token;
    QByteArray bytes;
  };
  // Every row must be refused with declined set, and none may leave a file behind, which the
  // emptiness check after the loop confirms; the oversize row starts with the 8-byte PNG signature
  // followed by 10 MiB of filler.
  const std::vector<Row> refused{
      {"not the sender", "fb1", otherToken, png},
      {"administrator is not the sender", "fb1", adminToken, png},
      {"unknown token", "fb1", "uydurma", png},
      {"missing document", "yok", senderToken, png},
      {"already has an image", "fb2", senderToken, png},
      {"bad id", "../fb1", senderToken, png},
      {"dot id", "..", senderToken, png},
      {"not an image", "fb1", senderToken, QByteArray("GIF89a....")},
      {"too large", "fb1", senderToken, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(10 * 1024 * 1024, 'x')},
  };
  for (const Row& row : refused) {
    const UploadResult r = service.storeFeedbackImage(row.id, row.token, row.bytes);
    EXPECT_FALSE(r.ok()) << row.name;
    EXPECT_TRUE(r.declined) << row.name;
  }
  EXPECT_TRUE(storedFiles().isEmpty());

  // imageUrl is deleted before each store so fb1 looks imageless again; without it the JPEG pass
  // would be refused like the fb2 row. Both files stay on disk, giving the two files counted
  // before the administrator removal.
  for (const char* format : {"PNG", "JPEG"}) {
    db().doc("platform_feedback/fb1").update({{"imageUrl", docstore::FieldValue::deleteField()}});
    const UploadResult r = service.storeFeedbackImage("fb1", senderToken, imageBytes(format));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(LocalFileService::isStoredFeedbackImage(dir.path(), QUrl(r.url)));
    // PNG input must end in .png and JPEG input in .jpg.
    EXPECT_TRUE(r.url.endsWith(QString(format) == "PNG" ? ".png" : ".jpg")) << r.url.toStdString();
  }

  // Removal: the administrator alone (matched trimmed and without regard to case).
  struct DeleteRow {
    const char* name;
    QString id;
    QString token;
    int status;
  };
  // Signed-in non-administrators get 403, an unknown token 401, a dot id 400, the administrator
  // 204 once, and a repeat 404 because nothing is left.
  const std::vector<DeleteRow> deletes{
      {"sender", "fb1", senderToken, 403}, {"other", "fb1", otherToken, 403}, {"unknown token", "fb1", "x", 401},
      {"bad id", "..", adminToken, 400},   {"admin", "fb1", adminToken, 204}, {"again", "fb1", adminToken, 404},
  };
  for (const DeleteRow& row : deletes) {
    // Both stored images of fb1 are still present right before the one successful removal, and the
    // check after the loop shows that single call removed both.
    if (row.status == 204) {
      EXPECT_EQ(storedFiles().size(), 2);
    }
    EXPECT_EQ(service.removeFeedbackImage(row.id, row.token).status, row.status) << row.name;
  }
  EXPECT_TRUE(storedFiles().isEmpty());

  // Without a configured administrator nobody may remove.
  LocalFileService noAdmin(auth(), db(), dir.path());
  EXPECT_EQ(noAdmin.removeFeedbackImage("fb1", adminToken).status, 403);
}

// Replies are taken from the front of replies in order, one per request, so each case loads
// exactly the replies it needs.
TEST_F(FeedbackFilesTest, HttpServicePostsOneNamedPartWithTheTokenAndReadsTheAnswer) {
  LocalHttpServer server;
  QList<LocalHttpServer::Reply> replies;
  server.respond = [&](const LocalHttpServer::Request&) { return replies.takeFirst(); };
  http::HttpFileService service(server.baseUrl(), 1500);  // the hanging reply waits this long
  // The callback must not have run when uploadFeedbackImage returns; the helper then waits up to
  // 20 seconds and returns a default UploadResult if no answer came.
  const auto upload = [&](const QString& mime) {
    std::optional<UploadResult> result;
    service.uploadFeedbackImage("fb 1", "gizli-jeton", QByteArray("bytes"), mime, [&](const UploadResult& r) { result = r; });
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 20000));
    return result.value_or(UploadResult{});
  };

  replies = {{200, R"({"url":"http://h/upload-feedback/fb1/a.png"})"}};
  UploadResult r = upload("image/png");
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.url, "http://h/upload-feedback/fb1/a.png");
  ASSERT_EQ(server.requests.size(), 1);
  const auto& req = server.requests.first();
  EXPECT_EQ(req.method, "POST");
  // The id "fb 1" reaches the server percent-encoded as one path segment.
  EXPECT_EQ(req.path, "/upload-feedback/fb%201");
  EXPECT_EQ(req.headers.value("authorization"), "Bearer gizli-jeton");
  EXPECT_TRUE(req.body.contains(R"(name="file"; filename="screenshot.png")"));
  EXPECT_TRUE(req.body.contains("Content-Type: image/png"));

  // A MIME type other than PNG, here WebP, is sent as screenshot.jpg with Content-Type image/jpeg.
  replies = {{200, "{}"}};
  upload("image/webp");
  EXPECT_TRUE(server.requests.last().body.contains(R"(filename="screenshot.jpg")"));
  EXPECT_TRUE(server.requests.last().body.contains("Content-Type: image/jpeg"));

  struct Row {
    const char* name;
    LocalHttpServer::Reply reply;
    bool declined;
  };
  // declined is expected for a 500, a JSON body without url and a redirect, but not for a non-JSON
  // body or a reply that never arrives.
  const std::vector<Row> failures{
      {"500", {500, R"({"error":"dolu"})"}, true},
      {"200 without url", {200, R"({"x":1})"}, true},
      {"200 not JSON", {200, "<html>ok</html>", "text/html"}, false},
      {"redirect is not followed", {302, ""}, true},
      {"hangs", {200, "", "application/json", true}, false},
  };
  for (const Row& row : failures) {
    replies = {row.reply};
    const int before = static_cast<int>(server.requests.size());
    r = upload("image/png");
    EXPECT_FALSE(r.ok()) << row.name;
    EXPECT_EQ(r.declined, row.declined) << row.name;
    // Each upload sends exactly one request, so nothing is retried and the 302 is not followed.
    EXPECT_EQ(server.requests.size(), before + 1) << row.name;
  }
}

// The raw HTTP status is passed through, and gone() holds only for 200, 204 and 404.
TEST_F(FeedbackFilesTest, HttpDeleteReportsItsStatusAndOnlySomeCountAsGone) {
  LocalHttpServer server;
  int status = 204;
  // status is captured by reference, so each loop pass changes what the server answers.
  server.respond = [&](const LocalHttpServer::Request&) { return LocalHttpServer::Reply{status, ""}; };
  http::HttpFileService service(server.baseUrl(), 1500);  // the hanging reply waits this long
  for (const auto& [answer, gone] : std::vector<std::pair<int, bool>>{{200, true}, {204, true}, {404, true},
                                                                          {500, false}, {302, false}, {403, false}}) {
    status = answer;
    std::optional<DeleteResult> result;
    service.deleteFeedbackImage("fb1", "jeton", [&](const DeleteResult& d) { result = d; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 20000));
    EXPECT_EQ(result->status, answer);
    EXPECT_EQ(result->gone(), gone) << answer;
  }
  // Every pass uses the same id and token, so checking the last request covers the method, path
  // and header of all of them.
  EXPECT_EQ(server.requests.last().method, "DELETE");
  EXPECT_EQ(server.requests.last().path, "/upload-feedback/fb1");
  EXPECT_EQ(server.requests.last().headers.value("authorization"), "Bearer jeton");

  // Nothing listens on loopback port 1, so the delete fails without any status; gone() is false
  // and reason() gives the unreachable-server message.
  http::HttpFileService nowhere("http://127.0.0.1:1", 1500);
  std::optional<DeleteResult> result;
  nowhere.deleteFeedbackImage("fb1", "jeton", [&](const DeleteResult& d) { result = d; });
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 20000));
  EXPECT_FALSE(result->gone());
  EXPECT_EQ(result->reason(), "Sunucuya ulaşılamadı");
}

// An empty base means the local store mode; a non-empty base means the remote service mode.
TEST_F(FeedbackFilesTest, OnlyTheFileServicesOwnFeedbackAddressesAreLoaded) {
  LocalFileService service(auth(), db(), dir.path(), config);
  const UploadResult stored = service.storeFeedbackImage("fb1", senderToken, imageBytes("PNG"));
  ASSERT_TRUE(stored.ok());
  // A byte-identical copy outside the store shows that only the location decides, not the file's
  // content.
  QFile::copy(QUrl(stored.url).toLocalFile(), dir.file("outside.png"));

  const QString base = "https://files.ornek.com:8443/api";
  struct Row {
    QString url;
    bool remote;  // allowed with the remote service configured
    bool local;   // allowed with the local store
  };
  // Remote mode accepts only https on the exact host (letter case ignored) and port, with no user
  // info, under the base path's upload-feedback prefix followed by a non-empty remainder free of
  // dot segments; local mode accepts only the stored file itself. No row is accepted in both
  // modes.
  const std::vector<Row> rows{
      {"https://files.ornek.com:8443/api/upload-feedback/fb1/a.png", true, false},
      {"https://FILES.ornek.com:8443/api/upload-feedback/fb1", true, false},
      {"http://files.ornek.com:8443/api/upload-feedback/fb1", false, false},
      {"https://files.ornek.com/api/upload-feedback/fb1", false, false},
      {"https://evil.com:8443/api/upload-feedback/fb1", false, false},
      {"https://u:p@files.ornek.com:8443/api/upload-feedback/fb1", false, false},
      {"https://files.ornek.com:8443/api/upload-logo/1", false, false},
      {"https://files.ornek.com:8443/api/upload-feedback/", false, false},
      {"https://files.ornek.com:8443/api/upload-feedback/../upload-logo/1", false, false},
      {"https://files.ornek.com:8443/api/upload-feedback/%2E%2E/x", false, false},
      {"http://169.254.169.254/upload-feedback/x", false, false},
      {"data:image/png;base64,AAAA", false, false},
      {"file:///etc/passwd", false, false},
      {stored.url, false, true},
      {QUrl::fromLocalFile(dir.file("outside.png")).toString(), false, false},
      {QUrl::fromLocalFile(LocalFileService::feedbackStoreDir(dir.path()) + "/fb1/../../../zentrova.db").toString(),
       false, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(LogoImageLoader::isAllowedFeedbackImage(dir.path(), base, QUrl(row.url)), row.remote) << row.url.toStdString();
    EXPECT_EQ(LogoImageLoader::isAllowedFeedbackImage(dir.path(), QString(), QUrl(row.url)), row.local)
        << row.url.toStdString();
  }

  // A refused address is never requested.
  LocalHttpServer server;
  // The loader's base points at port 1 while the test server listens elsewhere, so the server's
  // address fails the check: the callback gets empty bytes and the server records no request.
  LogoImageLoader loader(dir.path(), "http://127.0.0.1:1");
  std::optional<QByteArray> bytes;
  loader.loadFeedbackImage(server.url("/upload-feedback/fb1").toString(), nullptr, [&](const QByteArray& b) { bytes = b; });
  ASSERT_TRUE(waitUntil([&] { return bytes.has_value(); }));
  EXPECT_TRUE(bytes->isEmpty());
  EXPECT_TRUE(server.requests.isEmpty());

  // A loader built without a base works in local mode and reads the stored file's bytes.
  LogoImageLoader local(dir.path());
  bytes.reset();
  local.loadFeedbackImage(stored.url, nullptr, [&](const QByteArray& b) { bytes = b; });
  ASSERT_TRUE(waitUntil([&] { return bytes.has_value(); }));
  EXPECT_FALSE(bytes->isEmpty());
}

}  // namespace
