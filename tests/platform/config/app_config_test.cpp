/*
 * Tests how AppConfig is built. load reads the file named by ZENTROVA_CONFIG or falls back to
 * built-in defaults. fromFile parses one JSON file whose keys override those defaults. Any
 * unusable content throws AppConfigError carrying the file path and a problem text. ConfigEnv and
 * the fixture's write helper set up the environment and the files each test needs. Administrator
 * matching and the optional shared server section are checked as well.
 */
#include "platform/config/app_config.h"

#include <gtest/gtest.h>

#include <QFile>
#include <optional>

#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::TempDir;

// Sets or clears $ZENTROVA_CONFIG for one test and restores it afterwards.
class ConfigEnv {
 public:
  // Reads the old value before changing anything. had_ is kept apart from old_ because an unset
  // variable and one set to empty both read as an empty QByteArray.
  explicit ConfigEnv(const std::optional<QString>& value)
      : had_(qEnvironmentVariableIsSet("ZENTROVA_CONFIG")),
        old_(qgetenv("ZENTROVA_CONFIG")) {
    if (value)
      qputenv("ZENTROVA_CONFIG", value->toLocal8Bit());
    else
      qunsetenv("ZENTROVA_CONFIG");
  }
  ~ConfigEnv() {
    if (had_)
      qputenv("ZENTROVA_CONFIG", old_);
    else
      qunsetenv("ZENTROVA_CONFIG");
  }

 private:
  bool had_;
  QByteArray old_;
};

class AppConfigTest : public ::testing::Test {
 protected:
  // Uses EXPECT rather than ASSERT, because ASSERT macros work only in functions returning void.
  // The QFile is closed when it leaves scope, before the caller reads the path.
  QString write(const QByteArray& content, const QString& name = QStringLiteral("config.json")) {
    const QString path = dir_.file(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
  }

  TempDir dir_;
};

TEST_F(AppConfigTest, WithoutTheVariableTheDefaultsApply) {
  const ConfigEnv env(std::nullopt);
  const AppConfig config = AppConfig::load();
  EXPECT_EQ(config.staffEmailDomain, "staff.zentrova.local");
  EXPECT_EQ(config.fileServiceBaseUrl, "");
  EXPECT_EQ(config.openFoodFactsBaseUrl, "https://world.openfoodfacts.org");
  EXPECT_EQ(config.openProductsFactsBaseUrl, "https://world.openproductsfacts.org");
  EXPECT_EQ(config.whatsAppBaseUrl, "https://wa.me");
  EXPECT_EQ(config.mapSearchHost, "www.google.com");
  EXPECT_EQ(config.adminEmail, "");
  EXPECT_EQ(config.passwordHash.opsLimit, 2u);
  EXPECT_EQ(config.passwordHash.memLimit, 67108864u);

  // A variable set to an empty string is expected to act as unset and give the defaults.
  const ConfigEnv empty(QString{});
  EXPECT_EQ(AppConfig::load().whatsAppBaseUrl, "https://wa.me");
}

TEST_F(AppConfigTest, TheFileNamedByTheVariableOverridesWhatItGives) {
  // Unknown keys such as somethingNew and backendOptions must be ignored, not rejected.
  const QString path = write(R"({
    "staffEmailDomain": "personel.magaza.com.tr",
    "fileServiceBaseUrl": "http://127.0.0.1:8080/files/",
    "whatsAppBaseUrl": "https://wa.me/",
    "adminEmail": "Yönetici@Örnek.com",
    "passwordHash": { "opsLimit": 1, "memLimit": 8192 },
    "somethingNew": [1, 2, 3],
    "backendOptions": { "projectId": "x" }
  })");
  const ConfigEnv env(path);
  const AppConfig config = AppConfig::load();
  EXPECT_EQ(config.staffEmailDomain, "personel.magaza.com.tr");
  // Trailing slashes are expected to be stripped from base addresses, while adminEmail keeps its
  // case and letters as written.
  EXPECT_EQ(config.fileServiceBaseUrl, "http://127.0.0.1:8080/files");
  EXPECT_EQ(config.whatsAppBaseUrl, "https://wa.me");
  EXPECT_EQ(config.adminEmail, "Yönetici@Örnek.com");
  EXPECT_EQ(config.passwordHash.opsLimit, 1u);
  EXPECT_EQ(config.passwordHash.memLimit, 8192u);
  // Keys the file leaves out keep their defaults.
  EXPECT_EQ(config.openFoodFactsBaseUrl, "https://world.openfoodfacts.org");
  EXPECT_EQ(config.mapSearchHost, "www.google.com");

