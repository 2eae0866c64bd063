#include "platform/docstore/postgres_backend.h"

#include <libpq-fe.h>
#include <openssl/crypto.h>
#include <poll.h>

#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QUuid>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/diagnostics/startup_trace.h"
#include "platform/docstore/codec.h"
#include "platform/docstore/error.h"
#include "platform/docstore/row_decoder.h"

namespace zentrova::docstore {

namespace {

// A connection attempt runs on a thread of its own that nobody waits for; the process may end
// while it is still in the TLS handshake. OpenSSL's own clean-up at exit would free what that
// thread is using, so it is told to leave its state to the operating system.
[[maybe_unused]] const bool kOpenSslStaysUntilExit = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

constexpr auto kFormat = "zentrova-docstore-server-4";
// Statements per pipeline sync: enough to hide round trips, few enough that neither side's
// socket buffer fills while the other waits.
constexpr std::size_t kPipelineChunk = 256;
constexpr Oid kBytea = 17, kInt8 = 20, kText = 25;
// How often a commit starts again when a shared row changed between its read and its number.
constexpr int kStaleCommitAttempts = 5;
// Which store a device talks to: a database restored from a dump is a new database (or new
// tables), and an in-place restore is marked by a new epoch (markRestored).
#define kStoreIdentity                                                                                 \
  "coalesce((SELECT value FROM docstore_meta WHERE key = 'epoch'), '') || '/' || "                     \
  "coalesce(to_regclass('docs')::oid::text, '') || '/' || "                                            \
  "(SELECT oid FROM pg_database WHERE datname = current_database())::text"

const QString kOffline = QStringLiteral("Sunucuya bağlanılamıyor. Bağlantı yeniden kurulunca tekrar deneyin.");
const QString kInconsistent = QStringLiteral(
    "Sunucudaki veri tutarsız: deponun kayıt sayacı ile silme kayıtları birbirini tutmuyor. Sunucuyu yöneten kişiye "
    "başvurun.");
// Reads that found the cache dropped under them try again this many times, then give up.
constexpr int kReadAttempts = 3;
const QString kCommitLost = QStringLiteral(
    "Sunucuyla bağlantı kayıt sırasında koptu. Bağlantı geri gelince bu kaydın sunucuya ulaşıp ulaşmadığı denetlenip "
    "size bildirilecek; kaydı yeniden girmeyin.");
const QString kLostCommitLanded = QStringLiteral(
    "Bağlantı koparken gönderilen kayıt sunucuya ulaşmış ve kaydedilmiş; yeniden girmeyin.");
const QString kLostCommitSentAgain = QStringLiteral(
    "Bağlantı koparken gönderilen kayıt sunucuya ulaşmamıştı; bağlantı gelince yeniden gönderildi ve kaydedildi.");
const QString kLostCommitNotSaved = QStringLiteral(
    "Bağlantı koparken gönderilen kayıt sunucuya ulaşmamıştı ve o arada aynı kayıtlar değiştiği için kaydedilemedi; "
    "lütfen yeniden girin.");

[[noreturn]] void unavailable(const QString& message) { throw DatabaseException(ErrorCode::Unavailable, message); }

// With tracing on, a round trip the caller (the GUI thread) waited for is named with its time.
class WaitTrace {
 public:
  explicit WaitTrace(const char* what, const QString& detail = {}) : what_(what) {
    if (!diagnostics::traceEnabled()) return;
    detail_ = detail.toUtf8();
    timer_.start();
  }
  ~WaitTrace() {
    if (!timer_.isValid()) return;
    const QByteArray line = QByteArray("server wait ") + what_ + (detail_.isEmpty() ? "" : " ") + detail_ +
                            " took_ms=" + QByteArray::number(double(timer_.nsecsElapsed()) / 1e6, 'f', 1);
    diagnostics::traceMark(line.constData());
  }
  WaitTrace(const WaitTrace&) = delete;
  WaitTrace& operator=(const WaitTrace&) = delete;

 private:
  const char* what_;
  QByteArray detail_;
  QElapsedTimer timer_;
};

QByteArray keyHash(const QString& path) {
  return QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
}

QByteArray int8(std::int64_t v) {
  QByteArray b(8, Qt::Uninitialized);
  qToBigEndian<qint64>(v, b.data());
  return b;
}

std::int64_t readInt8(const PGresult* r, int row, int col) {
  return qFromBigEndian<qint64>(PQgetvalue(r, row, col));
}

QString readText(const PGresult* r, int row, int col) {
  return QString::fromUtf8(PQgetvalue(r, row, col), PQgetlength(r, row, col));
}

QString errorText(const PGconn* conn) {
  const QString text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
  // A connection attempt given up half way (connectBlocking) says so as libpq would.
  if (text.isEmpty() && PQstatus(conn) != CONNECTION_OK && PQstatus(conn) != CONNECTION_BAD)
    return QStringLiteral("timeout expired");
  return text;
}

// Equal values, sentinels compared by what they do (each call makes a new one).
bool sameValue(const Value& a, const Value& b);

bool sameMap(const MapValue& a, const MapValue& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a.key(i) != b.key(i) || !sameValue(a.valueAt(i), b.valueAt(i))) return false;
  return true;
}

bool sameValue(const Value& a, const Value& b) {
  if (a.isSentinel() != b.isSentinel()) return false;
  if (!a.isSentinel()) {
    if (a.type() == Value::Type::Map && b.type() == Value::Type::Map) return sameMap(a.toMap(), b.toMap());
    return a == b;
  }
  const Sentinel &x = *a.sentinel(), &y = *b.sentinel();
  if (x.kind != y.kind || bool(x.operand) != bool(y.operand) || bool(x.elements) != bool(y.elements)) return false;
  if (x.operand && !sameValue(*x.operand, *y.operand)) return false;
  if (x.elements) {
    if (x.elements->size() != y.elements->size()) return false;
    for (std::size_t i = 0; i < x.elements->size(); ++i)
      if (!sameValue((*x.elements)[i], (*y.elements)[i])) return false;
  }
  return true;
}

bool sameWrites(const std::vector<Write>& a, const std::vector<Write>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const Write &x = a[i], &y = b[i];
    if (x.kind != y.kind || !(x.path == y.path) || !sameMap(x.data, y.data) || x.fields.size() != y.fields.size())
      return false;
    for (std::size_t f = 0; f < x.fields.size(); ++f)
      if (x.fields[f].first.segments() != y.fields[f].first.segments() ||
          !sameValue(x.fields[f].second, y.fields[f].second))
        return false;
  }
  return true;
}

StoredDocumentPtr missingDocument(const QString& parent, const QString& id, std::uint64_t version) {
  return StoredDocument::missing(parent, id, version);
}

// The keywords and values libpq connects with.
struct ConnectParams {
  std::vector<std::string> keywords, values;
};

bool isLoopback(QString host) {
  host = host.trimmed();
  // An empty entry of a list is libpq's default, the local socket.
  return host.isEmpty() || host.startsWith(u'/') || host.startsWith(u'@') ||
         host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1") ||
         host.startsWith(QLatin1String("127.")) || host.startsWith(QLatin1String("::ffff:127."));
}

// Whether every address the parameters reach is this computer (a Unix socket or loopback).
// A keyword the parameters leave out is what libpq takes from the environment (PGHOST,
// PGHOSTADDR, a PGSERVICE entry), each on its own: "host=localhost" with PGHOSTADDR naming
// another computer goes there. A service named in the parameters may name any host: not here.
bool onThisComputer(const std::vector<std::string>& keywords, const std::vector<std::string>& values) {
  std::optional<QStringList> host, hostaddr;
  bool service = false;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    const QStringList entries = QString::fromStdString(values[i]).split(u',');
    if (keywords[i] == "host") host = entries;
    if (keywords[i] == "hostaddr") hostaddr = entries;
    if (keywords[i] == "service") service = true;
  }
  if (!host || !hostaddr) {
    if (service) return false;
    PQconninfoOption* defaults = PQconndefaults();
    if (!defaults) return false;  // an unreadable service file: nothing is known
    for (PQconninfoOption* o = defaults; o->keyword; ++o) {
      if (!o->val) continue;
      if (!host && qstrcmp(o->keyword, "host") == 0) host = QString::fromUtf8(o->val).split(u',');
      if (!hostaddr && qstrcmp(o->keyword, "hostaddr") == 0) hostaddr = QString::fromUtf8(o->val).split(u',');
    }
    PQconninfoFree(defaults);
  }
  for (const auto& list : {host, hostaddr})
    if (list)
      for (const QString& h : *list)
        if (!isLoopback(h)) return false;
  return true;
}

// What an application connection sets for itself at connection start, in the startup packet: a
// login's own defaults (ALTER ROLE … [IN DATABASE …] SET, which any login may give itself) come
// before it and change nothing of this. Read-write transactions at read committed, the
// application's time limits, row rules on (off they refuse instead of filtering), literals and
// bytes as the server's functions are written for, no libraries of the login's choosing (a
// missing one would end every connection at start), no session ended for idling or for an
// error, commits flushed before they are reported (others build on them), and the session
// acting as the login itself, not as a role the login stored for itself (the session
// authorization a login stores the server never applies at connection start). The server
// probes the connection when it is quiet, and gives up on data it sent that stays unanswered
// (the changes other computers tell a listening one of), so a computer that went away (a crash,
// a cut cable) gives its connections back to its login within a minute rather than hours.
constexpr const char* kPinnedSettings =
    "-c role=none -c default_transaction_read_only=off -c default_transaction_isolation=read\\ committed "
    "-c default_transaction_deferrable=off -c statement_timeout=120s -c lock_timeout=10s "
    "-c idle_in_transaction_session_timeout=60s -c idle_session_timeout=0 -c row_security=on "
    "-c tcp_keepalives_idle=30 -c tcp_keepalives_interval=10 -c tcp_keepalives_count=3 -c tcp_user_timeout=60000 "
    "-c standard_conforming_strings=on -c bytea_output=hex -c transform_null_equals=off -c exit_on_error=off "
    "-c local_preload_libraries= -c synchronous_commit=on -c search_path=pg_catalog,pg_temp";

ConnectParams connectParams(const ServerOptions& options, const ServerLogin& login = {},
                            ConnectionUse use = ConnectionUse::Application) {
  if (const QString problem = PostgresBackend::conninfoProblem(options.conninfo); !problem.isEmpty())
    unavailable(problem);
  char* error = nullptr;
  PQconninfoOption* parsed = PQconninfoParse(options.conninfo.toUtf8().constData(), &error);
  if (!parsed) {
    PQfreemem(error);
    unavailable(QStringLiteral("Sunucu bağlantı dizesi okunamadı."));
  }
  ConnectParams p;
  for (PQconninfoOption* o = parsed; o->keyword; ++o) {
    if (!o->val) continue;
    p.keywords.emplace_back(o->keyword);
    p.values.emplace_back(o->val);
  }
  PQconninfoFree(parsed);
  auto setDefault = [&](const char* key, const char* value) {
    if (std::find(p.keywords.begin(), p.keywords.end(), key) != p.keywords.end()) return;
    p.keywords.emplace_back(key);
    p.values.emplace_back(value);
  };
  setDefault("application_name", "zentrova");
  if (use == ConnectionUse::Application) {
    // After whatever the connection string asks for: the later of two settings holds.
    const auto given = std::find(p.keywords.begin(), p.keywords.end(), std::string("options"));
    if (given != p.keywords.end()) {
      std::string& value = p.values[static_cast<std::size_t>(given - p.keywords.begin())];
      value += std::string(" ") + kPinnedSettings;
    } else {
      p.keywords.emplace_back("options");
      p.values.emplace_back(kPinnedSettings);
    }
    const auto encoding = std::find(p.keywords.begin(), p.keywords.end(), std::string("client_encoding"));
    if (encoding != p.keywords.end()) {
      p.values[static_cast<std::size_t>(encoding - p.keywords.begin())] = "UTF8";
    } else {
      p.keywords.emplace_back("client_encoding");
      p.values.emplace_back("UTF8");
    }
  }
  // Passwords and records cross the shop's network only encrypted, and only to the server its
  // certificate names: any other sslmode for a server elsewhere is the configuration's
  // explicit choice. The environment (PGSSLMODE, PGREQUIRESSL) is never asked: sslmode is
  // always set here.
  const bool local = onThisComputer(p.keywords, p.values);
  const auto named = std::find(p.keywords.begin(), p.keywords.end(), std::string("sslmode"));
  QString mode = named == p.keywords.end()
                     ? QString()
                     : QString::fromStdString(p.values[static_cast<std::size_t>(named - p.keywords.begin())])
                           .trimmed()
                           .toLower();
  // The old spelling of "sslmode=require", which libpq honours when no sslmode is given.
  const auto old = std::find(p.keywords.begin(), p.keywords.end(), std::string("requiressl"));
  if (mode.isEmpty() && old != p.keywords.end() && p.values[static_cast<std::size_t>(old - p.keywords.begin())] == "1") {
    mode = QStringLiteral("require");
    setDefault("sslmode", "require");
  }
  if (!local && !mode.isEmpty() && mode != QLatin1String("verify-full") && !options.allowUnverifiedConnection)
    unavailable(QStringLiteral(
                    "Sunucu başka bir bilgisayarda ve bağlantı dizesi \"sslmode=%1\" diyor: parolalar ve kayıtlar ağda "
                    "şifresiz ya da sunucunun kimliği denetlenmeden gidebilirdi, bu yüzden bağlanılmadı. "
                    "\"sslmode=verify-full\" ve sunucunun sertifika yetkilisini (\"sslrootcert\") yazın; yalnızca "
                    "güvenilir bir deneme ağında, yapılandırmanın \"server\" bölümüne \"allowUnverifiedConnection\": "
                    "true eklenerek izin verilebilir.")
                    .arg(mode));
  setDefault("sslmode", local ? "prefer" : "verify-full");
  setDefault("connect_timeout", "5");
  // A shop's server takes passwords, never Kerberos: asking for GSS encryption first loads
  // libkrb5 into a connection attempt, which may still run on its thread while the process
  // ends, and krb5's clean-up at exit then aborts under it.
  setDefault("gssencmode", "disable");
  // A server that vanished without closing the connection is noticed within half a minute.
  setDefault("keepalives", "1");
  setDefault("keepalives_idle", "10");
  setDefault("keepalives_interval", "5");
  setDefault("keepalives_count", "3");
  if (!login.user.isEmpty()) {
    const auto user = std::find(p.keywords.begin(), p.keywords.end(), std::string("user"));
    if (user != p.keywords.end()) {
      p.values[static_cast<std::size_t>(user - p.keywords.begin())] = login.user.toStdString();
    } else {
      p.keywords.emplace_back("user");
      p.values.emplace_back(login.user.toStdString());
    }
    p.keywords.emplace_back("password");
    p.values.emplace_back(login.password.constData(), static_cast<std::size_t>(login.password.size()));
  } else if (!options.passwordFile.isEmpty()) {
    QFile f(options.passwordFile);
    if (!f.open(QIODevice::ReadOnly))
      unavailable(QStringLiteral("Sunucu parola dosyası okunamadı: %1").arg(options.passwordFile));
    QByteArray password = f.readLine();
    while (password.endsWith('\n') || password.endsWith('\r')) password.chop(1);
    p.keywords.emplace_back("password");
    p.values.emplace_back(password.constData(), static_cast<std::size_t>(password.size()));
  }
  return p;
}

