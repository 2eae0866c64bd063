// zentrova-server-init: prepares an empty PostgreSQL database as a shop's shared store, and
// the administrator's commands over the accounts kept there.

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

#include "platform/auth/auth_types.h"
#include "platform/auth/server_access.h"
#include "platform/auth/server_account_admin.h"
#include "platform/config/app_config.h"
#include "platform/docstore/error.h"
#include "platform/docstore/postgres_backend.h"
#include "tools/tool_console.h"
#include "platform/config/process_locale.h"

namespace {

using namespace zentrova::tools;

// Command-line tool that either sets up a PostgreSQL store or runs one administrator command on
// the accounts kept in it. main parses the flags and positional words. With a command, it passes
// the normalized email to runCommand, which drives ServerAccountAdmin. Without one, it runs setup:
// it reads an optional device password, then either marks a restore or creates the schema,
// installs server access, sets the device login password and prints what superuserHardening left
// undone. Config, database and auth exceptions each map to their own exit code, and kUsage is
// printed for help and after every usage error.
const char* const kUsage =
    "Kullanım: zentrova-server-init [--config DOSYA] [--device-password-file DOSYA] [--restored] [-h|--help]\n"
    "          zentrova-server-init [--config DOSYA] [--force] [--] KOMUT [E-POSTA]\n"
    "\n"
    "Yapılandırmadaki \"server\" bölümünün gösterdiği boş PostgreSQL veritabanında Zentrova\n"
    "deposunun tablolarını, hesaplarını ve erişim kurallarını oluşturur. Zaten varsa hiçbir şeyi\n"
    "değiştirmez. Bağlanan kullanıcı rol oluşturabilmeli (CREATEROLE).\n"
    "--device-password-file: cihazların giriş öncesi bağlandığı \"zentrova_device\" kullanıcısının\n"
    "parolası bu dosyanın ilk satırı olur (sunucuya yalnızca SCRAM doğrulayıcısı gider).\n"
    "--restored: deponun tablolarına bir yedek geri yüklendikten sonra çalıştırın; bağlı her\n"
    "cihaz önbelleğini bırakıp tüm veriyi sunucudan yeniden okur.\n"
    "\n"
    "\n"
    "Sunucudaki hesaplar için komutlar (yönetici olarak):\n"
    "  list                     hesapları listeler\n"
    "  unlock E-POSTA           başarısız girişlerin koyduğu kilidi kaldırır\n"
    "  reset-password E-POSTA   yeni şifre belirler ve hesabın bağlantılarını kapatır; şifre\n"
    "                           terminalden gizli olarak ya da bir borudan (ilk satır) okunur\n"
    "  disable E-POSTA          hesabı kapatır ve bağlantılarını sonlandırır\n"
    "  enable E-POSTA           hesabı yeniden açar\n"
    "  delete E-POSTA           hesabı ve girişini siler; işletmesi ya da belgesi olan hesabı\n"
    "                           ancak --force ile, işletmesi, belgeleri ve personeliyle siler\n"
    "\n"
    "Yapılandırma: --config, yoksa $ZENTROVA_CONFIG. Örnek (yönetici yalnızca sunucunun kendisinden\n"
    "bağlanır; pg_hba.conf onu ağdan kabul etmez):\n"
    "  { \"server\": { \"postgres\": \"host=127.0.0.1 dbname=dukkan user=zentrova\",\n"
    "                \"passwordFile\": \"/root/zentrova-yonetici-parola\" } }\n"
    "Parola bağlantı dizesine yazılmaz: \"passwordFile\", PGPASSWORD ya da ~/.pgpass.\n"
    "Çıkış kodları: 0 hazır, 1 işlem reddedildi, 2 hatalı kullanım, 3 sunucuya ulaşılamadı ya da\n"
    "veritabanı uygun değil.\n";

// Runs one account command. main has already checked that command is list or one of the email
// commands. This function returns kExitRefused only when the password cannot be read; other
// failures leave as exceptions for main's handlers.
int runCommand(const zentrova::docstore::ServerOptions& options, const QString& command, const QString& email,
               bool force) {
  zentrova::auth::ServerAccountAdmin admin(options);
  if (command == QLatin1String("list")) {
    const auto accounts = admin.accounts();
    if (accounts.empty()) {
      print(stdout, QStringLiteral("Sunucuda hesap yok."));
      return kExitOk;
    }
    // The email column is as wide as the longest address and never narrower than its header. For
    // example, the 7-character header and a 20-character address give a width of 20.
    qsizetype width = QStringLiteral("E-POSTA").size();
    for (const auto& a : accounts) width = std::max(width, a.email.size());
    // A negative field width in QString::arg pads on the right, so each column is left-aligned;
    // the last column is not padded.
    print(stdout, QStringLiteral("%1  %2  %3  %4  %5  %6")
                      .arg(QStringLiteral("E-POSTA"), -int(width))
                      .arg(QStringLiteral("DURUM"), -12)
                      .arg(QStringLiteral("ROL"), -8)
                      .arg(QStringLiteral("İŞLETME"), -8)
                      .arg(QStringLiteral("OLUŞTURULMA"), -16)
                      .arg(QStringLiteral("SON GİRİŞ")));
    for (const auto& a : accounts) {
      // Disabled takes precedence over locked when both are set.
      const QString state = a.disabled ? QStringLiteral("kapalı") : a.locked ? QStringLiteral("kilitli") : QStringLiteral("etkin");
      // An account with no staff business is listed as an owner, using ownedBusiness; if that is
      // empty too, a dash is shown.
      const bool owner = a.staffBusiness.isEmpty();
      const QString business = owner ? a.ownedBusiness : a.staffBusiness;
      print(stdout, QStringLiteral("%1  %2  %3  %4  %5  %6")
                        .arg(a.email, -int(width))
                        .arg(state, -12)
                        .arg(owner ? QStringLiteral("sahip") : QStringLiteral("personel"), -8)
                        .arg(business.isEmpty() ? QStringLiteral("-") : business, -8)
                        .arg(formatTime(a.createdAt), -16)
                        .arg(formatTime(a.lastSignIn)));
    }
    return kExitOk;
  }
  if (command == QLatin1String("unlock")) {
    // The returned count is printed as the number of locks lifted; a count of zero is still
    // reported as success.
    const int lifted = admin.unlock(email);
    print(stdout, QStringLiteral("Kilit kaldırıldı: %1 (%2 kilit).").arg(email).arg(lifted));
  } else if (command == QLatin1String("reset-password")) {
    // The same message covers both an unreadable entry and two entries that differ.
    const QString why = QStringLiteral("Şifreler okunamadı ya da aynı değil; hiçbir şey değiştirilmedi.");
    const auto password = readNewPassword(why, why);
    // Nothing reaches the server when the password could not be read or the two entries differ.
    if (!password) return kExitRefused;
    const int ended = admin.resetPassword(email, *password);
    print(stdout, QStringLiteral("Şifre değiştirildi: %1 (%2 bağlantı kapatıldı).").arg(email).arg(ended));
  } else if (command == QLatin1String("delete")) {
    // deleteAccount is told whether force was given, and gone reports the businesses, documents
    // and staff accounts that were removed.
    const auto gone = admin.deleteAccount(email, force);
    print(stdout, QStringLiteral("Hesap silindi: %1 (%2 işletme, %3 belge, %4 personel hesabı).")
                      .arg(email)
                      .arg(gone.businesses.size())
                      .arg(gone.documents)
                      .arg(gone.staff));
  } else if (command == QLatin1String("disable")) {
    const int ended = admin.setDisabled(email, true);
    print(stdout, QStringLiteral("Hesap kapatıldı: %1 (%2 bağlantı kapatıldı).").arg(email).arg(ended));
  } else {
    // Reached only for enable, because main rejects every other command name before calling this
    // function.
    admin.setDisabled(email, false);
    print(stdout, QStringLiteral("Hesap yeniden açıldı: %1").arg(email));
  }
  return kExitOk;
}

}  // namespace

