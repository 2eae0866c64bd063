/*
 * Tests LogoImageLoader's address rules and fetching against two local HTTP servers and a logo
 * store in a temporary directory. The tests also check printReceipt, which builds a receipt PDF,
 * hands it to a RecordingPrintService and reports a ReceiptActionResult through a callback. The
 * loader answers only after its call returns, keeps loaded logos in memory and gives up after a
 * timeout. printReceipt embeds the logo when it arrives in time and names the document after the
 * title with path characters replaced. It reports cancellation and stays silent when its screen
 * widget is destroyed first.
 */
#include "core/pdf/receipt_actions.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QWidget>

#include "core/data/settings/local_file_service.h"
#include "support/local_http_server.h"
#include "support/pdf_text.h"
#include "support/recording_services.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::LocalHttpServer;
using testing::PdfText;
using testing::RecordingPrintService;
using testing::TempDir;
using testing::waitUntil;

// Tests compare loaded bytes with a fresh call, so the encoding must come out the same each time.
QByteArray png() {
  QImage image(30, 30, QImage::Format_ARGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The title doubles as the printed document's name.
ReceiptData debt() {
  ReceiptData d;
  d.title = QStringLiteral("Veresiye Fişi");
  d.date = QDateTime(QDate(2025, 3, 5), QTime(14, 7));
  d.customerName = QStringLiteral("Ayşe / Yılmaz");
  d.amount = 42;
  d.amountLabel = QStringLiteral("Borç Tutarı");
  return d;
}

class ReceiptActionsTest : public ::testing::Test {
 protected:
  // Local answers come long before the default, however loaded the machine.
  std::optional<QByteArray> load(const QString& url, int timeoutMs = 30000) {
    std::optional<QByteArray> got;
    loader.load(url, nullptr, [&](const QByteArray& b) { got = b; }, timeoutMs);
    // The answer must not arrive synchronously, inside load() itself.
    EXPECT_FALSE(got.has_value()) << "never inside the call";
    // Refused loads still answer, with empty bytes, so the wait ends either way.
    EXPECT_TRUE(waitUntil([&] { return got.has_value(); }));
    return got;
  }

  TempDir dir;
  LocalHttpServer server;
  // A second server that must never receive a request.
  LocalHttpServer other;
  // The file service answers under "/files".
  LogoImageLoader loader{dir.path(), server.baseUrl() + "/files"};
};

TEST_F(ReceiptActionsTest, LogoLoaderTakesTheFileServiceAndOurOwnStoreOnly) {
  server.respond = [this](const LocalHttpServer::Request& r) {
    if (r.path == "/files/logo.png" || r.path == "/other/logo.png") return LocalHttpServer::Reply{200, png(), "image/png"};
    // The fourth field makes the server never finish this reply.
    if (r.path == "/files/hang") return LocalHttpServer::Reply{200, {}, {}, true};
    // A real PNG padded past kLogoMaxBytes.
    if (r.path == "/files/big") return LocalHttpServer::Reply{200, png() + QByteArray(kLogoMaxBytes, '\0'), "image/png"};
    if (r.path == "/files/vector")
      return LocalHttpServer::Reply{
          200, R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>)",
          "image/svg+xml"};
    if (r.path == "/files/redirect-out")
      return LocalHttpServer::Reply{302, {}, "text/plain", false, {{"Location", other.url("/logo.png").toString().toUtf8()}}};
    if (r.path == "/files/redirect-in")
      return LocalHttpServer::Reply{302, {}, "text/plain", false, {{"Location", "/files/logo.png"}}};
    // Any other path gets an HTML page.
    return LocalHttpServer::Reply{200, "<html>not an image</html>", "text/html"};
  };
  other.respond = [](const LocalHttpServer::Request&) { return LocalHttpServer::Reply{200, png(), "image/png"}; };

  // The store is derived from the temporary directory; 123456 holds the owned logo.
  const QString store = LocalFileService::logoStoreDir(dir.path());
  ASSERT_TRUE(QDir().mkpath(store + "/123456"));
  QFile own(store + "/123456/logo.png");
  ASSERT_TRUE(own.open(QIODevice::WriteOnly));
  own.write(png());
  own.close();
  QFile outside(dir.file("other.png"));
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.write(png());
  outside.close();
  // A link inside the store that leads to a file outside it.
  QFile::link(outside.fileName(), store + "/123456/link.png");

  const struct {
    const char* name;
    QString url;
    bool allowed;  // by address alone
    bool loads;
  } cases[] = {
      {"the file service", server.url("/files/logo.png").toString(), true, true},
      {"a redirect under the file service", server.url("/files/redirect-in").toString(), true, true},
      {"the local store", QUrl::fromLocalFile(own.fileName()).toString(), true, true},
      {"another path of the same host", server.url("/other/logo.png").toString(), false, false},
      {"another server", other.url("/logo.png").toString(), false, false},
      {"a redirect to another server", server.url("/files/redirect-out").toString(), true, false},
      {"a page that is no image", server.url("/files/page").toString(), true, false},
      {"a vector image", server.url("/files/vector").toString(), true, false},
      {"more than the size limit", server.url("/files/big").toString(), true, false},
      {"a step out of the prefix", server.url("/files/../other/logo.png").toString(), false, false},
      {"a file outside the store", QUrl::fromLocalFile(outside.fileName()).toString(), false, false},
      {"a file reached with ..", QUrl::fromLocalFile(store + "/123456/../../other.png").toString(), false, false},
      {"a link out of the store", QUrl::fromLocalFile(store + "/123456/link.png").toString(), false, false},
      {"a plain path", own.fileName(), false, false},
      {"the stored form", "files/logos/123456/logo.png", true, true},
      {"a moved store's file URL", QUrl::fromLocalFile("/eski/yer/files/logos/123456/logo.png").toString(), true, true},
      {"the stored form stepping out", "files/logos/123456/../../../other.png", false, false},
      {"the stored form through a link", "files/logos/123456/link.png", false, false},
      {"a relative path outside the store", "other.png", false, false},
      {"ftp", "ftp://127.0.0.1/logo.png", false, false},
      {"javascript", "javascript:1", false, false},
      {"nothing", QString(), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every refused case loads empty bytes; allowed and loads differ where the address passes but
    // the redirect, content type or size does not.
    EXPECT_EQ(load(c.url), c.loads ? png() : QByteArray());
    EXPECT_EQ(loader.isAllowed(QUrl(c.url)), c.allowed);
  }
  // Even the redirect to the other server was never followed.
  EXPECT_TRUE(other.requests.isEmpty()) << "nothing is ever asked of another server";

  // A second load comes from memory.
  const int before = server.requests.size();
  EXPECT_EQ(load(server.url("/files/logo.png").toString()), png());
  // No new request reached the server.
  EXPECT_EQ(server.requests.size(), before);

  QElapsedTimer timer;
  timer.start();
  // The 300 ms timeout, not the server, ends this load.
  EXPECT_EQ(load(server.url("/files/hang").toString(), 300), QByteArray());
  EXPECT_LT(timer.elapsed(), 15000);  // the hang itself never ends
}

TEST_F(ReceiptActionsTest, ThePrintedReceiptCarriesTheLogoUnderASafeName) {
  server.respond = [](const LocalHttpServer::Request&) { return LocalHttpServer::Reply{200, png(), "image/png"}; };
  BusinessProfile profile;
  profile.businessName = QStringLiteral("Dükkan");
  // Under /files, so the address is allowed.
  profile.logoUrl = server.url("/files/logo.png").toString();
  RecordingPrintService printer(dir.file("printed.pdf"));
  std::optional<ReceiptActionResult> result;
  ReceiptData data = debt();
  data.title = QStringLiteral("Fiş: Ayşe/Yılmaz");
  QWidget screen;
  printReceipt(&screen, data, profile, loader, printer, [&](const ReceiptActionResult& r) { result = r; });
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(result->outcome, ShareOutcome::shared) << result->error.toStdString();
  // ":" and "/" each become "_", the space stays and ".pdf" is appended.
  EXPECT_EQ(printer.documentNames, QStringList{"Fiş_ Ayşe_Yılmaz.pdf"});
  QFile printed(dir.file("printed.pdf"));
  ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
  const PdfText pdf(printed.readAll());
  EXPECT_TRUE(pdf.text().contains("Dükkan"));
  // The logo arrived and is the only image.
  EXPECT_EQ(pdf.imageCount(), 1);
}

TEST_F(ReceiptActionsTest, ALogoThatDoesNotArriveInTimeIsLeftOut) {
  server.respond = [](const LocalHttpServer::Request&) { return LocalHttpServer::Reply{200, {}, {}, true}; };
  BusinessProfile profile;
  profile.logoUrl = server.url("/files/slow.png").toString();
  ReceiptOptions options;
  // Short enough that the hanging server makes the logo miss it.
  options.logoTimeoutMs = 300;
  RecordingPrintService printer(dir.file("printed.pdf"));
  std::optional<ReceiptActionResult> result;
  QElapsedTimer timer;
  timer.start();
  QWidget screen;
  printReceipt(&screen, debt(), profile, loader, printer, [&](const ReceiptActionResult& r) { result = r; }, options);
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_LT(timer.elapsed(), 15000);  // the hang itself never ends
  QFile printed(dir.file("printed.pdf"));
  ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
  const PdfText pdf(printed.readAll());
  // The receipt is printed anyway, only without the logo.
  EXPECT_EQ(pdf.imageCount(), 0);
  EXPECT_TRUE(pdf.text().contains("Veresiye Fişi"));
}

TEST_F(ReceiptActionsTest, PrintOpensTheDialogUnderTheDocumentName) {
  RecordingPrintService printer(dir.file("printed.pdf"));
  std::optional<ReceiptActionResult> result;
  QWidget screen;
  // An empty profile has no logo to wait for.
  printReceipt(&screen, debt(), BusinessProfile{}, loader, printer, [&](const ReceiptActionResult& r) { result = r; });
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(result->outcome, ShareOutcome::shared) << result->error.toStdString();
  // The title plus ".pdf", unchanged since it has no characters to replace.
  EXPECT_EQ(printer.documentNames, QStringList{"Veresiye Fişi.pdf"});
  QFile printed(dir.file("printed.pdf"));
  ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
  const PdfText pdf(printed.readAll());
  EXPECT_EQ(pdf.pageCount(), 1);
  EXPECT_TRUE(pdf.text().contains("Borç Tutarı"));
  EXPECT_TRUE(pdf.info().contains("(A4)"));

  // The recording printer now declines, and the result must say cancelled.
  printer.cancel = true;
  result.reset();
  printReceipt(&screen, debt(), BusinessProfile{}, loader, printer, [&](const ReceiptActionResult& r) { result = r; });
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(result->outcome, ShareOutcome::cancelled);

  // A screen that closes before the logo arrives gets no answer.
  bool answered = false;
  {
    QWidget closing;
    // The widget is destroyed at the end of this block, before any of the work completes.
    printReceipt(&closing, debt(), BusinessProfile{}, loader, printer, [&](const ReceiptActionResult&) { answered = true; });
  }
  // Runs any pending work, so a late callback would have set answered.
  testing::drainEvents();
  EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace zentrova