// Connects and waits. The server's refusal is kept with its SQLSTATE (verbose errors while
// connecting): the server's messages may be in its own language, the code is not, and a full
// connection count must never read as a wrong password.
PGconn* connectBlocking(const ConnectParams& p) {
  std::vector<const char*> keys, values;
  int timeoutSeconds = 0;
  for (std::size_t i = 0; i < p.keywords.size(); ++i) {
    keys.push_back(p.keywords[i].c_str());
    values.push_back(p.values[i].c_str());
    if (p.keywords[i] == "connect_timeout") timeoutSeconds = std::atoi(p.values[i].c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  PGconn* conn = PQconnectStartParams(keys.data(), values.data(), 0);
  if (conn == nullptr || PQstatus(conn) == CONNECTION_BAD) return conn;
  PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
  // libpq's own rule: the whole attempt is bounded, by at least 2 s when bounded at all.
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(std::max(timeoutSeconds, 2));
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
    pollfd fd{PQsocket(conn), static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const int waitMs = timeoutSeconds > 0 ? static_cast<int>(std::max<long long>(left, 0)) : -1;
    const int ready = fd.fd < 0 ? 1 : ::poll(&fd, 1, waitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;  // left unfinished: errorText says "timeout expired"
    state = PQconnectPoll(conn);
  }
  PQsetErrorVerbosity(conn, PQERRORS_DEFAULT);
  return conn;
}

// The search path of an application connection: the schema the store's tables are in (the
// one the administrator set it up in), looked up by name in the catalog, never by the login's
// own search path. Only a store no member could have made counts: its tables belong to a role
// that acts neither as an account nor as the devices' login (the administrator, or a
// superuser, who PostgreSQL counts as acting as every role), and neither may create in its
// schema. A member who may create in another schema (public in a database made before
// PostgreSQL 15) so cannot point the devices at tables and functions of their own. Without
// such a store the path holds no schema, and the session says the store is missing. Empty when
// it was set; else the server's complaint.
QString pinSearchPath(PGconn* conn) {
  PGresult* r = PQexec(conn,
                       "SELECT pg_catalog.set_config('search_path', 'pg_catalog, ' || coalesce(("
                       "SELECT pg_catalog.quote_ident(n.nspname) || ', ' FROM pg_catalog.pg_class c "
                       "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                       "JOIN pg_catalog.pg_roles o ON o.oid = c.relowner "
                       "WHERE c.relname = 'docstore_meta' AND c.relkind = 'r' "
                       "AND NOT EXISTS (SELECT FROM pg_catalog.pg_roles g "
                       "WHERE g.rolname IN ('zentrova_member', 'zentrova_device') "
                       "AND (pg_catalog.has_schema_privilege(g.oid, n.oid, 'CREATE') "
                       "OR (NOT o.rolsuper AND pg_catalog.pg_has_role(o.oid, g.oid, 'USAGE')))) "
                       "ORDER BY n.nspname LIMIT 1), '') || 'pg_temp', false)");
  const auto status = PQresultStatus(r);
  PQclear(r);
  if (status == PGRES_TUPLES_OK) return {};
  return errorText(conn);
}

// What a device shows when a connection could not be set up past connecting.
QString sessionSetUpFailure(const QString& why) {
  qWarning("docstore: setting up a server session failed: %s", qPrintable(why));
  return QStringLiteral(
      "Sunucuyla oturum hazırlanamadı. Sunucuyu yöneten kişi sunucuda \"scripts/server-init\" komutunu yeniden "
      "çalıştırmalı; bu, girişlerin kendilerine verdiği ayarları da temizler.");
}

}  // namespace

PGconn* connectToServer(const ServerOptions& options, const ServerLogin& login, ConnectionUse use) {
  PGconn* conn = connectBlocking(connectParams(options, login, use));
  if (use == ConnectionUse::Application && PQstatus(conn) == CONNECTION_OK) {
    if (const QString why = pinSearchPath(conn); !why.isEmpty()) {
      PQfinish(conn);
      unavailable(sessionSetUpFailure(why));
    }
  }
  return conn;
}

ConnectionCount refusedForConnectionCount(const PGconn* conn) {
  // too_many_connections, in the verbose line the server sent ("FATAL:  53300: …"), not any
  // "53300" of the address libpq puts before it; the login's own limit names the login there,
  // the server's does not.
  const QString why = errorText(conn);
  const QLatin1String code(":  53300: ");
  const qsizetype at = why.indexOf(code);
  if (at < 0) return ConnectionCount::None;
  const qsizetype end = why.indexOf(u'\n', at);
  const QStringView line = QStringView(why).mid(at, end < 0 ? -1 : end - at);
  const char* user = PQuser(conn);
  return user && *user && line.contains(QString(u'"' + QString::fromUtf8(user) + u'"')) ? ConnectionCount::Login
                                                                                        : ConnectionCount::Server;
}

const QString& tooManyConnectionsText() {
  static const QString text = QStringLiteral(
      "Bu hesapla sunucuya açılabilecek bağlantıların hepsi kullanımda. Başka bir bilgisayarda Zentrova'yı kapat ya "
      "da birkaç dakika sonra tekrar dene.");
  return text;
}

QString connectionFailureText(const PGconn* conn) {
  const QString why = errorText(conn);
  switch (refusedForConnectionCount(conn)) {
    case ConnectionCount::Login:
      if (QLatin1String(PQuser(conn)) == QLatin1String("zentrova_device"))
        return QStringLiteral(
            "Bilgisayarların sunucuya ortak girişinin (zentrova_device) açabileceği bağlantıların hepsi kullanımda. "
            "Birkaç dakika sonra tekrar deneyin; sürerse sunucuyu yöneten kişiye haber verin.");
      return tooManyConnectionsText();
    case ConnectionCount::Server:
      return QStringLiteral(
          "Sunucunun açabileceği bağlantıların hepsi kullanımda. Birkaç dakika sonra tekrar deneyin; sürerse sunucuyu "
          "yöneten kişiye haber verin.");
    case ConnectionCount::None:
      break;
  }
  struct Cause {
    const char* says;  // libpq's words
    const char* means;
  };
  static const Cause causes[] = {
      {"server does not support SSL",
       "Sunucu şifreli bağlantı (TLS) sunmuyor, bu yüzden bağlanılmadı: sunucuda \"ssl = on\" ayarlanmalı."},
      {"root certificate file",
       "Sunucunun sertifikasını denetlemek için sertifika yetkilisinin dosyası bulunamadı: bağlantı dizesindeki "
       "\"sslrootcert\" dosyasını denetleyin."},
      {"does not match host name",
       "Sunucunun sertifikası bağlanılan ada verilmemiş: bağlantı dizesindeki \"host\" sertifikadaki adla aynı "
       "olmalı."},
      {"certificate verify failed",
       "Sunucunun sertifikası doğrulanamadı: \"sslrootcert\" dosyasındaki sertifika yetkilisince imzalanmamış ya da "
       "süresi geçmiş."},
      {"no pg_hba.conf entry", "Sunucu bu bilgisayardan bu kullanıcıyla bağlanılmasına izin vermiyor (pg_hba.conf)."},
      // A login may set its own password; the devices' one doing so locks every computer out
      // until the administrator gives it back, so say how.
      {"password authentication failed for user \"zentrova_device\"",
       "Sunucu bu bilgisayarların ortak girişinin (zentrova_device) parolasını kabul etmedi; parola sunucuda "
       "değiştirilmiş olabilir. Yönetici sunucuda \"scripts/server-init --device-password-file DOSYA\" komutunu "
       "yeniden çalıştırarak kurulumdaki parolayı geri yükler."},
      {"password authentication failed", "Sunucu kullanıcı adını ya da parolayı kabul etmedi."},
      {"no password supplied", "Sunucu parola istiyor ama parola verilmedi (\"passwordFile\" ya da PGPASSWORD)."},
      {"could not translate host name", "Sunucunun adı bulunamadı: bağlantı dizesindeki \"host\" adını denetleyin."},
      {"Connection refused", "Sunucu bağlantıyı kabul etmiyor: PostgreSQL çalışmıyor ya da bu adreste dinlemiyor."},
      {"timeout expired", "Sunucu zamanında yanıt vermedi: ağ bağlantısını denetleyin."},
      {"does not exist", "Sunucuda böyle bir veritabanı ya da kullanıcı yok: bağlantı dizesini denetleyin."},
  };
  for (const Cause& c : causes)
    if (why.contains(QLatin1String(c.says))) return QString::fromUtf8(c.means);
  return QStringLiteral("Sunucuya bağlanılamadı. Teknik ayrıntı: %1").arg(why);
}

namespace {

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

bool ok(const PGresult* r) {
  const auto s = PQresultStatus(r);
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// A blocking connection for one-off administration (schema creation).
struct AdminConnection {
  explicit AdminConnection(const ServerOptions& options)
      : conn(connectBlocking(connectParams(options, {}, ConnectionUse::Administration))) {
    if (PQstatus(conn) != CONNECTION_OK) {
      const QString error = connectionFailureText(conn);
      PQfinish(conn);
      unavailable(error);
    }
  }
  ~AdminConnection() { PQfinish(conn); }
  Result run(const char* sql) {
    Result r(PQexec(conn, sql));
    if (!ok(r.get())) {
      const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
      if (state && QByteArray(state) == "55P03") unavailable(PostgresBackend::heldTablesText());
      unavailable(QStringLiteral("Sunucu hatası: %1").arg(errorText(conn)));
    }
    return r;
  }
  PGconn* conn;
};

struct PreparedSql {
  const char* name;
  const char* sql;
  std::vector<Oid> types;
};

const PreparedSql kStatements[] = {
    {"get", "SELECT data, version FROM docs WHERE h = $1", {kBytea}},
    {"coll", "SELECT id, data, version FROM docs WHERE coll = $1 AND data IS NOT NULL", {kBytea}},
    {"group", "SELECT parent, id, data, version FROM docs WHERE coll_id = $1 AND data IS NOT NULL", {kBytea}},
    {"since", "SELECT coll_id, parent, id, data, version FROM docs WHERE version > $1 ORDER BY version", {kInt8}},
    // Read after "since": the newest deletion the feed no longer holds, which store this is
    // (a restored one is another) and its last commit number.
    {"state", "SELECT (SELECT value::bigint FROM docstore_meta WHERE key = 'pruned'), " kStoreIdentity ", "
              "(SELECT seq FROM docstore_head)", {}},
    // Takes the business's commit turn, on the server (see the store's functions); the commit
    // time is in whole milliseconds, as the embedded store's, and never goes backwards. A
    // commit id this login used before is not begun again: that commit landed.
    {"lock", "SELECT micros, landed FROM docstore_commit_begin($1::uuid)", {kText}},
    // The commit's number, taken just before its rows are written.
    // The server serves waiting commits in order by this very text (docstore_commit_finish).
    {"finish", "SELECT seq FROM docstore_commit_finish($1::uuid)", {kText}},
    // Once the number is ours, every row read is still at the version read (null: absent);
    // else the server ends the commit before its rows are written.
    {"check", "SELECT docstore_commit_check($1, $2)", {kBytea, kInt8}},
    // What other businesses' commits changed of what we see (shared collections) between our
    // turn's first read and our number: they were numbered before us.
    {"gap", "SELECT coll_id, parent, id, data, version FROM docs WHERE version > $1 "
            "AND version < (SELECT seq FROM docstore_head) ORDER BY version", {kInt8}},
    // The row's keys and version are filled in by the server.
    {"put", "INSERT INTO docs(parent, id, data) VALUES($1, $2, $3) ON CONFLICT (h) DO UPDATE SET data = EXCLUDED.data",
     {kBytea, kBytea, kBytea}},
    {"now", "SELECT floor(extract(epoch FROM clock_timestamp()) * 1000000)::bigint, (SELECT seq FROM docstore_head), "
            kStoreIdentity, {}},
    {"begin", "BEGIN", {}},
    {"commit", "COMMIT", {}},
    {"rollback", "ROLLBACK", {}},
};

}  // namespace

// One prepared statement with its binary parameters.
struct PostgresBackend::Statement {
  const char* name;
  std::vector<QByteArray> values;
  std::vector<bool> nulls;

  explicit Statement(const char* n) : name(n) {}
  Statement& add(QByteArray v) {
    values.push_back(std::move(v));
    nulls.push_back(false);
    return *this;
  }
  Statement& addNull() {
    values.emplace_back();
    nulls.push_back(true);
    return *this;
  }
  struct Arrays {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
  };
  Arrays arrays() const {
    Arrays a;
    for (std::size_t i = 0; i < values.size(); ++i) {
      a.values.push_back(nulls[i] ? nullptr : values[i].constData());
      a.lengths.push_back(static_cast<int>(values[i].size()));
      a.formats.push_back(1);
    }
    return a;
  }
};

// A connection attempt running on its own thread, so the GUI never waits for a server that
// does not answer.
struct PostgresBackend::Connector {
  std::mutex mutex;
  std::condition_variable finished;
  PGconn* result = nullptr;
  // The session was set up there too (settings, the store's format, statements, LISTEN).
  bool setUp = false;
  SessionStart start;
  bool done = false;
  bool abandoned = false;
};

// What a background load read: every collection it found, as the server had them at one
// moment of one store.
struct PostgresBackend::LoadResult {
  QString key, collectionId, parent;
  bool group = false;
  // One document of the collection (`id`), not all of it.
  QString id;
  std::uint64_t generation = 0;
  struct Loaded {
    QString parent;
    DocTable docs;
    std::size_t rows = 0;
  };
  std::deque<Loaded> collections;
  QString identity;
  bool failed = false;
};

// Reads whole collections on threads of their own, each over a connection of its own, as the
// login the backend had when it was made: a second load waiting starts a second thread (up to
// kLoadThreads), so the collections a screen needs arrive side by side rather than one after
// another. A thread idle for a few seconds ends and closes its connection. Abandoned (not
// joined) when the backend goes or the login changes: what it posts afterwards never arrives.
class PostgresBackend::Loader : public std::enable_shared_from_this<Loader> {
 public:
  Loader(ConnectParams params, QObject* receiver, std::function<void(std::shared_ptr<LoadResult>)> file)
      : params_(std::move(params)), receiver_(receiver), file_(std::move(file)) {
    // Told apart from the device's own connection by whoever looks at the server.
    for (std::size_t i = 0; i < params_.keywords.size(); ++i)
      if (params_.keywords[i] == "application_name") params_.values[i] += "-loads";
  }

  void start(std::shared_ptr<LoadResult> job) {
    std::shared_ptr<Worker> spawned;
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      if (idle_ < jobs_.size() && workers_.size() < kLoadThreads) {
        spawned = std::make_shared<Worker>();
        workers_.push_back(spawned);
      }
    }
    if (spawned) {
      std::thread([self = shared_from_this(), spawned] { self->run(*spawned); }).detach();
    } else {
      wake_.notify_one();
    }
  }
  // No more results are posted once this returns; the queries under way are cancelled.
  void abandon() {
    {
      std::lock_guard lock(mutex_);
      abandoned_ = true;
    }
    wake_.notify_all();
    // A cancel request is a connection of its own to the server: sent from a thread of its own,
    // so a sign-in's switch does not wait for one per loader thread, and outside the lock, so a
    // network slow to take it holds up no worker (each closes its connection once it sees this).
    auto cancel = [self = shared_from_this()] {
      std::vector<std::shared_ptr<PGcancel>> cancels;
      {
        std::lock_guard lock(self->mutex_);
        for (const auto& w : self->workers_)
          if (w->cancel) cancels.push_back(w->cancel);
      }
      for (const auto& c : cancels) {
        char error[256];
        (void)PQcancel(c.get(), error, sizeof error);
      }
    };
    try {
      std::thread(cancel).detach();
    } catch (const std::system_error&) {
      cancel();
    }
  }

 private:
  // One thread's connection; `cancel` is what abandon() reaches it by (shared: it may still be
  // sending one when the worker has let its connection go).
  struct Worker {
    PGconn* conn = nullptr;
    std::shared_ptr<PGcancel> cancel;
  };

  void run(Worker& w) {
    for (;;) {
      std::shared_ptr<LoadResult> job;
      {
        std::unique_lock lock(mutex_);
        ++idle_;
        const bool woken = wake_.wait_for(lock, kIdleConnection, [&] { return abandoned_ || !jobs_.empty(); });
        --idle_;
        if (abandoned_) break;
        if (!woken) {
          // A thread with nothing to load gives its connection back: a login's connections are
          // few and shared by every computer signed in with it. A later load starts one anew.
          std::erase_if(workers_, [&](const std::shared_ptr<Worker>& o) { return o.get() == &w; });
          break;
        }
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      QElapsedTimer timer;
      timer.start();
      try {
        load(w, *job);
      } catch (const std::exception& e) {
        job->collections.clear();
        job->failed = true;
        if (!abandoned()) qWarning("docstore: a background load from the server failed, read again: %s", e.what());
      }
      if (diagnostics::traceEnabled()) {
        const QByteArray line = QStringLiteral("background load %1 (server) took_ms=%2")
                                    .arg(job->key)
                                    .arg(static_cast<double>(timer.nsecsElapsed()) / 1e6, 0, 'f', 1)
                                    .toUtf8();
        diagnostics::traceMark(line.constData());
      }
      std::lock_guard lock(mutex_);
      if (abandoned_) break;
      QMetaObject::invokeMethod(receiver_, [file = file_, job] { file(job); }, Qt::QueuedConnection);
    }
    disconnect(w);
  }

  void disconnect(Worker& w) {
    {
      std::lock_guard lock(mutex_);
      w.cancel.reset();
    }
    if (w.conn) PQfinish(w.conn);
    w.conn = nullptr;
  }

  bool abandoned() {
    std::lock_guard lock(mutex_);
    return abandoned_;
  }

  void connect(Worker& w) {
    if (w.conn && PQstatus(w.conn) == CONNECTION_OK) return;
    disconnect(w);
    w.conn = connectBlocking(params_);
    if (PQstatus(w.conn) != CONNECTION_OK) unavailable(connectionFailureText(w.conn));
    if (const QString why = pinSearchPath(w.conn); !why.isEmpty()) unavailable(sessionSetUpFailure(why));
    std::shared_ptr<PGcancel> cancel(PQgetCancel(w.conn), [](PGcancel* c) {
      if (c) PQfreeCancel(c);
    });
    std::lock_guard lock(mutex_);
    w.cancel = std::move(cancel);
  }

  static void exec(PGconn* conn, const char* sql) {
    Result r(PQexec(conn, sql));
    if (!ok(r.get())) unavailable(errorText(conn));
  }

  // The rows and the store's identity in one snapshot; decoded while they arrive.
  void load(Worker& w, LoadResult& job) {
    connect(w);
    PGconn* const conn = w.conn;
    exec(conn, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    try {
      {
        Result r(PQexec(conn, "SELECT " kStoreIdentity));
        if (!ok(r.get()) || PQntuples(r.get()) != 1) unavailable(errorText(conn));
        job.identity = readText(r.get(), 0, 0);
      }
      const QByteArray key = job.group           ? job.collectionId.toUtf8()
                             : job.id.isEmpty() ? keyHash(job.parent)
                                                : keyHash(job.parent + u'/' + job.id);
      const char* values[] = {key.constData()};
      const int lengths[] = {static_cast<int>(key.size())}, formats[] = {1};
      const Oid types[] = {kBytea};
      const char* sql = job.group           ? "SELECT parent, id, data, version FROM docs WHERE coll_id = $1 AND data IS NOT NULL"
                        : job.id.isEmpty() ? "SELECT NULL, id, data, version FROM docs WHERE coll = $1 AND data IS NOT NULL"
                                           : "SELECT NULL, id, data, version FROM docs WHERE h = $1 AND data IS NOT NULL";
      if (!PQsendQueryParams(conn, sql, 1, types, values, lengths, formats, 1)) unavailable(errorText(conn));
      PQsetSingleRowMode(conn);
      struct Target {
        LoadResult::Loaded* c;
        std::uint64_t version;
      };
      RowDecoder<Target> rows([](const Target& t, QString id, const char* bytes, std::size_t size) {
        return StoredDocument::fromStored(t.c->parent, std::move(id), bytes, size, t.version);
      });
      QHash<QByteArray, LoadResult::Loaded*> byParent;
      LoadResult::Loaded* own = nullptr;
      if (!job.group) {
        job.collections.push_back({job.parent, {}});
        own = &job.collections.back();
      }
      QString failure;
      while (PGresult* raw = PQgetResult(conn)) {
        Result r(raw);
        const auto status = PQresultStatus(raw);
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
          if (failure.isEmpty()) failure = QString::fromUtf8(PQresultErrorMessage(raw)).trimmed();
          continue;
        }
        for (int row = 0, n = PQntuples(raw); row < n; ++row) {
          LoadResult::Loaded* c = own;
          if (!c) {
            const QByteArray parent = QByteArray::fromRawData(PQgetvalue(raw, row, 0), PQgetlength(raw, row, 0));
            auto it = byParent.constFind(parent);
            if (it == byParent.cend()) {
              job.collections.push_back({QString::fromUtf8(parent), {}});
              it = byParent.insert(QByteArray(parent.constData(), parent.size()), &job.collections.back());
            }
            c = it.value();
          }
          ++c->rows;
          const std::string_view id(PQgetvalue(raw, row, 1), static_cast<std::size_t>(PQgetlength(raw, row, 1)));
          rows.add({c, static_cast<std::uint64_t>(readInt8(raw, row, 3))}, id, PQgetvalue(raw, row, 2),
                   static_cast<std::size_t>(PQgetlength(raw, row, 2)));
        }
      }
      if (!failure.isEmpty()) unavailable(failure);
      rows.finish();
      for (LoadResult::Loaded& c : job.collections) c.docs.reserve(c.rows);
      rows.forEach([](const Target& t, StoredDocumentPtr&& doc) { t.c->docs.put(std::move(doc)); });
      exec(conn, "COMMIT");
    } catch (...) {
      if (PQstatus(conn) == CONNECTION_OK) {
        while (PGresult* rest = PQgetResult(conn)) PQclear(rest);
        PQclear(PQexec(conn, "ROLLBACK"));
      }
      throw;
    }
  }

  static constexpr std::size_t kLoadThreads = 3;
  static constexpr std::chrono::seconds kIdleConnection{3};
  ConnectParams params_;
  QObject* receiver_;
  std::function<void(std::shared_ptr<LoadResult>)> file_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<LoadResult>> jobs_;
  std::vector<std::shared_ptr<Worker>> workers_;
  std::size_t idle_ = 0;
  bool abandoned_ = false;
};

PostgresBackend::PostgresBackend(ServerOptions options) : options_(std::move(options)) {
  context_ = new QObject;
  reconnectTimer_ = new QTimer(context_);
  reconnectTimer_->setSingleShot(true);
  QObject::connect(reconnectTimer_, &QTimer::timeout, context_, [this] { pollConnector(); });
  // Commits the server did not tell of (its notification queue full) are looked for now and then.
  // Every reading of the feed is such a look: the timer waits out what is left since the last.
  if (options_.lookEveryMs > 0) {
    lookTimer_ = new QTimer(context_);
    lookTimer_->setSingleShot(true);
    sinceFeedRead_.start();
    QObject::connect(lookTimer_, &QTimer::timeout, context_, [this] {
      const qint64 left = options_.lookEveryMs - sinceFeedRead_.elapsed();
      if (left > 0) {
        lookTimer_->start(static_cast<int>(left));
        return;
      }
      if (conn_) scheduleCatchUp();
      lookTimer_->start(options_.lookEveryMs);
    });
    lookTimer_->start(options_.lookEveryMs);
  }

  if (options_.connectInBackground) {
    if (const QString problem = conninfoProblem(options_.conninfo); !problem.isEmpty()) {
      delete context_;
      unavailable(problem);
    }
    loadLostCommit();
    connectingFirst_ = true;
    reconnectDelayMs_ = options_.reconnectFirstMs;
    pollConnector();
    return;
  }
  PGconn* conn = nullptr;
  try {
    conn = connectBlocking(connectParams(options_, login_));
  } catch (...) {
    delete context_;
    throw;
  }
  if (PQstatus(conn) != CONNECTION_OK) {
    const QString error = connectionFailureText(conn);
    PQfinish(conn);
    delete context_;
    unavailable(error);
  }
  try {
    adopt(conn, setUpSession(conn));
  } catch (...) {
    if (conn_ == nullptr) PQfinish(conn);
    conn_ = nullptr;
    delete context_;
    throw;
  }
  // A save an earlier run lost sight of is settled before anything else is written.
  loadLostCommit();
  if (settleLostCommit() && !commitNotice_.isEmpty())
    QMetaObject::invokeMethod(
        context_,
        [this] {
          if (events_.connection && conn_) events_.connection(true);
        },
        Qt::QueuedConnection);
}

PostgresBackend::~PostgresBackend() {
  if (connector_) {
    std::lock_guard lock(connector_->mutex);
    if (connector_->done && connector_->result) PQfinish(connector_->result);
    connector_->abandoned = true;
  }
  if (loader_) loader_->abandon();
  for (auto it = waiting_.cbegin(); it != waiting_.cend(); ++it) addBackgroundLoads(-1);
  delete context_;  // the notifier and timer with it, and any queued delivery and load
  if (conn_) PQfinish(conn_);
}

std::optional<std::int64_t> PostgresBackend::serverNowMicros() const {
  return serverMicros_ + sinceServerTime_.nsecsElapsed() / 1000;
}

void PostgresBackend::setEvents(BackendEvents events) { events_ = std::move(events); }

// --- connection ---

PostgresBackend::SessionStart PostgresBackend::setUpSession(PGconn* conn) {
  auto fail = [&](const QString& message) {
    unavailable(message);
  };
  // The time limits and the rest were set at connection start (kPinnedSettings).
  if (const QString why = pinSearchPath(conn); !why.isEmpty()) fail(sessionSetUpFailure(why));
  {
    Result r(PQexec(conn, "SELECT value FROM docstore_meta WHERE key = 'format'"));
    if (!ok(r.get()))
      fail(QStringLiteral("Sunucudaki veritabanında Zentrova deposu yok; önce scripts/server-init ile hazırlayın (%1).")
               .arg(errorText(conn)));
    const QString format = PQntuples(r.get()) == 1 ? readText(r.get(), 0, 0) : QString();
    if (format == QLatin1String("zentrova-docstore-server-1") || format == QLatin1String("zentrova-docstore-server-2") ||
        format == QLatin1String("zentrova-docstore-server-3"))
      fail(QStringLiteral("Sunucudaki depo bu sürümden eski; önce sunucuda scripts/server-init çalıştırılarak güncellenmeli."));
    if (format != QLatin1String(kFormat))
      fail(QStringLiteral("Sunucudaki veritabanı tanınmayan bir biçimde: \"%1\"").arg(format));
  }
  for (const auto& s : kStatements) {
    Result r(PQprepare(conn, s.name, s.sql, static_cast<int>(s.types.size()), s.types.data()));
    if (!ok(r.get())) fail(QStringLiteral("Sunucu hatası: %1").arg(errorText(conn)));
  }
  {
    Result r(PQexec(conn, "LISTEN zentrova_docstore"));
    if (!ok(r.get())) fail(QStringLiteral("Sunucu hatası: %1").arg(errorText(conn)));
  }
  return readSessionStart(conn);
}

PostgresBackend::SessionStart PostgresBackend::readSessionStart(PGconn* conn) {
  QElapsedTimer roundTrip;
  roundTrip.start();
  Result r(PQexecPrepared(conn, "now", 0, nullptr, nullptr, nullptr, 1));
  if (!ok(r.get()) || PQntuples(r.get()) != 1) unavailable(QStringLiteral("Sunucu hatası: %1").arg(errorText(conn)));
  SessionStart start;
  start.serverMicros = readInt8(r.get(), 0, 0) + roundTrip.nsecsElapsed() / 2000;
  start.since.start();
  start.head = static_cast<std::uint64_t>(readInt8(r.get(), 0, 1));
  start.identity = readText(r.get(), 0, 2);
  return start;
}

void PostgresBackend::adopt(PGconn* conn, const SessionStart& start) {
  const bool reconnected = !fresh_;
  conn_ = conn;
  serverMicros_ = start.serverMicros + start.since.nsecsElapsed() / 1000;
  sinceServerTime_.start();
  // A fresh device has nothing cached: it starts at the server's head as it was when the
  // connection was made (the feed brings what came since). A device that comes back checks
  // the store on its first catch-up.
  if (!reconnected) {
    lastSeq_ = start.head;
    storeIdentity_ = start.identity;
  }
  fresh_ = false;
  // Loads read before this may predate the head just taken: they are read again.
  if (!reconnected && !waiting_.isEmpty()) dropLoads(false);
  connectionProblem_.clear();
  notifier_ = new QSocketNotifier(PQsocket(conn_), QSocketNotifier::Read, context_);
  QObject::connect(notifier_, &QSocketNotifier::activated, context_, [this] { onSocketReadable(); });
  reconnectDelayMs_ = 0;
  // Notifications libpq already took in while the session was set up wake no notifier.
  PQconsumeInput(conn_);
  drainNotifications();
}

void PostgresBackend::closeConnection() {
  if (notifier_) {
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
  }
  PQfinish(conn_);
  conn_ = nullptr;
  held_.reset();
}

void PostgresBackend::goOffline() {
  if (!conn_) return;
  closeConnection();
  reconnectDelayMs_ = options_.reconnectFirstMs;
  scheduleReconnect();
  QMetaObject::invokeMethod(
      context_,
      [this] {
        if (events_.connection && !conn_) events_.connection(false);
      },
      Qt::QueuedConnection);
}

void PostgresBackend::switchLogin(const QString& user, const QByteArray& password) {
  const WaitTrace trace("switch login");
  login_ = ServerLogin{user, password};
  if (connector_) {
    std::lock_guard lock(connector_->mutex);
    if (connector_->done && connector_->result) PQfinish(connector_->result);
    connector_->abandoned = true;
  }
  connector_.reset();
  reconnectTimer_->stop();
  connectingFirst_ = false;
  if (conn_) closeConnection();
  dropLoads(true);
  collections_.clear();
  groups_.clear();
  completeGroups_.clear();
  outbox_.clear();
  fresh_ = true;
  // Another login does not send this one's writes: each has its own lost commit, if any.
  lostCommit_.reset();
  loadLostCommit();
  lastSeq_ = 0;
  PGconn* ready = nullptr;
  SessionStart start;
  {
    std::lock_guard lock(prepared_->mutex);
    if (prepared_->conn && prepared_->user == user && prepared_->password == password) {
      std::swap(ready, prepared_->conn);
      start = prepared_->start;
    }
    if (prepared_->conn) PQfinish(prepared_->conn);
    prepared_->conn = nullptr;
    prepared_->password.fill('\0');
    prepared_->password.clear();
  }
  if (!ready || PQstatus(ready) != CONNECTION_OK) {
    // Nothing made ahead (a sign-out, a sign-in on a thread of its own): connected on a worker
    // as at start, so the switch waits for nothing; reads meanwhile wait for that attempt.
    if (ready) PQfinish(ready);
    connectingFirst_ = true;
    reconnectDelayMs_ = options_.reconnectFirstMs;
    pollConnector();
    QMetaObject::invokeMethod(
        context_, [this] { if (events_.connection && isOnline()) events_.connection(true); }, Qt::QueuedConnection);
    return;
  }
  bool adopted = false;
  try {
    adopt(ready, start);
    adopted = true;
  } catch (const DatabaseException&) {
    conn_ = nullptr;
    PQfinish(ready);
  }
  // What this login's save left unsettled (in this run or an earlier one), before anything new.
  if (adopted && !settleLostCommit()) adopted = false;
  if (!adopted) {
    reconnectDelayMs_ = options_.reconnectFirstMs;
    scheduleReconnect();
  }
  QMetaObject::invokeMethod(
      context_,
      [this, adopted] {
        if (events_.connection) events_.connection(adopted && conn_ != nullptr);
      },
      Qt::QueuedConnection);
}

PostgresBackend::PreparedLogin::~PreparedLogin() {
  if (conn) PQfinish(conn);
}

void PostgresBackend::prepareLogin(const ServerOptions& options, PreparedLogin& slot, const QString& user,
                                   const QByteArray& password) {
  PGconn* conn = nullptr;
  SessionStart start;
  try {
    conn = connectBlocking(connectParams(options, ServerLogin{user, password}));
    if (PQstatus(conn) != CONNECTION_OK) throw DatabaseException(ErrorCode::Unavailable, connectionFailureText(conn));
    start = setUpSession(conn);
  } catch (const DatabaseException&) {
    if (conn) PQfinish(conn);
    return;
  }
  std::lock_guard lock(slot.mutex);
  if (slot.conn) PQfinish(slot.conn);
  slot.conn = conn;
  slot.start = start;
  slot.user = user;
  slot.password = password;
}

void PostgresBackend::scheduleReconnect() { reconnectTimer_->start(reconnectDelayMs_); }

void PostgresBackend::pollConnector() {
  if (conn_) return;
  if (!connector_) {
    ConnectParams params;
    try {
      params = connectParams(options_, login_);
    } catch (const DatabaseException&) {
      // The password file may come back (a remounted disk): keep trying.
      reconnectDelayMs_ = std::min(std::max(reconnectDelayMs_ * 2, options_.reconnectFirstMs), options_.reconnectMaxMs);
      scheduleReconnect();
      if (std::exchange(connectingFirst_, false))
        QMetaObject::invokeMethod(
            context_, [this] { if (events_.connection && !conn_) events_.connection(false); }, Qt::QueuedConnection);
      return;
    }
    connector_ = std::make_shared<Connector>();
    std::thread([c = connector_, params = std::move(params)] {
      PGconn* conn = connectBlocking(params);
      bool setUp = false;
      SessionStart start;
      if (PQstatus(conn) == CONNECTION_OK) {
        try {
          start = setUpSession(conn);
          setUp = true;
        } catch (const DatabaseException&) {
          // Not a store this version can use: tried again later, like a server out of reach.
        }
      }
      std::lock_guard lock(c->mutex);
      if (c->abandoned) {
        PQfinish(conn);
        return;
      }
      c->result = conn;
      c->setUp = setUp;
      c->start = start;
      c->done = true;
      c->finished.notify_all();
    }).detach();
    reconnectTimer_->start(20);
    return;
  }
  PGconn* conn = nullptr;
  bool setUp = false;
  SessionStart start;
  {
    std::lock_guard lock(connector_->mutex);
    if (!connector_->done) {
      reconnectTimer_->start(20);
      return;
    }
    conn = connector_->result;
    setUp = connector_->setUp;
    start = connector_->start;
  }
  connector_.reset();
  bool adopted = false;
  // A signed-in account the server no longer lets in is not "out of reach": say which.
  QString problem;
  if (PQstatus(conn) != CONNECTION_OK && !login_.user.isEmpty()) {
    const QString why = errorText(conn);
    if (why.contains(QLatin1String("not permitted to log in")))
      problem = QStringLiteral("Bu hesap kapatıldı: sunucu bu hesapla bağlanılmasına izin vermiyor. İşletme sahibine ya da "
                               "sunucuyu yöneten kişiye başvurun.");
    else if (why.contains(QLatin1String("password authentication failed")))
      problem = QStringLiteral("Bu hesabın şifresi değişti ya da hesap kaldırıldı: yeniden giriş yapın.");
  }
  if (problem != connectionProblem_) {
    connectionProblem_ = problem;
    if (events_.connection) events_.connection(false);
  }
  const bool reconnected = !fresh_;
  if (PQstatus(conn) == CONNECTION_OK && setUp) {
    try {
      adopt(conn, start);
      adopted = true;
    } catch (const DatabaseException&) {
      conn_ = nullptr;
    }
  }
  if (!adopted) {
    PQfinish(conn);
    reconnectDelayMs_ = std::min(std::max(reconnectDelayMs_ * 2, options_.reconnectFirstMs), options_.reconnectMaxMs);
    scheduleReconnect();
    if (fresh_) dropLoads(false);
    if (std::exchange(connectingFirst_, false) && events_.connection) events_.connection(false);
    return;
  }
  connectingFirst_ = false;
  // What the others committed meanwhile, then what became of a commit we lost sight of,
  // then the news that we are back. A first connection has nothing cached to bring up to
  // date: it starts at the head it read.
  try {
    if (reconnected) catchUp();
  } catch (const DatabaseException&) {
    return;  // lost again; goOffline has scheduled the next attempt
  }
  if (!settleLostCommit()) return;
  deliverOutbox();
  if (events_.connection) events_.connection(true);
}

bool PostgresBackend::settleLostCommit() {
  if (!lostCommit_) return true;
  const UnsettledCommit lost = *lostCommit_;
  try {
    // commit() sends the same writes under the lost commit's id; the server answers that it
    // has that id already, or the writes go in now, checked against what they were made from.
    auto changes = commit(lost.writes, lost.reads, 0);
    if (changes) {
      outbox_.insert(outbox_.end(), std::make_move_iterator(changes->begin()), std::make_move_iterator(changes->end()));
      deliverLater();
      commitNotice_ = commitWasLanded_ ? kLostCommitLanded : kLostCommitSentAgain;
    } else {
      rollbackQuietly();
      commitNotice_ = kLostCommitNotSaved;
    }
  } catch (const DatabaseException& e) {
    // Gone again: the commit stays lost (under the same id) until the next time we are back.
    if (!conn_) return false;
    qWarning("docstore: a lost commit could not be sent again: %s", e.what());
    commitNotice_ = kLostCommitNotSaved;
  }
  forgetLostCommit();
  return true;
}

void PostgresBackend::keepLostCommit(UnsettledCommit lost) {
  saveUnsettledCommit(lostCommitFile_, lost);
  lostCommit_ = std::move(lost);
}

void PostgresBackend::forgetLostCommit() {
  lostCommit_.reset();
  removeUnsettledCommit(lostCommitFile_);
}

void PostgresBackend::loadLostCommit() {
  lostCommitFile_ = unsettledCommitFile(options_.stateDirectory, options_.conninfo, login_.user);
  lostCommit_ = loadUnsettledCommit(lostCommitFile_);
}

QString PostgresBackend::takeCommitNotice() {
  QString notice;
  notice.swap(commitNotice_);
  return notice;
}

bool PostgresBackend::isLostCommit(const DatabaseException& e) {
  return e.code() == ErrorCode::Unavailable && e.message() == kCommitLost;
}

void PostgresBackend::requireOnline() const {
  // A read or write asked for before the first connection came back waits for that attempt
  // instead of failing as offline: a few moments after start the server is usually there.
  if (!conn_ && connectingFirst_ && connector_) {
    const WaitTrace trace("first connection");
    {
      std::unique_lock lock(connector_->mutex);
      connector_->finished.wait(lock, [c = connector_.get()] { return c->done; });
    }
    const_cast<PostgresBackend*>(this)->pollConnector();
  }
  if (!conn_) unavailable(kOffline);
}

void PostgresBackend::failed(const PGresult* result, const QString& what) {
  if (!conn_ || PQstatus(conn_) == CONNECTION_BAD) {
    goOffline();
    unavailable(kOffline);
  }
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const QByteArray sqlstate = state ? QByteArray(state) : QByteArray();
  if (sqlstate == "55P03" || sqlstate == "57014")
    unavailable(QStringLiteral("Sunucu şu an meşgul; birazdan tekrar deneyin."));
  if (sqlstate == "54000") {
    const char* detail = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL) : nullptr;
    throw DatabaseException(ErrorCode::InvalidArgument,
                            detail ? QString::fromUtf8(detail) : QStringLiteral("Kayıt sunucunun sınırlarını aşıyor."));
  }
  // Contents the server refused as unreadable (its detail says so).
  if (sqlstate == "22P03") {
    const char* detail = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL) : nullptr;
    throw DatabaseException(ErrorCode::InvalidArgument,
                            detail ? QString::fromUtf8(detail) : QStringLiteral("Kayıt sunucunun okuyabileceği biçimde değil."));
  }
  // A commit's check found a row changed by another's commit: nothing of it was written.
  if (sqlstate == "40001")
    throw DatabaseException(ErrorCode::Aborted,
                            QStringLiteral("Kayıt, aynı anda değişen veriler yüzünden tamamlanamadı; tekrar deneyin."));
  // Refused by the server's access rules: this account may not read or write that.
  if (sqlstate == "42501") {
    const char* detail = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL) : nullptr;
    throw DatabaseException(ErrorCode::PermissionDenied,
                            detail ? QString::fromUtf8(detail)
                                   : QStringLiteral("Bu işlem için yetkiniz yok; sunucu isteği reddetti."));
  }
  const QString detail = result ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed() : errorText(conn_);
  unavailable(QStringLiteral("Sunucu hatası (%1): %2").arg(what, detail));
}