  // A partial cost object keeps the other limit's default.
  const AppConfig partial = AppConfig::fromFile(write(R"({"passwordHash": {"opsLimit": 3}})"));
  EXPECT_EQ(partial.passwordHash.opsLimit, 3u);
  EXPECT_EQ(partial.passwordHash.memLimit, 67108864u);
}

TEST_F(AppConfigTest, TheAdministratorIsMatchedLikeAccountAddressesAndOnlyWhenConfigured) {
  // A default config has no administrator, so no address, empty or not, matches.
  AppConfig config;
  EXPECT_FALSE(config.isAdministrator(QString()));
  EXPECT_FALSE(config.isAdministrator(QStringLiteral("a@b.com")));
  config.adminEmail = QStringLiteral("admin@magaza.com");
  EXPECT_TRUE(config.isAdministrator(QStringLiteral("admin@magaza.com")));
  // Accounts keep their address trimmed and lower-cased, so case and blanks do not matter.
  EXPECT_TRUE(config.isAdministrator(QStringLiteral("Admin@magaza.com")));
  EXPECT_TRUE(config.isAdministrator(QStringLiteral("admin@magaza.com ")));
  EXPECT_FALSE(config.isAdministrator(QStringLiteral("admin@magaza.co")));
  EXPECT_FALSE(config.isAdministrator(QString()));
  // An administrator address made only of blanks still matches nobody, not even the same blanks.
  config.adminEmail = QStringLiteral("  ");
  EXPECT_FALSE(config.isAdministrator(QStringLiteral("  ")));
}

