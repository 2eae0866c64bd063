/*
 * Checks the shared barcode catalog and the online barcode lookup. The catalog tests write raw
 * entries under "barcodeCatalog/<code>" in the ledger fixture's database and check that lookup
 * trims text, treats unusable entries and codes as none, and that contribute merges fields by its
 * overwrite rules. The lookup tests run a local HTTP server behind two base addresses; the second
 * is asked only when the first gives no usable product, and each answer arrives later through a
 * callback tied to a context object. The last test feeds crafted replies straight to the reply
 * parser and checks that names are bounded and cleaned.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>

#include "core/text/plain_text.h"
#include "features/customers/ledger_fixture.h"
#include "features/products/data/barcode_catalog_repository.h"
#include "features/products/data/barcode_lookup_service.h"
#include "local_http_server.h"

using namespace zentrova;
using namespace zentrova::docstore;
using zentrova::testing::LocalHttpServer;

namespace {

class BarcodeCatalogTest : public zentrova::testing::LedgerFixture {
 protected:
  BarcodeCatalogRepository catalog{*db};
  // Raw access to an entry, bypassing the repository's checks.
  DocumentReference entry(const QString& code) { return db->doc("barcodeCatalog/" + code); }
};

TEST_F(BarcodeCatalogTest, LookupTrimsAndTreatsBlankOrDamagedEntriesAsNone) {
  entry("1").set({{"name", "  Süt  "}, {"unit", " lt "}, {"imageUrl", "http://x"}, {"source", "user"}});
  entry("2").set({{"name", "   "}});
  entry("3").set({{"name", 42}});
  entry("4").set({{"unit", "adet"}});
  // Name and unit come back trimmed; imageUrl and source are not part of the looked-up entry.
  EXPECT_EQ(catalog.lookup("1"), (BarcodeCatalogEntry{"Süt", QString("lt"), std::nullopt}));
  // A blank name, a non-string name, no name and an absent document all give none.
  for (const char* code : {"2", "3", "4", "5"}) EXPECT_FALSE(catalog.lookup(code)) << code;
}

TEST_F(BarcodeCatalogTest, ContributionMergesOnlyWhatItMay) {
  catalog.contribute("869", "Çay", "openfoodfacts", std::nullopt, QString("http://img/1.jpg"));
  // Without overwrite, a contribution to an existing code leaves it as it is.
  catalog.contribute("869", "Başka", "user");  // without overwrite: the entry stays
  EXPECT_EQ(entry("869").get().getString("name"), "Çay");

  clock->advanceSecs(10);
  // With overwrite, empty category and unit strings are not written, an unset image keeps the
  // stored one, and updatedAt takes the clock's time after the 10 s advance.
  catalog.contribute("869", "Rize Çayı", "user", QString(""), std::nullopt, /*overwrite=*/true, QString(""));
  const DocumentSnapshot doc = entry("869").get();
  EXPECT_EQ(doc.getString("name"), "Rize Çayı");
  EXPECT_EQ(doc.getString("source"), "user");
  EXPECT_EQ(doc.getString("imageUrl"), "http://img/1.jpg");  // kept: none given
  EXPECT_FALSE(doc.contains("unit"));                        // empty unit and category are not written
  EXPECT_FALSE(doc.contains("category"));
  EXPECT_EQ(doc.getTimestamp("updatedAt")->micros, clock->nowMicros());

  catalog.contribute("870", "Un", "user", QString("Gıda"), std::nullopt, true, QString("kg"));
  EXPECT_EQ(catalog.lookup("870"), (BarcodeCatalogEntry{"Un", QString("kg"), QString("Gıda")}));
}

TEST_F(BarcodeCatalogTest, CodesThatCannotNameADocumentMissWithoutAnyWrite) {
  // Path separators, dot names, the empty string, control characters and invisible formatting
  // characters are all refused as codes.
  for (const QString& code : {QString("a/b"), QString(".."), QString("."), QString(""), QString("12\n34"),
                              QString("12") + QChar(0x7f), QString("x") + QChar(0x200b) + QChar(0x200e)}) {
    SCOPED_TRACE(code.toStdString());
    EXPECT_FALSE(isLookupBarcode(code));
    catalog.contribute(code, "X", "user", std::nullopt, std::nullopt, true);
    EXPECT_FALSE(catalog.lookup(code));
  }
  EXPECT_TRUE(db->collection("barcodeCatalog").get().empty());
  EXPECT_TRUE(isLookupBarcode("8690000000001"));
  // Spaces and "?#" are allowed; they are percent-encoded in the request instead.
  EXPECT_TRUE(isLookupBarcode("ABC 12?#"));
}