PostgresBackend::ResultPtr PostgresBackend::exec(const Statement& st) {
  const WaitTrace trace(st.name);
  requireOnline();
  const auto a = st.arrays();
  ResultPtr r(PQexecPrepared(conn_, st.name, static_cast<int>(a.values.size()), a.values.data(), a.lengths.data(),
                             a.formats.data(), 1),
              PQclear);
  if (!ok(r.get())) failed(r.get(), QString::fromLatin1(st.name));
  drainNotifications();
  return r;
}

std::vector<PostgresBackend::ResultPtr> PostgresBackend::pipeline(const std::vector<Statement>& statements,
                                                                  const RowSink& streamFirst) {
  const WaitTrace trace(statements.front().name);
  requireOnline();
  std::vector<ResultPtr> results;
  results.reserve(statements.size());
  if (!PQenterPipelineMode(conn_)) {
    goOffline();
    unavailable(kOffline);
  }
  // A pipeline that breaks off leaves the connection in no known state: start afresh.
  auto lost = [&] {
    goOffline();
    unavailable(kOffline);
  };
  std::exception_ptr sinkFailure;
  auto sink = [&](const PGresult* r) {
    if (sinkFailure) return;  // the rest is read and dropped, so the connection stays in step
    try {
      for (int row = 0, rows = PQntuples(r); row < rows; ++row) streamFirst(r, row);
    } catch (...) {
      sinkFailure = std::current_exception();
    }
  };
  for (std::size_t start = 0; start < statements.size(); start += kPipelineChunk) {
    const std::size_t end = std::min(statements.size(), start + kPipelineChunk);
    for (std::size_t i = start; i < end; ++i) {
      const auto a = statements[i].arrays();
      if (!PQsendQueryPrepared(conn_, statements[i].name, static_cast<int>(a.values.size()), a.values.data(),
                               a.lengths.data(), a.formats.data(), 1))
        lost();
    }
    if (!PQpipelineSync(conn_)) lost();
    for (std::size_t i = start; i < end; ++i) {
      const bool streamed = i == 0 && streamFirst;
      // Rows one at a time as they arrive, so they are decoded while the rest are on the way.
      // Should libpq refuse, the rows come as one result and go to the sink all the same.
      if (streamed) PQsetSingleRowMode(conn_);
      PGresult* r = PQgetResult(conn_);
      if (!r) lost();
      while (streamed && PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
        sink(r);
        PQclear(r);
        r = PQgetResult(conn_);
        if (!r) lost();
      }
      if (streamed && PQresultStatus(r) == PGRES_TUPLES_OK) sink(r);
      results.emplace_back(r, PQclear);
      // Each statement's results end with a null.
      while (PGresult* extra = PQgetResult(conn_)) PQclear(extra);
      if (PQstatus(conn_) == CONNECTION_BAD) lost();
    }
    PGresult* sync = PQgetResult(conn_);
    const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
    if (sync) PQclear(sync);
    if (!synced) lost();
  }
  PQexitPipelineMode(conn_);
  drainNotifications();
  for (std::size_t i = 0; i < results.size(); ++i)
    if (!ok(results[i].get())) {
      // The first failure is the cause; the others were skipped because of it.
      if (PQresultStatus(results[i].get()) == PGRES_PIPELINE_ABORTED) continue;
      rollbackQuietly();
      failed(results[i].get(), QString::fromLatin1(statements[i].name));
    }
  if (sinkFailure) std::rethrow_exception(sinkFailure);
  return results;
}

