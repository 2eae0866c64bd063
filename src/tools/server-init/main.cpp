// zentrova-server-init: prepares an empty PostgreSQL database as a shop's shared store.

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include <QFile>

#include "platform/auth/server_access.h"
#include "platform/config/app_config.h"
#include "platform/docstore/error.h"
#include "platform/docstore/postgres_backend.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitUnavailable = 3;

void print(FILE* to, const QString& text) {
  std::fputs(text.toUtf8().constData(), to);
  std::fputc('\n', to);
}

const char* const kUsage =
    "Kullanım: zentrova-server-init [--config DOSYA] [--device-password-file DOSYA] [--restored]\n"
    "\n"
    "Yapılandırmadaki \"server\" bölümünün gösterdiği boş PostgreSQL veritabanında Zentrova\n"
    "deposunun tablolarını, hesaplarını ve erişim kurallarını oluşturur. Zaten varsa hiçbir şeyi\n"
    "değiştirmez. Bağlanan kullanıcı rol oluşturabilmeli (CREATEROLE).\n"
    "--device-password-file: cihazların giriş öncesi bağlandığı \"zentrova_device\" kullanıcısının\n"
    "parolası bu dosyanın ilk satırı olur (sunucuya yalnızca SCRAM doğrulayıcısı gider).\n"
    "--restored: deponun tablolarına bir yedek geri yüklendikten sonra çalıştırın; bağlı her\n"
    "cihaz önbelleğini bırakıp tüm veriyi sunucudan yeniden okur.\n"
    "\n"
    "Yapılandırma: --config, yoksa $ZENTROVA_CONFIG. Örnek:\n"
    "  { \"server\": { \"postgres\": \"host=kasa.local dbname=dukkan user=zentrova\",\n"
    "                \"passwordFile\": \"/etc/zentrova/parola\" } }\n"
    "Parola bağlantı dizesine yazılmaz: \"passwordFile\", PGPASSWORD ya da ~/.pgpass.\n"
    "Çıkış kodları: 0 hazır, 2 hatalı kullanım, 3 sunucuya ulaşılamadı ya da veritabanı uygun değil.\n";

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString configFile = qEnvironmentVariable("ZENTROVA_CONFIG");
  bool restored = false;
  QString devicePasswordFile;
  while (!args.isEmpty()) {
    const QString a = args.takeFirst();
    if (a == QLatin1String("--config") && !args.isEmpty()) {
      configFile = args.takeFirst();
    } else if (a == QLatin1String("--restored")) {
      restored = true;
    } else if (a == QLatin1String("--device-password-file") && !args.isEmpty()) {
      devicePasswordFile = args.takeFirst();
    } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
      std::fputs(kUsage, stdout);
      return kExitOk;
    } else {
      print(stderr, QStringLiteral("Hata: beklenmeyen argüman: %1").arg(a));
      std::fputs(kUsage, stderr);
      return kExitUsage;
    }
  }
  if (configFile.isEmpty()) {
    print(stderr, QStringLiteral("Hata: yapılandırma dosyası verilmedi (--config ya da ZENTROVA_CONFIG)."));
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  try {
    const zentrova::AppConfig config = zentrova::AppConfig::fromFile(configFile);
    if (config.server.postgres.isEmpty()) {
      print(stderr, QStringLiteral("Hata: %1 içinde \"server.postgres\" yok.").arg(configFile));
      return kExitUsage;
    }
    zentrova::docstore::ServerOptions options;
    options.conninfo = config.server.postgres;
    options.passwordFile = config.server.passwordFile;
    if (restored) {
      zentrova::docstore::PostgresBackend::markRestored(options);
      print(stdout, QStringLiteral("Geri yükleme işaretlendi: cihazlar tüm veriyi yeniden okuyacak."));
      return kExitOk;
    }
    if (zentrova::docstore::PostgresBackend::initializeSchema(options))
      print(stdout, QStringLiteral("Zentrova deposu oluşturuldu."));
    else
      print(stdout, QStringLiteral("Zentrova deposu zaten hazır; hiçbir şey değişmedi."));
    if (zentrova::auth::installServerAccess(options))
      print(stdout, QStringLiteral("Hesaplar ve erişim kuralları kuruldu."));
    if (!devicePasswordFile.isEmpty()) {
      QFile f(devicePasswordFile);
      if (!f.open(QIODevice::ReadOnly)) {
        print(stderr, QStringLiteral("Hata: parola dosyası okunamadı: %1").arg(devicePasswordFile));
        return kExitUsage;
      }
      QByteArray password = f.readLine();
      while (password.endsWith('\n') || password.endsWith('\r')) password.chop(1);
      if (password.isEmpty()) {
        print(stderr, QStringLiteral("Hata: parola dosyası boş: %1").arg(devicePasswordFile));
        return kExitUsage;
      }
      zentrova::auth::setDeviceLoginPassword(options, password);
      print(stdout, QStringLiteral("Cihaz girişinin parolası ayarlandı."));
    }
    return kExitOk;
  } catch (const zentrova::AppConfigError& e) {
    print(stderr, e.message());
    return kExitUsage;
  } catch (const zentrova::docstore::DatabaseException& e) {
    print(stderr, e.message());
    return kExitUnavailable;
  }
}