TEST(SuggestedProductName, BrandAndQuantityJoinUnlessAlreadyThere) {
  struct Case {
    const char* name;
    std::optional<QString> brands, quantity;
    const char* expected;
  };
  // The first listed brand is prepended unless the name already holds it in any letter case, and a
  // non-empty quantity is appended in parentheses unless already there; a blank first brand adds
  // nothing, even when a second brand follows.
  const std::vector<Case> cases = {
      {"Süzme Peynir", QString("Yayla, Ova"), QString("500 g"), "Yayla Süzme Peynir (500 g)"},
      {"Yayla Süt 1 L", QString("Yayla, Ova"), QString("1 l"), "Yayla Süt 1 L"},
      {"yayla çikolata", QString("Yayla"), std::nullopt, "yayla çikolata"},
      {"Makarna", QString(" , Ova"), QString(""), "Makarna"},
      {"Makarna", std::nullopt, QString("1 kg"), "Makarna (1 kg)"},
  };
  for (const auto& c : cases) EXPECT_EQ(suggestedProductName(c.name, c.brands, c.quantity), c.expected) << c.name;
}

class BarcodeLookupTest : public ::testing::Test {
 protected:
  LocalHttpServer server;
  QObject context;

  // Local answers come long before this, however loaded the machine.
  BarcodeLookupService service(int timeoutMs = 30000) {
    return BarcodeLookupService({server.baseUrl() + "/off", server.baseUrl() + "/opf/"}, timeoutMs);
  }
  // Runs one lookup to its answer.
  std::optional<BarcodeProductInfo> lookup(BarcodeLookupService& s, const QString& code) {
    bool answered = false;
    std::optional<BarcodeProductInfo> result;
    s.lookup(code, &context, [&](const std::optional<BarcodeProductInfo>& info) {
      EXPECT_FALSE(answered) << "answered twice";
      answered = true;
      result = info;
    });
    EXPECT_FALSE(answered) << "answered inside the call";
    EXPECT_TRUE(zentrova::testing::waitUntil([&] { return answered; }));
    return result;
  }
};

// Wraps the fields in a reply with numeric status 1 and a product object.
QByteArray product(const char* fields) {
  return QByteArray("{\"status\":1,\"product\":{") + fields + "}}";
}

