/*
 * Runs an administrator's commands on the server's accounts over one libpq connection that the
 * constructor opens and checks. The commands list, unlock, reset, close or open, measure and
 * delete accounts. Every statement goes through Link::run, which sends parameters as text and
 * turns any failed status into an Unavailable AuthException. Most commands first resolve the
 * normalized address to its uid through uidOf. Multi-step changes run between BEGIN and COMMIT,
 * handing values to DO blocks through transaction-local settings, since a DO block takes no
 * parameters.
 */
#include "platform/auth/server_account_admin.h"

#include <libpq-fe.h>

#include "platform/auth/auth_types.h"
#include "platform/auth/email_address.h"
#include "platform/auth/server_access.h"
#include "platform/docstore/error.h"

namespace zentrova::auth {

namespace {

// Counted in code points (toUcs4), so five letters plus one emoji make six and pass.
constexpr int kMinPasswordLength = 6;

using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

AuthException unavailable(const QString& message) { return AuthException(AuthErrorCode::Unavailable, message); }

// The explicit length keeps the whole value even where it holds a NUL byte; values arrive in text
// format.
QString text(const PGresult* r, int row, int col) {
  return QString::fromUtf8(PQgetvalue(r, row, col), PQgetlength(r, row, col));
}

// SQL NULL gives an invalid QDateTime; otherwise the column holds epoch milliseconds, so "1000"
// becomes one second past the epoch in UTC.
QDateTime millis(const PGresult* r, int row, int col) {
  if (PQgetisnull(r, row, col)) return {};
  return QDateTime::fromMSecsSinceEpoch(text(r, row, col).toLongLong(), Qt::UTC);
}

}  // namespace

struct ServerAccountAdmin::Link {
  PGconn* conn = nullptr;
  ~Link() { PQfinish(conn); }

  // The pointers borrow each QByteArray's buffer, so params must outlive the call. Omitted types
  // let the server infer them, and the result is freed by PQclear when the Result goes.
  Result run(const char* sql, const std::vector<QByteArray>& params = {}) {
    std::vector<const char*> values;
    for (const auto& p : params) values.push_back(p.constData());
    Result r(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0),
             PQclear);
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
      throw unavailable(QStringLiteral("Sunucu hatası: %1").arg(QString::fromUtf8(PQerrorMessage(conn)).trimmed()));
    return r;
  }
};

// Both ways of failing to connect, a thrown DatabaseException or a bad connection status, become
// Unavailable.
ServerAccountAdmin::ServerAccountAdmin(const docstore::ServerOptions& admin) : link_(std::make_unique<Link>()) {
  try {
    link_->conn = docstore::connectToServer(admin, {}, docstore::ConnectionUse::Administration);
  } catch (const docstore::DatabaseException& e) {
    throw unavailable(e.message());
  }
  if (PQstatus(link_->conn) != CONNECTION_OK)
    throw unavailable(docstore::connectionFailureText(link_->conn));
  // to_regclass yields NULL for a missing table, and a boolean comes back as text, "t" or "f".
  const Result r = link_->run("SELECT to_regclass('zentrova_account') IS NOT NULL");
  if (text(r.get(), 0, 0) != QLatin1String("t"))
    throw unavailable(QStringLiteral("Bu veritabanında sunucu hesapları kurulu değil; önce scripts/server-init çalıştırın."));
}

ServerAccountAdmin::~ServerAccountAdmin() = default;

