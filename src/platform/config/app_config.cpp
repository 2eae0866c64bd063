/*
 * Reads the deployment configuration from a JSON file into AppConfig, starting from the built-in
 * defaults and overwriting only the keys the file has. Reader wraps one JSON object and checks
 * each value's type, range or form as it copies it into a field; child() gives a Reader for a
 * nested object, so its errors name the key as "scanner.backend". Every problem throws
 * AppConfigError carrying the file's path. load() picks the file from $ZENTROVA_CONFIG or returns
 * the defaults when it is unset.
 */
#include "platform/config/app_config.h"

#include <sodium.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>
#include <utility>

#include "platform/docstore/postgres_backend.h"

namespace zentrova {

namespace {

// Typed reads from one JSON object; `prefix_` is empty at the top and "key." in a nested object.
class Reader {
 public:
  Reader(QString path, QJsonObject object) : path_(std::move(path)), object_(std::move(object)) {}

  // Every failure carries the reader's file path, so nested readers report the same file.
  [[noreturn]] void fail(const QString& problem) const { throw AppConfigError(path_, problem); }

  // Leaves `target` alone when the key is missing.
  void text(const QString& key, QString* target) const {
    const auto it = object_.constFind(key);
    if (it == object_.constEnd()) return;
    if (!it->isString()) fail(QStringLiteral("\"%1\" bir metin olmalı").arg(prefix_ + key));
    *target = it->toString();
  }

  // Starts from the field's current value, so a missing key validates the default. Trailing
  // slashes are stripped one by one: a value ending in "//" loses both.
  void baseUrl(const QString& key, QString* target, bool emptyAllowed) const {
    QString value = *target;
    text(key, &value);
    // An empty value passes only where the caller allows it; otherwise it fails the URL check
    // below.
    if (value.isEmpty() && emptyAllowed) {
      *target = value;
      return;
    }
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme();
    // Paths are appended to these addresses, so a query or fragment would swallow them.
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        url.host().isEmpty() || url.hasQuery() || url.hasFragment())
      fail(QStringLiteral("\"%1\" bir http(s) adresi olmalı: \"%2\"").arg(key, value));
    while (value.endsWith(QLatin1Char('/'))) value.chop(1);
    *target = value;
  }

  // Also checks the current value when the key is missing. With `needsDot`, "localhost" fails and
  // "a.b" passes; without it, both pass.
  void hostName(const QString& key, QString* target, bool needsDot) const {
    static const QRegularExpression withDot(
        QStringLiteral("^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    static const QRegularExpression anyHost(
        QStringLiteral("^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*$"));
    QString value = *target;
    text(key, &value);
    if (!(needsDot ? withDot : anyHost).match(value).hasMatch())
      fail(QStringLiteral("\"%1\" bir alan adı olmalı: \"%2\"").arg(key, value));
    *target = value;
  }

  // A missing object gives a Reader over an empty object, so each read through it leaves its
  // target at the default.
  Reader child(const QString& key) const {
    const auto it = object_.constFind(key);
    if (it == object_.constEnd()) return Reader(path_, QJsonObject(), key + QLatin1Char('.'));
    if (!it->isObject()) fail(QStringLiteral("\"%1\" bir nesne olmalı").arg(key));
    return Reader(path_, it->toObject(), key + QLatin1Char('.'));
  }

  void boolean(const QString& key, bool* target) const {
    const auto it = object_.constFind(key);
    if (it == object_.constEnd()) return;
    if (!it->isBool()) fail(QStringLiteral("\"%1\" true ya da false olmalı").arg(prefix_ + key));
    *target = it->toBool();
  }

  void integer(const QString& key, std::uint64_t min, std::uint64_t max,
               std::uint64_t* target) const {
    const auto it = object_.constFind(key);
    if (it == object_.constEnd()) return;
    const QString name = prefix_ + key;
    // JSON numbers are doubles; a non-number fails the isDouble() test, and 2.5 fails because it
    // differs from floor(2.5).
    const double value = it->toDouble(-1);
    if (!it->isDouble() || value != std::floor(value))
      fail(QStringLiteral("\"%1\" bir tam sayı olmalı").arg(name));
    // The bounds come from the caller; here they are libsodium's argon2id limits, so a cost
    // libsodium would refuse stops start-up instead.
    if (value < static_cast<double>(min) || value > static_cast<double>(max))
      fail(QStringLiteral("\"%1\" %2 ile %3 arasında olmalı")
               .arg(name, QString::number(min), QString::number(max)));
    *target = static_cast<std::uint64_t>(value);
  }

 private:
  // Private: a prefix is set only through child().
  Reader(QString path, QJsonObject object, QString prefix)
      : path_(std::move(path)), object_(std::move(object)), prefix_(std::move(prefix)) {}

  QString path_;
  QJsonObject object_;
  QString prefix_;
};

}  // namespace

AppConfigError::AppConfigError(QString filePath, QString problem)
    : AppConfigError(
          QStringLiteral("Yapılandırma dosyası kullanılamıyor (%1): %2").arg(filePath, problem),
          filePath, problem) {}

AppConfigError::AppConfigError(QString message, QString filePath, QString problem)
    : std::runtime_error(message.toStdString()),
      filePath_(std::move(filePath)),
      problem_(std::move(problem)),
      message_(std::move(message)) {}

bool AppConfig::isAdministrator(const QString& email) const {
  // Accounts store their address trimmed and lower-cased; compare the same way.
  const QString wanted = adminEmail.trimmed();
  // An empty administrator never matches, so an account with an empty e-mail is never the
  // administrator. The comparison trims both sides and ignores case.
  return !wanted.isEmpty() && email.trimmed().compare(wanted, Qt::CaseInsensitive) == 0;
}

AppConfig AppConfig::fromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw AppConfigError(path,
                         QStringLiteral("dosya okunamadı (%1)").arg(file.errorString()));
  QJsonParseError parseError{};
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
  // The offset in the message is the parse error's position in the file's bytes.
  if (parseError.error != QJsonParseError::NoError)
    throw AppConfigError(path, QStringLiteral("geçerli bir JSON değil, konum %1: %2")
                                   .arg(parseError.offset)
                                   .arg(parseError.errorString()));
  if (!doc.isObject())
    throw AppConfigError(path, QStringLiteral("en üstte bir JSON nesnesi olmalı"));

