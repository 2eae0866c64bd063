// zentrova-accounts: the operator's tool for the accounts kept on this computer.

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "platform/auth/account_admin.h"
#include "platform/auth/email_address.h"
#include "platform/config/app_config.h"
#include "platform/config/data_directory.h"
#include "tools/tool_console.h"
#include "platform/config/process_locale.h"

namespace {

using namespace zentrova::tools;

// The help text, printed to stdout for -h, --help or help and to stderr after every usage error;
// run returns the exit codes it lists through the kExit constants and one literal 3.
const char* const kUsage =
    "Kullanım: zentrova-accounts [--data-dir KLASÖR] [--] KOMUT [E-POSTA]\n"
    "\n"
    "Bu bilgisayardaki Zentrova hesaplarını yönetir.\n"
    "\n"
    "Komutlar:\n"
    "  list                     hesapları listeler\n"
    "  reset-password E-POSTA   yeni şifre belirler ve hesabın bütün oturumlarını kapatır;\n"
    "                           şifre terminalden gizli olarak ya da bir borudan (ilk satır) okunur\n"
    "  disable E-POSTA          hesabı devre dışı bırakır ve oturumlarını kapatır\n"
    "  enable E-POSTA           hesabı yeniden etkinleştirir\n"
    "\n"
    "\"--\" seçenekleri bitirir: ardından gelen her şey komut ya da adrestir (\"-\" ile başlayan adresler için).\n"
    "Veri klasörü: --data-dir, yoksa $ZENTROVA_DATA_DIR, yoksa ~/.local/share/Zentrova.\n"
    "Çıkış kodları: 0 başarılı, 1 işlem reddedildi, 2 hatalı kullanım, 3 veritabanı açılamadı.\n";

// Prints the reason, then the full help, and returns the usage exit code so callers can return it
// directly.
int usageError(const QString& why) {
  print(stderr, QStringLiteral("Hata: ") + why);
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

// Prints a table whose email column is as wide as the longest address, and at least as wide as its
// heading; an empty list prints one line instead and still succeeds.
int listAccounts(zentrova::auth::AccountAdmin& admin) {
  const auto accounts = admin.accounts();
  if (accounts.empty()) {
    print(stdout, QStringLiteral("Bu veri klasöründe hesap yok."));
    return kExitOk;
  }
  // QString::arg pads on the right when given a negative field width, so every column is
  // left-aligned; a longest address of 20 characters makes the first column 20 wide.
  qsizetype width = QStringLiteral("E-POSTA").size();
  for (const auto& a : accounts) width = std::max(width, a.email.size());
  print(stdout, QStringLiteral("%1  %2  %3  %4")
                    .arg(QStringLiteral("E-POSTA"), -int(width))
                    .arg(QStringLiteral("DURUM"), -12)
                    .arg(QStringLiteral("OLUŞTURULMA"), -16)
                    .arg(QStringLiteral("SON GİRİŞ")));
  for (const auto& a : accounts)
    print(stdout, QStringLiteral("%1  %2  %3  %4")
                      .arg(a.email, -int(width))
                      .arg(a.disabled ? QStringLiteral("devre dışı") : QStringLiteral("etkin"), -12)
                      .arg(formatTime(a.createdAt), -16)
                      .arg(formatTime(a.lastSignInTime)));
  return kExitOk;
}

// Parses the options first, then checks the command and its argument count before opening
// anything, so a usage error never touches the data directory.
int run(const QStringList& args) {
  QString dataDir;
  QStringList positional;
  bool optionsEnded = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (optionsEnded) {
      positional << a;
      continue;
    }
    // After "--" every argument is positional, even one starting with "-", so an address such as
    // "-x@y" can be given.
    if (a == QLatin1String("--")) {
      optionsEnded = true;
      continue;
    }
    // Help is recognised only before "--" and returns at once, ignoring every argument after it.
    if (a == QLatin1String("-h") || a == QLatin1String("--help") || a == QLatin1String("help")) {
      std::fputs(kUsage, stdout);
      return kExitOk;
    }
    if (a == QLatin1String("--data-dir")) {
      // "--data-dir" given as the last argument has no value and is rejected.
      if (i + 1 >= args.size()) return usageError(QStringLiteral("--data-dir bir klasör ister."));
      dataDir = args[++i];
    } else if (a.startsWith(QLatin1String("--data-dir="))) {
      dataDir = a.mid(QStringLiteral("--data-dir=").size());
    } else if (a.startsWith(u'-')) {
      return usageError(QStringLiteral("Bilinmeyen seçenek: %1").arg(a));
    } else {
      positional << a;
    }
  }
  if (positional.isEmpty()) return usageError(QStringLiteral("Komut verilmedi."));
  const QString command = positional.takeFirst();
  const bool needsEmail = command == QLatin1String("reset-password") || command == QLatin1String("disable") ||
                          command == QLatin1String("enable");
  if (!needsEmail && command != QLatin1String("list"))
    return usageError(QStringLiteral("Bilinmeyen komut: %1").arg(command));
  // list takes no address and the other three commands exactly one, so both "disable" alone and
  // "list a@b" end here.
  if (positional.size() != (needsEmail ? 1 : 0))
    return usageError(needsEmail ? QStringLiteral("%1 tek bir e-posta adresi ister.").arg(command)
                                 : QStringLiteral("%1 başka bir değer almaz.").arg(command));
  // Only when no option gave a directory is the default from dataDirectory used.
  if (dataDir.isEmpty()) dataDir = zentrova::dataDirectory();

  using zentrova::auth::AuthErrorCode::Unavailable;
  try {
    // Hash new passwords at the cost the application is configured with.
    const zentrova::AppConfig config = zentrova::AppConfig::load();
    zentrova::auth::AccountAdmin admin(
        dataDir, zentrova::auth::AuthOptions{config.passwordHash.opsLimit, config.passwordHash.memLimit});
    if (command == QLatin1String("list")) return listAccounts(admin);
    const QString email = positional.front();
    if (command == QLatin1String("reset-password")) {
      // An empty result means the password could not be read or the two entries differed; nothing
      // is changed and the tool exits with the refusal code.
      const auto password = readNewPassword(
          QStringLiteral("Şifre okunamadı."), QStringLiteral("Şifreler aynı değil; hiçbir şey değiştirilmedi."));
      if (!password) return kExitRefused;
      // resetPassword returns the number of sessions it ended, which the message reports next to
      // the normalised address.
      const int ended = admin.resetPassword(email, *password);
      print(stdout, QStringLiteral("Şifre değiştirildi: %1 (%2 oturum kapatıldı).")
                        .arg(zentrova::auth::normalizeEmail(email))
                        .arg(ended));
    } else if (command == QLatin1String("disable")) {
      const int ended = admin.setDisabled(email, true);
      print(stdout, QStringLiteral("Hesap devre dışı bırakıldı: %1 (%2 oturum kapatıldı).")
                        .arg(zentrova::auth::normalizeEmail(email))
                        .arg(ended));
    } else {
      // Enabling reports no session count, because the result of setDisabled is not used here.
      admin.setDisabled(email, false);
      print(stdout, QStringLiteral("Hesap yeniden etkinleştirildi: %1").arg(zentrova::auth::normalizeEmail(email)));
    }
    return kExitOk;
  } catch (const zentrova::AppConfigError& e) {
    // A configuration that cannot be loaded exits with 3, the code the help lists for a database
    // that cannot be opened.
    std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    return 3;
  } catch (const zentrova::auth::AuthException& e) {
    print(stderr, QStringLiteral("Hata: ") + e.message());
    // Only Unavailable maps to the unavailable code; every other account error counts as a
    // refusal.
    return e.code() == Unavailable ? kExitUnavailable : kExitRefused;
  } catch (const std::exception& e) {
    // Any other exception is treated as the data being unavailable, and its message is decoded
    // from the local 8-bit encoding.
    print(stderr, QStringLiteral("Hata: ") + QString::fromLocal8Bit(e.what()));
    return kExitUnavailable;
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  zentrova::pinProcessLocale();
  QStringList args = QCoreApplication::arguments();
  // Drops the program name so that run sees only the user's arguments.
  args.removeFirst();
  return run(args);
}
