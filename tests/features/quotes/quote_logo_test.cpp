/*
 * Checks which logo addresses a quotation PDF may fetch and embed, and how fetched bytes become a
 * PNG. The fixture puts a PNG inside the logo store under the data folder, a copy outside it, and
 * a symbolic link in the store that points to that copy. It also runs two local HTTP servers: the
 * file service, whose scripted replies cover redirects, wrong types, an oversized body, a missing
 * file and a stalled reply, and a second server that no case may reach. imagesWith builds the
 * sample quotation asynchronously and counts its embedded images, while each server's request log
 * shows whether an address was actually asked. The last two tests call logoOrigin and logoPng
 * directly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>

#include "core/data/settings/local_file_service.h"
#include "core/services/logo_source.h"
#include "features/quotes/pdf/quote_pdf.h"
#include "features/quotes/quote_pdf_fixture.h"
#include "platform/http/http_client.h"
#include "support/local_http_server.h"
#include "support/pdf_text.h"
#include "support/test_support.h"

using namespace zentrova;
using zentrova::testing::LocalHttpServer;
using zentrova::testing::PdfText;
using zentrova::testing::waitUntil;

namespace {

// Creates missing parent folders first, so files deep inside the store can be written into a fresh
// temporary folder. ASSERT_TRUE in a void helper returns only from this helper, so a failed open
// is recorded but the caller carries on.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class QuoteLogoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    png = zentrova::testing::encoded(zentrova::testing::sampleLogoImage());
    dataDir = dir.file("data");
    // The stored logo sits one subfolder below the store root; the ".." and link cases later start
    // from this same subfolder.
    storeFile = LocalFileService::logoStoreDir(dataDir) + "/123456/logo-1.png";
    writeFile(storeFile, png);
    writeFile(dir.file("outside.png"), png);
    // link.png is inside the store by path but resolves to outside.png, so only a check of the
    // resolved target can refuse it; the refused-address test expects no image from it.
    QFile::link(dir.file("outside.png"), LocalFileService::logoStoreDir(dataDir) + "/123456/link.png");

    // Every path not matched below gets a 200 reply with the sample PNG, so /files/logo.png needs
    // no branch of its own. The paths are distinct, so at most one branch changes the reply.
    service.respond = [this](const LocalHttpServer::Request& r) {
      LocalHttpServer::Reply reply{200, png, "image/png"};
      // The Location is relative and stays under /files, which is why the allowed redirect case
      // counts two requests: the redirect and its target.
      if (r.path == "/files/redirect-in") reply = {302, {}, "text/plain", false, {{"Location", "/files/logo.png"}}};
      // Points at the other server with the host rewritten to localhost, so both host and port
      // differ from the service; the service is asked once and the other server never.
      if (r.path == "/files/redirect-out")
        reply = {302, {}, "text/plain", false, {{"Location", other.url("/x.png").toString().replace("127.0.0.1", "localhost").toUtf8()}}};
      if (r.path == "/files/text") reply = {200, "merhaba", "text/plain"};
      // A valid PNG followed by 10 MiB of zero bytes: the image itself would decode, so a missing
      // logo here can only come from the body's size.
      if (r.path == "/files/big") reply = {200, png + QByteArray(10 * 1024 * 1024, '\0'), "image/png"};
      if (r.path == "/files/vector")
        reply = {200, R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>)",
                 "image/svg+xml"};
      if (r.path == "/files/missing") reply = {404, "yok", "text/plain"};
      // Keeps the request open without answering; only the timeout test uses this path.
      if (r.path == "/files/stall") reply.hang = true;
      return reply;
    };
    // The other server answers any path with a valid image, so a missing logo for its address can
    // only mean the address was refused, and its empty request log proves it was never contacted.
    other.respond = [this](const LocalHttpServer::Request&) { return LocalHttpServer::Reply{200, png, "image/png"}; };
    // The allowed sources: the local store under dataDir and the service's /files prefix.
    sources = {dataDir, service.baseUrl() + "/files"};
  }

  QString served(const QString& path) const { return service.url(path).toString(); }

  // Builds the sample quotation's PDF with `logoUrl` and reports how many images it holds.
  int imagesWith(const std::optional<QString>& logoUrl, bool showLogo = true) {
    BusinessProfile profile = zentrova::testing::quoteProfile();
    profile.logoUrl = logoUrl;
    Quotation quote = zentrova::testing::sampleQuote();
    quote.showLogo = showLogo;
    std::optional<QuotePdfResult> result;
    // The callback fills result; the next line checks it has not run during the call itself, so
    // results always arrive through the event loop.
    buildQuotePdf(profile, quote, sources, client, &context, [&](const QuotePdfResult& r) { result = r; });
    EXPECT_FALSE(result.has_value()) << "never inside the call";
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 30000));
    // Returns -1 on a failed or missing build, so a caller's EXPECT_EQ against 0 or 1 also fails
    // instead of passing by accident.
    if (!result || !result->ok()) {
      ADD_FAILURE() << (result ? result->error.toStdString() : "no answer");
      return -1;
    }
    const PdfText pdf(result->pdf);
    // A refused logo still has to yield a complete document, so the title is checked before
    // counting images.
    EXPECT_TRUE(pdf.text(1).contains(QStringLiteral("TEKLİF")));
    return pdf.imageCount();
  }

  zentrova::testing::TempDir dir;
  QByteArray png;
  QString dataDir, storeFile;
  LocalHttpServer service, other;
  LogoSources sources;
  http::Client client;
  QObject context;
};

// Three allowed routes, each embedding exactly one image. The expected request counts are 0 for
// the store file, which is read from disk, 1 for a direct service address, and 2 for the redirect.
TEST_F(QuoteLogoTest, AllowedLogosAreEmbeddedOnce) {
  const struct {
    const char* name;
    QString url;
    int requests;
  } cases[] = {
      {"the local store", QUrl::fromLocalFile(storeFile).toString(), 0},
      {"the file service", served("/files/logo.png"), 1},
      {"a redirect under the same prefix", served("/files/redirect-in"), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The servers live for the whole test, so each case clears the log before counting its own
    // requests.
    service.requests.clear();
    EXPECT_EQ(imagesWith(c.url), 1);
    EXPECT_EQ(service.requests.size(), c.requests);
  }
}

// Every case still gets a PDF, only without the logo. Addresses refused by their form cost no
// request at all; addresses that pass but deliver a bad answer cost exactly one.
TEST_F(QuoteLogoTest, AnythingElseGivesNoLogoAndRefusedAddressesAreNeverAsked) {
  const QString store = LocalFileService::logoStoreDir(dataDir);
  const struct {
    const char* name;
    QString url;
    int serviceRequests;  // the allowed service; the other server is never asked
  } cases[] = {
      {"a file outside the store", QUrl::fromLocalFile(dir.file("outside.png")).toString(), 0},
      {"a file reached with ..", "file://" + store + "/123456/../../../outside.png", 0},
      {"a link out of the store", QUrl::fromLocalFile(store + "/123456/link.png").toString(), 0},
      {"a missing stored file", QUrl::fromLocalFile(store + "/123456/none.png").toString(), 0},
      {"a plain path", storeFile, 0},
      {"another port", other.url("/x.png").toString(), 0},
      {"a data address", "data:image/png;base64," + QString::fromLatin1(png.toBase64()), 0},
      {"out of the prefix with ..", served("/files/../x.png"), 0},
      {"out of the prefix with encoded dots", served("/files/%2e%2e/x.png"), 0},
      {"a neighbouring prefix", served("/filesx/logo.png"), 0},
      {"a redirect to another host", served("/files/redirect-out"), 1},
      {"not an image", served("/files/text"), 1},
      {"a vector image", served("/files/vector"), 1},
      {"a 10 MB body", served("/files/big"), 1},
      {"not found", served("/files/missing"), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.requests.clear();
    EXPECT_EQ(imagesWith(c.url), 0);
    EXPECT_EQ(service.requests.size(), c.serviceRequests);
    EXPECT_EQ(other.requests.size(), 0);
  }
}

// Hiding the logo, an empty address and no address all give zero images and no request, even
// though the first address would otherwise be allowed.
TEST_F(QuoteLogoTest, NoLogoIsAskedForWhenNoneIsShown) {
  EXPECT_EQ(imagesWith(served("/files/logo.png"), false), 0);
  EXPECT_EQ(imagesWith(QString()), 0);
  EXPECT_EQ(imagesWith(std::nullopt), 0);
  EXPECT_TRUE(service.requests.isEmpty());
}

// fetchLogoBytes is started before imagesWith, and both wait on the same stalled path at the same
// time. The standalone callback's timestamp therefore measures the timeout bound, while the build
// shows that the document still arrives without the logo.
TEST_F(QuoteLogoTest, AStallingServerCostsAtMostTheWait) {
  // A read on its own and a whole build, side by side: the read gives up at the bound (a
  // loaded machine may answer a little late) and the document comes without the logo.
  std::optional<std::optional<QByteArray>> answer;
  qint64 answeredAfter = -1;
  QElapsedTimer clock;
  clock.start();
  // A failed or abandoned read reaches the callback as an empty optional; answer wraps it once
  // more so that "no call yet" can be told apart from "call with nothing".
  fetchLogoBytes(served("/files/stall"), sources, client, &context, [&](std::optional<QByteArray> b) {
    answer = b;
    answeredAfter = clock.elapsed();
  });
  EXPECT_EQ(imagesWith(served("/files/stall")), 0);
  // Allows 10 s beyond the bound before giving up, so a slow machine only delays the test instead
  // of failing it.
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, kLogoTimeoutMs + 10000));
  EXPECT_FALSE(answer->has_value());
  // The answer must come no earlier than nine tenths of kLogoTimeoutMs and before kLogoTimeoutMs
  // plus 4 s.
  EXPECT_GE(answeredAfter, kLogoTimeoutMs * 9 / 10) << "timers may fire a little early";
  EXPECT_LT(answeredAfter, kLogoTimeoutMs + 4000);
}

// Allowed: a matching scheme and host in any letter case, a query string, and the prefix itself.
// Refused: a different scheme, a missing port (which means the default, not 8080), a longer host,
// another or extended path segment, dot segments, an encoded slash, a backslash, and non-HTTP or
// empty addresses.
TEST(QuoteLogoOriginTest, OnlyTheFileServicesOwnAddresses) {
  // The empty store root leaves only the service prefix to match against.
  const LogoSources sources{QString(), "http://files.example:8080/api/v1"};
  const struct {
    QString url;
    LogoOrigin expected;
  } cases[] = {
      {"http://files.example:8080/api/v1/logos/a.png", LogoOrigin::fileService},
      {"HTTP://FILES.example:8080/api/v1/logos/a.png?v=2", LogoOrigin::fileService},
      {"http://files.example:8080/api/v1", LogoOrigin::fileService},
      {"https://files.example:8080/api/v1/logos/a.png", LogoOrigin::refused},
      {"http://files.example/api/v1/logos/a.png", LogoOrigin::refused},
      {"http://files.example.evil:8080/api/v1/a.png", LogoOrigin::refused},
      {"http://files.example:8080/api/v2/a.png", LogoOrigin::refused},
      {"http://files.example:8080/api/v1x/a.png", LogoOrigin::refused},
      {"http://files.example:8080/api/v1/./a.png", LogoOrigin::refused},
      {"http://files.example:8080/api/v1/..%2f..%2fadmin", LogoOrigin::refused},
      {"http://files.example:8080/api/v1/..\\admin", LogoOrigin::refused},
      {"file:///etc/passwd", LogoOrigin::refused},
      {"ftp://files.example:8080/api/v1/a.png", LogoOrigin::refused},
      {"", LogoOrigin::refused},
  };
  for (const auto& c : cases) EXPECT_EQ(logoOrigin(c.url, sources), c.expected) << c.url.toStdString();
  // Default ports are the same port written or not; nothing is allowed without a service.
  EXPECT_EQ(logoOrigin("https://f.example:443/x/a.png", {QString(), "https://f.example/x"}), LogoOrigin::fileService);
  // With no sources at all, even a well-formed HTTPS address is refused.
  EXPECT_EQ(logoOrigin("https://f.example/x/a.png", {}), LogoOrigin::refused);
}

// PNG, JPEG and BMP versions of a 1200 px square all come back as PNG data scaled to kLogoMaxSide
// on each side. GIF-looking text and empty input give nothing.
TEST(QuoteLogoPngTest, TheFirstFrameOfARasterImageBecomesABoundedPng) {
  const QImage big = zentrova::testing::sampleLogoImage(1200);
  for (const char* format : {"PNG", "JPEG", "BMP"}) {
    SCOPED_TRACE(format);
    const std::optional<QByteArray> out = logoPng(zentrova::testing::encoded(big, format));
    ASSERT_TRUE(out.has_value());
    // Tests for the PNG signature bytes instead of trusting the decoder's guess of the format.
    EXPECT_TRUE(out->startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(*out).size(), QSize(kLogoMaxSide, kLogoMaxSide));
  }
  EXPECT_FALSE(logoPng("GIF89a not really").has_value());
  EXPECT_FALSE(logoPng({}).has_value());
  // A header that claims a frame too large to decode.
  QByteArray huge = zentrova::testing::encoded(QImage(1, 1, QImage::Format_RGB32), "BMP");
  const qint32 side = 20000;
  huge.replace(18, 4, reinterpret_cast<const char*>(&side), 4);
  huge.replace(22, 4, reinterpret_cast<const char*>(&side), 4);
  EXPECT_FALSE(logoPng(huge).has_value());
}

}  // namespace