  const Reader reader(path, doc.object());
  AppConfig config;
  reader.hostName(QStringLiteral("staffEmailDomain"), &config.staffEmailDomain, true);
  reader.baseUrl(QStringLiteral("fileServiceBaseUrl"), &config.fileServiceBaseUrl, true);
  reader.baseUrl(QStringLiteral("openFoodFactsBaseUrl"), &config.openFoodFactsBaseUrl, false);
  reader.baseUrl(QStringLiteral("openProductsFactsBaseUrl"), &config.openProductsFactsBaseUrl,
                 false);
  reader.baseUrl(QStringLiteral("whatsAppBaseUrl"), &config.whatsAppBaseUrl, false);
  reader.hostName(QStringLiteral("mapSearchHost"), &config.mapSearchHost, false);
  reader.text(QStringLiteral("adminEmail"), &config.adminEmail);

  const Reader cost = reader.child(QStringLiteral("passwordHash"));
  cost.integer(QStringLiteral("opsLimit"), crypto_pwhash_argon2id_opslimit_min(),
               crypto_pwhash_argon2id_opslimit_max(), &config.passwordHash.opsLimit);
  cost.integer(QStringLiteral("memLimit"), crypto_pwhash_argon2id_memlimit_min(),
               crypto_pwhash_argon2id_memlimit_max(), &config.passwordHash.memLimit);

  const Reader scanner = reader.child(QStringLiteral("scanner"));
  scanner.text(QStringLiteral("backend"), &config.scanner.backend);
  // The check covers whatever the field holds after reading, whether it came from the file or was
  // already there.
  if (config.scanner.backend != QLatin1String("camera") && config.scanner.backend != QLatin1String("images"))
    reader.fail(QStringLiteral("\"scanner.backend\" \"camera\" ya da \"images\" olmalı"));
  scanner.text(QStringLiteral("imageDirectory"), &config.scanner.imageDirectory);
  // A directory is required only for the "images" backend; with "camera" an empty one is accepted.
  if (config.scanner.backend == QLatin1String("images") && config.scanner.imageDirectory.isEmpty())
    reader.fail(QStringLiteral("\"scanner.imageDirectory\" gerekli"));
  const Reader server = reader.child(QStringLiteral("server"));
  server.text(QStringLiteral("postgres"), &config.server.postgres);
  server.text(QStringLiteral("passwordFile"), &config.server.passwordFile);
  server.boolean(QStringLiteral("allowUnverifiedConnection"), &config.server.allowUnverifiedConnection);
  // An empty connection string means the embedded store, so it is not checked; a non-empty one
  // must pass the backend's own check, which refuses one that carries a password.
  if (!config.server.postgres.isEmpty()) {
    if (const QString problem = docstore::PostgresBackend::conninfoProblem(config.server.postgres); !problem.isEmpty())
      reader.fail(QStringLiteral("\"server.postgres\": ") + problem);
  }
  return config;
}

AppConfig AppConfig::load() {
  const QString path = qEnvironmentVariable("ZENTROVA_CONFIG");
  // Unset or empty gives the defaults; once set, the file must open and parse, or fromFile()
  // throws.
  if (path.isEmpty()) return AppConfig();
  return fromFile(path);
}

}  // namespace zentrova
