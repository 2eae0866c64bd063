#include "platform/auth/server_access.h"

#include <libpq-fe.h>
#include <sodium.h>

#include <QCryptographicHash>
#include <memory>

#include "platform/docstore/error.h"

namespace zentrova::auth {

namespace {

constexpr const char* kAccessVersion = "zentrova-access-11";

[[noreturn]] void unavailable(const QString& message) {
  throw docstore::DatabaseException(docstore::ErrorCode::Unavailable, message);
}

struct Connection {
  explicit Connection(const docstore::ServerOptions& options)
      : conn(docstore::connectToServer(options, {}, docstore::ConnectionUse::Administration)) {
    if (PQstatus(conn) != CONNECTION_OK) {
      const QString error = docstore::connectionFailureText(conn);
      PQfinish(conn);
      unavailable(error);
    }
  }
  ~Connection() { PQfinish(conn); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  std::unique_ptr<PGresult, void (*)(PGresult*)> run(const char* sql, const std::vector<QByteArray>& params = {}) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.constData());
    // Without parameters a script of several commands may run.
    std::unique_ptr<PGresult, void (*)(PGresult*)> r(
        params.empty() ? PQexec(conn, sql)
                       : PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                                      nullptr, 0),
        PQclear);
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
      if (state && QByteArray(state) == "55P03") unavailable(docstore::PostgresBackend::heldTablesText());
      unavailable(QStringLiteral("Sunucu hatası: %1").arg(QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
    }
    return r;
  }
  PGconn* conn;
};

// Every login's own stored defaults go and its limits are set anew (a member may have lifted
// theirs; sixteen connections are five or more computers of one account at once, each keeping
// one and a few more for seconds, the devices' login needs one or two per computer at sign-in). Done here as the administrator, not in a server function: PostgreSQL lets
// no SECURITY DEFINER function clear a stored "role" or "session_authorization". A login whose
// defaults cannot go (a superuser's setting, a login the administrator may not alter) is passed
// over; superuserHardening names what stayed and which limits are missing.
void pinEveryLogin(Connection& c) {
  auto logins = c.run(
      "SELECT r.rolname, CASE r.rolname WHEN 'zentrova_device' THEN 20 WHEN 'zentrova_member' THEN 0 ELSE 16 END, "
      "pg_catalog.quote_ident(r.rolname), pg_catalog.quote_ident(pg_catalog.current_database()) "
      "FROM pg_catalog.pg_roles r WHERE r.rolname IN ('zentrova_device', 'zentrova_member') "
      "OR r.rolname IN (SELECT a.uid FROM zentrova_account a) ORDER BY 1");
  for (int i = 0; i < PQntuples(logins.get()); ++i) {
    const QByteArray name = PQgetvalue(logins.get(), i, 0), limit = PQgetvalue(logins.get(), i, 1),
                     role = PQgetvalue(logins.get(), i, 2), database = PQgetvalue(logins.get(), i, 3);
    const QByteArray sql = "BEGIN; ALTER ROLE " + role + " RESET ALL; ALTER ROLE " + role + " IN DATABASE " + database +
                           " RESET ALL; COMMIT";
    PGresult* cleared = PQexec(c.conn, sql.constData());
    PQclear(cleared);
    if (PQtransactionStatus(c.conn) != PQTRANS_IDLE) PQclear(PQexec(c.conn, "ROLLBACK"));
    // The role every account is in never logs in: it needs no limits, only nothing stored.
    if (limit == "0") continue;
    try {
      c.run("SELECT zentrova_pin_limits($1, $2::int)", {name, limit});
    } catch (const docstore::DatabaseException&) {
      // superuserHardening names the login with the statements that set its limits.
    }
  }
}

}  // namespace

QByteArray scramVerifier(PGconn* conn, const QByteArray& password) {
  char* verifier = PQencryptPasswordConn(conn, password.constData(), "", "scram-sha-256");
  if (!verifier) unavailable(QStringLiteral("Parola doğrulayıcısı hazırlanamadı."));
  const QByteArray result(verifier);
  PQfreemem(verifier);
  return result;
}

