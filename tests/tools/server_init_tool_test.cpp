// zentrova-server-init run as the technician runs it, against a throwaway server: a wrong
// device-password file changes nothing, a second run is quiet, and a store the previous
// version set up is brought up to date with its accounts and documents intact.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>

#include "platform/auth/server_access.h"
#include "platform/auth/server_auth_service.h"
#include "platform/clock/clock.h"
#include "platform/docstore/codec.h"
#include "platform/docstore/docstore.h"
#include "platform/docstore/postgres_backend.h"
#include "server_v1_schema.h"
#include "support/postgres_server.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::PostgresServer;

struct ToolRun {
  int exitCode;
  QString out, err;
};

class ServerInitToolTest : public ::testing::Test {
 protected:
  // A configuration naming `database` as the administrator (a role that may create roles, the
  // database's owner).
  QString config(const QString& database) {
    const QString file = dir_.file(database + ".json");
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral(R"({ "server": { "postgres": "%1" } })").arg(server_.conninfo(database)).toUtf8());
    return file;
  }
  QString devicePasswordFile() {
    const QString file = dir_.file("cihaz-parola");
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("cihaz-parolasi\n");
    return file;
  }
  static ToolRun run(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(ZENTROVA_SERVER_INIT_TOOL), args);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) return {-1, {}, QStringLiteral("timed out")};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
  }
  std::string value(const QString& database, const char* sql) {
    PGconn* conn = PQconnectdb(server_.conninfo(database).toUtf8().constData());
    PGresult* r = PQexec(conn, sql);
    std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? PQgetvalue(r, 0, 0) : "<error>";
    PQclear(r);
    PQfinish(conn);
    return v;
  }

  PostgresServer& server_ = PostgresServer::shared();
  testing::TempDir dir_;
};