TEST_F(BarcodeLookupTest, AsksTheSecondDatabaseOnlyWhenTheFirstHasNoAnswer) {
  using Reply = LocalHttpServer::Reply;
  // Ten minutes of delay, far past either time-out used.
  constexpr int kNever = 10 * 60 * 1000;
  const Reply opfHit{200, product(R"("product_name":"Vida","brands":"Demir","image_url":"http://i/v.jpg")")};
  struct Case {
    const char* name;
    Reply off;
    std::optional<BarcodeProductInfo> expected;
    int requests;
  };
  // The second source's answer, with its brand prepended to the name.
  const std::optional<BarcodeProductInfo> fromOpf =
      BarcodeProductInfo{"Demir Vida", QString("http://i/v.jpg"), "openproductsfacts"};
  const std::vector<Case> cases = {
      {"first answers",
       {200,
        product(
            R"("product_name":"Süzme Peynir","brands":"Yayla, Ova","quantity":"500 g","image_front_url":" ","image_url":"http://i/p.jpg")")},
       BarcodeProductInfo{"Yayla Süzme Peynir (500 g)", QString("http://i/p.jpg"), "openfoodfacts"},
       1},
      {"no such product", {200, R"({"status":0,"status_verbose":"product not found"})"}, fromOpf, 2},
      {"empty name", {200, product(R"("product_name":"  ")")}, fromOpf, 2},
      {"name of another type", {200, product(R"("product_name":5)")}, fromOpf, 2},
      {"status as text", {200, R"({"status":"1","product":{"product_name":"X"}})"}, fromOpf, 2},
      {"not 200", {503, product(R"("product_name":"X")")}, fromOpf, 2},
      {"not JSON", {200, "<html>"}, fromOpf, 2},
      {"over a megabyte",
       {200, product((R"("product_name":"Dev","brands":")" + std::string(1100 * 1024, 'x') + "\"").c_str())},
       fromOpf,
       2},
      {"dropped connection", {200, {}, 0, true}, fromOpf, -1},  // the network layer may retry it once
      {"slower than the time-out", {200, product(R"("product_name":"Geç")"), kNever}, fromOpf, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalHttpServer fresh;
    fresh.on("/off/api/v2/product/8690000000001.json", c.off);
    fresh.on("/opf/api/v2/product/8690000000001.json", opfHit);
    // Only the answer that never comes waits for the time-out.
    BarcodeLookupService s({fresh.baseUrl() + "/off", fresh.baseUrl() + "/opf/"}, c.off.delayMs == kNever ? 1000 : 30000);
    bool answered = false;
    std::optional<BarcodeProductInfo> result;
    // The code carries surrounding blanks; the request path uses it trimmed.
    s.lookup(" 8690000000001 ", &context, [&](const std::optional<BarcodeProductInfo>& info) {
      answered = true;
      result = info;
    });
    ASSERT_TRUE(zentrova::testing::waitUntil([&] { return answered; }));
    EXPECT_EQ(result, c.expected);
    // A negative count skips the check, for the dropped connection the network layer may retry.
    if (c.requests >= 0) {
      EXPECT_EQ(fresh.requests().size(), c.requests);
    }
    if (c.requests != 1) {
      // The second base ends in "/", yet the path is still joined with a single slash.
      EXPECT_TRUE(fresh.requests().last().target.startsWith("/opf/api/v2/product/8690000000001.json"));
    }
  }
}

TEST_F(BarcodeLookupTest, SendsTheProductAgentAndFieldsAndEncodesTheCode) {
  // The code is percent-encoded: space as %20, "?" as %3F and "#" as %23.
  server.on("/off/api/v2/product/12%20a%3F%23.json", {200, product(R"("product_name":"Kalem")")});
  BarcodeLookupService s = service();
  EXPECT_EQ(lookup(s, "12 a?#"), (BarcodeProductInfo{"Kalem", std::nullopt, "openfoodfacts"}));
  ASSERT_EQ(server.requests().size(), 1);
  const auto& r = server.requests()[0];
  EXPECT_EQ(r.target,
            "/off/api/v2/product/12%20a%3F%23.json?fields=product_name,brands,quantity,image_front_url,image_url");
  EXPECT_EQ(r.headers.value("user-agent"), "Zentrova-TalloraApp/1.0 (Desktop)");
}

TEST_F(BarcodeLookupTest, BothMissingOrAnUnusableCodeGiveNone) {
  BarcodeLookupService s = service();
  // Neither path is registered on this server, so both sources are asked and the result is none.
  EXPECT_EQ(lookup(s, "404404"), std::nullopt);
  EXPECT_EQ(server.requests().size(), 2);
  for (const QString& code : {QString("   "), QString("a/b"), QString("12\r\nHost: x")}) {
    EXPECT_EQ(lookup(s, code), std::nullopt);
  }
  // Blank, slash and CR/LF codes are refused before any request is made.
  EXPECT_EQ(server.requests().size(), 2);  // no request for those
}

TEST_F(BarcodeLookupTest, NoAnswerReachesAGoneCaller) {
  // The reply is held back 200 ms, giving the caller time to be destroyed first.
  server.on("/off/api/v2/product/1.json", {200, product(R"("product_name":"X")"), 200});
  BarcodeLookupService s = service();
  bool answered = false;
  {
    QObject caller;
    s.lookup("1", &caller, [&](const auto&) { answered = true; });
  }
  zentrova::testing::waitUntil([&] { return server.requests().size() == 1; });
  QTimer::singleShot(400, [] {});
  // Keeps events running for 500 ms, past the 200 ms delay, so a late answer would have arrived.
  zentrova::testing::waitUntil([] { return false; }, 500);
  EXPECT_FALSE(answered);
}

}  // namespace

TEST_F(BarcodeCatalogTest, HostileAnswersAreBoundedPlainLinesBeforeTheyAreOfferedOrShared) {
  const QString huge(900'000, u'Ş');
  struct Case {
    QString productName, brands;
    QString expected;
  };
  const std::vector<Case> cases{
      {QStringLiteral("Süt\u0000\u0007\n1 L"), "", "Süt 1 L"},
      {QStringLiteral("\u202Etxt.exe"), QStringLiteral("Mar\u202Eka"), "Marka txt.exe"},
      {huge, "", QString(200, u'Ş')},
      {"Çay", huge, QString(200, u'Ş').left(200)},
  };
  for (const Case& c : cases) {
    QJsonObject product{{"product_name", c.productName}, {"image_url", QStringLiteral("http://img/a b\n.jpg")}};
    if (!c.brands.isEmpty()) product.insert("brands", c.brands);
    http::Response reply;
    reply.status = 200;
    reply.body = QJsonDocument(QJsonObject{{"status", 1}, {"product", product}}).toJson();
    const auto info = parseBarcodeProductReply(reply, "openfoodfacts");
    ASSERT_TRUE(info);
    EXPECT_LE(info->name.size(), kMaxOutsideNameLength);
    // The exact name is checked only for short inputs; the huge ones are checked only for length.
    if (c.productName.size() < 100 && c.brands.size() < 100) {
      EXPECT_EQ(info->name, c.expected);
    }
    for (const QChar ch : info->name) {
      EXPECT_NE(ch.category(), QChar::Other_Control);
      EXPECT_NE(ch.unicode(), 0x202E);
    }
    // The image address contains a blank and a newline, so it is none.
    EXPECT_FALSE(info->imageUrl);  // an address with blanks in it is none
  }
  // Shared names are bounded whoever contributes them, and read back bounded.
  catalog.contribute("871", huge + QStringLiteral("\u202E"), "user", QStringLiteral("Gı\nda"), std::nullopt, true);
  const auto shared = catalog.lookup("871");
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->name.size(), kMaxOutsideNameLength);
  EXPECT_EQ(shared->category, QStringLiteral("Gı da"));
  entry("872").set({{"name", huge}});  // written before the bounds
  // An entry written raw without bounds is still cut to the limit when read back.
  EXPECT_EQ(catalog.lookup("872")->name.size(), kMaxOutsideNameLength);
}