QByteArray loginProof(const QString& email, const QByteArray& password) {
  if (sodium_init() < 0) unavailable(QStringLiteral("Parola kanıtı hazırlanamadı."));
  const QByteArray salt =
      QCryptographicHash::hash("zentrova-login/" + email.toUtf8(), QCryptographicHash::Sha256).left(crypto_pwhash_SALTBYTES);
  unsigned char out[32];
  // Light enough for a sign-in; the password itself is checked by the server's SCRAM.
  if (crypto_pwhash(out, sizeof out, password.constData(), static_cast<unsigned long long>(password.size()),
                    reinterpret_cast<const unsigned char*>(salt.constData()), 2, 8u * 1024 * 1024,
                    crypto_pwhash_ALG_ARGON2ID13) != 0)
    unavailable(QStringLiteral("Parola kanıtı hazırlanamadı."));
  return QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex();
}

bool installServerAccess(const docstore::ServerOptions& admin) {
  Connection c(admin);
  {
    auto r = c.run("SELECT value FROM docstore_meta WHERE key = 'access'");
    // The current installation: only the logins' limits are set again (a member may have lifted
    // theirs). An older one is made again in place.
    if (PQntuples(r.get()) == 1 && QByteArray(PQgetvalue(r.get(), 0, 0)) == kAccessVersion) {
      pinEveryLogin(c);
      return false;
    }
  }
  auto role = c.run("SELECT rolsuper OR rolcreaterole FROM pg_roles WHERE rolname = current_user");
  if (PQntuples(role.get()) != 1 || QByteArray(PQgetvalue(role.get(), 0, 0)) != "t")
    unavailable(QStringLiteral("Hesapları kurmak için bağlanılan kullanıcının rol oluşturabilmesi (CREATEROLE) gerekir."));
  const QByteArray schema = docstore::PostgresBackend::storeSchema(c.conn);
  // Waiting behind a member's open transaction would queue every device behind the change.
  c.run("BEGIN; SET LOCAL lock_timeout = '5s'");
  c.run(QByteArray(serverAccessSql()).replace("@S", schema).constData());
  c.run("COMMIT");
  pinEveryLogin(c);
  // Ending a suspended member's connections, and a commit turn held too long, needs the first;
  // seeing whether a holder sits idle needs the second. A superuser has both anyway; an
  // administrator who may create roles grants them to itself.
  PQclear(PQexec(c.conn,
                 "DO $$ BEGIN IF NOT pg_has_role(current_user, 'pg_signal_backend', 'MEMBER') THEN "
                 "GRANT pg_signal_backend TO CURRENT_USER; END IF; "
                 "IF NOT pg_has_role(current_user, 'pg_read_all_stats', 'MEMBER') THEN "
                 "GRANT pg_read_all_stats TO CURRENT_USER; END IF; END $$"));
  return true;
}