TEST_F(ServerInitToolTest, UsageNamesEveryOptionAndAMissingPasswordFileMakesNothing) {
  const ToolRun help = run({QStringLiteral("--help")});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option : {"--config", "--device-password-file", "--restored", "--help", "list", "unlock",
                             "reset-password", "disable", "enable", "delete", "--force"})
    EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;
  // Its example is the administrator on the server itself, as pg_hba.conf lets it in.
  EXPECT_TRUE(help.out.contains(QLatin1String("host=127.0.0.1 dbname=dukkan user=zentrova"))) << help.out.toStdString();

  const QString database = server_.createDatabase(false);
  const ToolRun refused =
      run({QStringLiteral("--config"), config(database), QStringLiteral("--device-password-file"), dir_.file("yok")});
  EXPECT_EQ(refused.exitCode, 2) << refused.err.toStdString();
  EXPECT_EQ(value(database, "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), "0");
}

// On a Turkish desktop the C library words "Connection refused" in Turkish; the tool still
// explains a server that does not listen, for setting up and for the account commands alike.
TEST(ServerInitToolLocaleTest, AServerThatDoesNotListenIsExplainedUnderATurkishLocale) {
  QTcpServer probe;  // a port that was free a moment ago and is closed again: nobody listens there
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const quint16 port = probe.serverPort();
  probe.close();
  testing::TempDir dir;
  QFile config(dir.file("kapali.json"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.write(QStringLiteral(R"({ "server": { "postgres": "host=127.0.0.1 port=%1 dbname=dukkan user=zentrova" } })")
                   .arg(port)
                   .toUtf8());
  config.close();
  QFile password(dir.file("cihaz-parola"));
  ASSERT_TRUE(password.open(QIODevice::WriteOnly));
  password.write("cihaz-parolasi\n");
  password.close();
  QProcessEnvironment turkish = QProcessEnvironment::systemEnvironment();
  turkish.insert(QStringLiteral("LANG"), QStringLiteral("tr_TR.UTF-8"));
  turkish.insert(QStringLiteral("LC_ALL"), QStringLiteral("tr_TR.UTF-8"));
  turkish.remove(QStringLiteral("LANGUAGE"));
  const QStringList runs[] = {
      {QStringLiteral("--config"), config.fileName(), QStringLiteral("--device-password-file"), password.fileName()},
      {QStringLiteral("--config"), config.fileName(), QStringLiteral("list")},
  };
  for (const QStringList& args : runs) {
    SCOPED_TRACE(args.join(u' ').toStdString());
    QProcess p;
    p.setProcessEnvironment(turkish);
    p.start(QStringLiteral(ZENTROVA_SERVER_INIT_TOOL), args);
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(err.contains(QStringLiteral("Sunucu bağlantıyı kabul etmiyor"))) << err.toStdString();
  }
}

TEST_F(ServerInitToolTest, ASecondRunIsQuietAndChangesNothing) {
  const QString database = server_.createDatabase(false);
  const QStringList args = {QStringLiteral("--config"), config(database), QStringLiteral("--device-password-file"),
                            devicePasswordFile()};
  const ToolRun first = run(args);
  EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
  EXPECT_TRUE(first.err.isEmpty()) << first.err.toStdString();
  const ToolRun second = run(args);
  EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
  EXPECT_TRUE(second.err.isEmpty()) << second.err.toStdString();
  EXPECT_FALSE(second.out.contains(QStringLiteral("kuruldu"))) << second.out.toStdString();
}

// What a login could do to the whole server that only a superuser can forbid (advisory locks
// filling the shared lock table, large objects and temporary files filling the disk) is named
// with the statements to run, until they were run.
TEST_F(ServerInitToolTest, WhatOnlyTheSuperuserCanCloseIsNamedUntilItIsClosed) {
  const QString database = server_.createDatabase(false);
  const QStringList args = {QStringLiteral("--config"), config(database)};
  const ToolRun first = run(args);
  ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
  const QString start = QStringLiteral("sudo -u postgres psql %1 <<'SQL'\n").arg(database);
  const qsizetype at = first.out.indexOf(start);
  ASSERT_GE(at, 0) << first.out.toStdString();
  const QString sql = first.out.mid(at + start.size()).section(QStringLiteral("\nSQL"), 0, 0);
  for (const char* named : {"pg_advisory_lock(bigint)", "pg_try_advisory_xact_lock_shared(integer,integer)",
                            "lo_from_bytea(oid,bytea)", "temp_file_limit"})
    EXPECT_TRUE(sql.contains(QLatin1String(named))) << named;

  server_.execute(database, sql);
  const ToolRun second = run(args);
  EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
  EXPECT_FALSE(second.out.contains(QStringLiteral("sudo -u postgres"))) << second.out.toStdString();
  // A member's login can no longer take an advisory lock.
  EXPECT_EQ(value(database, "SELECT has_function_privilege('zentrova_member', 'pg_advisory_lock(bigint)', 'EXECUTE')"),
            "f");
}

TEST_F(ServerInitToolTest, AStoreOfThePreviousVersionIsBroughtUpToDateWithItsAccountsAndDocuments) {
  const QString database = server_.createDatabase(false);
  server_.administer(database, QString::fromUtf8(testing::kServerV1Sql));
  // An owner opened the way the previous version did, their business and one customer, and a
  // row planted by another owner under the customer's key, as that version allowed.
  PGconn* conn = PQconnectdb(server_.conninfo(database).toUtf8().constData());
  const QByteArray verifier = auth::scramVerifier(conn, "gizli-123");
  PQfinish(conn);
  server_.administer(database, QStringLiteral("SELECT zentrova_create_account('sahip@dukkan.test', '%1')")
                                .arg(QString::fromLatin1(verifier)));
  const std::string uid = value(database, "SELECT uid FROM zentrova_account");
  const auto row = [](const QString& parent, const QString& id, const QString& hashedPath, int version) {
    const QByteArray data = docstore::encodeDocument(docstore::MapValue{{"name", id}});
    return QStringLiteral("INSERT INTO docs VALUES (sha256('%1'), sha256('%2'), '%3', '%2', '%4', '\\x%5', %6);")
        .arg(hashedPath, parent, parent.section('/', -1), id, QString::fromLatin1(data.toHex()))
        .arg(version);
  };
  server_.administer(database, QStringLiteral("INSERT INTO zentrova_business VALUES ('111111', '%1');"
                                           "UPDATE docstore_head SET seq = 3;")
                                    .arg(QString::fromStdString(uid)) +
                                row("businesses", "111111", "businesses/111111", 1) +
                                row("businesses/111111/customers", "c1", "businesses/111111/customers/c1", 2) +
                                row("businesses/222222/customers", "k1", "businesses/111111/customers/c9", 3));

  const ToolRun upgrade = run({QStringLiteral("--config"), config(database), QStringLiteral("--device-password-file"),
                               devicePasswordFile()});
  EXPECT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
  EXPECT_TRUE(upgrade.err.isEmpty()) << upgrade.err.toStdString();
  EXPECT_EQ(value(database, "SELECT value FROM docstore_meta WHERE key = 'access'"), "zentrova-access-11");
  EXPECT_EQ(value(database, "SELECT count(*) FROM docs WHERE h <> sha256(parent || '/'::bytea || id)"), "0");
  EXPECT_EQ(value(database, "SELECT string_agg(business, ',' ORDER BY business) FROM docs"), "111111,111111,222222");
  const ToolRun again = run({QStringLiteral("--config"), config(database)});
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_TRUE(again.err.isEmpty()) << again.err.toStdString();

  // The owner signs in as before (their login keeps its name) and reads their customer.
  docstore::ServerOptions device;
  device.conninfo = QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=zentrova_device").arg(server_.port()).arg(database);
  device.passwordFile = devicePasswordFile();
  auto db = docstore::Database::openServer(device, std::make_shared<SystemClock>());
  docstore::Database* raw = db.get();
  auth::ServerAuthService service(device, [raw](const QString& user, const QByteArray& password) {
    raw->switchServerLogin(user, password);
  });
  EXPECT_EQ(service.signInWithEmailAndPassword("sahip@dukkan.test", "gizli-123").user.uid().toStdString(), uid);
  EXPECT_EQ(db->doc("businesses/111111/customers/c1").get().getString("name"), "c1");
  EXPECT_FALSE(db->doc("businesses/111111/customers/c9").get().exists());
  EXPECT_NO_THROW(db->doc("businesses/111111/customers/c2").set(docstore::MapValue{{"name", "Can"}}));
  // Rows kept from before are charged to nobody; new ones to the login that wrote them.
  const QByteArray login = QByteArray::fromStdString(uid);
  EXPECT_EQ(value(database, "SELECT coalesce(writer, '-') FROM docs WHERE id = 'c1'"), "-");
  EXPECT_EQ(value(database, "SELECT writer FROM docs WHERE id = 'c2'"), uid);
  EXPECT_EQ(value(database, ("SELECT bytes FROM zentrova_usage WHERE key = 'by:" + login + "'").constData()),
            value(database, ("SELECT sum(length(parent) + length(id) + coalesce(length(data), 0)) FROM docs "
                             "WHERE writer = '" + login + "'").constData()));
}


// Stored defaults any login may give itself, a role and a session authorization among them
// (which no server function may clear), go with the next run, which finishes; one only the
// superuser can clear is named with the statement that does, and the run still finishes.
TEST_F(ServerInitToolTest, EveryLoginsStoredDefaultsGoOrAreNamedAndTheRunFinishes) {
  const QString database = server_.createDatabase(false);
  const QStringList args = {QStringLiteral("--config"), config(database), QStringLiteral("--device-password-file"),
                            devicePasswordFile()};
  ASSERT_EQ(run(args).exitCode, 0);
  PGconn* device = PQconnectdb(QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=zentrova_device password=cihaz-parolasi")
                                   .arg(server_.port())
                                   .arg(database)
                                   .toUtf8()
                                   .constData());
  ASSERT_EQ(PQstatus(device), CONNECTION_OK) << PQerrorMessage(device);
  for (const QString& sql : {QStringLiteral("ALTER ROLE CURRENT_USER SET session_authorization = 'zentrova_device'"),
                             QStringLiteral("ALTER ROLE CURRENT_USER IN DATABASE %1 SET role = 'zentrova_member'").arg(database),
                             QStringLiteral("ALTER ROLE CURRENT_USER SET role = 'zentrova_member'")}) {
    PGresult* r = PQexec(device, sql.toUtf8().constData());
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(device);
    PQclear(r);
  }
  PQfinish(device);
  server_.execute(database, QStringLiteral("ALTER ROLE zentrova_device SET log_statement = 'all'"));

  const ToolRun second = run(args);
  EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
  EXPECT_FALSE((second.out + second.err).contains(QLatin1String("ERROR"))) << (second.out + second.err).toStdString();
  EXPECT_TRUE(second.out.contains(QLatin1String("zentrova_device: log_statement=all"))) << second.out.toStdString();
  EXPECT_EQ(value(database, "SELECT count(*) FROM pg_db_role_setting s, unnest(s.setconfig) c "
                            "WHERE c LIKE 'role=%' OR c LIKE 'session_authorization=%'"),
            "0");
  const QString start = QStringLiteral("sudo -u postgres psql %1 <<'SQL'\n").arg(database);
  const qsizetype at = second.out.indexOf(start);
  ASSERT_GE(at, 0) << second.out.toStdString();
  const QString sql = second.out.mid(at + start.size()).section(QStringLiteral("\nSQL"), 0, 0);
  EXPECT_TRUE(sql.contains(QLatin1String("ALTER ROLE zentrova_device RESET log_statement;"))) << sql.toStdString();

  server_.execute(database, sql);
  const ToolRun third = run(args);
  EXPECT_EQ(third.exitCode, 0) << third.err.toStdString();
  EXPECT_FALSE(third.out.contains(QLatin1String("log_statement"))) << third.out.toStdString();
  EXPECT_EQ(value(database, "SELECT string_agg(c, ',' ORDER BY c) FROM pg_db_role_setting s, unnest(s.setconfig) c "
                            "WHERE s.setrole = 'zentrova_device'::regrole"),
            "idle_in_transaction_session_timeout=60s,lock_timeout=10s,statement_timeout=120s");
}

// A login the administrator may not alter (here a superuser's) keeps the limits it had: the
// run finishes, names it in Turkish with the statements that set them, and once they were run
// names it no more.
TEST_F(ServerInitToolTest, ALoginWhoseLimitsCannotBeSetIsNamedWithTheStatementsThatSetThem) {
  const QString database = server_.createDatabase(false);
  const QStringList args = {QStringLiteral("--config"), config(database)};
  ASSERT_EQ(run(args).exitCode, 0);
  const QString login = database + QStringLiteral("_kok");
  server_.execute(database, QStringLiteral("CREATE ROLE %1 LOGIN SUPERUSER").arg(login));
  server_.execute(database, QStringLiteral("INSERT INTO zentrova_account(uid, email) VALUES ('%1', 'kok@dukkan.test')").arg(login));

  const ToolRun second = run(args);
  EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
  EXPECT_TRUE(second.err.isEmpty()) << second.err.toStdString();
  EXPECT_TRUE(second.out.contains(QStringLiteral("Uyarı: %1 girişinin bağlantı sayısı ve süre sınırları ayarlanamadı").arg(login)))
      << second.out.toStdString();
  const QString start = QStringLiteral("sudo -u postgres psql %1 <<'SQL'\n").arg(database);
  const qsizetype at = second.out.indexOf(start);
  ASSERT_GE(at, 0) << second.out.toStdString();
  const QString sql = second.out.mid(at + start.size()).section(QStringLiteral("\nSQL"), 0, 0);
  EXPECT_TRUE(sql.contains(QStringLiteral("ALTER ROLE %1 CONNECTION LIMIT 16;").arg(login))) << sql.toStdString();
  // The device's login was set as ever: only the one login is named.
  EXPECT_FALSE(second.out.contains(QLatin1String("zentrova_device"))) << second.out.toStdString();

  server_.execute(database, sql);
  const ToolRun third = run(args);
  EXPECT_EQ(third.exitCode, 0) << third.err.toStdString();
  EXPECT_FALSE(third.out.contains(login)) << third.out.toStdString();
  EXPECT_EQ(value(database, QStringLiteral("SELECT rolconnlimit || ' ' || (SELECT string_agg(c, ',' ORDER BY c) FROM unnest(s.setconfig) c) "
                                           "FROM pg_roles r JOIN pg_db_role_setting s ON s.setrole = r.oid AND s.setdatabase = 0 "
                                           "WHERE r.rolname = '%1'").arg(login).toUtf8().constData()),
            "16 idle_in_transaction_session_timeout=60s,lock_timeout=10s,statement_timeout=120s");
  server_.execute(database, QStringLiteral("DELETE FROM zentrova_account WHERE uid = '%1'").arg(login));
  server_.execute(database, QStringLiteral("DROP ROLE %1").arg(login));
}

}  // namespace
}  // namespace zentrova