void PostgresBackend::abandonTransaction() { rollbackQuietly(); }

void PostgresBackend::rollbackQuietly() {
  held_.reset();
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return;
  if (PQtransactionStatus(conn_) == PQTRANS_IDLE) return;
  PQclear(PQexecPrepared(conn_, "rollback", 0, nullptr, nullptr, nullptr, 1));
}

void PostgresBackend::onSocketReadable() {
  if (!conn_) return;
  if (!PQconsumeInput(conn_) || PQstatus(conn_) == CONNECTION_BAD) {
    goOffline();
    return;
  }
  drainNotifications();
}

// The other devices hear of a commit through the server's notification queue. Any login can
// fill that queue, or hold the lock a notifying commit takes, for a while: the telling is a
// transaction of its own after the commit, waits briefly, and may fail quietly, as the devices
// look for what they were not told of by themselves.
void PostgresBackend::tellOthers() {
  if (!conn_ || PQtransactionStatus(conn_) != PQTRANS_IDLE) return;
  Result told(PQexec(conn_,
                     "BEGIN; SET LOCAL lock_timeout = '200ms'; "
                     "SELECT pg_catalog.pg_notify('zentrova_docstore', '') WHERE pg_catalog.pg_notification_queue_usage() < "
                     "coalesce((SELECT value::float8 FROM docstore_meta WHERE key = 'limit_notify_queue'), 0.5); "
                     "COMMIT"));
  if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) Result(PQexec(conn_, "ROLLBACK"));
  // Other devices' notifications read on the way are in libpq's queue now, not on the socket.
  drainNotifications();
}