// Times are turned into floored epoch milliseconds on the server. The owned business ids are
// joined sorted by id, and locked counts only a lock whose until is still ahead.
std::vector<ServerAccountInfo> ServerAccountAdmin::accounts() {
  const Result r = link_->run(
      "SELECT a.email, a.uid, coalesce(a.staff_business, ''), a.disabled, "
      "EXISTS (SELECT FROM zentrova_sign_in_lock l WHERE l.email = a.email AND l.until > now()), "
      "floor(extract(epoch FROM a.created_at) * 1000)::bigint, floor(extract(epoch FROM a.last_sign_in) * 1000)::bigint, "
      "coalesce((SELECT string_agg(b.id, ',' ORDER BY b.id) FROM zentrova_business b WHERE b.owner = a.uid), '') "
      "FROM zentrova_account a ORDER BY a.email");
  std::vector<ServerAccountInfo> list;
  // The column order must match the field order of ServerAccountInfo, since the struct is filled
  // by aggregate initialization.
  for (int row = 0; row < PQntuples(r.get()); ++row)
    list.push_back(ServerAccountInfo{text(r.get(), row, 0), text(r.get(), row, 1), text(r.get(), row, 2),
                                     text(r.get(), row, 3) == QLatin1String("t"),
                                     text(r.get(), row, 4) == QLatin1String("t"), millis(r.get(), row, 5),
                                     millis(r.get(), row, 6), text(r.get(), row, 7)});
  return list;
}

QString ServerAccountAdmin::uidOf(const QString& email) {
  // Exactly one row is required; an unknown address yields none and throws UserNotFound.
  const Result r = link_->run("SELECT uid FROM zentrova_account WHERE email = $1", {normalizeEmail(email).toUtf8()});
  if (PQntuples(r.get()) != 1)
    throw AuthException(AuthErrorCode::UserNotFound, QStringLiteral("Hesap bulunamadı: %1").arg(normalizeEmail(email)));
  return text(r.get(), 0, 0);
}

int ServerAccountAdmin::unlock(const QString& email) {
  const QByteArray address = normalizeEmail(email).toUtf8();
  // Both CTE deletes run even though only l is read. All failure records go, but only unexpired
  // locks are removed and counted, so expired lock rows stay.
  const Result r = link_->run(
      "WITH f AS (DELETE FROM zentrova_sign_in_failure WHERE email = $1), "
      "l AS (DELETE FROM zentrova_sign_in_lock WHERE email = $1 AND until > now() RETURNING 1) "
      "SELECT count(*) FROM l",
      {address});
  return text(r.get(), 0, 0).toInt();
}

int ServerAccountAdmin::resetPassword(const QString& email, const QString& password) {
  // Checked before the account is looked up, so a short password is refused without touching the
  // server.
  if (password.toUcs4().size() < kMinPasswordLength)
    throw AuthException(AuthErrorCode::WeakPassword, QStringLiteral("Şifre en az 6 karakter olmalı."));
  const QString uid = uidOf(email);
  QByteArray verifier, proof;
  try {
    verifier = scramVerifier(link_->conn, password.toUtf8());
    proof = loginProof(normalizeEmail(email), password.toUtf8());
  } catch (const docstore::DatabaseException& e) {
    throw unavailable(e.message());
  }
  // The role's name and the verifier are quoted by the server (format), never spliced here.
  link_->run("BEGIN");
  // The true flag makes both settings local to the transaction, so they vanish at COMMIT.
  link_->run("SELECT set_config('zentrova.account', $1, true), set_config('zentrova.verifier', $2, true)",
             {uid.toUtf8(), verifier});
  link_->run(
      "DO $$ BEGIN EXECUTE format('ALTER ROLE %I PASSWORD %L', current_setting('zentrova.account'), "
      "current_setting('zentrova.verifier')); END $$");
  // The lookup digest is rebuilt from the new proof, so the login-name lookup matches the new
  // password.
  link_->run("UPDATE zentrova_account SET lookup = zentrova_proof_digest($2) WHERE uid = $1", {uid.toUtf8(), proof});
  link_->run("DELETE FROM zentrova_sign_in_failure WHERE email = $1", {normalizeEmail(email).toUtf8()});
  link_->run("DELETE FROM zentrova_sign_in_lock WHERE email = $1", {normalizeEmail(email).toUtf8()});
  link_->run("COMMIT");
  // Runs after COMMIT. It counts only the backends of the role named by uid that
  // pg_terminate_backend actually ended.
  const Result r = link_->run(
      "SELECT count(*) FILTER (WHERE pg_terminate_backend(pid)) FROM pg_stat_activity WHERE usename = $1",
      {uid.toUtf8()});
  return text(r.get(), 0, 0).toInt();
}