// All argument checks happen before any config is read or any connection is made, so each usage
// error exits with kExitUsage without touching the server.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  zentrova::pinProcessLocale();
  QStringList args = app.arguments().mid(1);
  // ZENTROVA_CONFIG is only a default; a later --config replaces it.
  QString configFile = qEnvironmentVariable("ZENTROVA_CONFIG");
  bool restored = false, force = false;
  QString devicePasswordFile;
  QStringList positional;
  bool optionsEnded = false;
  while (!args.isEmpty()) {
    const QString a = args.takeFirst();
    // After --, or for any non-empty word that does not start with a dash, the argument is
    // positional. An empty string falls through the option checks and is rejected as unexpected.
    if (optionsEnded || (!a.startsWith(u'-') && !a.isEmpty())) {
      positional << a;
    } else if (a == QLatin1String("--")) {
      optionsEnded = true;
    } else if (a == QLatin1String("--config") && !args.isEmpty()) {
      configFile = args.takeFirst();
    } else if (a == QLatin1String("--restored")) {
      restored = true;
    } else if (a == QLatin1String("--force")) {
      force = true;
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
  QString command, email;
  if (!positional.isEmpty()) {
    command = positional.takeFirst();
    // Every command except list needs exactly one email.
    const bool needsEmail = command == QLatin1String("unlock") || command == QLatin1String("reset-password") ||
                            command == QLatin1String("disable") || command == QLatin1String("enable") ||
                            command == QLatin1String("delete");
    if (!needsEmail && command != QLatin1String("list")) {
      print(stderr, QStringLiteral("Hata: bilinmeyen komut: %1").arg(command));
      std::fputs(kUsage, stderr);
      return kExitUsage;
    }
    // A command cannot be combined with --restored or --device-password-file, and it must have
    // exactly the right number of positional values. For example, "unlock" with no email and "list
    // x" both fail here.
    if (positional.size() != (needsEmail ? 1 : 0) || restored || !devicePasswordFile.isEmpty()) {
      print(stderr, needsEmail ? QStringLiteral("Hata: %1 yalnızca tek bir e-posta adresi alır.").arg(command)
                               : QStringLiteral("Hata: %1 başka bir değer almaz.").arg(command));
      std::fputs(kUsage, stderr);
      return kExitUsage;
    }
    // The email is trimmed and lowercased before use, so " Admin@Shop" and "admin@shop" name the
    // same account.
    if (needsEmail) email = positional.front().trimmed().toLower();
  }
  // --force is also rejected when there is no command at all, since command is then empty.
  if (force && command != QLatin1String("delete")) {
    print(stderr, QStringLiteral("Hata: --force yalnızca delete komutuyla kullanılır."));
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  if (configFile.isEmpty()) {
    print(stderr, QStringLiteral("Hata: yapılandırma dosyası verilmedi (--config ya da ZENTROVA_CONFIG)."));
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  try {
    const zentrova::AppConfig config = zentrova::AppConfig::fromFile(configFile);
    // An empty server.postgres is treated as a usage error, not as a connection failure.
    if (config.server.postgres.isEmpty()) {
      print(stderr, QStringLiteral("Hata: %1 içinde \"server.postgres\" yok.").arg(configFile));
      return kExitUsage;
    }
    zentrova::docstore::ServerOptions options;
    options.conninfo = config.server.postgres;
    options.passwordFile = config.server.passwordFile;
    options.allowUnverifiedConnection = config.server.allowUnverifiedConnection;
    // Account commands return here, before any setup step runs.
    if (!command.isEmpty()) return runCommand(options, command, email, force);
    // The device password is read before anything is made, so a wrong file changes nothing.
    QByteArray devicePassword;
    if (!devicePasswordFile.isEmpty()) {
      QFile f(devicePasswordFile);
      if (!f.open(QIODevice::ReadOnly)) {
        print(stderr, QStringLiteral("Hata: parola dosyası okunamadı: %1").arg(devicePasswordFile));
        return kExitUsage;
      }
      // Only the first line is used, and all trailing CR and LF characters are stripped. A file
      // whose first line holds only a newline is therefore reported as empty.
      devicePassword = f.readLine();
      while (devicePassword.endsWith('\n') || devicePassword.endsWith('\r')) devicePassword.chop(1);
      if (devicePassword.isEmpty()) {
        print(stderr, QStringLiteral("Hata: parola dosyası boş: %1").arg(devicePasswordFile));
        return kExitUsage;
      }
    }
    // --restored only marks the restore and exits; it does not create the schema, install access
    // rules or set the device password.
    if (restored) {
      zentrova::docstore::PostgresBackend::markRestored(options);
      print(stdout, QStringLiteral("Geri yükleme işaretlendi: cihazlar tüm veriyi yeniden okuyacak."));
      return kExitOk;
    }
    // initializeSchema returns false when the store already existed.
    if (zentrova::docstore::PostgresBackend::initializeSchema(options))
      print(stdout, QStringLiteral("Zentrova deposu oluşturuldu."));
    else
      print(stdout, QStringLiteral("Zentrova deposu zaten vardı (eski bir sürümdense bu sürüme getirildi)."));
    // Nothing is printed when installServerAccess returns false.
    if (zentrova::auth::installServerAccess(options))
      print(stdout, QStringLiteral("Hesaplar ve erişim kuralları kuruldu (ya da eski kurulumdan güncellendi)."));
    if (!devicePassword.isEmpty()) {
      zentrova::auth::setDeviceLoginPassword(options, devicePassword);
      print(stdout, QStringLiteral("Cihaz girişinin parolası ayarlandı."));
    }
    // left lists what the connecting user could not do: logins with stored settings, logins whose
    // limits were not set, and SQL for a superuser to run on left.database.
    const auto left = zentrova::auth::superuserHardening(options);
    if (!left.settings.isEmpty())
      print(stdout, QStringLiteral("Uyarı: şu girişlerin sunucuda saklı ayarları temizlenemedi; bunları yalnızca "
                                   "PostgreSQL'in süper kullanıcısı kaldırabilir (aşağıdaki komutlar kaldırır):\n  %1")
                        .arg(left.settings.join(QStringLiteral("\n  "))));
    for (const QString& login : left.limits)
      print(stdout, QStringLiteral("Uyarı: %1 girişinin bağlantı sayısı ve süre sınırları ayarlanamadı (kurulumu yapan "
                                   "kullanıcı bu girişi değiştiremiyor); PostgreSQL'in süper kullanıcısı aşağıdaki "
                                   "komutlarla ayarlayabilir.")
                        .arg(login));
    if (!left.sql.isEmpty())
      print(stdout, QStringLiteral("Uyarı: bir hesabın sunucunun tamamını kilitleyebileceği ya da diskini doldurabileceği "
                                   "yolları yalnızca PostgreSQL'in süper kullanıcısı kapatabilir. Sunucuda bir kez "
                                   "çalıştırın:\n\n  sudo -u postgres psql %1 <<'SQL'\n%2SQL")
                        .arg(left.database, left.sql));
    return kExitOk;
  } catch (const zentrova::AppConfigError& e) {
    print(stderr, e.message());
    return kExitUsage;
  } catch (const zentrova::docstore::DatabaseException& e) {
    print(stderr, e.message());
    return kExitUnavailable;
  } catch (const zentrova::auth::AuthException& e) {
    print(stderr, QStringLiteral("Hata: ") + e.message());
    // Auth errors count as refusals unless their code is Unavailable.
    return e.code() == zentrova::auth::AuthErrorCode::Unavailable ? kExitUnavailable : kExitRefused;
  }
}