SuperuserHardening superuserHardening(const docstore::ServerOptions& admin) {
  Connection c(admin);
  // Functions every login may call that reach past one connection: advisory locks fill the
  // lock table the whole server shares, large objects stay on disk with no quota.
  auto functions = c.run(
      "SELECT coalesce(string_agg(p.oid::regprocedure::text, ', ' ORDER BY p.proname, p.oid::regprocedure::text), '') "
      "FROM pg_proc p WHERE p.pronamespace = 'pg_catalog'::regnamespace "
      "AND (p.proname ~ '^pg_(try_)?advisory_(xact_)?lock(_shared)?$' "
      "OR p.proname IN ('lo_create', 'lo_creat', 'lo_from_bytea')) "
      "AND has_function_privilege('zentrova_member', p.oid, 'EXECUTE')");
  auto temp = c.run(
      "SELECT quote_ident(current_database()), EXISTS (SELECT FROM pg_db_role_setting s, unnest(s.setconfig) x "
      "WHERE s.setrole = 0 AND s.setdatabase = (SELECT d.oid FROM pg_database d WHERE d.datname = current_database()) "
      "AND x LIKE 'temp_file_limit=%')");
  SuperuserHardening left{QString::fromUtf8(PQgetvalue(temp.get(), 0, 0)), {}, {}, {}};
  QString& sql = left.sql;
  const QString open = QString::fromUtf8(PQgetvalue(functions.get(), 0, 0));
  if (!open.isEmpty()) sql += QStringLiteral("REVOKE EXECUTE ON FUNCTION %1 FROM PUBLIC;\n").arg(open);
  // Sorts and hashes of one statement spill to temporary files, which only a superuser bounds.
  if (QByteArray(PQgetvalue(temp.get(), 0, 1)) != "t")
    sql += QStringLiteral("ALTER DATABASE %1 SET temp_file_limit = '2GB';\n").arg(left.database);
  // Stored defaults of the shop's logins the set-up could not clear (a superuser's, or a login
  // the administrator may not alter): beside the limits it sets, nothing should stay.
  auto settings = c.run(
      "SELECT r.rolname || ': ' || x, format('ALTER ROLE %I%s RESET %I;', r.rolname, "
      "CASE WHEN s.setdatabase = 0 THEN '' ELSE format(' IN DATABASE %I', current_database()) END, split_part(x, '=', 1)) "
      "FROM pg_db_role_setting s JOIN pg_roles r ON r.oid = s.setrole, unnest(s.setconfig) x "
      "WHERE (r.rolname IN ('zentrova_device', 'zentrova_member') OR r.rolname IN (SELECT a.uid FROM zentrova_account a)) "
      "AND (s.setdatabase = (SELECT d.oid FROM pg_database d WHERE d.datname = current_database()) OR (s.setdatabase = 0 "
      "AND (r.rolname = 'zentrova_member' OR x NOT IN ('idle_in_transaction_session_timeout=60s', 'lock_timeout=10s', "
      "'statement_timeout=120s')))) "
      "ORDER BY 1");
  for (int i = 0; i < PQntuples(settings.get()); ++i) {
    left.settings << QString::fromUtf8(PQgetvalue(settings.get(), i, 0));
    sql += QString::fromUtf8(PQgetvalue(settings.get(), i, 1)) + u'\n';
  }
  // Logins whose limits the set-up could not set (pinEveryLogin passes them over).
  auto limits = c.run(
      "SELECT r.rolname, quote_ident(r.rolname), l.n "
      "FROM pg_roles r CROSS JOIN LATERAL (SELECT CASE r.rolname WHEN 'zentrova_device' THEN 20 ELSE 16 END) l(n) "
      "WHERE (r.rolname = 'zentrova_device' OR r.rolname IN (SELECT a.uid FROM zentrova_account a)) "
      "AND (r.rolconnlimit <> l.n OR NOT coalesce((SELECT s.setconfig @> ARRAY['idle_in_transaction_session_timeout=60s', "
      "'lock_timeout=10s', 'statement_timeout=120s'] FROM pg_db_role_setting s WHERE s.setrole = r.oid "
      "AND s.setdatabase = 0), false)) "
      "ORDER BY 1");
  for (int i = 0; i < PQntuples(limits.get()); ++i) {
    left.limits << QString::fromUtf8(PQgetvalue(limits.get(), i, 0));
    const QString role = QString::fromUtf8(PQgetvalue(limits.get(), i, 1));
    sql += QStringLiteral("ALTER ROLE %1 CONNECTION LIMIT %2;\n").arg(role, QString::fromLatin1(PQgetvalue(limits.get(), i, 2)));
    for (const char* limit : {"statement_timeout = '120s'", "idle_in_transaction_session_timeout = '60s'", "lock_timeout = '10s'"})
      sql += QStringLiteral("ALTER ROLE %1 SET %2;\n").arg(role, QLatin1String(limit));
  }
  return left;
}

void setDeviceLoginPassword(const docstore::ServerOptions& admin, const QByteArray& password) {
  Connection c(admin);
  const QByteArray verifier = scramVerifier(c.conn, password);
  // The role name and the verifier are quoted by the server (format), never spliced here.
  c.run("SELECT set_config('zentrova.device_verifier', $1, false)", {verifier});
  c.run(
      "DO $$ BEGIN EXECUTE format('ALTER ROLE zentrova_device LOGIN PASSWORD %L', "
      "current_setting('zentrova.device_verifier')); END $$");
  c.run("SELECT set_config('zentrova.device_verifier', '', false)");
}

}  // namespace zentrova::auth