int ServerAccountAdmin::setDisabled(const QString& email, bool disabled) {
  const QString uid = uidOf(email);
  // The connection count is taken before the change. Closing returns that earlier count, and
  // opening always returns 0.
  const Result before = link_->run("SELECT count(*) FROM pg_stat_activity WHERE usename = $1", {uid.toUtf8()});
  link_->run("UPDATE zentrova_account SET disabled = $2 WHERE uid = $1",
             {uid.toUtf8(), QByteArray(disabled ? "true" : "false")});
  link_->run("SELECT zentrova_sync_login($1)", {uid.toUtf8()});
  return disabled ? text(before.get(), 0, 0).toInt() : 0;
}

// The account's own memberships document is left out. For uid u1, that is the one whose parent is
// 'userBusinesses/u1/memberships'.
ServerAccountAdmin::AccountData ServerAccountAdmin::dataOf(const QString& email) {
  const QString uid = uidOf(email);
  const Result r = link_->run(
      "WITH b AS (SELECT id FROM zentrova_business WHERE owner = $1) "
      "SELECT coalesce((SELECT string_agg(id, ',' ORDER BY id) FROM b), ''), "
      "(SELECT count(*) FROM docs d WHERE d.data IS NOT NULL AND (d.business IN (SELECT id FROM b) OR d.buser = $1) "
      "   AND NOT (d.buser = $1 AND d.parent = convert_to('userBusinesses/' || $1 || '/memberships', 'UTF8'))), "
      "(SELECT count(*) FROM zentrova_account a WHERE a.staff_business IN (SELECT id FROM b))",
      {uid.toUtf8()});
  AccountData data;
  // SkipEmptyParts turns the empty string of an owner without businesses into an empty list.
  data.businesses = text(r.get(), 0, 0).split(u',', Qt::SkipEmptyParts);
  data.documents = text(r.get(), 0, 1).toInt();
  data.staff = text(r.get(), 0, 2).toInt();
  return data;
}

ServerAccountAdmin::AccountData ServerAccountAdmin::deleteAccount(const QString& email, bool withData) {
  const QString uid = uidOf(email);
  // Measured before anything is removed, so the returned data describes what was deleted.
  const AccountData data = dataOf(email);
  // Staff are counted only within owned businesses, so no businesses means no staff and empty()
  // need not test it.
  if (!data.empty() && !withData)
    throw AuthException(QStringLiteral("failed-precondition"),
                        QStringLiteral("%1 hesabının verisi var (%2 işletme, %3 belge, %4 personel hesabı); hepsiyle "
                                       "birlikte silmek için komutu --force ile yineleyin.")
                            .arg(normalizeEmail(email))
                            .arg(data.businesses.size())
                            .arg(data.documents)
                            .arg(data.staff));
  // The logins go with their accounts: the staff of its businesses, then the account itself.
  // Their sessions end first, so none holds anything of what is removed.
  link_->run("BEGIN");
  link_->run("SELECT set_config('zentrova.account', $1, true)", {uid.toUtf8()});
  link_->run(
      "DO $$ DECLARE account text := current_setting('zentrova.account'); gone text; BEGIN "
      "DELETE FROM docs d WHERE d.business IN (SELECT b.id FROM zentrova_business b WHERE b.owner = account); "
      "FOR gone IN SELECT a.uid FROM zentrova_account a WHERE a.uid = account OR a.staff_business IN "
      "    (SELECT b.id FROM zentrova_business b WHERE b.owner = account) LOOP "
      "  UPDATE zentrova_account SET disabled = true WHERE uid = gone; "
      "  PERFORM zentrova_sync_login(gone); "
      "  PERFORM pg_terminate_backend(s.pid) FROM pg_stat_activity s WHERE s.usename = gone; "
      "  DELETE FROM docs d WHERE d.buser = gone; "
      "  DELETE FROM zentrova_account WHERE uid = gone; "
      "  IF EXISTS (SELECT FROM pg_roles r WHERE r.rolname = gone) THEN EXECUTE format('DROP ROLE %I', gone); END IF; "
      "END LOOP; "
      "END $$");
  link_->run("COMMIT");
  return data;
}

}  // namespace zentrova::auth