// Told on the next turn, once for a run of commits (an import's batches): the save returns
// without the extra round trip.
void PostgresBackend::scheduleTell() {
  if (tellScheduled_) return;
  tellScheduled_ = true;
  QMetaObject::invokeMethod(
      context_,
      [this] {
        tellScheduled_ = false;
        tellOthers();
      },
      Qt::QueuedConnection);
}

void PostgresBackend::drainNotifications() {
  if (!conn_) return;
  const int self = PQbackendPID(conn_);
  bool others = false;
  while (PGnotify* n = PQnotifies(conn_)) {
    if (n->be_pid != self) others = true;
    PQfreemem(n);
  }
  if (others) scheduleCatchUp();
}

void PostgresBackend::scheduleCatchUp() {
  if (catchUpScheduled_) return;
  catchUpScheduled_ = true;
  QMetaObject::invokeMethod(
      context_,
      [this] {
        catchUpScheduled_ = false;
        try {
          catchUp();
        } catch (const DatabaseException& e) {
          qWarning("docstore: catching up with the server failed: %s", e.what());
        }
        deliverOutbox();
      },
      Qt::QueuedConnection);
}

// --- cache ---

PostgresBackend::Collection& PostgresBackend::collectionFor(const QString& parentPath, const QString& collectionId) {
  auto it = collections_.find(parentPath);
  if (it != collections_.end()) return **it;
  auto c = std::make_shared<Collection>();
  c->path = parentPath;
  c->collectionId = collectionId;
  c->complete = completeGroups_.contains(collectionId);
  groups_[collectionId].push_back(c.get());
  return *collections_.insert(parentPath, std::move(c)).value();
}

PostgresBackend::Collection* PostgresBackend::findCollection(const QString& parentPath) {
  auto it = collections_.find(parentPath);
  return it == collections_.end() ? nullptr : it->get();
}

StoredDocumentPtr PostgresBackend::decode(const QString& parent, const QString& id, const char* bytes,
                                          std::size_t size, std::uint64_t version) const {
  try {
    return StoredDocument::fromStored(parent, id, bytes, size, version);
  } catch (const DatabaseException& e) {
    throw DatabaseException(e.code(), e.message() + QStringLiteral(": ") + parent + u'/' + id + QStringLiteral(" (sunucu)"));
  }
}

void PostgresBackend::mergeLoaded(Collection& c, const QString& id, const PGresult* r, int row, int dataCol,
                                  int versionCol) {
  const auto version = static_cast<std::uint64_t>(readInt8(r, row, versionCol));
  const StoredDocumentPtr* cached = c.docs.find(id);
  if (cached && (*cached)->version >= version) return;
  const auto size = static_cast<std::size_t>(PQgetlength(r, row, dataCol));
  StoredDocumentPtr doc = PQgetisnull(r, row, dataCol) ? missingDocument(c.path, id, version)
                                                       : decode(c.path, id, PQgetvalue(r, row, dataCol), size, version);
  // Someone may be showing the version this replaces.
  if (StoredDocumentPtr before = c.docs.exchange(std::move(doc)))
    outbox_.push_back({c.path + u'/' + id, c.path, c.collectionId, std::move(before)});
}

void PostgresBackend::noteLoaded(LoadDecoder& rows, Collection& c, const PGresult* r, int row, int idCol,
                                 int dataCol, int versionCol) {
  const auto version = static_cast<std::uint64_t>(readInt8(r, row, versionCol));
  const bool missing = PQgetisnull(r, row, dataCol);
  const char* data = PQgetvalue(r, row, dataCol);
  const auto size = static_cast<std::size_t>(PQgetlength(r, row, dataCol));
  // A first load has nothing to compare with: the id is made on the decoding thread.
  if (c.docs.empty()) {
    const std::string_view id(PQgetvalue(r, row, idCol), static_cast<std::size_t>(PQgetlength(r, row, idCol)));
    rows.add({&c, version, QString(), missing}, id, data, size);
    return;
  }
  QString id = readText(r, row, idCol);
  const StoredDocumentPtr* cached = c.docs.find(id);
  if (cached && (*cached)->version >= version) return;
  rows.add({&c, version, std::move(id), missing}, {}, data, size);
}

void PostgresBackend::keepLoaded(LoadDecoder& rows) {
  rows.finish();
  // Each collection's table is sized once for its rows.
  rows.forEach([](const LoadTarget& t, StoredDocumentPtr&&) { ++t.c->incoming; });
  rows.forEach([](const LoadTarget& t, StoredDocumentPtr&&) {
    if (t.c->incoming == 0) return;
    t.c->docs.reserve(t.c->docs.size() + t.c->incoming);
    t.c->incoming = 0;
  });
  rows.forEach([&](const LoadTarget& t, StoredDocumentPtr&& doc) {
    Collection& c = *t.c;
    // Someone may be showing the version this replaces.
    if (StoredDocumentPtr before = c.docs.exchange(std::move(doc)))
      outbox_.push_back({c.path + u'/' + before->id, c.path, c.collectionId, std::move(before)});
  });
}

void PostgresBackend::applyFeed(const PGresult* r, std::vector<DocumentChange>& changes) {
  const int rows = PQntuples(r);
  sinceFeedRead_.restart();
  for (int row = 0; row < rows; ++row) {
    const auto version = static_cast<std::uint64_t>(readInt8(r, row, 4));
    lastSeq_ = std::max(lastSeq_, version);
    const bool deleted = PQgetisnull(r, row, 3);
    applyFeedRow(readText(r, row, 0), readText(r, row, 1), readText(r, row, 2), deleted ? nullptr : PQgetvalue(r, row, 3),
                 static_cast<std::size_t>(PQgetlength(r, row, 3)), version, changes);
  }
}

void PostgresBackend::applyFeedRow(const QString& collectionId, const QString& parentText, const QString& id,
                                   const char* data, std::size_t size, std::uint64_t version,
                                   std::vector<DocumentChange>& changes) {
  // A load under way read the server before this change or after it: it is applied over the
  // load once that is filed, and the newer version stays.
  auto hear = [&] {
    if (heard_.isEmpty()) return;
    for (const QString& key : {QStringLiteral("g/") + collectionId, QStringLiteral("c/") + parentText,
                               QStringLiteral("d/") + parentText + u'/' + id}) {
      auto it = heard_.find(key);
      if (it == heard_.end()) continue;
      HeardRow row{collectionId, parentText, id, version, data ? QByteArray(data, static_cast<qsizetype>(size)) : QByteArray(),
                   data == nullptr};
      it->push_back(std::move(row));
    }
  };
  Collection* c = findCollection(parentText);
  if (!c) {
    // Nothing here reads that collection: a later read fetches it fresh.
    if (!completeGroups_.contains(collectionId)) return hear();
    c = &collectionFor(parentText, collectionId);
  }
  const QString& parent = c->path;  // shared by the collection's documents
  const StoredDocumentPtr* cached = c->docs.find(id);
  if (!cached && !c->complete) return hear();
  if (cached && (*cached)->version >= version) return;
  const QString path = parent + u'/' + id;
  StoredDocumentPtr before = cached ? *cached : missingDocument(parent, id, 0);
  StoredDocumentPtr doc;
  if (!data) {
    doc = missingDocument(parent, id, version);
  } else {
    try {
      doc = decode(parent, id, data, size, version);
    } catch (const DatabaseException&) {
      // Unreadable: forget it, so the next read fetches it and reports the loss.
      c->docs.erase(id);
      c->complete = false;
      completeGroups_.remove(collectionId);
      changes.push_back({path, parent, collectionId, std::move(before)});
      return;
    }
  }
  c->docs.put(std::move(doc));
  changes.push_back({path, parent, collectionId, std::move(before)});
}

void PostgresBackend::appendFeed(std::vector<Statement>& statements) const {
  statements.push_back(Statement("since").add(int8(static_cast<std::int64_t>(lastSeq_))));
  statements.emplace_back("state");
}

bool PostgresBackend::checkState(const PGresult* state, std::optional<std::uint64_t> head) {
  const std::uint64_t pruned = PQgetisnull(state, 0, 0) ? 0 : static_cast<std::uint64_t>(readInt8(state, 0, 0));
  const QString identity = readText(state, 0, 1);
  if (!head) head = static_cast<std::uint64_t>(readInt8(state, 0, 2));
  // Deletions pruned past the last commit cannot happen; re-reading would find the same.
  if (pruned > *head) throw DatabaseException(ErrorCode::DataLoss, kInconsistent);
  // The feed still holds every change after lastSeq_, in this same store: nothing to do.
  if (pruned <= lastSeq_ && identity == storeIdentity_ && *head >= lastSeq_) return false;
  storeIdentity_ = identity;
  lastSeq_ = *head;
  // Forget everything (the objects stay: callers may hold them); what is read again comes
  // fresh, and every listener reads again.
  for (const auto& c : std::as_const(collections_)) {
    c->docs.clear();
    c->complete = false;
  }
  completeGroups_.clear();
  outbox_.clear();
  dropLoads(false);
  resetPending_ = true;
  deliverLater();
  return true;
}

void PostgresBackend::catchUp() {
  std::vector<Statement> statements;
  appendFeed(statements);
  auto results = pipeline(statements);
  if (checkState(results[1].get())) return;
  applyFeed(results[0].get(), outbox_);
}

void PostgresBackend::deliverLater() {
  if ((outbox_.empty() && !resetPending_) || deliveryScheduled_) return;
  deliveryScheduled_ = true;
  QMetaObject::invokeMethod(context_, [this] { deliverOutbox(); }, Qt::QueuedConnection);
}

void PostgresBackend::deliverOutbox() {
  deliveryScheduled_ = false;
  if (resetPending_) {
    resetPending_ = false;
    if (events_.reset) events_.reset();
  }
  if (outbox_.empty()) return;
  std::vector<DocumentChange> changes;
  changes.swap(outbox_);
  if (events_.changed) events_.changed(changes);
}

// --- reads ---

DocumentSnapshot PostgresBackend::getDocument(const ResourcePath& path) {
  const WaitTrace trace("document", path.toString());
  const ResourcePath parent = path.parent();
  Collection& c = collectionFor(parent.toString(), parent.last());
  const QString& id = path.last();
  for (int attempt = 0; !c.docs.contains(id) && !c.complete; ++attempt) {
    if (attempt == kReadAttempts) throw DatabaseException(ErrorCode::DataLoss, kInconsistent);
    std::vector<Statement> statements{Statement("get").add(keyHash(path.toString()))};
    appendFeed(statements);
    auto results = pipeline(statements);
    // The cache was dropped: read again, into the fresh one.
    if (checkState(results[2].get())) continue;
    if (PQntuples(results[0].get()) == 1) mergeLoaded(c, id, results[0].get(), 0, 0, 1);
    if (!c.docs.contains(id)) c.docs.put(missingDocument(c.path, id, 0));
    applyFeed(results[1].get(), outbox_);
    deliverLater();
  }
  if (!c.docs.contains(id)) c.docs.put(missingDocument(c.path, id, 0));
  return DocumentSnapshot(*c.docs.find(id));
}

bool PostgresBackend::prepareQuery(const QuerySpec& query, std::function<void()> ready) {
  auto job = std::make_shared<LoadResult>();
  job->group = query.collectionGroup;
  if (job->group) {
    if (completeGroups_.contains(query.target)) return true;
    job->collectionId = query.target;
    job->key = QStringLiteral("g/") + query.target;
  } else {
    const ResourcePath p = ResourcePath::parse(query.target);
    Collection& c = collectionFor(p.toString(), p.last());
    if (c.complete) return true;
    job->collectionId = c.collectionId;
    job->parent = c.path;
    job->key = QStringLiteral("c/") + c.path;
  }
  return startLoad(std::move(job), std::move(ready));
}

bool PostgresBackend::prepareDocument(const ResourcePath& path, std::function<void()> ready) {
  const ResourcePath parent = path.parent();
  Collection& c = collectionFor(parent.toString(), parent.last());
  if (c.complete || c.docs.contains(path.last())) return true;
  auto job = std::make_shared<LoadResult>();
  job->collectionId = c.collectionId;
  job->parent = c.path;
  job->id = path.last();
  job->key = QStringLiteral("d/") + c.path + u'/' + job->id;
  return startLoad(std::move(job), std::move(ready));
}

bool PostgresBackend::startLoad(std::shared_ptr<LoadResult> job, std::function<void()> ready) {
  // After a failed load the caller reads for itself once, and reports why; offline it fails.
  // While the first connection is on its way the loader connects for itself.
  if (failedLoads_.remove(job->key) || (!conn_ && !connectingFirst_)) return true;
  std::vector<std::function<void()>>& waiters = waiting_[job->key];
  waiters.push_back(std::move(ready));
  if (waiters.size() > 1) return false;
  if (!loader_) {
    try {
      loader_ = std::make_shared<Loader>(connectParams(options_, login_), context_,
                                         [this](const std::shared_ptr<LoadResult>& loaded) {
                                           // Read before the store's connection said where the
                                           // feed stands: its waiters ask again once it has.
                                           if (!fresh_) fileLoad(*loaded);
                                         });
    } catch (const std::exception&) {
      // No thread or no parameters: the query reads for itself.
      loader_.reset();
      waiting_.remove(job->key);
      return true;
    }
  }
  job->generation = generation_;
  heard_[job->key];
  addBackgroundLoads(1);
  loader_->start(std::move(job));
  return false;
}

