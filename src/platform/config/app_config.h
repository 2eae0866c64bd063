#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

#include "platform/camera/scanner_config.h"

namespace zentrova {

// A configuration file that cannot be used. The message is Turkish, names the file and the
// problem, and is meant to be shown as is at start-up.
class AppConfigError : public std::runtime_error {
 public:
  AppConfigError(QString filePath, QString problem);

  const QString& filePath() const { return filePath_; }
  // What is wrong, without the file name.
  const QString& problem() const { return problem_; }
  // The full text to show: file and problem.
  const QString& message() const { return message_; }

 private:
  AppConfigError(QString message, QString filePath, QString problem);

  QString filePath_;
  QString problem_;
  QString message_;
};

// argon2id cost of account passwords (libsodium's crypto_pwhash_str limits).
struct PasswordHashCost {
  std::uint64_t opsLimit = 2;
  std::uint64_t memLimit = 67108864;
};

// Deployment configuration: what differs between installations, never between businesses.
//
// JSON file, every key optional (defaults below), unknown keys ignored:
//   {
//     "staffEmailDomain": "staff.zentrova.local",
//     "fileServiceBaseUrl": "",
//     "openFoodFactsBaseUrl": "https://world.openfoodfacts.org",
//     "openProductsFactsBaseUrl": "https://world.openproductsfacts.org",
//     "whatsAppBaseUrl": "https://wa.me",
//     "mapSearchHost": "www.google.com",
//     "adminEmail": "",
//     "passwordHash": { "opsLimit": 2, "memLimit": 67108864 },
//     "scanner": { "backend": "camera", "imageDirectory": "" }
//     "server": { "postgres": "host=… dbname=… user=…", "passwordFile": "…",
//                 "allowUnverifiedConnection": false }
//   }
// Base addresses are http(s) with a host, no query or fragment; a trailing "/" is dropped so
// that callers can append paths ("/upload-logo/…").
// The shop's shared store on a PostgreSQL server. No connection string: the embedded store.
struct ServerConfig {
  // A libpq connection string, refused when it carries the password.
  QString postgres;
  // The file holding the password; empty: PGPASSWORD or ~/.pgpass.
  QString passwordFile;
  // A server on another computer is reached only with "sslmode=verify-full" (encrypted, and
  // its certificate checked for its name); true lets the connection string's own sslmode
  // through instead. For a test network only.
  bool allowUnverifiedConnection = false;
};

struct AppConfig {
  // Domain of the synthetic staff sign-in addresses ("<businessId>_<digits>@<domain>").
  QString staffEmailDomain = QStringLiteral("staff.zentrova.local");
  // The maker's file service (logo and feedback images). Empty: no file service configured.
  QString fileServiceBaseUrl;
  QString openFoodFactsBaseUrl = QStringLiteral("https://world.openfoodfacts.org");
  QString openProductsFactsBaseUrl = QStringLiteral("https://world.openproductsfacts.org");
  // WhatsApp click-to-chat: scheme and host; "/<number>?text=…" is appended.
  QString whatsAppBaseUrl = QStringLiteral("https://wa.me");
  // Host of the web map search, reached over https at "/maps/search/".
  QString mapSearchHost = QStringLiteral("www.google.com");
  // The account that may open the feedback inbox. Empty: there is no administrator.
  QString adminEmail;
  PasswordHashCost passwordHash;
  // "camera", or "images" to read the image files of `imageDirectory` (machines without one).
  camera::ScannerConfig scanner;
  ServerConfig server;

  // Whether `email` is the configured administrator: exact comparison, and never true when
  // no administrator is configured (an anonymous account has an empty e-mail).
  bool isAdministrator(const QString& email) const;

  // Reads `path`; throws AppConfigError.
  static AppConfig fromFile(const QString& path);
  // $ZENTROVA_CONFIG when set (the file must then exist), else the built-in defaults.
  static AppConfig load();
};

}  // namespace zentrova
