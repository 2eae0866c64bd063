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
using testing::RecordingShareService;
using testing::TempDir;
using testing::waitUntil;

QByteArray png() {
  QImage image(30, 30, QImage::Format_ARGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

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
  std::optional<QByteArray> load(const QString& url, int timeoutMs = 2000) {
    std::optional<QByteArray> got;
    loader.load(url, nullptr, [&](const QByteArray& b) { got = b; }, timeoutMs);
    EXPECT_FALSE(got.has_value()) << "never inside the call";
    EXPECT_TRUE(waitUntil([&] { return got.has_value(); }, 5000));
    return got;
  }

  TempDir dir;
  LogoImageLoader loader{dir.path()};
  LocalHttpServer server;
};

TEST_F(ReceiptActionsTest, LogoLoaderTakesHttpAndOurOwnStoreOnly) {
  server.respond = [](const LocalHttpServer::Request& r) {
    if (r.path == "/logo.png") return LocalHttpServer::Reply{200, png(), "image/png"};
    if (r.path == "/hang") return LocalHttpServer::Reply{200, {}, {}, true};
    return LocalHttpServer::Reply{200, "<html>not an image</html>", "text/html"};
  };
  EXPECT_EQ(load(server.url("/logo.png").toString()), png());
  EXPECT_EQ(load(server.url("/logo.png").toString()), png());
  EXPECT_EQ(server.requests.size(), 1) << "the second load comes from memory";
  EXPECT_EQ(load(server.url("/page").toString()), QByteArray());

  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(load(server.url("/hang").toString(), 300), QByteArray());
  EXPECT_LT(timer.elapsed(), 3000);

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

  const int before = server.requests.size();
  EXPECT_EQ(load(QUrl::fromLocalFile(own.fileName()).toString()), png());
  for (const QString& refused : {QUrl::fromLocalFile(outside.fileName()).toString(),
                                 QUrl::fromLocalFile(store + "/123456/../../other.png").toString(),
                                 QString("ftp://127.0.0.1/logo.png"), QString("javascript:1"), QString()})
    EXPECT_EQ(load(refused), QByteArray()) << refused.toStdString();
  EXPECT_EQ(server.requests.size(), before);
}

TEST_F(ReceiptActionsTest, ShareBuildsOnAWorkerAndSavesUnderASafeName) {
  server.respond = [](const LocalHttpServer::Request&) { return LocalHttpServer::Reply{200, png(), "image/png"}; };
  BusinessProfile profile;
  profile.businessName = QStringLiteral("Dükkan");
  profile.logoUrl = server.url("/logo.png").toString();
  RecordingShareService share;
  std::optional<ReceiptActionResult> result;
  ReceiptData data = debt();
  data.title = QStringLiteral("Fiş: Ayşe/Yılmaz");
  shareReceiptPdf(nullptr, data, profile, loader, share, [&](const ReceiptActionResult& r) { result = r; });
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 10000));
  EXPECT_EQ(result->outcome, ShareOutcome::shared) << result->error.toStdString();
  ASSERT_EQ(share.files.size(), 1);
  EXPECT_EQ(share.fileNames[0], "Fiş_ Ayşe_Yılmaz.pdf");
  EXPECT_EQ(share.mimeTypes[0], "application/pdf");
  const PdfText pdf(share.files[0]);
  EXPECT_TRUE(pdf.text().contains("Dükkan"));
  EXPECT_EQ(pdf.imageCount(), 1);

  share.outcome = ShareOutcome::cancelled;
  result.reset();
  shareReceiptPdf(nullptr, data, profile, loader, share, [&](const ReceiptActionResult& r) { result = r; });
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 10000));
  EXPECT_EQ(result->outcome, ShareOutcome::cancelled);
}

TEST_F(ReceiptActionsTest, ALogoThatDoesNotArriveInTimeIsLeftOut) {
  server.respond = [](const LocalHttpServer::Request&) { return LocalHttpServer::Reply{200, {}, {}, true}; };
  BusinessProfile profile;
  profile.logoUrl = server.url("/slow.png").toString();
  ReceiptOptions options;
  options.logoTimeoutMs = 300;
  RecordingShareService share;
  std::optional<ReceiptActionResult> result;
  QElapsedTimer timer;
  timer.start();
  shareReceiptPdf(nullptr, debt(), profile, loader, share, [&](const ReceiptActionResult& r) { result = r; }, options);
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 10000));
  EXPECT_LT(timer.elapsed(), 5000);
  ASSERT_EQ(share.files.size(), 1);
  EXPECT_EQ(PdfText(share.files[0]).imageCount(), 0);
  EXPECT_TRUE(PdfText(share.files[0]).text().contains("Veresiye Fişi"));
}

TEST_F(ReceiptActionsTest, PrintOpensTheDialogUnderTheDocumentName) {
  RecordingPrintService printer(dir.file("printed.pdf"));
  std::optional<ReceiptActionResult> result;
  QWidget screen;
  printReceipt(&screen, debt(), BusinessProfile{}, loader, printer, [&](const ReceiptActionResult& r) { result = r; });
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(result->outcome, ShareOutcome::shared) << result->error.toStdString();
  EXPECT_EQ(printer.documentNames, QStringList{"Veresiye Fişi.pdf"});
  QFile printed(dir.file("printed.pdf"));
  ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
  const PdfText pdf(printed.readAll());
  EXPECT_EQ(pdf.pageCount(), 1);
  EXPECT_TRUE(pdf.text().contains("Borç Tutarı"));
  EXPECT_TRUE(pdf.info().contains("(A4)"));

  printer.cancel = true;
  result.reset();
  printReceipt(&screen, debt(), BusinessProfile{}, loader, printer, [&](const ReceiptActionResult& r) { result = r; });
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_EQ(result->outcome, ShareOutcome::cancelled);

  // A screen that closes before the logo arrives gets no answer.
  bool answered = false;
  {
    QWidget closing;
    printReceipt(&closing, debt(), BusinessProfile{}, loader, printer, [&](const ReceiptActionResult&) { answered = true; });
  }
  testing::drainEvents();
  EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace zentrova