void PostgresBackend::fileLoad(LoadResult& loaded) {
  // A load for a cache since dropped: its waiters were already told to ask again.
  if (loaded.generation != generation_ || !waiting_.contains(loaded.key)) return;
  const std::vector<HeardRow> heard = heard_.take(loaded.key);
  // Read from another store than the one this device follows (a restore): the query reads
  // for itself, and the feed's check drops the cache.
  if (loaded.failed || loaded.identity != storeIdentity_) {
    failedLoads_.insert(loaded.key);
  } else {
    for (LoadResult::Loaded& l : loaded.collections) {
      Collection& c = collectionFor(l.parent, loaded.collectionId);
      if (c.complete) continue;
      if (c.docs.empty()) {
        c.docs = std::move(l.docs);
        continue;
      }
      // What the cache holds may be newer than the load (read, written or heard of since).
      c.docs.reserve(c.docs.size() + l.docs.size());
      l.docs.forEach([&](const StoredDocumentPtr& doc) {
        const StoredDocumentPtr* cached = c.docs.find(doc->id);
        if (cached && (*cached)->version >= doc->version) return;
        // Someone may be showing the version this replaces.
        if (StoredDocumentPtr before = c.docs.exchange(doc))
          outbox_.push_back({c.path + u'/' + doc->id, c.path, c.collectionId, std::move(before)});
      });
    }
    if (loaded.group) {
      completeGroups_.insert(loaded.collectionId);
      for (Collection* g : groups_.value(loaded.collectionId)) g->complete = true;
    } else if (!loaded.id.isEmpty()) {
      // A document the server does not have is known to be missing, as a read would find.
      Collection& c = collectionFor(loaded.parent, loaded.collectionId);
      if (!c.docs.contains(loaded.id)) c.docs.put(missingDocument(c.path, loaded.id, 0));
    } else {
      collectionFor(loaded.parent, loaded.collectionId).complete = true;
    }
    // What was committed after the load's moment and heard of meanwhile.
    for (const HeardRow& row : heard)
      applyFeedRow(row.collectionId, row.parent, row.id, row.deleted ? nullptr : row.data.constData(),
                   static_cast<std::size_t>(row.data.size()), row.version, outbox_);
    deliverLater();
  }
  const std::vector<std::function<void()>> waiters = waiting_.take(loaded.key);
  addBackgroundLoads(-1);
  for (const auto& ready : waiters)
    if (ready) ready();
}

void PostgresBackend::dropLoads(bool dropLoader) {
  ++generation_;
  heard_.clear();
  failedLoads_.clear();
  if (dropLoader && loader_) {
    loader_->abandon();
    loader_.reset();
  }
  if (waiting_.isEmpty()) return;
  // The waiters ask again on a later turn, of the cache as it is then.
  addBackgroundLoads(-static_cast<int>(waiting_.size()));
  auto waiters = std::make_shared<QHash<QString, std::vector<std::function<void()>>>>(std::move(waiting_));
  waiting_.clear();
  QMetaObject::invokeMethod(
      context_,
      [waiters] {
        for (auto it = waiters->cbegin(); it != waiters->cend(); ++it)
          for (const auto& ready : it.value())
            if (ready) ready();
      },
      Qt::QueuedConnection);
}

std::optional<std::vector<DocTable::Frozen>> PostgresBackend::candidatesInMemory(const QuerySpec& query) {
  return cachedCandidates(query, completeGroups_, groups_,
                          [this](const ResourcePath& p) -> const Collection* { return findCollection(p.toString()); });
}

std::vector<DocumentSnapshot> PostgresBackend::runQuery(const QuerySpec& query) {
  for (int attempt = 1;; ++attempt) {
    if (auto found = tryQuery(query)) return std::move(*found);
    if (attempt == kReadAttempts) throw DatabaseException(ErrorCode::DataLoss, kInconsistent);
  }
}

std::optional<std::vector<DocumentSnapshot>> PostgresBackend::tryQuery(const QuerySpec& query) {
  const WaitTrace trace("query", query.target);
  const auto decodeRow = [this](const LoadTarget& t, QString id, const char* bytes, std::size_t size) {
    const QString& docId = t.id.isNull() ? id : t.id;
    return t.missing ? missingDocument(t.c->path, docId, t.version) : decode(t.c->path, docId, bytes, size, t.version);
  };
  std::vector<const StoredDocumentPtr*> candidates;
  auto collect = [&](const Collection& c) {
    c.docs.forEach([&](const StoredDocumentPtr& doc) { candidates.push_back(&doc); });
  };
  if (query.collectionGroup) {
    if (!completeGroups_.contains(query.target)) {
      std::vector<Statement> statements{Statement("group").add(query.target.toUtf8())};
      appendFeed(statements);
      LoadDecoder rows(decodeRow);
      // Rows come in the order they lie on the server, collections mixed: each collection is
      // found by its path's bytes, and made once.
      QHash<QByteArray, Collection*> byParent;
      Collection* c = nullptr;
      QByteArray parent;
      auto results = pipeline(statements, [&](const PGresult* r, int row) {
        const char* p = PQgetvalue(r, row, 0);
        const int size = PQgetlength(r, row, 0);
        if (!c || QByteArrayView(p, size) != parent) {
          auto it = byParent.constFind(QByteArray::fromRawData(p, size));
          if (it == byParent.cend()) {
            const QByteArray path(p, size);
            it = byParent.insert(path, &collectionFor(QString::fromUtf8(path), query.target));
          }
          c = it.value();
          parent = it.key();
        }
        if (!c->complete) noteLoaded(rows, *c, r, row, 1, 2, 3);
      });
      if (checkState(results[2].get())) return std::nullopt;
      keepLoaded(rows);
      completeGroups_.insert(query.target);
      for (Collection* g : groups_.value(query.target)) g->complete = true;
      applyFeed(results[1].get(), outbox_);
      deliverLater();
    }
    const auto it = groups_.constFind(query.target);
    if (it != groups_.cend())
      for (const Collection* c : *it) collect(*c);
  } else {
    const ResourcePath p = ResourcePath::parse(query.target);
    Collection& c = collectionFor(p.toString(), p.last());
    if (!c.complete) {
      std::vector<Statement> statements{Statement("coll").add(keyHash(c.path))};
      appendFeed(statements);
      LoadDecoder rows(decodeRow);
      auto results = pipeline(statements, [&](const PGresult* r, int row) { noteLoaded(rows, c, r, row, 0, 1, 2); });
      if (checkState(results[2].get())) return std::nullopt;
      keepLoaded(rows);
      c.complete = true;
      applyFeed(results[1].get(), outbox_);
      deliverLater();
    }
    collect(c);
  }
  return evaluateQuery(query, candidates);
}

// --- writes ---

std::optional<std::vector<DocumentChange>> PostgresBackend::commit(const std::vector<Write>& writes,
                                                                  const std::vector<ReadVersion>& reads,
                                                                  std::int64_t /*commitMicros*/) {
  return commitAttempt(writes, reads, 1);
}

std::optional<std::vector<DocumentChange>> PostgresBackend::commitAttempt(const std::vector<Write>& writes,
                                                                         const std::vector<ReadVersion>& reads,
                                                                         int attempt) {
  requireOnline();
  // Every document read or written, fetched from the server under the commit lock.
  std::vector<ResourcePath> paths;
  QHash<QString, std::size_t> index;
  auto note = [&](const ResourcePath& p) {
    if (!index.contains(p.toString())) {
      index.insert(p.toString(), paths.size());
      paths.push_back(p);
    }
  };
  for (const auto& r : reads) note(ResourcePath::parse(r.path));
  for (const auto& w : writes) note(w.path);

  // A retry after a stale read already holds the lock (see held_). The same writes after a
  // commit whose outcome was lost go out under that commit's id: the server knows whether
  // it landed.
  const bool locked = held_.has_value();
  commitWasLanded_ = false;
  QByteArray commitId;
  bool settles = false;
  std::vector<Statement> first;
  first.reserve(paths.size() + 3);
  if (!locked) {
    settles = lostCommit_ && sameWrites(lostCommit_->writes, writes);
    commitId = settles ? lostCommit_->id : QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
    first.emplace_back("begin");
    first.push_back(Statement("lock").add(commitId));
  }
  appendFeed(first);
  for (const auto& p : paths) first.push_back(Statement("get").add(keyHash(p.toString())));
  auto results = pipeline(first);
  const std::size_t kSince = locked ? 0 : 2, kGets = kSince + 2;

  try {
    if (!locked) {
      const PGresult* lock = results[1].get();
      if (PQntuples(lock) != 1) unavailable(QStringLiteral("Sunucudaki depo bozuk: sayaç satırı yok."));
      if (PQgetvalue(lock, 0, 1)[0] != 0) {
        // The lost commit did land: nothing is written again, the feed brings it here.
        commitWasLanded_ = true;
        forgetLostCommit();
        rollbackQuietly();
        if (!checkState(results[kSince + 1].get())) applyFeed(results[kSince].get(), outbox_);
        std::vector<DocumentChange> changes;
        changes.swap(outbox_);
        return changes;
      }
      held_ = Held{readInt8(lock, 0, 0), commitId};
      serverMicros_ = held_->micros;
      sinceServerTime_.start();
    }
    const std::int64_t micros = held_->micros;

    // Everything committed before this one, so the cache is exact before our changes land.
    checkState(results[kSince + 1].get());
    std::vector<DocumentChange> changes;
    changes.swap(outbox_);
    applyFeed(results[kSince].get(), changes);

    for (const auto& r : reads) {
      const PGresult* row = results[kGets + index.value(r.path)].get();
      const bool exists = PQntuples(row) == 1 && !PQgetisnull(row, 0, 0);
      const bool fresh = r.exists ? exists && static_cast<std::uint64_t>(readInt8(row, 0, 1)) == r.version : !exists;
      if (!fresh) {
        // A lost commit made from what has changed since is not sent again.
        if (settles) forgetLostCommit();
        // Keep the transaction and its lock: nothing can change before the retry commits.
        outbox_ = std::move(changes);
        deliverLater();
        return std::nullopt;
      }
    }

    struct Pending {
      StoredDocumentPtr before;
      bool existed = false;
      std::optional<MapValue> after;
      bool touched = false;
    };
    std::vector<Pending> pending(paths.size());
    for (const auto& w : writes) {
      const std::size_t i = index.value(w.path.toString());
      Pending& p = pending[i];
      if (!p.touched) {
        p.touched = true;
        const ResourcePath parent = w.path.parent();
        const PGresult* row = results[kGets + i].get();
        p.existed = PQntuples(row) == 1 && !PQgetisnull(row, 0, 0);
        if (p.existed) {
          try {
            p.after = decodeDocument(PQgetvalue(row, 0, 0), static_cast<std::size_t>(PQgetlength(row, 0, 0)));
          } catch (const DatabaseException& e) {
            // A set or delete needs nothing of the old contents: that is how it gets mended.
            if (e.code() != ErrorCode::DataLoss || (w.kind != Write::Kind::Set && w.kind != Write::Kind::Delete)) throw;
          }
        }
        const Collection* c = findCollection(parent.toString());
        const StoredDocumentPtr* cached = c ? c->docs.find(w.path.last()) : nullptr;
        p.before = cached ? *cached : missingDocument(parent.toString(), w.path.last(), 0);
      }
      p.after = applyWrite(w, std::move(p.after), micros);
    }

    std::vector<Statement> second;
    second.push_back(Statement("finish").add(held_->commitId));
    // The business's turn kept its own rows still, but not those every business shares (the
    // barcode catalogue): another business's commit, numbered before ours, may have changed
    // one since it was read. The server checks them all once the number is ours.
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const PGresult* row = results[kGets + i].get();
      Statement check("check");
      check.add(keyHash(paths[i].toString()));
      if (PQntuples(row) == 1)
        check.add(int8(readInt8(row, 0, 1)));
      else
        check.addNull();
      second.push_back(std::move(check));
    }
    const std::size_t kPuts = second.size();
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const Pending& p = pending[i];
      if (!p.touched || (!p.existed && !p.after)) continue;
      const ResourcePath parent = paths[i].parent();
      Statement put("put");
      put.add(parent.toString().toUtf8()).add(paths[i].last().toUtf8());
      if (p.after)
        put.add(encodeDocument(*p.after));
      else
        put.addNull();
      second.push_back(std::move(put));
    }
    if (second.size() == kPuts) {
      rollbackQuietly();
      return changes;
    }
    const std::size_t kGap = second.size();
    second.push_back(Statement("gap").add(int8(static_cast<std::int64_t>(lastSeq_))));
    second.emplace_back("commit");
    const QByteArray sentId = held_->commitId;
    std::vector<ResultPtr> done;
    try {
      held_.reset();
      if (beforeNumberHook_) beforeNumberHook_();
      done = pipeline(second);
    } catch (const DatabaseException& e) {
      outbox_ = std::move(changes);
      deliverLater();
      // Whether the server kept it is unknown until we are back: say so, and know it again
      // when the same writes come back.
      if (!conn_) {
        keepLostCommit(UnsettledCommit{sentId, writes, reads});
        unavailable(kCommitLost);
      }
      // A shared row changed under us: nothing was written. Again from the start, on what the
      // server has now (a stale read sends the transaction back to its body).
      if (e.code() == ErrorCode::Aborted && attempt < kStaleCommitAttempts) return commitAttempt(writes, reads, attempt + 1);
      throw;
    }
    if (settles) forgetLostCommit();
    scheduleTell();
    const auto seq = static_cast<std::uint64_t>(readInt8(done[0].get(), 0, 0));
    applyFeed(done[kGap].get(), changes);

    for (std::size_t i = 0; i < paths.size(); ++i) {
      Pending& p = pending[i];
      if (!p.touched || (!p.existed && !p.after)) continue;
      const ResourcePath parent = paths[i].parent();
      Collection& c = collectionFor(parent.toString(), parent.last());
      StoredDocumentPtr doc = p.after ? StoredDocument::written(c.path, paths[i].last(), std::move(*p.after), seq)
                                      : StoredDocument::missing(c.path, paths[i].last(), seq);
      c.docs.put(doc);
      changes.push_back({paths[i].toString(), c.path, parent.last(), std::move(p.before)});
    }
    lastSeq_ = std::max(lastSeq_, seq);
    return changes;
  } catch (...) {
    rollbackQuietly();
    throw;
  }
}

ServerTls serverTlsOf(const QString& conninfo) {
  QByteArray mode;
  std::vector<std::string> keywords, values;
  char* error = nullptr;
  if (PQconninfoOption* parsed = PQconninfoParse(conninfo.toUtf8().constData(), &error)) {
    for (PQconninfoOption* o = parsed; o->keyword; ++o) {
      if (!o->val) continue;
      keywords.emplace_back(o->keyword);
      values.emplace_back(o->val);
      if (qstrcmp(o->keyword, "sslmode") == 0) mode = QByteArray(o->val);
    }
    for (PQconninfoOption* o = parsed; o->keyword; ++o)
      if (o->val && qstrcmp(o->keyword, "requiressl") == 0 && qstrcmp(o->val, "1") == 0 && mode.isEmpty()) mode = "require";
    PQconninfoFree(parsed);
  } else {
    PQfreemem(error);
  }
  mode = mode.trimmed().toLower();
  // Named nowhere: verify-full for a server elsewhere, prefer on this computer (see connectParams).
  if (mode.isEmpty()) return onThisComputer(keywords, values) ? ServerTls::IfServerOffers : ServerTls::Required;
  if (mode == "require" || mode == "verify-ca" || mode == "verify-full") return ServerTls::Required;
  if (mode == "disable") return ServerTls::Off;
  return ServerTls::IfServerOffers;
}

// --- administration ---

QString PostgresBackend::heldTablesText() {
  return QStringLiteral(
      "Bir bağlantının açık tuttuğu bir işlem deponun tablolarını kullanıyor; hiçbir şey değiştirilmedi. "
      "Cihazlardaki uygulamaları kapatıp komutu yeniden çalıştırın.");
}