TEST_F(AppConfigTest, AnUnusableFileIsAnErrorNamingTheFileAndTheProblem) {
  struct Case {
    const char* name;
    QByteArray content;
    const char* problemPart;  // expected inside the message
  };
  // Each case covers one rule. The file must be a JSON object, and texts must be strings, not
  // null. Cost limits must be whole numbers within range: opsLimit 0 and memLimit 1024 fail, while
  // 8192 passes earlier. Base addresses must be absolute http(s) without a query and not empty.
  // mapSearchHost must be a bare domain, and staffEmailDomain a dotted domain without an at sign.
  // The server section must be an object whose connection text parses and holds no password.
  const Case cases[] = {
      {"not json", "{ \"staffEmailDomain\": ", "JSON"},
      {"top-level array", "[1, 2]", "JSON nesnesi"},
      {"empty file", "", "JSON"},
      {"text of wrong type", R"({"adminEmail": 5})", "\"adminEmail\" bir metin olmalı"},
      {"null value", R"({"whatsAppBaseUrl": null})", "\"whatsAppBaseUrl\" bir metin olmalı"},
      {"cost not an object", R"({"passwordHash": "fast"})", "\"passwordHash\" bir nesne olmalı"},
      {"cost as text", R"({"passwordHash": {"memLimit": "64MB"}})",
       "\"passwordHash.memLimit\" bir tam sayı olmalı"},
      {"cost not whole", R"({"passwordHash": {"opsLimit": 2.5}})",
       "\"passwordHash.opsLimit\" bir tam sayı olmalı"},
      {"cost zero", R"({"passwordHash": {"opsLimit": 0}})", "\"passwordHash.opsLimit\" 1 ile"},
      {"memory too small", R"({"passwordHash": {"memLimit": 1024}})",
       "\"passwordHash.memLimit\" 8192 ile"},
      {"not http", R"({"fileServiceBaseUrl": "ftp://files.example.com"})",
       "\"fileServiceBaseUrl\" bir http(s) adresi olmalı"},
      {"javascript", R"j({"whatsAppBaseUrl": "javascript:alert(1)"})j", "\"whatsAppBaseUrl\""},
      {"no host", R"({"openFoodFactsBaseUrl": "https://"})", "\"openFoodFactsBaseUrl\""},
      {"relative", R"({"openProductsFactsBaseUrl": "openproductsfacts.org"})",
       "\"openProductsFactsBaseUrl\""},
      {"query", R"({"openFoodFactsBaseUrl": "https://x.org/?a=1"})", "\"openFoodFactsBaseUrl\""},
      {"empty required address", R"({"whatsAppBaseUrl": ""})", "\"whatsAppBaseUrl\""},
      {"map host as address", R"({"mapSearchHost": "https://www.google.com"})",
       "\"mapSearchHost\" bir alan adı olmalı"},
      {"staff domain with at", R"({"staffEmailDomain": "a@b.com"})", "\"staffEmailDomain\""},
      {"staff domain without dot", R"({"staffEmailDomain": "localhost"})",
       "\"staffEmailDomain\""},
      {"server not an object", R"({"server": "host=h"})", "\"server\" bir nesne olmalı"},
      {"server address not text", R"({"server": {"postgres": 5}})", "\"server.postgres\" bir metin olmalı"},
      {"password in the connection string", R"({"server": {"postgres": "host=h dbname=d password=gizli"}})",
       "passwordFile"},
      {"password in a connection URI", R"({"server": {"postgres": "postgresql://u:gizli@h/d"}})", "passwordFile"},
      {"unreadable connection string", R"({"server": {"postgres": "host='h"}})", "\"server.postgres\""},
      {"permission to skip the server's check not a boolean", R"({"server": {"allowUnverifiedConnection": "true"}})",
       "\"server.allowUnverifiedConnection\" true ya da false olmalı"},
  };
  for (const Case& c : cases) {
    // Each case gets its own file name, so the path in the message shows which case it came from.
    const QString path = write(c.content, QStringLiteral("bad %1.json").arg(QString::fromLatin1(c.name)));
    try {
      AppConfig::fromFile(path);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const AppConfigError& e) {
      EXPECT_EQ(e.filePath(), path) << c.name;
      EXPECT_TRUE(e.message().contains(path)) << c.name << ": " << e.what();
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.problemPart)))
          << c.name << ": " << e.what();
      // what() must carry the same text as message(), so reporting either one gives the full
      // message.
      EXPECT_EQ(QString::fromStdString(e.what()), e.message());
    }
  }
}

TEST_F(AppConfigTest, TheSharedServerIsOptionalAndItsPasswordComesFromAFile) {
  // Without a server section, the connection text is empty.
  EXPECT_TRUE(AppConfig().server.postgres.isEmpty());
  const AppConfig config = AppConfig::fromFile(
      write(R"({"server": {"postgres": "host=10.0.0.5 dbname=dukkan user=kasa", "passwordFile": "/etc/z/parola"}})"));
  EXPECT_EQ(config.server.postgres, "host=10.0.0.5 dbname=dukkan user=kasa");
  EXPECT_EQ(config.server.passwordFile, "/etc/z/parola");
  // The unverified connection stays off unless the file sets it to true explicitly.
  EXPECT_FALSE(config.server.allowUnverifiedConnection) << "only said by name";
  EXPECT_TRUE(AppConfig::fromFile(write(R"({"server": {"postgres": "host=10.0.0.5", "allowUnverifiedConnection": true}})",
                                        "allowed.json"))
                  .server.allowUnverifiedConnection);
}

TEST_F(AppConfigTest, AMissingOrUnreadableFileIsAnError) {
  const QString missing = dir_.file(QStringLiteral("yok.json"));
  {
    const ConfigEnv env(missing);
    try {
      AppConfig::load();
      ADD_FAILURE() << "no error for a missing file";
    } catch (const AppConfigError& e) {
      EXPECT_TRUE(e.message().contains(missing)) << e.what();
      // The problem is checked apart from the path, so the prefix must hold whatever the path is.
      EXPECT_TRUE(e.problem().startsWith(QStringLiteral("dosya okunamadı"))) << e.what();
    }
  }
  // A directory path must also be refused as a config file.
  EXPECT_THROW(AppConfig::fromFile(dir_.path()), AppConfigError);
}

}  // namespace
}  // namespace zentrova
