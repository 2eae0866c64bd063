/*
 * Drives the feedback form, the administrator inbox screen and its detail dialog through real
 * widgets, a local HTTP server and the local file store. Each screen gets its collaborators
 * through FeedbackServices, whose lambdas read the fixture's members when they are called, so a
 * test can change the business or the sign-in between actions and the screen sees the change. The
 * fixture installs a Qt message handler that collects warnings, which lets tests check that a
 * failed upload is logged exactly once. InboxScreenTest seeds two messages a minute apart and
 * signs in as the administrator before each inbox test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>

#include "core/business_fixture.h"
#include "core/data/settings/local_file_service.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/overlay_dialog.h"
#include "core/services/logo_image_loader.h"
#include "core/window/shell_overlays.h"
#include "features/settings/presentation/admin_feedback_screen.h"
#include "features/settings/presentation/feedback_detail_dialog.h"
#include "features/settings/presentation/feedback_inbox_model.h"
#include "features/settings/presentation/feedback_screen.h"
#include "platform/http/http_file_service.h"
#include "support/dialog_support.h"
#include "support/live_theme.h"
#include "support/local_http_server.h"
#include "support/recording_launcher.h"

using zentrova::testing::need;

using namespace zentrova;
using zentrova::testing::BusinessFixture;
using zentrova::testing::drainEvents;
using zentrova::testing::LocalHttpServer;
using zentrova::testing::RecordingLauncher;
using zentrova::testing::waitUntil;

namespace {

// The standard reflected CRC-32 used by PNG chunks: start from all ones, fold in each byte low bit
// first, and invert at the end.
quint32 crc32(const QByteArray& data) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char c : data) {
    crc ^= static_cast<quint8>(c);
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only for a set bit, with no branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The media address answers with a small picture.
LocalHttpServer::Reply smallPngReply() {
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  image.save(&b, "PNG");
  return LocalHttpServer::Reply{200, bytes, "image/png"};
}

// Global because a QtMessageHandler is a plain function pointer with no context; the fixture
// points it at its own list and clears it in the destructor.
QStringList* gWarnings = nullptr;
void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
  // Keeps only warnings and drops every other message; nothing is passed on to the previous
  // handler.
  if (gWarnings && type == QtWarningMsg) gWarnings->append(text);
}

class FeedbackScreensTest : public BusinessFixture {
 protected:
  // Rebuilds the app with a lower-case admin address and creates the administrator account first
  // and the owner second, which leaves the owner signed in. The Messenger lives on a hidden host
  // widget so its snack-bar text can be read back, and the key attached to it is what the services
  // hand to the screens.
  FeedbackScreensTest() {
    app.reset();
    AppContext::Options o = optionsFor(dir, clock);
    o.config.adminEmail = QStringLiteral("yonetici@ornek.com");
    app = std::make_unique<AppContext>(std::move(o));
    signUp("yonetici@ornek.com");
    auth().signOut();
    owner = signUp("sahip@ornek.com");
    host.resize(800, 700);
    messenger = new Messenger(&host);
    key.attach(messenger);
    gWarnings = &warnings;
    // gWarnings is set before the handler is installed, so no warning arrives while the list
    // pointer is still null.
    previous = qInstallMessageHandler(captureWarnings);
  }
  ~FeedbackScreensTest() override {
    // The handler is restored before the pointer is cleared, so captureWarnings never runs against
    // a list that is being destroyed.
    qInstallMessageHandler(previous);
    gWarnings = nullptr;
  }

  // files and loader are captured by reference, so both must outlive every screen built from these
  // services; each test declares them above its screen.
  FeedbackServices services(FileService& files, LogoImageLoader& loader) {
    FeedbackServices s;
    s.messenger = key;
    s.feedbackRepository = [this] { return FeedbackRepository(db(), auth()); };
    s.inboxRepository = [this] { return FeedbackInboxRepository(db(), auth(), app->config()); };
    // Reads the member at call time, so business.reset() in a test makes later sends go without a
    // business.
    s.businessId = [this] { return business; };
    s.businessName = [] { return std::optional<QString>(QStringLiteral("Deneme Dükkanı")); };
    s.currentUser = [this] { return auth().currentUser(); };
    s.fileService = [&files]() -> FileService& { return files; };
    s.loadImage = [&loader](const QString& url, QObject* c, std::function<void(const QByteArray&)> done) {
      loader.loadFeedbackImage(url, c, std::move(done));
    };
    s.isAllowedImage = [&loader](const QUrl& url) { return loader.isAllowedFeedbackImage(url); };
    // Opens go to the recording launcher, so tests can check which addresses were opened without
    // starting a browser.
    s.openUrl = [this](const QUrl& url) { return launcher.openUrl(url); };
    return s;
  }

  // Writes a solid-colour image of the given size into the test directory; format chooses the
  // encoder, and with it the MIME type the form should report.
  QString writeImage(const QString& name, int w, int h, const char* format) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = dir.file(name);
    EXPECT_TRUE(image.save(path, format));
    return path;
  }

  void typeMessage(FeedbackScreen& screen, const QString& text) {
    // Sets the text directly instead of typing it; send reads from this field.
    need<QPlainTextEdit>(&screen, "feedbackMessage")->setPlainText(text);
  }

  QWidget host;
  Messenger* messenger;
  MessengerKey key;
  RecordingLauncher launcher;
  std::optional<QString> business = QString("123456");
  QString owner;
  QStringList warnings;
  QtMessageHandler previous = nullptr;
};

// Each row sets the server's reply to the upload. The message must be saved whatever the upload
// does, and only a 200 carrying a JSON url stores imageUrl.
TEST_F(FeedbackScreensTest, SendingWithAScreenshotOverHttpByTheServicesAnswer) {
  LocalHttpServer server;
  LocalHttpServer::Reply reply;
  server.respond = [&](const LocalHttpServer::Request& r) {
    LocalHttpServer::Reply out = reply;
    // A "URL" body is a marker, replaced for each request with JSON whose url points back at this
    // server under the request path, so the stored address is one the loader allows.
    if (out.body == "URL")
      out.body = "{\"url\":\"" + server.url(QString::fromLatin1(r.path) + "/a.png").toEncoded() + "\"}";
    return out;
  };
  // Given the server's base URL, the loader treats images served from it as allowed.
  LogoImageLoader loader(dir.path(), server.baseUrl());
  // Larger than the form keeps: the form is expected to scale it down to 1600 wide and keep it as
  // PNG.
  const QString png = writeImage("shot.png", 2400, 1200, "PNG");

  struct Row {
    const char* name;
    LocalHttpServer::Reply reply;
    bool stored;
    bool consoleLine;
  };
  // Four outcomes: a usable URL, a server error, a 200 that is not JSON, and a request that never
  // answers. Only the last two are expected to log the upload warning, not the 500.
  const std::vector<Row> rows{
      {"200 with url", {200, "URL"}, true, false},
      {"500", {500, R"({"error":"x"})"}, false, false},
      {"200 not JSON", {200, "tamam", "text/plain"}, false, true},
      {"times out", {200, "", "application/json", true}, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    reply = row.reply;
    // Only the row that never answers waits for the deadline; the others answer long before it,
    // however loaded the machine.
    http::HttpFileService files(server.baseUrl(), row.reply.hang ? 1500 : 60000);
    FeedbackScreen screen(services(files, loader));
    screen.attachImageFile(png);
    // Attaching finishes asynchronously, so the test waits for the screenshot to appear.
    ASSERT_TRUE(waitUntil([&] { return screen.screenshot().has_value(); }, 20000));
    EXPECT_EQ(screen.screenshot()->mimeType, "image/png");
    EXPECT_EQ(QImage::fromData(screen.screenshot()->bytes).width(), 1600);
    typeMessage(screen, "  Ekran donuyor  ");
    warnings.clear();
    // The request count and document ids are taken per row because the server and the store
    // persist across rows.
    const int before = static_cast<int>(server.requests.size());
    const QStringList idsBefore = docIds("platform_feedback");
    screen.send();
    // isSending is still true when send returns, so both the upload and the write complete later.
    EXPECT_TRUE(screen.isSending());
    ASSERT_TRUE(waitUntil([&] { return !screen.isSending(); }, 20000));
    // Each send makes exactly one upload request, and the attachment's filename carries the
    // extension for its type.
    ASSERT_EQ(server.requests.size(), before + 1);
    EXPECT_TRUE(server.requests.last().body.contains(R"(filename="screenshot.png")"));

    // The new document is the ids now minus the ids before; exactly one must appear per row.
    QStringList added = docIds("platform_feedback");
    for (const QString& id : idsBefore) added.removeAll(id);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(db().doc("platform_feedback/" + added.first()).get().getString("message"), "Ekran donuyor");
    EXPECT_EQ(db().doc("businesses/123456/feedback/" + added.first()).get().getString("message"), "Ekran donuyor");
    EXPECT_EQ(db().doc("platform_feedback/" + added.first()).get().contains("imageUrl"), row.stored);
    // Whatever became of the screenshot, the message counts as sent.
    EXPECT_TRUE(screen.isSent());
    EXPECT_TRUE(need<QPlainTextEdit>(&screen, "feedbackMessage")->toPlainText().isEmpty());
    EXPECT_FALSE(screen.screenshot().has_value());
    // Any failed upload leaves the image-failed text in the messenger; a successful one leaves
    // nothing.
    EXPECT_EQ(messenger->currentText(), row.stored ? QString() : FeedbackScreen::imageFailedText());
    const bool logged = warnings.filter("Geri bildirim görseli yüklenemedi: ").size() == 1;
    EXPECT_EQ(logged, row.consoleLine) << warnings.join(" | ").toStdString();
    // Clears the snack bars so the next row's check sees only its own message.
    messenger->clearSnackBars();
  }
  // A JPEG goes as one.
  reply = {200, "URL"};
  // With the usable reply restored, a JPEG attachment must keep its MIME type and upload as
  // screenshot.jpg.
  http::HttpFileService files(server.baseUrl(), 60000);
  FeedbackScreen screen(services(files, loader));
  screen.attachImageFile(writeImage("shot.jpg", 300, 200, "JPEG"));
  ASSERT_TRUE(waitUntil([&] { return screen.screenshot().has_value(); }));
  EXPECT_EQ(screen.screenshot()->mimeType, "image/jpeg");
  typeMessage(screen, "Fotoğraf");
  screen.send();
  ASSERT_TRUE(waitUntil([&] { return !screen.isSending(); }));
  EXPECT_TRUE(server.requests.last().body.contains(R"(filename="screenshot.jpg")"));
}

TEST_F(FeedbackScreensTest, BadInputKeepsTheFormAndWhatItHeld) {
  // Local file store and a loader with no media base URL, so nothing in this test goes over HTTP.
  LocalFileService files(auth(), db(), dir.path(), app->config());
  LogoImageLoader loader(dir.path());
  FeedbackScreen screen(services(files, loader));

  // Only spaces: nothing happens.
  typeMessage(screen, "   ");
  screen.send();
  // Text of only whitespace counts as empty: send does not start and writes nothing.
  EXPECT_FALSE(screen.isSending());
  EXPECT_TRUE(docIds("platform_feedback").isEmpty());

  // Undecodable and oversized files leave the attached screenshot as it was.
  screen.attachImageFile(writeImage("ok.png", 40, 30, "PNG"));
  ASSERT_TRUE(waitUntil([&] { return screen.screenshot().has_value(); }));
  // The good attachment's bytes, kept to show that the failed attachments below leave it
  // untouched.
  const QByteArray attached = screen.screenshot()->bytes;
  QFile junk(dir.file("junk.png"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("bu bir görsel değil");
  junk.close();
  // A 40,000 × 40,000 PNG header over a tiny body: decoding would need gigabytes.
  QImage tiny(1, 1, QImage::Format_RGB32);
  tiny.fill(Qt::white);
  QByteArray huge;
  QBuffer buffer(&huge);
  buffer.open(QIODevice::WriteOnly);
  tiny.save(&buffer, "PNG");
  // Overwrites the IHDR width and height fields, the eight bytes after the signature and the
  // chunk's length and type, with the values in the comment above; the pixel data stays that of
  // the 1×1 picture.
  huge.replace(16, 8, QByteArray::fromHex("00009c4000009c40"));
  // The IHDR CRC covers the chunk type and data, 17 bytes from offset 12. It must be recomputed
  // after the edit, or the file would be rejected as corrupt rather than as too large.
  const quint32 crc = crc32(huge.mid(12, 17));  // "IHDR" and its 13 bytes
  // Writes the CRC big-endian at offset 29: number() gives hex digits, rightJustified pads them to
  // eight, and fromHex turns those into four bytes.
  huge.replace(29, 4, QByteArray::fromHex(QByteArray::number(crc, 16).rightJustified(8, '0')));
  QFile hugeFile(dir.file("huge.png"));
  ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly));
  hugeFile.write(huge);
  hugeFile.close();
  for (const char* name : {"junk.png", "huge.png"}) {
    messenger->clearSnackBars();
    screen.attachImageFile(dir.file(name));
    // Both files must end in the same message: one holds bytes that are not an image, the other a
    // valid header for a picture too large to decode.
    ASSERT_TRUE(waitUntil([&] { return messenger->currentText() == "Görsel açılamadı"; })) << name;
    EXPECT_EQ(screen.screenshot()->bytes, attached) << name;
  }

  // Neither a business nor a user: "Gönderilemedi: ", and the text stays.
  auth().signOut();
  // With no user and no business the repository refuses. The screen reports this under the
  // Gönderilemedi prefix and keeps both the text and the screenshot for another try.
  business.reset();
  messenger->clearSnackBars();
  typeMessage(screen, "Merhaba");
  screen.send();
  EXPECT_FALSE(screen.isSending());
  EXPECT_TRUE(messenger->currentText().startsWith("Gönderilemedi: ")) << messenger->currentText().toStdString();
  EXPECT_EQ(need<QPlainTextEdit>(&screen, "feedbackMessage")->toPlainText(), "Merhaba");
  EXPECT_TRUE(screen.screenshot().has_value());
  EXPECT_TRUE(docIds("platform_feedback").isEmpty());

  // Signed in on the local store: the screenshot is kept there and its address stored.
  auth().signInWithEmailAndPassword("sahip@ornek.com", kPassword);
  // Signed back in, the same form sends what it kept; LocalFileService writes the screenshot under
  // the test directory, and the stored imageUrl must point there.
  screen.send();
  ASSERT_TRUE(waitUntil([&] { return screen.isSent(); }));
  const QStringList ids = docIds("platform_feedback");
  ASSERT_EQ(ids.size(), 1);
  const QString url = db().doc("platform_feedback/" + ids.first()).get().getString("imageUrl");
  EXPECT_TRUE(LocalFileService::isStoredFeedbackImage(dir.path(), QUrl(url))) << url.toStdString();
}

TEST_F(FeedbackScreensTest, OnlyTheAdministratorSeesTheInbox) {
  LocalFileService files(auth(), db(), dir.path(), app->config());
  LogoImageLoader loader(dir.path());
  // The first pass runs as the non-admin owner and the second signed out; both get the refusal
  // label and no list view.
  for (bool signedIn : {true, false}) {
    if (!signedIn) auth().signOut();
    AdminFeedbackScreen screen(services(files, loader));
    auto* denied = need<QLabel>(&screen, "feedbackDenied");
    ASSERT_NE(denied, nullptr);
    EXPECT_EQ(denied->text(), "Bu sayfayı görüntüleme yetkin yok.");
    EXPECT_EQ(screen.listView(), nullptr);
  }
}

class InboxScreenTest : public FeedbackScreensTest {
 protected:
  // The owner sends two messages sixty seconds apart, the older with a business and name and the
  // newer with neither; the administrator then signs in so each test starts in the inbox.
  InboxScreenTest() {
    FeedbackRepository(db(), auth()).send({"İlk mesaj", QString("123456"), QString("Deneme Dükkanı")}, "older");
    clock->advanceSecs(60);
    FeedbackRepository(db(), auth()).send({"İkinci", std::nullopt, std::nullopt}, "newer");
    auth().signOut();
    auth().signInWithEmailAndPassword("yonetici@ornek.com", kPassword);
  }
};

TEST_F(InboxScreenTest, OpeningMarksReadAndTheCardIsPatchedInPlace) {
  LocalFileService files(auth(), db(), dir.path(), app->config());
  LogoImageLoader loader(dir.path());
  AdminFeedbackScreen screen(services(files, loader));
  // The model exists only once the inbox has loaded, so the test waits for both the model and its
  // rows; row 0 is the newer message.
  ASSERT_TRUE(waitUntil([&] { return screen.model() && screen.model()->rowCount() == 2; }));
  EXPECT_EQ(screen.model()->item(0).id, "newer");
  EXPECT_EQ(screen.model()->item(0).businessLabel(), "Bilinmeyen işletme");
  int resets = 0, changes = 0;
  // Counting resets and dataChanged separately shows that a read mark patches the row instead of
  // rebuilding the model.
  QObject::connect(screen.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(screen.model(), &QAbstractItemModel::dataChanged, [&] { ++changes; });

  // Opening row 1, the older message, marks it read, but the dialog's button shows the state from
  // before the opening.
  FeedbackDetailDialog* dialog = screen.openDetail(1);
  ASSERT_NE(dialog, nullptr);
  auto* read = need<KitButton>(dialog, "detailRead");
  EXPECT_EQ(read->text(), "Okundu");  // as it was when opened
  ASSERT_TRUE(waitUntil([&] { return screen.model()->item(1).read; }));
  EXPECT_EQ(resets, 0);
  EXPECT_GE(changes, 1);
  dialog->toggleRead();  // writes read = true again
  drainEvents();
  EXPECT_TRUE(db().doc("platform_feedback/older").get().getBool("read"));
  dialog->reject();

  // Reopened while read, the button offers the opposite action, and toggling it writes read=false,
  // which the model then shows.
  dialog = screen.openDetail(1);
  EXPECT_EQ(need<KitButton>(dialog, "detailRead")->text(), "Okunmadı işaretle");
  dialog->toggleRead();
  dialog->reject();
  ASSERT_TRUE(waitUntil([&] { return !screen.model()->item(1).read; }));

  // A new message arrives as an inserted row.
  auth().signOut();
  // Signing in as the owner ends the administrator's inbox stream, so the model is emptied instead
  // of gaining the third message.
  auth().signInWithEmailAndPassword("sahip@ornek.com", kPassword);
  FeedbackRepository(db(), auth()).send({"Üçüncü", std::nullopt, std::nullopt}, "third");
  // The sender's sign-in ended the administrator's inbox: the page shows the refusal.
  ASSERT_TRUE(waitUntil([&] {
    auto* label = screen.findChild<QLabel*>("feedbackInboxMessage");
    return label && label->isVisibleTo(&screen) && label->text() == "Bu sayfayı görüntüleme yetkin yok.";
  }));
  EXPECT_EQ(screen.model()->rowCount(), 0);
}

// The form's and the inbox's buttons carry the icons that say what they do.
TEST_F(InboxScreenTest, ButtonsCarryTheirIcons) {
  LocalFileService files(auth(), db(), dir.path(), app->config());
  LogoImageLoader loader(dir.path());
  {
    FeedbackScreen form(services(files, loader));
    EXPECT_EQ(need<KitButton>(&form, "feedbackAttach")->glyph(), Glyph::Image);
    EXPECT_EQ(need<KitButton>(&form, "feedbackSend")->glyph(), Glyph::Send);
  }
  AdminFeedbackScreen screen(services(files, loader));
  ASSERT_TRUE(waitUntil([&] { return screen.model() && screen.model()->rowCount() == 2; }));
  // With no push support here, the push button shows the empty bell glyph.
  EXPECT_EQ(need<KitIconButton>(&screen, "feedbackPush")->glyph(), Glyph::NotificationsNone)
      << "no push on this platform: the empty bell";
  // The model counts even a foreign address as an image, so the image buttons exist although the
  // picture is never loaded.
  db().doc("platform_feedback/newer").update({{"imageUrl", QString("https://evil.com/a.png")}});
  ASSERT_TRUE(waitUntil([&] { return screen.model()->item(0).hasImage(); }));
  FeedbackDetailDialog* dialog = screen.openDetail(0);
  ASSERT_NE(dialog, nullptr);
  const std::pair<const char*, Glyph> buttons[] = {{"detailFullscreen", Glyph::ZoomIn},
                                                   {"detailOpen", Glyph::Download},
                                                   {"detailDelete", Glyph::Delete},
                                                   {"detailRead", Glyph::MarkEmailRead}};
  for (const auto& [name, glyph] : buttons) {
    SCOPED_TRACE(name);
    auto* button = need<KitButton>(dialog, name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->glyph(), glyph);
  }
  dialog->reject();
  // Closing the dialog lets the read mark land; reopened, the read button's glyph switches to
  // mark-unread.
  ASSERT_TRUE(waitUntil([&] { return screen.model()->item(0).read; }));
  dialog = screen.openDetail(0);
  EXPECT_EQ(need<KitButton>(dialog, "detailRead")->glyph(), Glyph::MarkEmailUnread);
  dialog->reject();
}

TEST_F(InboxScreenTest, ForeignImageAddressesAreNeverLoadedOrOpened) {
  LocalFileService files(auth(), db(), dir.path(), app->config());
  LogoImageLoader loader(dir.path());
  AdminFeedbackScreen screen(services(files, loader));
  ASSERT_TRUE(waitUntil([&] { return screen.model() && screen.model()->rowCount() == 2; }));
  // Each address outside the allowed media location is stored in turn. The dialog must show the
  // load-failure text, disable open and fullscreen, and open nothing even when openInBrowser is
  // called directly.
  for (const QString& url : {QString("file:///etc/passwd"), QString("data:image/png;base64,AAAA"),
                             QString("http://169.254.169.254/upload-feedback/x"), QString("https://evil.com/a.png")}) {
    db().doc("platform_feedback/newer").update({{"imageUrl", url}});
    ASSERT_TRUE(waitUntil([&] { return screen.model()->item(0).imageUrl == url; }));
    FeedbackDetailDialog* dialog = screen.openDetail(0);
    drainEvents();
    EXPECT_EQ(need<QLabel>(dialog, "detailImage")->text(), "Görsel yüklenemedi");
    EXPECT_FALSE(need<KitButton>(dialog, "detailOpen")->isEnabled());
    EXPECT_FALSE(need<KitButton>(dialog, "detailFullscreen")->isEnabled());
    // Called directly, going round the disabled button; the launcher list must still stay empty.
    dialog->openInBrowser();
    dialog->reject();
  }
  EXPECT_TRUE(launcher.opened.isEmpty());
}

TEST_F(InboxScreenTest, AFailedMediaDeleteKeepsTheAddressAndASuccessfulOneRemovesIt) {
  LocalHttpServer server;
  int status = 500;
  // GETs get a real PNG so the picture loads and enables the buttons; every other method gets the
  // current status, first 500 and then 404.
  server.respond = [&](const LocalHttpServer::Request& r) {
    if (r.method == "GET") return smallPngReply();
    return LocalHttpServer::Reply{status, ""};
  };
  http::HttpFileService files(server.baseUrl(), 60000);
  LogoImageLoader loader(dir.path(), server.baseUrl());
  const QString url = server.url("/upload-feedback/newer/a.png").toString();
  db().doc("platform_feedback/newer").update({{"imageUrl", url}});
  AdminFeedbackScreen screen(services(files, loader));
  // The detail is a dialog in the window: shown, so that it shows.
  screen.resize(1280, 800);
  screen.show();
  ASSERT_TRUE(waitUntil([&] { return screen.model() && screen.model()->rowCount() == 2; }));

  FeedbackDetailDialog* dialog = screen.openDetail(0);
  // A QPointer because a successful delete may close and destroy the dialog; the last wait checks
  // the guard before it touches the dialog.
  QPointer<FeedbackDetailDialog> guard(dialog);
  // Shown (its card comes in on the next frames) and its picture in.
  ASSERT_TRUE(
      waitUntil([&] { return dialog->isVisible() && need<KitButton>(dialog, "detailFullscreen")->isEnabled(); }));
  dialog->openInBrowser();
  // The allowed address reaches the launcher unchanged.
  EXPECT_EQ(launcher.opened, QList<QUrl>{QUrl(url)});

  // With true the delete starts at once, without the question used in the next test; deleting is
  // true until the request completes.
  dialog->deleteMedia(true);
  EXPECT_TRUE(dialog->isDeleting());
  ASSERT_TRUE(waitUntil([&] { return !dialog->isDeleting(); }));
  // After a 500 the address is kept, the error appears under the Medya silinemedi prefix, the
  // delete button is enabled again and the dialog stays open.
  EXPECT_EQ(db().doc("platform_feedback/newer").get().getString("imageUrl"), url);
  auto* error = need<QLabel>(dialog, "detailDeleteError");
  EXPECT_TRUE(error->text().startsWith("Medya silinemedi: ")) << error->text().toStdString();
  EXPECT_TRUE(need<KitButton>(dialog, "detailDelete")->isEnabled());
  EXPECT_TRUE(dialog->isVisible());

  status = 404;  // already gone counts as removed
  dialog->deleteMedia(true);
  // After the 404 the dialog closes, the imageUrl field is removed, and the DELETE carried a
  // bearer token.
  ASSERT_TRUE(waitUntil([&] { return !guard || !guard->isVisible(); }));
  EXPECT_FALSE(db().doc("platform_feedback/newer").get().contains("imageUrl"));
  EXPECT_EQ(server.requests.last().method, "DELETE");
  EXPECT_TRUE(server.requests.last().headers.value("authorization").startsWith("Bearer "));
}

// "Medyayı Sil" asks in the window, over the detail dialog; what the lock runs closes the
// question with the dialog and deletes nothing. Answered, the question deletes.
TEST_F(InboxScreenTest, TheMediaDeleteQuestionIsInWindowAndTheLockClosesItUnanswered) {
  LocalHttpServer server;
  server.respond = [&](const LocalHttpServer::Request& r) {
    if (r.method == "GET") return smallPngReply();
    // Every method other than GET gets 404, which counts as removed, so answering Sil is enough to
    // delete.
    return LocalHttpServer::Reply{404, ""};
  };
  http::HttpFileService files(server.baseUrl(), 60000);
  LogoImageLoader loader(dir.path(), server.baseUrl());
  const QString url = server.url("/upload-feedback/newer/a.png").toString();
  db().doc("platform_feedback/newer").update({{"imageUrl", url}});
  AdminFeedbackScreen screen(services(files, loader));
  // The detail is a dialog in the window: shown, so that it shows.
  screen.resize(1280, 800);
  screen.show();
  ASSERT_TRUE(waitUntil([&] { return screen.model() && screen.model()->rowCount() == 2; }));

  QPointer<FeedbackDetailDialog> dialog(screen.openDetail(0));
  // Shown (its card comes in on the next frames) and its picture in.
  ASSERT_TRUE(
      waitUntil([&] { return dialog->isVisible() && need<KitButton>(dialog, "detailFullscreen")->isEnabled(); }));
  // The top-level widgets are recorded here so the loop below can show that the question opened no
  // new visible window.
  const QWidgetList windowsBefore = QApplication::topLevelWidgets();
  dialog->deleteMedia();
  OverlayDialog* question = zentrova::testing::topDialogOf(dialog);
  ASSERT_NE(question, nullptr) << "the question is a dialog of the window";
  EXPECT_EQ(static_cast<DialogBody*>(question->content())->titleLabel()->text(), "Medyayı Sil");
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_TRUE(windowsBefore.contains(w) || !w->isVisible()) << "no window of its own";
  // Asking alone starts nothing.
  EXPECT_FALSE(dialog->isDeleting());

  // Guards on both dialogs, since closing the overlays may destroy them.
  QPointer<OverlayDialog> asked(question);
  closeShellOverlays(screen.window());  // the lock, a sign-out, a business change
  ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
  ASSERT_TRUE(waitUntil([&] { return !asked || !asked->isVisible(); }));
  EXPECT_EQ(db().doc("platform_feedback/newer").get().getString("imageUrl"), url);
  // No DELETE was sent, and the address survives.
  for (const auto& r : server.requests) EXPECT_NE(r.method, "DELETE");

  dialog = screen.openDetail(0);
  // Shown (its card comes in on the next frames) and its picture in.
  ASSERT_TRUE(
      waitUntil([&] { return dialog->isVisible() && need<KitButton>(dialog, "detailFullscreen")->isEnabled(); }));
  dialog->deleteMedia();
  // Clicking the question's Sil action runs the delete; the 404 reply removes the field and closes
  // the detail.
  ASSERT_TRUE(zentrova::testing::clickTopDialogAction(dialog, "Sil"));
  ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
  EXPECT_FALSE(db().doc("platform_feedback/newer").get().contains("imageUrl"));
  EXPECT_EQ(server.requests.last().method, "DELETE");
}

}  // namespace

// The detail's muted texts and the box that stands in for the picture take the colours of the
// theme switched to while the detail is open, and back.
TEST_F(InboxScreenTest, AnOpenDetailFollowsALiveThemeSwitch) {
  const zentrova::testing::LiveTheme live;
  // Starting from Light fixes the first state, so the first step of the loop below compares
  // against a known theme.
  live.apply(theme::Brightness::Light);
  LocalFileService files(auth(), db(), dir.path(), app->config());
  LogoImageLoader loader(dir.path());
  // An address the dialog never loads: the stand-in box stays.
  db().doc("platform_feedback/newer").update({{"imageUrl", QString("https://evil.com/a.png")}});
  AdminFeedbackScreen screen(services(files, loader));
  screen.resize(1280, 800);
  screen.show();
  ASSERT_TRUE(waitUntil([&] { return screen.model() && screen.model()->rowCount() == 2; }));
  ASSERT_TRUE(waitUntil([&] { return !screen.model()->item(0).imageUrl.isEmpty(); }));
  QPointer<FeedbackDetailDialog> dialog(screen.openDetail(0));
  ASSERT_TRUE(dialog);
  drainEvents();
  auto* email = need<QLabel>(dialog, "detailEmail");
  auto* date = need<QLabel>(dialog, "detailDate");
  auto* image = need<QLabel>(dialog, "detailImage");
  ASSERT_TRUE(email && date && image);
  // Inside the box, clear of its rounded corners and of its text.
  auto ground = [](QWidget* w) { return w->grab().toImage().pixelColor(20, w->height() / 2); };
  QColor lightDate;
  // The order Light, Dark, Light shows the switch works both ways. Each step checks that the
  // labels' stylesheets name the current theme's colours and that the box's pixels match
  // neutralFill.
  for (const theme::Brightness b : {theme::Brightness::Light, theme::Brightness::Dark, theme::Brightness::Light}) {
    SCOPED_TRACE(b == theme::Brightness::Dark ? "dark" : "light");
    live.apply(b);
    // The colours are read from the screen after each switch, so every step compares against what
    // the theme in force gives.
    const kit::KitColors c = kit::colorsOf(&screen);
    EXPECT_EQ(c.dark, b == theme::Brightness::Dark);
    EXPECT_TRUE(email->styleSheet().contains(c.neutralText.name())) << email->styleSheet().toStdString();
    EXPECT_TRUE(date->styleSheet().contains(c.hintText.name())) << date->styleSheet().toStdString();
    EXPECT_EQ(ground(image), c.neutralFill);
    if (b == theme::Brightness::Dark) {
      EXPECT_NE(c.hintText, lightDate);
    }
    // lightDate holds the previous step's hint colour, so on the dark step it is the light one and
    // must differ.
    lightDate = c.hintText;
  }
  dialog->reject();
}