QString PostgresBackend::conninfoProblem(const QString& conninfo) {
  if (conninfo.trimmed().isEmpty()) return QStringLiteral("Sunucu bağlantı dizesi boş.");
  char* error = nullptr;
  PQconninfoOption* parsed = PQconninfoParse(conninfo.toUtf8().constData(), &error);
  if (!parsed) {
    const QString detail = error ? QString::fromUtf8(error).trimmed() : QString();
    PQfreemem(error);
    return QStringLiteral("Sunucu bağlantı dizesi okunamadı: %1").arg(detail);
  }
  bool hasPassword = false;
  for (PQconninfoOption* o = parsed; o->keyword; ++o)
    if (o->val && qstrcmp(o->keyword, "password") == 0) hasPassword = true;
  PQconninfoFree(parsed);
  if (hasPassword)
    return QStringLiteral(
        "Sunucu parolası bağlantı dizesine yazılmamalı; \"passwordFile\" ile bir dosyadan ya da PGPASSWORD ortam "
        "değişkeninden verin.");
  return {};
}

namespace {

// The store's own functions, created with the tables and again on an upgrade. `@S` is the
// schema the tables live in; every function pins its search path with pg_temp last, so no
// caller's temporary table can stand in for ours.
//
// Commits are numbered and timed here, never by a device, in two steps. docstore_commit_begin
// takes the caller's business's turn (its row of docstore_turn: after it this transaction is the
// only commit of that business in flight, so what it read stays true) and gives the commit
// time; the device then reads and decides. docstore_commit_finish, sent in one pipeline with
// the rows and COMMIT, takes the one row of docstore_head for the commit's number, so the
// store-wide order is held only while the server writes the rows, never while a device thinks.
// Whoever sits on either longer than an honest commit does is ended: a business's turn after
// 2 seconds idle or 30 seconds busy, the store-wide number when the same transaction still
// holds it a second after a waiter first found it there. Someone who holds a commit open with
// their own program so stalls only their own business.
const char* const kStoreFunctions = R"SQL(
-- What the fields of a collection's documents may hold: a path ("name", "items[]" for each
-- element of list items, "items[].price" for a field of each) and a mask of the value tags it
-- accepts (bit n: tag n). Filled by whoever knows the records (the accounts' set-up); kept with
-- the functions, since every run of the set-up brings them.
CREATE TABLE IF NOT EXISTS @S.docstore_shape(coll text NOT NULL, id text NOT NULL, shape jsonb NOT NULL,
                                             PRIMARY KEY (coll, id));
REVOKE ALL ON @S.docstore_shape FROM PUBLIC;
CREATE OR REPLACE FUNCTION @S.docstore_commit_begin(commit_id uuid, OUT seq bigint, OUT micros bigint,
                                         OUT landed boolean)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE tries int := 0; turn text; holder xid; until timestamptz;
BEGIN
  SELECT c.seq, c.micros INTO seq, micros FROM @S.docstore_commit c WHERE c.id = commit_id AND c.login = session_user;
  IF FOUND THEN
    landed := true;
    RETURN;
  END IF;
  landed := false;
  -- The accounts' rules, when installed, say which business the caller commits for.
  IF pg_catalog.to_regprocedure('@S.zentrova_commit_turn()') IS NOT NULL THEN
    EXECUTE 'SELECT @S.zentrova_commit_turn()' INTO turn;
  END IF;
  turn := coalesce(turn, 'login:' || session_user);
  -- Only a turn never taken is made: inserting beside a row someone holds would wait for them.
  IF NOT EXISTS (SELECT FROM @S.docstore_turn t WHERE t.key = turn) THEN
    INSERT INTO @S.docstore_turn(key) VALUES (turn) ON CONFLICT (key) DO NOTHING;
  END IF;
  -- Asked for without waiting in the lock queue (and without a subtransaction, so that the
  -- row names its holder's own transaction): a waiter looks at the holder now and then.
  until := clock_timestamp() + interval '2 seconds';
  LOOP
    UPDATE @S.docstore_turn t SET txid = pg_catalog.txid_current(),
      micros = GREATEST(t.micros / 1000 * 1000, floor(extract(epoch FROM clock_timestamp()) * 1000)::bigint * 1000)
     WHERE t.key = turn AND t.key IN (SELECT x.key FROM @S.docstore_turn x WHERE x.key = turn FOR UPDATE SKIP LOCKED)
    RETURNING t.micros INTO micros;
    EXIT WHEN FOUND;
    IF clock_timestamp() > until THEN
      tries := tries + 1;
      -- The holder is the transaction that last locked or changed the row (its xmax).
      SELECT t.xmax INTO holder FROM @S.docstore_turn t WHERE t.key = turn;
      -- What sessions do is read afresh: it is otherwise kept from the first look on.
      PERFORM pg_catalog.pg_stat_clear_snapshot();
      PERFORM pg_catalog.pg_terminate_backend(a.pid)
        FROM pg_catalog.pg_stat_activity a
       WHERE a.pid IN (SELECT l.pid FROM pg_catalog.pg_locks l
                        WHERE l.locktype = 'transactionid' AND l.transactionid = holder AND l.granted)
         AND a.pid <> pg_catalog.pg_backend_pid()
         AND ((a.state LIKE 'idle in transaction%' AND a.state_change < clock_timestamp() - interval '2 seconds')
              OR a.xact_start < clock_timestamp() - interval '30 seconds');
      IF tries >= 3 THEN
        RAISE EXCEPTION 'busy' USING ERRCODE = 'lock_not_available', DETAIL = 'İşletmenin kayıt sırası başka bir bağlantıda.';
      END IF;
      until := clock_timestamp() + interval '2 seconds';
    END IF;
    PERFORM pg_catalog.pg_sleep(0.005);
  END LOOP;
END $$;

-- The commit's number, taken last: the rows follow in the same pipeline. Asked for without
-- waiting in the lock queue (and without a subtransaction, so that the row names its holder's
-- own transaction). Waiters are served in order of arrival: once its first try failed, a
-- waiter leaves the number to any device's commit that has waited longer (the devices' own
-- statement, running, seen in pg_stat_activity: nothing else runs under that text but this
-- function), so others taking the number in turns cannot keep it waiting. The same
-- transaction holding it a second after a waiter first found it there is ended, and once a
-- waiter has waited a second in all, so is any holder it finds at two looks a quarter of a
-- second apart: however others space their turns, a save waits on them about two seconds.
CREATE OR REPLACE FUNCTION @S.docstore_commit_finish(commit_id uuid, OUT seq bigint, OUT micros bigint)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE keep bigint; every bigint; upto bigint; seen xid; seen_at timestamptz; holder xid; looked timestamptz;
        started timestamptz := clock_timestamp(); arrived timestamptz := pg_catalog.statement_timestamp();
        behind boolean := false;
BEGIN
  SELECT t.micros INTO micros FROM @S.docstore_turn t WHERE t.txid = pg_catalog.txid_current();
  IF NOT FOUND THEN
    RAISE EXCEPTION 'permission-denied' USING ERRCODE = '42501',
      DETAIL = 'Kayıt, işletmenin sırası alınmadan tamamlanamaz.';
  END IF;
  LOOP
    IF NOT behind THEN
      UPDATE @S.docstore_head h SET seq = h.seq + 1, micros = GREATEST(h.micros, docstore_commit_finish.micros)
       WHERE h.one IN (SELECT x.one FROM @S.docstore_head x FOR UPDATE SKIP LOCKED)
      RETURNING h.seq INTO seq;
      EXIT WHEN FOUND;
    END IF;
    SELECT h.xmax INTO holder FROM @S.docstore_head h;
    -- What sessions do is read afresh: it is otherwise kept from the first look on.
    PERFORM pg_catalog.pg_stat_clear_snapshot();
    behind := EXISTS (
      SELECT FROM pg_catalog.pg_stat_activity a
       WHERE a.state = 'active' AND a.query = 'SELECT seq FROM docstore_commit_finish($1::uuid)'
         AND (a.query_start, a.pid) < (arrived, pg_catalog.pg_backend_pid())
         AND a.backend_xid IS DISTINCT FROM holder AND a.datid = (SELECT d.oid FROM pg_catalog.pg_database d
                                                                   WHERE d.datname = pg_catalog.current_database()));
    IF looked IS NULL OR clock_timestamp() >= looked + interval '250 milliseconds' THEN
      looked := clock_timestamp();
      IF holder = seen AND (seen_at < looked - interval '1 second' OR looked - started > interval '1 second') THEN
        -- An honest holder has long written its rows by now: it is sitting on the number.
        PERFORM pg_catalog.pg_terminate_backend(l.pid) FROM pg_catalog.pg_locks l
         WHERE l.locktype = 'transactionid' AND l.transactionid = holder AND l.granted
           AND l.pid <> pg_catalog.pg_backend_pid();
      END IF;
      IF holder IS DISTINCT FROM seen THEN
        seen := holder;
        seen_at := looked;
      END IF;
      IF looked - started > interval '6 seconds' THEN
        RAISE EXCEPTION 'busy' USING ERRCODE = 'lock_not_available', DETAIL = 'Deponun kayıt sırası başka bir bağlantıda.';
      END IF;
    END IF;
    PERFORM pg_catalog.pg_sleep(0.002);
  END LOOP;
  INSERT INTO @S.docstore_commit(seq, id, micros, txid, login)
  VALUES (seq, commit_id, micros, pg_catalog.txid_current(), session_user);
  SELECT coalesce((SELECT value::bigint FROM @S.docstore_meta WHERE key = 'keep_deletions'), 100000),
         coalesce((SELECT value::bigint FROM @S.docstore_meta WHERE key = 'prune_every'), 1000)
    INTO keep, every;
  -- The devices are told of the commit by the device that made it, once it has landed: a
  -- commit that notified would wait at its end for the server's notification lock, which any
  -- login can hold for seconds, with the store's turn held meanwhile.
  -- Old deletions leave the feed every so many commits; a device behind them reads afresh.
  IF every > 0 AND seq % every = 0 AND seq > keep THEN
    upto := seq - keep;
    WITH gone AS (DELETE FROM @S.docs d WHERE d.data IS NULL AND d.version <= upto RETURNING d.version)
    INSERT INTO @S.docstore_meta(key, value) SELECT 'pruned', max(version)::text FROM gone HAVING count(*) > 0
    ON CONFLICT (key) DO UPDATE SET value = GREATEST(@S.docstore_meta.value::bigint, EXCLUDED.value::bigint)::text;
    DELETE FROM @S.docstore_commit c WHERE c.seq <= docstore_commit_finish.seq - GREATEST(keep, 10000);
  END IF;
END $$;

-- Whether a row a commit read is still at the version it read (null: there was none), asked
-- once the commit holds its number: every commit numbered before it has then landed. A row
-- another business's commit changed meanwhile ends this one before anything is written.
CREATE OR REPLACE FUNCTION @S.docstore_commit_check(key bytea, seen bigint) RETURNS void
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, @S, pg_temp AS $$
BEGIN
  IF (SELECT d.version FROM @S.docs d WHERE d.h = key) IS DISTINCT FROM seen THEN
    RAISE EXCEPTION 'stale' USING ERRCODE = 'serialization_failure',
      DETAIL = 'Okunan bir belge kayıt sırasında başka bir kayıtla değişti.';
  END IF;
END $$;

-- Whether a commit a device lost sight of reached the store.
CREATE OR REPLACE FUNCTION @S.docstore_commit_landed(commit_id uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, @S, pg_temp AS $$
  SELECT EXISTS (SELECT FROM @S.docstore_commit c WHERE c.id = commit_id AND c.login = session_user) $$;

-- Whether `d` is a document the devices can read: the stored form the codec writes (a format
-- byte, then a map of names in strictly increasing byte order and tagged values; strings and
-- bytes carry a varint length, arrays and maps a varint count; nested at most 100 deep), and
-- nothing after it. One pass, no recursion and no copies: it runs for every row written.
-- Varints longer than any length or count that fits in a document are refused. A name must be
-- UTF-8 (a device reads two names of other bytes alike); its escape form has a backslash only
-- for a byte past ASCII, a NUL or a backslash, so a plain name skips the pattern.
-- With a shape (see docstore_shape) the same pass also checks the type of every value the shape
-- names: null when all is well, '' when the document does not decode, else the path of the
-- first value of a type the shape does not accept.
CREATE OR REPLACE FUNCTION @S.docstore_check(d bytea, shape jsonb) RETURNS text
LANGUAGE plpgsql IMMUTABLE SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE len int := length(d); p int := 1; n bigint; b int; shift int; t int := 9; depth int := 0;
        -- Per open map or array: the values still to read, whether they are named, the last name,
        -- and its path in the shape ('' the document itself; null where the shape names nothing).
        todo bigint[] := '{}'; named boolean[] := '{}'; last bytea[] := '{}'; name bytea; at text[] := '{}';
        -- The path of the value whose tag comes next, and of the map or array that tag opens.
        here text; opens text := CASE WHEN shape IS NOT NULL THEN '' END; mask int;
        -- What comes next: 1 the count of the map or array tag `t` opened, 2 a name's length,
        -- 3 a string's or bytes' length (each a varint), 0 a value's tag.
        want int := 1; next_value boolean;
BEGIN
  IF len IS NULL OR len < 2 OR get_byte(d, 0) <> 1 THEN RETURN ''; END IF;
  LOOP
    next_value := false;
    IF want > 0 THEN
      n := 0; shift := 0;
      LOOP
        IF p >= len OR shift > 28 THEN RETURN ''; END IF;
        b := get_byte(d, p); p := p + 1;
        n := n | ((b & 127)::bigint << shift);
        EXIT WHEN b < 128;
        shift := shift + 7;
      END LOOP;
      IF n > len - p THEN RETURN ''; END IF;
      IF want = 1 THEN
        depth := depth + 1;
        IF depth > 100 THEN RETURN ''; END IF;
        todo[depth] := n; named[depth] := (t = 9); last[depth] := NULL; at[depth] := opens;
        next_value := true;
      ELSIF want = 3 THEN
        p := p + n::int;
        next_value := true;
      ELSE
        name := substring(d FROM p + 1 FOR n::int);
        IF last[depth] IS NOT NULL AND name <= last[depth] THEN RETURN ''; END IF;
        IF strpos(encode(name, 'escape'), chr(92)) > 0 THEN
          IF encode(name, 'hex') !~ ('^(?:[0-7].|c[2-9a-f][89ab].|d.[89ab].|e0[ab].[89ab].|e[1-9a-cef][89ab].[89ab].'
                                     '|ed[89].[89ab].|f0[9ab].[89ab].[89ab].|f[1-3][89ab].[89ab].[89ab].'
                                     '|f48.[89ab].[89ab].)*$') THEN
            RETURN '';
          END IF;
        END IF;
        last[depth] := name;
        here := CASE WHEN at[depth] = '' THEN encode(name, 'escape') ELSE at[depth] || '.' || encode(name, 'escape') END;
        p := p + n::int;
      END IF;
    END IF;
    IF NOT next_value THEN
      IF p >= len THEN RETURN ''; END IF;
      t := get_byte(d, p); p := p + 1;
      IF t > 9 THEN RETURN ''; END IF;
      opens := NULL;
      IF here IS NOT NULL THEN
        mask := (shape ->> here)::int;
        IF mask & (1 << t) = 0 THEN RETURN here; END IF;
        IF mask IS NOT NULL THEN opens := here; END IF;
        here := NULL;
      END IF;
      IF t <= 2 THEN next_value := true;
      ELSIF t <= 5 THEN
        IF len - p < 8 THEN RETURN ''; END IF;
        p := p + 8; next_value := true;
      ELSIF t <= 7 THEN want := 3;
      ELSE want := 1;
      END IF;
    END IF;
    IF next_value THEN
      WHILE depth > 0 AND todo[depth] = 0 LOOP depth := depth - 1; END LOOP;
      EXIT WHEN depth = 0;
      todo[depth] := todo[depth] - 1;
      IF named[depth] THEN
        want := 2;
      ELSE
        want := 0;
        here := at[depth] || '[]';
      END IF;
    END IF;
  END LOOP;
  RETURN CASE WHEN p = len THEN NULL ELSE '' END;
END $$;

CREATE OR REPLACE FUNCTION @S.docstore_decodes(d bytea) RETURNS boolean
LANGUAGE sql IMMUTABLE STRICT SET search_path = pg_catalog, @S, pg_temp AS $$
  SELECT @S.docstore_check(d, NULL) IS NULL $$;

-- What a row's place and version are is the server's to say: from its path and the commit
-- this transaction began.
CREATE OR REPLACE FUNCTION @S.docstore_fill() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, @S, pg_temp AS $$
DECLARE v bigint; p text; i text; bound int; parts text[]; shape jsonb; wrong text;
BEGIN
  IF TG_OP = 'UPDATE' AND (NEW.parent IS DISTINCT FROM OLD.parent OR NEW.id IS DISTINCT FROM OLD.id) THEN
    RAISE EXCEPTION 'permission-denied' USING ERRCODE = '42501', DETAIL = 'Bir belgenin yeri değiştirilemez.';
  END IF;
  -- A document id is one segment and a collection path an odd number of non-empty ones: then
  -- parent || '/' || id, which the key hashes, names one (parent, id) only, and no row can
  -- stand on another's key.
  IF TG_OP = 'INSERT' THEN
    p := pg_catalog.convert_from(NEW.parent, 'UTF8');
    i := pg_catalog.convert_from(NEW.id, 'UTF8');
    IF i = '' OR pg_catalog.strpos(i, '/') > 0 OR p = '' OR p LIKE '/%' OR p LIKE '%/' OR pg_catalog.strpos(p, '//') > 0
       OR (pg_catalog.length(p) - pg_catalog.length(pg_catalog.replace(p, '/', ''))) % 2 = 1 THEN
      RAISE EXCEPTION 'permission-denied' USING ERRCODE = '42501', DETAIL = 'Belge yolu geçersiz.';
    END IF;
  END IF;
  -- Bounded here, whoever writes: every device reads what the feed brings, and a row of a
  -- collection every business shares reaches every device of the server. (No literal here
  -- holds a backslash: the function is parsed in the writer's session, whose
  -- standard_conforming_strings is the writer's to choose.)
  bound := 1048576;
  IF NEW.parent IN ('barcodeCatalog'::bytea, 'account_deletion_requests'::bytea) THEN
    bound := 16384;
  END IF;
  IF pg_catalog.length(NEW.parent) + pg_catalog.length(NEW.id) > 6000 OR pg_catalog.length(NEW.data) > bound THEN
    RAISE EXCEPTION 'too-large' USING ERRCODE = 'program_limit_exceeded',
      DETAIL = 'Belge sunucunun kabul ettiği boyuttan büyük.';
  END IF;
  SELECT c.seq INTO v FROM @S.docstore_commit c WHERE c.txid = pg_catalog.txid_current();
  IF v IS NULL THEN
    -- The administrator restoring rows as they were (a dump, or rows put back in place before
    -- server-init --restored) writes them unchanged.
    IF pg_catalog.pg_has_role(session_user, (SELECT t.relowner FROM pg_catalog.pg_class t WHERE t.oid = TG_RELID),
                              'USAGE') THEN
      RETURN NEW;
    END IF;
    RAISE EXCEPTION 'permission-denied' USING ERRCODE = '42501',
      DETAIL = 'Belgeler yalnızca bir kayıt işlemi içinde yazılabilir.';
  END IF;
  -- Removing what is not there (never written, or removed already) stores nothing: a deletion
  -- row is kept for many commits, and made for any id it would fill the store. (An upsert's
  -- row skipped here skips its update too: there is nothing to update.)
  IF NEW.data IS NULL THEN
    IF TG_OP = 'UPDATE' AND OLD.data IS NULL THEN RETURN NULL; END IF;
    IF TG_OP = 'INSERT' AND NOT EXISTS (SELECT FROM @S.docs d WHERE d.h = pg_catalog.sha256(NEW.parent || '/'::bytea || NEW.id)
                                                                 AND d.data IS NOT NULL) THEN
      RETURN NULL;
    END IF;
  END IF;
  -- Contents no device could read are not kept: the owner could neither see nor remove them;
  -- nor is a field the application reads holding another type than it reads, which would
  -- take a whole list off every device. The shape is the collection's (document ids as "*"),
  -- a document's own where it has one. (The administrator's own writes, past every rule, are
  -- left as they come.)
  IF NEW.data IS NOT NULL
     AND NOT pg_catalog.pg_has_role(session_user, (SELECT t.relowner FROM pg_catalog.pg_class t WHERE t.oid = TG_RELID),
                                    'USAGE') THEN
    parts := pg_catalog.string_to_array(pg_catalog.convert_from(NEW.parent, 'UTF8'), '/');
    FOR j IN 2..coalesce(pg_catalog.cardinality(parts), 0) BY 2 LOOP parts[j] := '*'; END LOOP;
    SELECT s.shape INTO shape FROM @S.docstore_shape s
     WHERE s.coll = pg_catalog.array_to_string(parts, '/') AND s.id IN (pg_catalog.convert_from(NEW.id, 'UTF8'), '*')
     ORDER BY s.id = '*' LIMIT 1;
    wrong := @S.docstore_check(NEW.data, shape);
    IF wrong = '' THEN
      RAISE EXCEPTION 'unreadable' USING ERRCODE = 'invalid_binary_representation',
        DETAIL = 'Kayıt okunabilir bir belge değil; sunucu kaydetmedi.';
    ELSIF wrong IS NOT NULL THEN
      RAISE EXCEPTION 'wrong-type' USING ERRCODE = 'invalid_binary_representation',
        DETAIL = pg_catalog.format('Kayıttaki "%s" alanı uygulamanın okuyabileceği türde değil; sunucu kaydetmedi.', wrong);
    END IF;
  END IF;
  NEW.version := v;
  NEW.h := pg_catalog.sha256(NEW.parent || '/'::bytea || NEW.id);
  NEW.coll := pg_catalog.sha256(NEW.parent);
  NEW.coll_id := pg_catalog.convert_to(
      pg_catalog.regexp_replace(pg_catalog.convert_from(NEW.parent, 'UTF8'), '^.*/', ''), 'UTF8');
  RETURN NEW;
END $$;

REVOKE ALL ON FUNCTION @S.docstore_commit_begin(uuid), @S.docstore_commit_finish(uuid),
  @S.docstore_commit_check(bytea, bigint), @S.docstore_commit_landed(uuid), @S.docstore_fill(),
  @S.docstore_check(bytea, jsonb), @S.docstore_decodes(bytea) FROM PUBLIC;
)SQL";

// The store's tables, created once, and what a format-1 store lacks of them.
const char* const kStoreTables = R"SQL(
CREATE TABLE @S.docstore_meta(key text PRIMARY KEY, value text NOT NULL);
CREATE TABLE @S.docstore_head(one boolean PRIMARY KEY DEFAULT true CHECK (one), seq bigint NOT NULL,
                              micros bigint NOT NULL);
INSERT INTO @S.docstore_head VALUES (true, 0, 0);
CREATE TABLE @S.docs(h bytea PRIMARY KEY, coll bytea NOT NULL, coll_id bytea NOT NULL, parent bytea NOT NULL,
                     id bytea NOT NULL, data bytea, version bigint NOT NULL);
CREATE INDEX docs_coll ON @S.docs(coll);
CREATE INDEX docs_coll_id ON @S.docs(coll_id);
CREATE INDEX docs_version ON @S.docs(version);
CREATE INDEX docs_deleted ON @S.docs(version) WHERE data IS NULL;
INSERT INTO @S.docstore_meta VALUES ('format', 'zentrova-docstore-server-1');
)SQL";

const char* const kStoreUpgrade = R"SQL(
CREATE INDEX IF NOT EXISTS docs_deleted ON @S.docs(version) WHERE data IS NULL;
CREATE TABLE IF NOT EXISTS @S.docstore_commit(seq bigint PRIMARY KEY, id uuid NOT NULL UNIQUE, micros bigint NOT NULL,
                                              txid bigint NOT NULL);
CREATE INDEX IF NOT EXISTS docstore_commit_txid ON @S.docstore_commit(txid);
-- Which login made a commit: only it is told that the commit landed.
ALTER TABLE @S.docstore_commit ADD COLUMN IF NOT EXISTS login text;
REVOKE ALL ON @S.docstore_commit FROM PUBLIC;
CREATE TABLE IF NOT EXISTS @S.docstore_turn(key text PRIMARY KEY, micros bigint NOT NULL DEFAULT 0, txid bigint);
REVOKE ALL ON @S.docstore_turn FROM PUBLIC;
-- Rows whose id holds a "/" or whose collection path has an empty segment were planted on
-- another's key; they go (such paths are refused from now on).
DELETE FROM @S.docs d WHERE d.id = ''::bytea OR position('\x2f'::bytea IN d.id) > 0 OR d.parent = ''::bytea
   OR position('\x2f2f'::bytea IN d.parent) > 0 OR substring(d.parent FROM 1 FOR 1) = '\x2f'::bytea
   OR substring(d.parent FROM length(d.parent) FOR 1) = '\x2f'::bytea;
-- Rows written before the server kept the keys: a key that does not match its path was
-- planted over another's; the row that truly lives there wins.
DELETE FROM @S.docs d WHERE d.h <> sha256(d.parent || '\x2f'::bytea || d.id)
  AND EXISTS (SELECT FROM @S.docs o WHERE o.h = sha256(d.parent || '\x2f'::bytea || d.id));
UPDATE @S.docs SET h = sha256(parent || '\x2f'::bytea || id), coll = sha256(parent),
       coll_id = convert_to(regexp_replace(convert_from(parent, 'UTF8'), '^.*/', ''), 'UTF8')
 WHERE h <> sha256(parent || '\x2f'::bytea || id) OR coll <> sha256(parent)
    OR coll_id <> convert_to(regexp_replace(convert_from(parent, 'UTF8'), '^.*/', ''), 'UTF8');
)SQL";

const char* const kStoreTrigger = R"SQL(
DROP TRIGGER IF EXISTS docs_fill ON @S.docs;
CREATE TRIGGER docs_fill BEFORE INSERT OR UPDATE ON @S.docs FOR EACH ROW EXECUTE FUNCTION @S.docstore_fill();
UPDATE @S.docstore_meta SET value = 'zentrova-docstore-server-4' WHERE key = 'format';
)SQL";

// `sql` with `@S` as the quoted schema name.
QByteArray inSchema(const char* sql, const QByteArray& schema) {
  return QByteArray(sql).replace("@S", schema);
}

}  // namespace

QByteArray PostgresBackend::storeSchema(pg_conn* conn) {
  Result r(PQexec(conn, "SELECT quote_ident(current_schema())"));
  if (!ok(r.get()) || PQntuples(r.get()) != 1 || PQgetisnull(r.get(), 0, 0))
    unavailable(QStringLiteral("Veritabanında kullanılabilir bir şema yok (search_path)."));
  return QByteArray(PQgetvalue(r.get(), 0, 0));
}

bool PostgresBackend::initializeSchema(const ServerOptions& options) {
  AdminConnection admin(options);
  const QByteArray schema = storeSchema(admin.conn);
  bool created = false;
  {
    Result r = admin.run(
        "SELECT count(*) FILTER (WHERE tablename = 'docstore_meta'), count(*) FROM pg_catalog.pg_tables "
        "WHERE schemaname = current_schema()");
    const QString ours = readText(r.get(), 0, 0), all = readText(r.get(), 0, 1);
    if (ours != QLatin1String("0")) {
      Result f = admin.run("SELECT value FROM docstore_meta WHERE key = 'format'");
      const QString format = PQntuples(f.get()) == 1 ? readText(f.get(), 0, 0) : QString();
      if (format == QLatin1String(kFormat)) {
        // The store's functions of this version (what they check may have changed) replace
        // those of the last run; the tables stay as they are.
        admin.run("BEGIN; SET LOCAL client_min_messages = warning; SET LOCAL lock_timeout = '5s'");
        admin.run(inSchema(kStoreFunctions, schema).constData());
        admin.run("COMMIT");
        return false;
      }
      if (format != QLatin1String("zentrova-docstore-server-1") && format != QLatin1String("zentrova-docstore-server-2") &&
          format != QLatin1String("zentrova-docstore-server-3"))
        unavailable(QStringLiteral("Veritabanında tanınmayan bir Zentrova deposu var."));
    } else if (all != QLatin1String("0")) {
      unavailable(QStringLiteral("Veritabanı boş değil: Zentrova deposu yalnızca boş bir veritabanında kurulur."));
    } else {
      created = true;
    }
  }
  // Keys are hashed: a path may be longer than an index entry may be. An older store is
  // brought up to date in the same transaction, with no device writing meanwhile.
  // A table a member's open transaction reads cannot be altered until it ends, and every
  // device's statement would queue behind the waiting change: give up instead.
  admin.run("BEGIN; SET LOCAL client_min_messages = warning; SET LOCAL lock_timeout = '5s'");
  if (created) admin.run(inSchema(kStoreTables, schema).constData());
  admin.run(inSchema("LOCK TABLE @S.docstore_head IN EXCLUSIVE MODE", schema).constData());
  admin.run(inSchema("DROP TRIGGER IF EXISTS docs_fill ON @S.docs", schema).constData());
  admin.run(inSchema(kStoreUpgrade, schema).constData());
  admin.run(inSchema(kStoreFunctions, schema).constData());
  admin.run(inSchema(kStoreTrigger, schema).constData());
  admin.run("COMMIT");
  return created;
}

void PostgresBackend::markRestored(const ServerOptions& options) {
  AdminConnection admin(options);
  admin.run(
      "BEGIN;"
      "INSERT INTO docstore_meta VALUES ('epoch', gen_random_uuid()::text) "
      "ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value;"
      // Into a queue someone filled it would fail the mark; the devices' own looks find it.
      "SELECT pg_notify('zentrova_docstore', 'restored') WHERE pg_notification_queue_usage() < "
      "coalesce((SELECT value::float8 FROM docstore_meta WHERE key = 'limit_notify_queue'), 0.5);"
      "COMMIT;");
}

}  // namespace zentrova::docstore
