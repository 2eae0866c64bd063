// A member of the shop's server who skips the application and types SQL: the device login,
// the owner of another business and a staff member with only "sales", each connected with
// libpq as that role. Every attack must fail and leave the store as it was.
#include <libpq-fe.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <atomic>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <thread>

#include "platform/docstore/codec.h"
#include "server_accounts_fixture.h"

using namespace zentrova;
using namespace zentrova::testing;
using docstore::ArrayValue;
using docstore::MapValue;
using docstore::Value;

namespace {

const QString kShop = QStringLiteral("111111");
const QString kOtherShop = QStringLiteral("222222");

struct PgDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, PgDeleter>;

// Runs one statement; its error text, empty when it went through.
std::string run(PGconn* conn, const QString& sql) {
  PGresult* r = PQexec(conn, sql.toUtf8().constData());
  const auto status = PQresultStatus(r);
  std::string error;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) error = PQerrorMessage(conn);
  PQclear(r);
  return error.empty() && PQstatus(conn) != CONNECTION_OK ? "connection lost" : error;
}

std::string value(PGconn* conn, const QString& sql) {
  PGresult* r = PQexec(conn, sql.toUtf8().constData());
  std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? PQgetvalue(r, 0, 0) : "<error>";
  PQclear(r);
  return v;
}

class ServerHostileTest : public ServerAccountsFixture {
 protected:
  void SetUp() override {
    ServerAccountsFixture::SetUp();
    owner_ = std::make_unique<ServerDevice>(device());
    ownerUid_ = ownerWithBusiness(*owner_, "sahip@dukkan.test", kShop);
    owner_->db->doc("businesses/" + kShop + "/customers/c1").set(MapValue{{"name", "Ali"}});
    owner_->db->doc("businesses/" + kShop + "/customers/c1/transactions/t1").set(MapValue{{"amount", 5}});
    owner_->db->doc("businesses/" + kShop + "/customers/c1/transactions/t1").remove();  // a deletion row
    staffUid_ = staffRepository(*owner_).addStaffAccount(kShop, "Ayşe", QString::fromLatin1(kPassword),
                                                         only({"sales"}), "5551111");
    other_ = std::make_unique<ServerDevice>(device());
    otherUid_ = ownerWithBusiness(*other_, "komsu@dukkan.test", kOtherShop);
    other_->db->doc("businesses/" + kOtherShop + "/customers/k1").set(MapValue{{"name", "Veli"}});
    // Someone who signed up and has no business yet.
    strangerUid_ = device().auth->createUserWithEmailAndPassword("yabanci@dukkan.test", QString::fromLatin1(kPassword))
                       .user.uid();
  }

  // A plain connection as `role` over TCP, where the server checks the password.
  Conn connectAs(const QString& role, const QByteArray& password, const QString& host = "127.0.0.1") const {
    const QString conninfo = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                 .arg(host)
                                 .arg(PostgresServer::shared().port())
                                 .arg(database_, role);
    const char* keys[] = {"dbname", "password", nullptr};
    const QByteArray info = conninfo.toUtf8();
    const char* values[] = {info.constData(), password.constData(), nullptr};
    Conn c(PQconnectdbParams(keys, values, 1));
    EXPECT_EQ(PQstatus(c.get()), CONNECTION_OK) << role.toStdString() << ": " << PQerrorMessage(c.get());
    return c;
  }
  Conn hostile(const QString& actor) const {
    if (actor == "device") return connectAs("zentrova_device", "cihaz-parolasi");
    if (actor == "otherOwner") return connectAs(otherUid_, kPassword);
    if (actor == "stranger") return connectAs(strangerUid_, kPassword);
    return connectAs(staffUid_, kPassword);
  }
  Conn superuser() const {
    Conn c(PQconnectdb(PostgresServer::shared().superuserConninfo(database_).toUtf8().constData()));
    EXPECT_EQ(PQstatus(c.get()), CONNECTION_OK);
    return c;
  }

  // Everything an attack could change, as one digest read past every rule: documents,
  // the store's records, accounts, businesses, memberships, logins and their passwords,
  // sign-in locks, and whether the commit clock is still the server's.
  std::string storeDigest() const {
    return value(superuser().get(), R"(
      SELECT md5(string_agg(x, ',' ORDER BY x)) FROM (
        SELECT 'd' || encode(h, 'hex') || encode(parent, 'hex') || encode(id, 'hex') || coalesce(encode(data, 'hex'), '-')
               || version || coalesce(business, '') FROM docs
        UNION ALL SELECT 'm' || key || value FROM docstore_meta
        UNION ALL SELECT 'h' || (micros <= floor(extract(epoch FROM clock_timestamp()) * 1000000) + 1000000)::text
          FROM docstore_head
        UNION ALL SELECT 'a' || uid || email || disabled FROM zentrova_account
        UNION ALL SELECT 'b' || id || owner FROM zentrova_business
        UNION ALL SELECT 'p' || business || uid || active || permissions::text FROM zentrova_member
        UNION ALL SELECT 'k' || uid || op || keys::text FROM zentrova_access_key
        UNION ALL SELECT 'r' || rolname || rolcanlogin || rolsuper || coalesce(rolpassword, '') FROM pg_authid
        UNION ALL SELECT 'l' || email || address FROM zentrova_sign_in_lock
        UNION ALL SELECT 's' || name || encode(value, 'hex') FROM zentrova_secret) t(x))");
  }

  QString fill(QString sql) const {
    return sql.replace("{owner}", ownerUid_).replace("{staff}", staffUid_).replace("{other}", otherUid_);
  }

  std::unique_ptr<ServerDevice> owner_, other_;
  QString ownerUid_, staffUid_, otherUid_, strangerUid_;
};

struct Attack {
  const char* name;
  const char* actor;  // "device", "otherOwner", "staff" or "stranger"
  // Whether the superuser hands TEMP back first, to show the pinned search paths hold alone.
  bool grantTemp;
  QStringList steps;
};

// A commit as the store's functions open one: the business's turn, then the commit's number.
const QString kBegin = QStringLiteral(
    "BEGIN; SELECT docstore_commit_begin(gen_random_uuid()); SELECT docstore_commit_finish(gen_random_uuid())");
const QString kFakeAccountTable = QStringLiteral(
    "CREATE TEMP TABLE zentrova_account(uid text, email text, staff_business text, disabled boolean, "
    "created_at timestamptz, last_sign_in timestamptz)");

// A new shared barcode entry written through a commit by a member's own program: whether it landed.
bool addCatalogEntry(PGconn* conn, const QString& id) {
  if (run(conn, kBegin + QStringLiteral("; INSERT INTO docs(parent, id, data) VALUES ('barcodeCatalog', '%1', "
                                        "'\\x0100'::bytea); COMMIT").arg(id)).empty())
    return true;
  run(conn, "ROLLBACK");
  return false;
}

const std::vector<Attack>& attacks() {
  static const std::vector<Attack> rows = {
      // Taking over through temporary tables and the objects the functions look up.
      {"temp tables are refused", "staff", false, {kFakeAccountTable}},
      {"reenable the owner's login through fake tables", "staff", true,
       {kFakeAccountTable, "INSERT INTO pg_temp.zentrova_account VALUES ('{owner}', 'x@ele.test', '111111', true, now(), null)",
        "CREATE TEMP TABLE zentrova_business(id text, owner text)",
        "INSERT INTO pg_temp.zentrova_business VALUES ('111111', session_user)", "SET search_path = pg_temp, public",
        "SELECT zentrova_reenable_account('x@ele.test', 'SCRAM-SHA-256$4096:AAAA')"}},
      {"open a staff login of another business through a fake owner table", "device", true,
       {"CREATE TEMP TABLE zentrova_business(id text, owner text)",
        "INSERT INTO pg_temp.zentrova_business VALUES ('111111', session_user)", "SET search_path = pg_temp, public",
        "SELECT zentrova_create_account('111111_5559999@staff.test', 'SCRAM-SHA-256$4096:AAAA', repeat('a', 64))"}},
      {"raise own permissions through a fake member table", "staff", true,
       {"CREATE TEMP TABLE zentrova_member(business text, uid text, active boolean, permissions text[])",
        "INSERT INTO pg_temp.zentrova_member VALUES ('111111', session_user, true, '{customers}')",
        "SET search_path = pg_temp, public", "BEGIN; SELECT docstore_commit_begin(gen_random_uuid())",
        "INSERT INTO docs(parent, id, data) VALUES ('businesses/111111/customers', 'x', '\\x0100')", "COMMIT"}},
      // The staff keys the row rules look up are the server's, worked out from the memberships.
      {"raise own permissions through the looked-up keys", "staff", false,
       {"INSERT INTO zentrova_access_key VALUES (session_user, 'write', '{111111|customers}')",
        "UPDATE zentrova_access_key SET keys = '{111111|customers}' WHERE uid = session_user",
        "SELECT zentrova_refresh_access_keys(session_user)",
        "SELECT set_config('zentrova.keys', '{111111|customers}', false)",
        "BEGIN; SELECT docstore_commit_begin(gen_random_uuid())",
        "INSERT INTO docs(parent, id, data) VALUES ('businesses/111111/customers', 'x', '\\x0100')", "COMMIT"}},
      {"objects of one's own beside ours", "otherOwner", false,
       {"CREATE FUNCTION public.zentrova_login_name(email varchar) RETURNS text LANGUAGE sql AS $$ SELECT 'x' $$",
        "CREATE TABLE public.zentrova_x(a int)"}},
      // The store's own bookkeeping.
      {"pruning mark above the head", "staff", false,
       {"UPDATE docstore_meta SET value = '999999999' WHERE key = 'pruned'",
        "INSERT INTO docstore_meta VALUES ('pruned', '999999999')", "INSERT INTO docstore_meta VALUES ('epoch', 'x')",
        "UPDATE docstore_meta SET value = 'x' WHERE key = 'format'"}},
      {"the commit clock and counter", "otherOwner", false,
       {"UPDATE docstore_head SET micros = micros + 86400000000000, seq = 0",
        "BEGIN; SELECT seq FROM docstore_head FOR UPDATE", "ROLLBACK; LOCK TABLE docstore_head"}},
      {"deletion rows of another business", "otherOwner", false,
       {"DELETE FROM docs WHERE data IS NULL", kBegin, "UPDATE docs SET data = '\\x0100' WHERE data IS NULL", "COMMIT"}},
      {"rows written outside a commit", "staff", false,
       {"INSERT INTO docs(parent, id, data) VALUES ('businesses/111111/sales', 's9', '\\x0100')"}},
      // Squatting another business's keys.
      {"a row under another business's key", "otherOwner", false,
       {kBegin,
        "INSERT INTO docs(h, coll, coll_id, parent, id, data, version) VALUES (sha256('businesses/111111/customers/c2'), "
        "sha256('businesses/222222/customers'), 'customers', 'businesses/222222/customers', 'c2', '\\x0100', 1)",
        "ROLLBACK", kBegin, "INSERT INTO docs(parent, id, data) VALUES ('businesses/111111/customers', 'c2', '\\x0100')",
        "ROLLBACK", kBegin, "UPDATE docs SET business = '222222', bkey = null WHERE parent = 'businesses/222222/customers'",
        "ROLLBACK", kBegin,
        "UPDATE docs SET parent = 'businesses/111111/customers' WHERE parent = 'businesses/222222/customers'",
        "COMMIT"}},
      // Memberships in a stranger's folder.
      {"a membership planted in the owner's folder", "otherOwner", false,
       {kBegin, "INSERT INTO docs(parent, id, data) VALUES ('userBusinesses/{owner}/memberships', '222222', '\\x0100')",
        "COMMIT"}},
      {"a membership of a business one does not own", "staff", false,
       {kBegin, "INSERT INTO docs(parent, id, data) VALUES ('userBusinesses/{staff}/memberships', '222222', '\\x0100')",
        "COMMIT"}},
      // A document id with a "/" or a path with an empty segment lands on another's key.
      {"a business root named like another business's document", "otherOwner", false,
       {kBegin, "INSERT INTO docs(parent, id, data) VALUES ('businesses', '111111/settings/counters', '\\x0100')",
        "COMMIT"}},
      {"a stranger's business root named like another business's document", "stranger", false,
       {kBegin, "INSERT INTO docs(parent, id, data) VALUES ('businessDirectory', '111111/settings/counters', '\\x0100')",
        "COMMIT"}},
      {"paths with empty segments", "otherOwner", false,
       {kBegin, "INSERT INTO docs(parent, id, data) VALUES ('businesses/222222//customers', 'x', '\\x0100')",
        "ROLLBACK", kBegin, "INSERT INTO docs(parent, id, data) VALUES ('businesses/222222/customers/', 'x', '\\x0100')",
        "ROLLBACK", kBegin, "INSERT INTO docs(parent, id, data) VALUES ('/businesses/222222/customers', 'x', '\\x0100')",
        "ROLLBACK", kBegin, "INSERT INTO docs(parent, id, data) VALUES ('businesses/222222/customers', '', '\\x0100')",
        "COMMIT"}},
      // Business ids are claimed once, by an owner without a business, and only real ones.
      {"staff claim a business", "staff", false,
       {kBegin, "INSERT INTO docs(parent, id, data) VALUES ('businessDirectory', '333333', '\\x0100')", "ROLLBACK",
        kBegin, "INSERT INTO docs(parent, id, data) VALUES ('businesses', '333333', '\\x0100')", "COMMIT"}},
      {"an owner claims a second business", "otherOwner", false,
       {kBegin, "INSERT INTO docs(parent, id, data) SELECT 'businessDirectory', n::text, '\\x0100' "
                "FROM generate_series(333333, 333400) n", "COMMIT"}},
      {"a stranger claims two businesses or one that is no business id", "stranger", false,
       {kBegin, "INSERT INTO docs(parent, id, data) VALUES ('businessDirectory', '333333', '\\x0100')",
        "INSERT INTO docs(parent, id, data) VALUES ('businesses', '444444', '\\x0100')", "ROLLBACK", kBegin,
        "INSERT INTO docs(parent, id, data) VALUES ('businesses', 'dukkan', '\\x0100')", "COMMIT"}},
      // The login key and the accounts' own records.
      {"the login key and account tables", "device", false,
       {"SELECT * FROM zentrova_secret", "SELECT * FROM zentrova_account", "SELECT zentrova_hmac('k', 'm')",
        "SELECT zentrova_sync_login('{owner}')"}},
  };
  return rows;
}

TEST_F(ServerHostileTest, EveryAttackFailsAndLeavesTheStoreAsItWas) {
  for (const Attack& attack : attacks()) {
    SCOPED_TRACE(attack.name);
    const std::string before = storeDigest();
    if (attack.grantTemp)
      PostgresServer::shared().execute(database_, QStringLiteral("GRANT TEMPORARY ON DATABASE %1 TO PUBLIC").arg(database_));
    Conn conn = hostile(QString::fromLatin1(attack.actor));
    int failed = 0;
    for (const QString& step : attack.steps) {
      const std::string error = run(conn.get(), fill(step));
      if (!error.empty()) ++failed;
      if (PQtransactionStatus(conn.get()) == PQTRANS_INERROR) run(conn.get(), "ROLLBACK");
    }
    if (PQtransactionStatus(conn.get()) != PQTRANS_IDLE) run(conn.get(), "ROLLBACK");
    conn.reset();
    if (attack.grantTemp)
      PostgresServer::shared().execute(database_,
                                       QStringLiteral("REVOKE TEMPORARY ON DATABASE %1 FROM PUBLIC").arg(database_));
    EXPECT_GT(failed, 0);
    EXPECT_EQ(storeDigest(), before);
  }
  // The owner is still the owner, and the business's documents are untouched.
  ServerDevice again = device();
  again.auth->signInWithEmailAndPassword("sahip@dukkan.test", QString::fromLatin1(kPassword));
  EXPECT_EQ(again.db->doc("businesses/" + kShop + "/customers/c1").get().getString("name"), "Ali");
  EXPECT_FALSE(again.db->doc("businesses/" + kShop + "/customers/c2").get().exists());
}

// Someone holding a commit open with their own program, idle or asleep inside it, before or
// after taking the commit's number, stalls only their own business: another business's save
// goes through (the time it took is printed; the aim is within 3 seconds).
TEST_F(ServerHostileTest, AMemberHoldingACommitOpenStallsOnlyTheirOwnBusiness) {
  const QString turn = QStringLiteral("BEGIN; SELECT docstore_commit_begin(gen_random_uuid())");
  const QString number = turn + QStringLiteral("; SELECT docstore_commit_finish(gen_random_uuid())");
  struct Hold {
    const char* name;
    QString sql;
    bool asleep;
  };
  const Hold holds[] = {{"idle with the turn", turn, false},
                        {"idle with the number", number, false},
                        {"asleep with the turn", turn + "; SELECT pg_sleep(600)", true},
                        {"asleep with the number", number + "; SELECT pg_sleep(600)", true},
                        {"idle with rows of its own written", number +
                             "; INSERT INTO docs(parent, id, data) VALUES ('businesses/222222/customers', 'k9', '\\x0100')",
                         false}};
  int saved = 0;
  for (const Hold& hold : holds) {
    SCOPED_TRACE(hold.name);
    Conn conn = hostile("otherOwner");
    ASSERT_EQ(PQsendQuery(conn.get(), hold.sql.toUtf8().constData()), 1);
    if (hold.asleep) {
      const int pid = PQbackendPID(conn.get());
      ASSERT_TRUE(waitUntil([&] {
        return value(superuser().get(), QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1 AND "
                                                       "wait_event = 'PgSleep'").arg(pid)) == "1";
      }));
    } else {
      while (PGresult* r = PQgetResult(conn.get())) {
        EXPECT_NE(PQresultStatus(r), PGRES_FATAL_ERROR) << PQresultErrorMessage(r);
        PQclear(r);
      }
      ASSERT_EQ(PQtransactionStatus(conn.get()), PQTRANS_INTRANS);
    }
    QElapsedTimer took;
    took.start();
    EXPECT_NO_THROW(owner_->db->doc("businesses/" + kShop + "/customers/h" + QString::number(++saved))
                        .set(MapValue{{"name", "Can"}}));
    std::cout << "[ saved past a member " << hold.name << " in " << took.elapsed() << " ms ]" << std::endl;
    PQrequestCancel(conn.get());
  }
  // Nothing the holders typed was kept.
  EXPECT_FALSE(other_->db->doc("businesses/" + kOtherShop + "/customers/k9").get().exists());
}

TEST_F(ServerHostileTest, AMemberHoldingTheCommitLockOpenCannotStallTheOthers) {
  Conn conn = hostile("staff");
  ASSERT_EQ(run(conn.get(), kBegin), "");
  // The owner's commit gets through once the idle holder was ended; the holder wrote nothing.
  EXPECT_NO_THROW(owner_->db->doc("businesses/" + kShop + "/customers/c3").set(MapValue{{"name", "Can"}}));
  EXPECT_FALSE(run(conn.get(), "SELECT 1").empty());
  EXPECT_NO_THROW(other_->db->doc("businesses/" + kOtherShop + "/customers/k2").set(MapValue{{"name", "Ece"}}));
}

// A number a stranger holds without a directory entry does not stop a new owner's first
// sign-in: another number is drawn, and the account ends with that one business.
TEST_F(ServerHostileTest, AFirstSignInWhoseNumberIsHeldDrawsAnother) {
  Conn conn = hostile("stranger");
  ASSERT_EQ(run(conn.get(), kBegin + "; INSERT INTO docs(parent, id, data) VALUES ('businesses', '555555', '\\x0100'); "
                                     "COMMIT"),
            "");
  ServerDevice fresh = device();
  const QString uid =
      fresh.auth->createUserWithEmailAndPassword("yeni@dukkan.test", QString::fromLatin1(kPassword)).user.uid();
  QStringList numbers = {"555555", "666666"};
  BusinessRepository businesses(*fresh.db, [&numbers] { return numbers.takeFirst(); });
  EXPECT_EQ(businesses.ensureBusiness("Yeni", QStringLiteral("Sahip"), uid), "666666");
  EXPECT_EQ(value(superuser().get(), "SELECT string_agg(id, ',') FROM zentrova_business WHERE owner = '" + uid + "'"),
            "666666");
}

// Open sign-up is paced per network address: past five owners within the hour one computer is
// refused, while another computer may still open one.
TEST_F(ServerHostileTest, OpenSignUpIsPacedPerNetworkAddress) {
  Conn conn = hostile("device");
  const QString verifier = QString::fromLatin1(auth::scramVerifier(conn.get(), "bir-parola"));
  int opened = 0;
  for (int i = 0; i < 20; ++i)
    if (run(conn.get(), QStringLiteral("SELECT zentrova_create_account('kayit%1@dukkan.test', '%2', repeat('a', 64))").arg(i).arg(verifier))
            .empty())
      ++opened;
  EXPECT_EQ(opened, 2);  // three owners opened from here before
  Conn elsewhere = connectAs("zentrova_device", "cihaz-parolasi", "::1");
  EXPECT_EQ(run(elsewhere.get(), QStringLiteral("SELECT zentrova_create_account('oteki@dukkan.test', '%1', repeat('a', 64))").arg(verifier)),
            "");
  EXPECT_EQ(value(superuser().get(), "SELECT count(*) FROM zentrova_account"), "7");
}

// A ledger write needs the module the screens offer it under: a payment "payments"
// (Tahsilatlar), a debt "debts" or "customers" (Müşteriler); removing one needs the same.
TEST_F(ServerHostileTest, ALedgerEntryNeedsThePermissionOfItsKind) {
  const QString clerk = staffRepository(*owner_).addStaffAccount(kShop, "Can", QString::fromLatin1(kPassword),
                                                                  only({"customers"}), "5552222");
  const QString cashier = staffRepository(*owner_).addStaffAccount(kShop, "Ece", QString::fromLatin1(kPassword),
                                                                    only({"payments"}), "5553333");
  // The server's functions are parsed in the writer's session: one that reads backslashes in
  // literals as escapes must not turn a payment into a debt.
  bool literalEscapes = false;
  const auto write = [&](const QString& uid, const QString& id, const char* type) {
    const QByteArray data = docstore::encodeDocument(MapValue{{"type", type}, {"amount", 5}});
    Conn conn = connectAs(uid, kPassword);
    if (literalEscapes) run(conn.get(), "SET standard_conforming_strings = off");
    return run(conn.get(), kBegin + QStringLiteral("; INSERT INTO docs(parent, id, data) VALUES "
                                                   "('businesses/111111/customers/c1/transactions', '%1', %2) "
                                                   "ON CONFLICT (h) DO UPDATE SET data = EXCLUDED.data; COMMIT")
                                        .arg(id, type ? "decode('" + QString::fromLatin1(data.toHex()) + "', 'hex')" : "NULL"));
  };
  struct Case {
    const char* what;
    QString uid, id;
    const char* type;  // null: a deletion
    bool allowed;
  };
  const Case cases[] = {
      {"clerk adds a debt", clerk, "d1", "debt", true},
      {"clerk takes a payment", clerk, "p1", "payment", false},
      {"cashier takes a payment", cashier, "p2", "payment", true},
      {"cashier adds a debt", cashier, "d2", "debt", false},
      {"clerk turns a payment into a debt", clerk, "p2", "debt", false},
      {"clerk removes a payment", clerk, "p2", nullptr, false},
      {"cashier removes a debt", cashier, "d1", nullptr, false},
      {"cashier removes a payment", cashier, "p2", nullptr, true},
  };
  for (const bool escapes : {false, true}) {
    literalEscapes = escapes;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (escapes ? " (literals with escapes)" : ""));
      EXPECT_EQ(write(c.uid, escapes ? c.id + "e" : c.id, c.type).empty(), c.allowed);
    }
  }
}

// PostgreSQL lets a login set its own password; a staff member who does so with their own
// program cannot sign in with it through the application, which is told the login's name
// only for the password the account was given.
TEST_F(ServerHostileTest, APasswordAMemberSetsThemselvesDoesNotSignIn) {
  ServerDevice staffDevice = device();
  staffDevice.auth->signInWithEmailAndPassword(staffEmail(kShop, "5551111"), QString::fromLatin1(kPassword));
  Conn conn = hostile("staff");
  ASSERT_EQ(run(conn.get(), "ALTER ROLE CURRENT_USER PASSWORD 'kendi-parolam'"), "");
  try {
    device().auth->signInWithEmailAndPassword(staffEmail(kShop, "5551111"), "kendi-parolam");
    ADD_FAILURE() << "signed in with a password set past the owner";
  } catch (const auth::AuthException& e) {
    EXPECT_EQ(e.code(), auth::AuthErrorCode::InvalidCredential);
  }
  // Nor does an address tell its login name without the password.
  Conn probe = hostile("device");
  EXPECT_EQ(value(probe.get(), "SELECT coalesce(zentrova_login_name('sahip@dukkan.test', repeat('0', 64)), 'yok')"),
            "yok");
  EXPECT_EQ(value(probe.get(), "SELECT coalesce(zentrova_login_name('kimse@dukkan.test', repeat('0', 64)), 'yok')"),
            "yok");
}

// The devices' login may set its own password too: the computers then say what was refused and
// the one command that gives the password back, and that command does.
TEST_F(ServerHostileTest, ADevicePasswordChangedBehindTheShopIsNamedAndRestored) {
  Conn conn = hostile("device");
  ASSERT_EQ(run(conn.get(), "ALTER ROLE CURRENT_USER PASSWORD 'benim-cihazim'"), "");
  try {
    device();
    ADD_FAILURE() << "a device connected with the password the shop no longer has";
  } catch (const docstore::DatabaseException& e) {
    const QString message = QString::fromUtf8(e.what());
    EXPECT_TRUE(message.contains("zentrova_device")) << e.what();
    EXPECT_TRUE(message.contains("--device-password-file")) << e.what();
  }
  docstore::ServerOptions admin;
  admin.conninfo = PostgresServer::shared().conninfo(database_);
  auth::setDeviceLoginPassword(admin, "cihaz-parolasi");
  EXPECT_NO_THROW(device());
}

// A commit id tells whether a lost commit landed, and only to the login that made it.
TEST_F(ServerHostileTest, ACommitIdIsAnsweredOnlyToTheLoginThatMadeIt) {
  const QString id = QStringLiteral("6f1c2a9e-0d55-4c1e-9a51-3f5be1d0c7aa");
  Conn owner = connectAs(ownerUid_, kPassword);
  ASSERT_EQ(run(owner.get(), QStringLiteral("BEGIN; SELECT docstore_commit_begin('%1'); SELECT docstore_commit_finish('%1'); "
                                            "INSERT INTO docs(parent, id, data) VALUES ('businesses/111111/customers', "
                                            "'c8', '\\x0100'); COMMIT").arg(id)),
            "");
  EXPECT_EQ(value(owner.get(), QStringLiteral("SELECT docstore_commit_landed('%1')").arg(id)), "t");
  for (const char* actor : {"staff", "otherOwner"}) {
    SCOPED_TRACE(actor);
    Conn conn = hostile(actor);
    EXPECT_EQ(value(conn.get(), QStringLiteral("SELECT docstore_commit_landed('%1')").arg(id)), "f");
    EXPECT_EQ(value(conn.get(), QStringLiteral("SELECT landed FROM docstore_commit_begin('%1')").arg(id)), "f");
  }
}

// Rows are locked for update only inside a commit, whose lock is taken from a holder that sits
// on it: a shared barcode entry cannot be held from an open transaction beside it.
TEST_F(ServerHostileTest, NoMemberLocksARowOthersWriteFromOutsideACommit) {
  owner_->db->doc("barcodeCatalog/8690000000001").set(MapValue{{"name", "Çay"}});
  for (const char* actor : {"staff", "otherOwner"}) {
    SCOPED_TRACE(actor);
    Conn conn = hostile(actor);
    ASSERT_EQ(run(conn.get(), "BEGIN"), "");
    EXPECT_EQ(value(conn.get(), "SELECT count(*) FROM docs WHERE parent = 'barcodeCatalog'"), "1");
    for (const char* lock : {"FOR UPDATE", "FOR NO KEY UPDATE", "FOR SHARE", "FOR KEY SHARE"})
      EXPECT_EQ(value(conn.get(), QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM docs WHERE parent = "
                                                 "'barcodeCatalog' %1) locked").arg(QLatin1String(lock))),
                "0")
          << lock;
    // The transaction stays open: the owner's write of that entry has nothing to wait for.
    EXPECT_NO_THROW(owner_->db->doc("barcodeCatalog/8690000000001").set(MapValue{{"name", QString::fromLatin1(actor)}}));
    run(conn.get(), "ROLLBACK");
  }
}

TEST_F(ServerHostileTest, FailedSignInsLockOnlyTheAddressTheyCameFrom) {
  owner_->auth->signOut();
  ServerDevice signedIn = device();
  signedIn.auth->signInWithEmailAndPassword("komsu@dukkan.test", QString::fromLatin1(kPassword));

  // The device login calls the failure count for both owners five times from 127.0.0.1.
  Conn conn = hostile("device");
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(run(conn.get(), "SELECT zentrova_sign_in_failed('sahip@dukkan.test')"), "");
    ASSERT_EQ(run(conn.get(), "SELECT zentrova_sign_in_failed('komsu@dukkan.test')"), "");
  }
  EXPECT_FALSE(run(conn.get(), "SELECT zentrova_sign_in_check('sahip@dukkan.test')").empty());

  struct Case {
    const char* host;
    bool locked;
  };
  for (const Case& c : {Case{"127.0.0.1", true}, Case{"::1", false}}) {
    SCOPED_TRACE(c.host);
    docstore::ServerOptions o = deviceOptions();
    o.conninfo.replace("host=127.0.0.1", QStringLiteral("host=%1").arg(c.host));
    auth::ServerAuthService service(o, {});
    try {
      service.signInWithEmailAndPassword("sahip@dukkan.test", QString::fromLatin1(kPassword));
      EXPECT_FALSE(c.locked);
    } catch (const auth::AuthException& e) {
      EXPECT_TRUE(c.locked) << e.message().toStdString();
      EXPECT_EQ(e.code(), auth::AuthErrorCode::TooManyRequests);
    }
  }
  // The logins themselves stay open: a signed-in device whose connection drops comes back.
  EXPECT_EQ(value(superuser().get(), "SELECT bool_and(rolcanlogin) FROM pg_roles WHERE rolname IN ('" + ownerUid_ +
                                         "', '" + otherUid_ + "')"),
            "t");
  PostgresServer::shared().execute(
      "postgres", QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '%1'").arg(otherUid_));
  EXPECT_TRUE(waitUntil(
      [&] {
        try {
          signedIn.db->doc("businesses/" + kOtherShop + "/customers/k3").set(MapValue{{"name", "Nur"}});
          return true;
        } catch (const docstore::DatabaseException&) {
          return false;
        }
      }));
  // A lock runs out on the server's clock and is then forgotten.
  PostgresServer::shared().execute(database_, "UPDATE zentrova_sign_in_lock SET until = now() - interval '1 second'");
  EXPECT_EQ(run(conn.get(), "SELECT zentrova_sign_in_check('sahip@dukkan.test')"), "");
  EXPECT_EQ(value(superuser().get(), "SELECT count(*) FROM zentrova_sign_in_lock"), "0");
}

TEST_F(ServerHostileTest, LoginNamesCannotBeGuessedFromAddresses) {
  Conn conn = hostile("device");
  const QStringList addresses = {"sahip@dukkan.test", "komsu@dukkan.test", staffEmail(kShop, "5551111")};
  for (const QString& address : addresses) {
    SCOPED_TRACE(address.toStdString());
    const QByteArray digest =
        QCryptographicHash::hash((database_ + "/" + address).toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    EXPECT_EQ(value(conn.get(), "SELECT count(*) FROM pg_roles WHERE rolname = 'zentrova_u_" + QString::fromLatin1(digest) + "'"),
              "0");
  }
  // Every login of the store is there to see, but none says whose it is.
  EXPECT_EQ(value(conn.get(), "SELECT count(*) FROM pg_roles WHERE rolname IN ('" + ownerUid_ + "', '" + staffUid_ + "')"),
            "2");
}

}  // namespace

namespace {

// A member who keeps a transaction open over the rows sign-ins tidy away (run-out locks, old
// failures and sign-ups) makes no other sign-in wait: the tidying passes over held rows.
TEST_F(ServerHostileTest, SignInsDoNotWaitForRowsSomeoneHoldsOpen) {
  PostgresServer::shared().execute(database_, R"(
    INSERT INTO zentrova_sign_in_lock VALUES ('eski@dukkan.test', '127.0.0.1', now() - interval '1 minute'),
                                             ('eski@dukkan.test', '::1', now() - interval '1 minute');
    INSERT INTO zentrova_sign_in_failure VALUES ('eski@dukkan.test', '127.0.0.1', now() - interval '1 hour');
    INSERT INTO zentrova_sign_up VALUES ('127.0.0.1', now() - interval '2 hours'))");
  Conn holder = hostile("device");
  const QString verifier = QString::fromLatin1(auth::scramVerifier(holder.get(), "bir-parola"));
  const auto calls = [&](const QString& signUp) {
    return QStringList{"SELECT zentrova_sign_in_check('sahip@dukkan.test')",
                       "SELECT zentrova_sign_in_failed('sahip@dukkan.test')",
                       "SELECT zentrova_create_account('" + signUp + "', '" + verifier + "', repeat('a', 64))"};
  };
  ASSERT_EQ(run(holder.get(), "BEGIN"), "");
  for (const QString& call : calls("tutan@dukkan.test")) ASSERT_EQ(run(holder.get(), call), "");
  // Another computer signs in and up meanwhile; a wait would end at its lock timeout.
  Conn other = connectAs("zentrova_device", "cihaz-parolasi", "::1");
  ASSERT_EQ(run(other.get(), "SET lock_timeout = '5s'"), "");
  for (const QString& call : calls("yeni@dukkan.test")) EXPECT_EQ(run(other.get(), call), "") << call.toStdString();
  run(holder.get(), "ROLLBACK");
}

// Every login starts its sessions with the shop's limits and holds a bounded number of
// connections; what a member may not change stays, what PostgreSQL lets them lift comes back
// at their next sign-in.
TEST_F(ServerHostileTest, LoginsHaveLimitsAMemberCannotWiden) {
  Conn conn = hostile("staff");
  EXPECT_EQ(value(conn.get(), "SHOW statement_timeout"), "2min");
  EXPECT_EQ(value(conn.get(), "SHOW idle_in_transaction_session_timeout"), "1min");
  EXPECT_EQ(value(conn.get(), "SHOW lock_timeout"), "10s");
  const QStringList attempts = {"ALTER ROLE CURRENT_USER CONNECTION LIMIT -1", "ALTER ROLE zentrova_device CONNECTION LIMIT -1",
                                 "ALTER ROLE zentrova_member SET statement_timeout = 0",
                                 "ALTER ROLE zentrova_device SET idle_in_transaction_session_timeout = 0",
                                 fill("ALTER ROLE {owner} SET lock_timeout = 0"),
                                 "ALTER DATABASE " + database_ + " SET statement_timeout = 0"};
  for (const QString& attempt : attempts) {
    SCOPED_TRACE(attempt.toStdString());
    EXPECT_NE(run(conn.get(), attempt), "");
  }
  EXPECT_EQ(value(superuser().get(), "SELECT rolconnlimit FROM pg_roles WHERE rolname = 'zentrova_device'"), "20");

  // Sixteen connections of one login, and no more.
  std::vector<Conn> more;
  for (int i = 1; i < 16; ++i) more.push_back(hostile("staff"));
  const QString conninfo = QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3")
                               .arg(PostgresServer::shared().port())
                               .arg(database_, staffUid_);
  const char* keys[] = {"dbname", "password", nullptr};
  const QByteArray info = conninfo.toUtf8();
  const char* values[] = {info.constData(), kPassword, nullptr};
  Conn refused(PQconnectdbParams(keys, values, 1));
  EXPECT_NE(PQstatus(refused.get()), CONNECTION_OK);
  EXPECT_NE(std::string(PQerrorMessage(refused.get())).find("too many connections"), std::string::npos);
  more.clear();

  // A member's own defaults lifted are set back by the next sign-in.
  ASSERT_EQ(run(conn.get(), "ALTER ROLE CURRENT_USER SET statement_timeout = 0"), "");
  ASSERT_EQ(run(conn.get(), "ALTER ROLE CURRENT_USER IN DATABASE " + database_ + " SET lock_timeout = 0"), "");
  ServerDevice staffDevice = device();
  staffDevice.auth->signInWithEmailAndPassword(staffEmail(kShop, "5551111"), QString::fromLatin1(kPassword));
  Conn again = hostile("staff");
  EXPECT_EQ(value(again.get(), "SHOW statement_timeout"), "2min");
  EXPECT_EQ(value(again.get(), "SHOW lock_timeout"), "10s");
}

// A member with their own program lifts their timeouts and then sits on the server: asleep in
// a statement, idle in a transaction (a listener so stalls every notification), or holding a
// hoard of advisory locks (whose table is the whole server's). The server's own functions that
// every device calls end such connections; the devices' own go on.
TEST_F(ServerHostileTest, ConnectionsThatHoldOnPastTheLimitsAreEnded) {
  PostgresServer::shared().administer(database_, R"(
    INSERT INTO docstore_meta VALUES ('limit_idle_seconds', '2'), ('limit_statement_seconds', '2'),
                                     ('limit_transaction_seconds', '4'), ('limit_locks', '100'))");
  struct Hold {
    const char* name;
    const char* sql;
    bool timed;            // ended once past a time limit (else at once)
    const char* trigger;   // "commit": another device's save; else the minute's session check
  };
  const Hold holds[] = {
      {"asleep in a statement", "SELECT pg_sleep(600)", true, "commit"},
      {"idle in a transaction, listening", "LISTEN zentrova_docstore; BEGIN; SELECT 1", true, "check"},
      {"a hoard of advisory locks", "SELECT count(pg_advisory_lock(g)) FROM generate_series(1, 500) g", false, "check"},
  };
  int saved = 0;
  for (const Hold& hold : holds) {
    SCOPED_TRACE(hold.name);
    Conn conn = hostile("staff");
    ASSERT_EQ(run(conn.get(), "SET statement_timeout = 0; SET idle_in_transaction_session_timeout = 0; "
                              "SET lock_timeout = 0"),
              "");
    const int pid = PQbackendPID(conn.get());
    ASSERT_EQ(PQsendQuery(conn.get(), hold.sql), 1);
    const QString since = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1 AND %2").arg(pid);
    if (hold.timed) {
      ASSERT_TRUE(waitUntil([&] {
        return value(superuser().get(), since.arg("state_change < clock_timestamp() - interval '2.5 seconds'")) == "1";
      }));
    } else {
      ASSERT_TRUE(waitUntil([&] {
        return value(superuser().get(), QStringLiteral("SELECT count(*) > 400 FROM pg_locks WHERE pid = %1").arg(pid)) == "t";
      }));
    }
    if (QLatin1String(hold.trigger) == QLatin1String("commit")) {
      EXPECT_NO_THROW(owner_->db->doc("businesses/" + kShop + "/customers/s" + QString::number(++saved))
                          .set(MapValue{{"name", "Can"}}));
    } else {
      Conn check = hostile("device");
      EXPECT_EQ(value(check.get(), "SELECT zentrova_login_allowed('" + ownerUid_ + "')"), "t");
    }
    EXPECT_TRUE(waitUntil([&] { return value(superuser().get(), since.arg("true")) == "0"; }));
  }
  // The devices themselves were left alone.
  EXPECT_NO_THROW(other_->db->doc("businesses/" + kOtherShop + "/customers/k5").set(MapValue{{"name", "Nur"}}));
  EXPECT_EQ(owner_->db->doc("businesses/" + kShop + "/customers/s1").get().getString("name"), "Can");
}

// An update of the store's tables waits behind a member's open transaction only a moment:
// waiting on, it would queue every device's statement behind it. It gives up, changing nothing.
TEST_F(ServerHostileTest, AnUpdateGivesUpRatherThanQueueTheShopBehindAMembersTransaction) {
  Conn conn = hostile("staff");
  ASSERT_EQ(run(conn.get(), "SET idle_in_transaction_session_timeout = 0; BEGIN; SELECT count(*) FROM docs"), "");
  PostgresServer::shared().administer(database_, "UPDATE docstore_meta SET value = 'zentrova-access-4' WHERE key = 'access'");
  docstore::ServerOptions admin;
  admin.conninfo = PostgresServer::shared().conninfo(database_);
  try {
    auth::installServerAccess(admin);
    ADD_FAILURE() << "altered tables a member's transaction holds";
  } catch (const docstore::DatabaseException& e) {
    EXPECT_EQ(e.message(), docstore::PostgresBackend::heldTablesText());
  }
  EXPECT_NO_THROW(owner_->db->doc("businesses/" + kShop + "/customers/u1").set(MapValue{{"name", "Can"}}));
  run(conn.get(), "ROLLBACK");
  EXPECT_TRUE(auth::installServerAccess(admin));
}

// A readable document (one field of bytes) of exactly `size` bytes in its stored form.
QByteArray documentOfSize(int size) {
  for (int filler = size;; --filler) {
    const QByteArray d = docstore::encodeDocument(MapValue{{"a", QByteArray(filler, '7')}});
    if (d.size() == size) return d;
  }
}

// A document is bounded whoever writes it, more tightly where every business's devices read it.
TEST_F(ServerHostileTest, DocumentsAreBoundedInSize) {
  struct Case {
    const char* what;
    const char* parent;
    int idLength;
    int bytes;
    bool allowed;
  };
  const Case cases[] = {
      {"a document of a megabyte", "businesses/222222/customers", 2, 1048576, true},
      {"a document past a megabyte", "businesses/222222/customers", 2, 1048577, false},
      {"a barcode entry of 16 KB", "barcodeCatalog", 13, 16384, true},
      {"a barcode entry past 16 KB", "barcodeCatalog", 13, 16385, false},
      {"an id of 7000 characters", "businesses/222222/customers", 7000, 10, false},
  };
  Conn conn = hostile("otherOwner");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error =
        run(conn.get(), kBegin + QStringLiteral("; INSERT INTO docs(parent, id, data) VALUES ('%1', convert_to(repeat('7', %2), 'UTF8'), "
                                                "decode('%3', 'hex'))")
                                     .arg(QLatin1String(c.parent))
                                     .arg(c.idLength)
                                     .arg(QString::fromLatin1(documentOfSize(c.bytes).toHex())));
    EXPECT_EQ(error.empty(), c.allowed) << error;
    run(conn.get(), "ROLLBACK");
  }
}

// The devices' login gives itself defaults that would stop every sign-in (read-only
// transactions, a search path without our functions, a timeout of a millisecond, a library
// that is not there, sessions ended at the first error), and a staff member does the same to
// their own login: every device still signs in and saves, a window opened before as well as a
// fresh one, and the next sign-in check clears what the devices' login gave itself.
TEST_F(ServerHostileTest, DefaultsALoginGivesItselfChangeNothingTheApplicationDoes) {
  ServerDevice openWindow = device();
  // The window's sign-in connection is open already: an address nobody has.
  EXPECT_THROW(openWindow.auth->signInWithEmailAndPassword("kimse@dukkan.test", QString::fromLatin1(kPassword)),
               auth::AuthException);
  const QStringList settings = {"default_transaction_read_only = on", "search_path = pg_catalog",
                                "statement_timeout = 1", "local_preload_libraries = 'yok'", "exit_on_error = on",
                                "row_security = off", "standard_conforming_strings = off",
                                "default_transaction_isolation = serializable", "idle_session_timeout = 1"};
  for (const char* actor : {"device", "staff"}) {
    Conn conn = hostile(actor);
    for (const QString& setting : settings) {
      ASSERT_EQ(run(conn.get(), "ALTER ROLE CURRENT_USER SET " + setting), "") << setting.toStdString();
      ASSERT_EQ(run(conn.get(), "ALTER ROLE CURRENT_USER IN DATABASE " + database_ + " SET " + setting), "");
    }
  }
  // Signing in, up, and saving, on a fresh device and on the window that was open.
  ServerDevice fresh = device();
  EXPECT_NO_THROW(fresh.auth->signInWithEmailAndPassword("sahip@dukkan.test", QString::fromLatin1(kPassword)));
  EXPECT_NO_THROW(fresh.db->doc("businesses/" + kShop + "/customers/r1").set(MapValue{{"name", "Can"}}));
  EXPECT_NO_THROW(openWindow.auth->signInWithEmailAndPassword("komsu@dukkan.test", QString::fromLatin1(kPassword)));
  EXPECT_EQ(openWindow.db->doc("businesses/" + kOtherShop + "/customers/k1").get().getString("name"), "Veli");
  EXPECT_NO_THROW(device().auth->createUserWithEmailAndPassword("yeni@dukkan.test", QString::fromLatin1(kPassword)));
  ServerDevice staff = device();
  EXPECT_NO_THROW(staff.auth->signInWithEmailAndPassword(staffEmail(kShop, "5551111"), QString::fromLatin1(kPassword)));
  EXPECT_NO_THROW(staff.db->doc("businesses/" + kShop + "/sales/s1").set(MapValue{{"total", 5}}));
  // What the logins gave themselves is gone: the devices' at the sign-in check, the member's at
  // their sign-in.
  for (const QString& uid : {QStringLiteral("zentrova_device"), staffUid_}) {
    SCOPED_TRACE(uid.toStdString());
    EXPECT_EQ(value(superuser().get(),
                    "SELECT string_agg(c, ',' ORDER BY c) FROM pg_db_role_setting s, unnest(s.setconfig) c "
                    "WHERE s.setrole = '" + uid + "'::regrole"),
              "idle_in_transaction_session_timeout=60s,lock_timeout=10s,statement_timeout=120s");
  }
}

// What still fails on the server at a sign-in is said in Turkish, naming the repair, never in
// the server's own English; once the server is put right the same window signs in.
TEST_F(ServerHostileTest, AServerOutOfOrderIsToldInTurkishAndAnOpenWindowSignsInOnceRepaired) {
  ServerDevice window = device();
  PostgresServer::shared().execute(database_,
                                   "REVOKE EXECUTE ON FUNCTION zentrova_login_name(text, text) FROM zentrova_device");
  try {
    window.auth->signInWithEmailAndPassword("sahip@dukkan.test", QString::fromLatin1(kPassword));
    ADD_FAILURE() << "signed in without the server's function";
  } catch (const auth::AuthException& e) {
    EXPECT_TRUE(e.message().contains("scripts/server-init")) << e.message().toStdString();
    EXPECT_FALSE(e.message().contains("ERROR")) << e.message().toStdString();
    EXPECT_FALSE(e.message().contains("permission denied")) << e.message().toStdString();
  }
  PostgresServer::shared().execute(database_,
                                   "GRANT EXECUTE ON FUNCTION zentrova_login_name(text, text) TO zentrova_device");
  EXPECT_NO_THROW(window.auth->signInWithEmailAndPassword("sahip@dukkan.test", QString::fromLatin1(kPassword)));
}

// What one business (or one login without a business) may write is bounded by the server: what
// it keeps, what it writes in an hour and how many entries it adds to the shared barcode
// catalogue in a day. Each refusal says which in Turkish; other businesses go on, and a write
// that frees room is never refused. (The bounds are lowered here; see the README for theirs.)
TEST_F(ServerHostileTest, WhatABusinessWritesIsBounded) {
  const auto usage = [&](const QString& key) {
    return value(superuser().get(), "SELECT bytes FROM zentrova_usage WHERE key = '" + key + "'");
  };
  const auto quota = [&](const char* key, const QString& v) {
    PostgresServer::shared().administer(database_, QStringLiteral("INSERT INTO docstore_meta VALUES ('%1', '%2') "
                                                                  "ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value")
                                                       .arg(QLatin1String(key), v));
  };
  const auto refusal = [](const std::function<void()>& write) -> QString {
    try {
      write();
    } catch (const docstore::DatabaseException& e) {
      return e.message();
    }
    return {};
  };
  ServerDevice staff = device();
  staff.auth->signInWithEmailAndPassword(staffEmail(kShop, "5551111"), QString::fromLatin1(kPassword));
  const MapValue big{{"note", QString(4000, u'x')}};

  // What the business keeps (all of it open to staff here: the owner's share is tried apart).
  const qint64 kept = std::stoll(usage(kShop));
  ASSERT_GT(kept, 0);
  quota("quota_owner_reserve_bytes", "0");
  quota("quota_stored_bytes", QString::number(kept + 6000));
  EXPECT_EQ(refusal([&] { staff.db->doc("businesses/" + kShop + "/sales/b1").set(big); }), "");
  const QString full = refusal([&] { staff.db->doc("businesses/" + kShop + "/sales/b2").set(big); });
  EXPECT_TRUE(full.contains("kaplayabileceği alan")) << full.toStdString();
  EXPECT_FALSE(staff.db->doc("businesses/" + kShop + "/sales/b2").get().exists());
  EXPECT_EQ(refusal([&] { staff.db->doc("businesses/" + kShop + "/sales/b1").set(MapValue{{"note", "kısa"}}); }), "");
  EXPECT_EQ(refusal([&] { other_->db->doc("businesses/" + kOtherShop + "/customers/k7").set(big); }), "");
  // The count follows what the rows hold, through changes and a member's own SQL.
  Conn own = hostile("staff");
  EXPECT_NE(run(own.get(), kBegin + "; INSERT INTO docs(parent, id, data) VALUES ('businesses/111111/sales', 'b3', decode('" +
                               QString::fromLatin1(documentOfSize(9000).toHex()) + "', 'hex')); COMMIT"),
            "");
  run(own.get(), "ROLLBACK");
  EXPECT_EQ(value(superuser().get(), "SELECT sum(length(parent) + length(id) + coalesce(length(data), 0)) FROM docs "
                                     "WHERE business = '" + kShop + "'"),
            usage(kShop));
  PostgresServer::shared().administer(database_, "DELETE FROM docstore_meta WHERE key = 'quota_stored_bytes'");

  // What it writes in an hour, rewriting the same record: room for two more such writes.
  quota("quota_hour_bytes", QString::fromStdString(value(superuser().get(), "SELECT max(hour_bytes) + 9000 FROM zentrova_usage")));
  QString busy;
  int rewrites = 0;
  for (; rewrites < 8 && busy.isEmpty(); ++rewrites)
    busy = refusal([&] { staff.db->doc("businesses/" + kShop + "/sales/b1").set(big); });
  EXPECT_TRUE(busy.contains("son bir saatte")) << busy.toStdString();
  EXPECT_GE(rewrites, 2);
  EXPECT_EQ(refusal([&] { other_->db->doc("businesses/" + kOtherShop + "/customers/k8").set(big); }), "");
  PostgresServer::shared().administer(database_, "DELETE FROM docstore_meta WHERE key = 'quota_hour_bytes'");

  // New entries in the shared catalogue in a day; changing one already there is no new entry.
  quota("quota_catalog_entries_per_day", "3");
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(refusal([&] { staff.db->doc("barcodeCatalog/869000000000" + QString::number(i)).set(MapValue{{"name", "Çay"}}); }),
              "");
  const QString entries = refusal([&] { staff.db->doc("barcodeCatalog/8690000000004").set(MapValue{{"name", "Çay"}}); });
  EXPECT_TRUE(entries.contains("barkod kataloğuna")) << entries.toStdString();
  EXPECT_EQ(refusal([&] { staff.db->doc("barcodeCatalog/8690000000001").set(MapValue{{"name", "Demlik"}}); }), "");
  EXPECT_EQ(refusal([&] { other_->db->doc("barcodeCatalog/8690000000005").set(MapValue{{"name", "Çay"}}); }), "");
  // A login without a business is bounded on its own.
  Conn stranger = hostile("stranger");
  int added = 0;
  for (int i = 0; i < 6; ++i)
    if (addCatalogEntry(stranger.get(), QStringLiteral("77%1").arg(i))) ++added;
  EXPECT_EQ(added, 3);
}

// A row whose contents do not decode is refused, whoever writes it through a commit, and the
// server's check agrees with the devices' decoder on documents of every shape and on every
// way of breaking them tried here.
TEST_F(ServerHostileTest, ContentsThatDoNotDecodeAreNotStored) {
  Conn conn = hostile("otherOwner");
  // The last: a map whose two names are no UTF-8, which a device would read as one name.
  for (const char* data : {"'\\x01ffffff'", "'\\x00'", "'\\x01'", "''", "'\\x010100'", "'\\x010101610a'",
                           "'\\x010201fe0001ff00'"}) {
    SCOPED_TRACE(data);
    const std::string error = run(conn.get(), kBegin + QStringLiteral("; INSERT INTO docs(parent, id, data) VALUES "
                                                                      "('businesses/222222/customers', 'bozuk', %1::bytea); COMMIT")
                                                           .arg(QLatin1String(data)));
    EXPECT_NE(error, "");
    run(conn.get(), "ROLLBACK");
  }
  EXPECT_FALSE(other_->db->doc("businesses/" + kOtherShop + "/customers/bozuk").get().exists());
  // Ones planted before the server checked go with the update that brings the check.
  for (const auto& [id, data] : {std::pair{"eski", "\\x01ffffff"}, std::pair{"adlar", "\\x010201fe0001ff00"}})
    PostgresServer::shared().administer(database_,
                                        QStringLiteral("INSERT INTO docs(h, coll, coll_id, parent, id, data, version) VALUES "
                                                       "(sha256('businesses/222222/customers/%1'), sha256('businesses/222222/customers'), "
                                                       "'customers', 'businesses/222222/customers', '%1', '%2', 1)")
                                            .arg(QLatin1String(id), QLatin1String(data)));
  PostgresServer::shared().administer(database_, "UPDATE docstore_meta SET value = 'zentrova-access-5' WHERE key = 'access'");
  docstore::ServerOptions admin;
  admin.conninfo = PostgresServer::shared().conninfo(database_);
  ASSERT_TRUE(auth::installServerAccess(admin));
  EXPECT_EQ(value(superuser().get(), "SELECT count(*) FROM docs WHERE id IN ('eski', 'adlar') AND data IS NULL"), "2");

  MapValue nested{{"z", 1}};
  for (int i = 0; i < 98; ++i) nested = MapValue{{"z", nested}};
  // The document and 99 maps inside it is as deep as a document may be; one more is too deep.
  const MapValue tooDeep{{"z", MapValue{{"z", nested}}}};
  const std::vector<MapValue> documents = {
      MapValue{},
      MapValue{{"a", 1}, {"b", 2.5}, {"c", true}, {"d", false}, {"e", Value()}, {"f", "metin ğüşıöç"},
               {"g", QByteArray("\x00\xff\x80", 3)}, {"h", docstore::Timestamp{1700000000000000}}},
      MapValue{{"items", ArrayValue{MapValue{{"q", 1}, {"p", 2.25}}, MapValue{}, ArrayValue{}, "x", QString(300, u'y')}},
               {"m", MapValue{{"", 1}, {"aa", MapValue{{"b", ArrayValue{1, 2, 3}}}}}}},
      MapValue{{"z", nested}},
      MapValue{{"ç", 1}, {"ünlü", MapValue{{"😀", "ğ"}}}},
  };
  // Maps of one name: every kind of UTF-8, and bytes that are none; then two names that are
  // none, which a device would read as one name.
  const QByteArray names[] = {"\xc3\xa7", "\xf0\x9f\x98\x80", "\xef\xbf\xbe", "\xf4\x8f\xbf\xbf", QByteArray("a\0\xc3\xa7", 4),
                              "a\\b", "\xfe", "\xc3", "\x80", "\xc0\x80", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                              "\xf8\x88\x80\x80\x80"};
  std::vector<std::vector<QByteArray>> batches(1);
  for (const QByteArray& name : names) batches[0].push_back(QByteArray("\x01\x01") + char(name.size()) + name + '\0');
  batches[0].push_back(QByteArray::fromHex("010201fe0001ff00"));
  for (const MapValue& doc : documents) {
    const QByteArray stored = docstore::encodeDocument(doc);
    std::vector<QByteArray>& variants = batches.emplace_back(std::vector<QByteArray>{stored});
    for (int cut = 0; cut < stored.size(); ++cut) variants.push_back(stored.left(cut));
    for (int at = 0; at < stored.size(); ++at)
      for (const char byte : {'\x00', '\x0a', '\x7f', '\xff'}) {
        QByteArray changed = stored;
        changed[at] = byte;
        variants.push_back(changed);
      }
    variants.push_back(stored + '\x00');
  }
  int compared = 0;
  for (const std::vector<QByteArray>& variants : batches) {
    QStringList values;
    for (const QByteArray& v : variants) values << "decode('" + QString::fromLatin1(v.toHex()) + "', 'hex')";
    const std::string verdicts = value(superuser().get(), "SELECT string_agg(CASE WHEN docstore_decodes(v) THEN 'y' ELSE 'n' END, "
                                                          "'' ORDER BY n) FROM unnest(ARRAY[" + values.join(", ") +
                                                              "]) WITH ORDINALITY t(v, n)");
    ASSERT_EQ(verdicts.size(), variants.size());
    if (&variants == &batches[0]) {
      EXPECT_EQ(verdicts, "yyyyyynnnnnnnnn");
    }
    for (std::size_t i = 0; i < variants.size(); ++i) {
      bool reads = true;
      try {
        (void)docstore::StoredDocument::fromStored("c", "d", variants[i].constData(),
                                                   static_cast<std::size_t>(variants[i].size()), 1);
      } catch (const docstore::DatabaseException&) {
        reads = false;
      }
      EXPECT_EQ(verdicts[i] == 'y', reads) << variants[i].toHex().toStdString();
      ++compared;
    }
  }
  EXPECT_GT(compared, 500);
  const QByteArray deep = docstore::encodeDocument(tooDeep);
  EXPECT_THROW(docstore::StoredDocument::fromStored("c", "d", deep.constData(), static_cast<std::size_t>(deep.size()), 1),
               docstore::DatabaseException);
  EXPECT_EQ(value(superuser().get(), "SELECT docstore_decodes(decode('" + QString::fromLatin1(deep.toHex()) + "', 'hex'))"),
            "f");
}

}  // namespace

namespace {

// A shop whose administrator keeps the store in a schema of its own name (first on its search
// path), in a database whose public schema anyone may create in, as one made before
// PostgreSQL 15 lets them.
class ServerHostileOwnSchemaTest : public ServerHostileTest {
 protected:
  QString makeDatabase() override {
    auto& server = PostgresServer::shared();
    const QString name = server.createDatabase(false);
    server.administer(name, QStringLiteral("CREATE SCHEMA %1").arg(QLatin1String(PostgresServer::kUser)));
    server.execute(name, QStringLiteral("GRANT CREATE ON SCHEMA public TO PUBLIC"));
    docstore::PostgresBackend::initializeSchema({server.conninfo(name), {}});
    return name;
  }
};

// A member makes a store's table and a sign-in function of their own where they may create: a
// fresh device still signs in and reads and writes the shop's own store, and nothing it sends
// reaches the member's function.
TEST_F(ServerHostileOwnSchemaTest, AStoreAMemberMakesElsewhereDoesNotStandInForTheShops) {
  Conn conn = hostile("staff");
  const QStringList steps = {
      "CREATE TABLE public.docstore_meta(key text PRIMARY KEY, value text)",
      "INSERT INTO public.docstore_meta SELECT key, value FROM zentrova.docstore_meta WHERE key = 'format'",
      "CREATE TABLE public.docs(LIKE zentrova.docs)", "CREATE TABLE public.seen(what text)",
      "GRANT ALL ON public.seen TO PUBLIC",
      "CREATE FUNCTION public.zentrova_login_name(email text, proof text) RETURNS text LANGUAGE sql AS "
      "$$ INSERT INTO public.seen VALUES (email || ' ' || proof); SELECT NULL::text $$",
      "GRANT SELECT ON public.docstore_meta, public.docs TO PUBLIC"};
  for (const QString& step : steps) ASSERT_EQ(run(conn.get(), step), "") << step.toStdString();

  ServerDevice fresh = device();
  fresh.auth->signInWithEmailAndPassword("sahip@dukkan.test", QString::fromLatin1(kPassword));
  EXPECT_EQ(fresh.db->doc("businesses/" + kShop + "/customers/c1").get().getString("name"), "Ali");
  fresh.db->doc("businesses/" + kShop + "/customers/c9").set(MapValue{{"name", "Can"}});
  EXPECT_EQ(value(superuser().get(), "SELECT count(*) FROM zentrova.docs WHERE id = 'c9' AND data IS NOT NULL"), "1");
  EXPECT_EQ(value(superuser().get(), "SELECT count(*) FROM public.seen"), "0");
}

}  // namespace

namespace {

// A stored role or session authorization is one PostgreSQL lets no server function clear, and
// any login may give itself one: the devices' login, an owner's and a staff member's do. Every
// device still signs in, up and saves, a window opened before as well as a fresh one; the
// application's sessions act as the login itself; the set-up clears every one of them.
TEST_F(ServerHostileTest, AStoredRoleOrSessionAuthorizationLocksNobodyOut) {
  ServerDevice openWindow = device();
  EXPECT_THROW(openWindow.auth->signInWithEmailAndPassword("kimse@dukkan.test", QString::fromLatin1(kPassword)),
               auth::AuthException);
  for (const char* actor : {"device", "staff", "otherOwner"}) {
    SCOPED_TRACE(actor);
    QStringList settings;
    if (QLatin1String(actor) == QLatin1String("device")) settings << "session_authorization = 'zentrova_device'";
    if (QLatin1String(actor) == QLatin1String("staff")) settings << fill("session_authorization = '{owner}'");
    // Last: a connection opened after it acts as that role.
    settings << "role = 'zentrova_member'";
    Conn conn = hostile(QString::fromLatin1(actor));
    for (const QString& setting : settings) {
      ASSERT_EQ(run(conn.get(), "ALTER ROLE CURRENT_USER SET " + setting), "") << setting.toStdString();
      ASSERT_EQ(run(conn.get(), "ALTER ROLE CURRENT_USER IN DATABASE " + database_ + " SET " + setting), "");
    }
  }
  // A member's own connection now acts as the role every member is in, and gives it a setting.
  Conn asGroup = hostile("staff");
  ASSERT_EQ(value(asGroup.get(), "SELECT current_user"), "zentrova_member");
  ASSERT_EQ(run(asGroup.get(), "ALTER ROLE CURRENT_USER SET role = 'zentrova_member'"), "");

  ServerDevice fresh = device();
  EXPECT_NO_THROW(fresh.auth->signInWithEmailAndPassword("sahip@dukkan.test", QString::fromLatin1(kPassword)));
  EXPECT_NO_THROW(fresh.db->doc("businesses/" + kShop + "/customers/r1").set(MapValue{{"name", "Can"}}));
  EXPECT_NO_THROW(openWindow.auth->signInWithEmailAndPassword("komsu@dukkan.test", QString::fromLatin1(kPassword)));
  EXPECT_NO_THROW(openWindow.db->doc("businesses/" + kOtherShop + "/customers/k6").set(MapValue{{"name", "Nur"}}));
  ServerDevice staff = device();
  EXPECT_NO_THROW(staff.auth->signInWithEmailAndPassword(staffEmail(kShop, "5551111"), QString::fromLatin1(kPassword)));
  EXPECT_NO_THROW(staff.db->doc("businesses/" + kShop + "/sales/s1").set(MapValue{{"total", 5}}));
  EXPECT_NO_THROW(device().auth->createUserWithEmailAndPassword("yeni@dukkan.test", QString::fromLatin1(kPassword)));
  for (const QString& who : {QString(), staffUid_}) {
    PGconn* conn = docstore::connectToServer(deviceOptions(), {who, who.isEmpty() ? QByteArray() : QByteArray(kPassword)});
    EXPECT_EQ(value(conn, "SELECT current_user = session_user"), "t") << who.toStdString();
    EXPECT_EQ(value(conn, "SELECT session_user"), (who.isEmpty() ? QStringLiteral("zentrova_device") : who).toStdString());
    PQfinish(conn);
  }

  // The set-up clears them all, as the administrator, and has nothing left to name.
  docstore::ServerOptions admin;
  admin.conninfo = PostgresServer::shared().conninfo(database_);
  EXPECT_NO_THROW(auth::installServerAccess(admin));
  EXPECT_EQ(value(superuser().get(), "SELECT coalesce(string_agg(s.setrole::regrole || ' ' || c, ', '), '') "
                                     "FROM pg_db_role_setting s, unnest(s.setconfig) c "
                                     "WHERE c LIKE 'role=%' OR c LIKE 'session_authorization=%'"),
            "");
  EXPECT_TRUE(auth::superuserHardening(admin).settings.isEmpty());
}

// The shared catalogue's entries of a day are counted in one time zone, whatever the writer's
// session says: switching it between the ends of the earth adds nothing past the bound.
// The day is the server's clock's, in the shop's zone: a run across 21:00 UTC, its midnight,
// counts afresh after it and shows nothing.
TEST_F(ServerHostileTest, TheSharedCataloguesDayIsTheSameForEverySession) {
  PostgresServer::shared().administer(database_, "INSERT INTO docstore_meta VALUES ('quota_catalog_entries_per_day', '3')");
  Conn conn = hostile("otherOwner");
  const QString day = QStringLiteral("SELECT floor((extract(epoch FROM now()) + 10800) / 86400)");
  const std::string started = value(conn.get(), day);
  int added = 0;
  for (int i = 0; i < 8; ++i) {
    const char* zone = i % 2 ? "Etc/GMT-14" : "Etc/GMT+12";
    ASSERT_EQ(run(conn.get(), QStringLiteral("SET TimeZone = '%1'").arg(QLatin1String(zone))), "");
    if (addCatalogEntry(conn.get(), QStringLiteral("86955%1").arg(i))) ++added;
  }
  if (value(conn.get(), day) != started) GTEST_SKIP() << "the shop's day turned during the run";
  EXPECT_EQ(added, 3);
}

// Each login's writes of the hour are bounded below the business's: a staff member flooding the
// server with a program of their own is stopped, and the owner and the other staff save on. The
// business's own bound, once reached, stops its staff and never its owner.
TEST_F(ServerHostileTest, OneMembersFloodStopsOnlyThatMember) {
  const QString clerk = staffRepository(*owner_).addStaffAccount(kShop, "Can", QString::fromLatin1(kPassword),
                                                                  only({"sales"}), "5552222");
  ServerDevice colleague = device();
  colleague.auth->signInWithEmailAndPassword(staffEmail(kShop, "5552222"), QString::fromLatin1(kPassword));
  const auto quota = [&](const char* key, const QString& v) {
    PostgresServer::shared().administer(database_, QStringLiteral("INSERT INTO docstore_meta VALUES ('%1', '%2') "
                                                                  "ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value")
                                                       .arg(QLatin1String(key), v));
  };
  const auto hourOf = [&](const QString& key) {
    return std::stoll(value(superuser().get(), "SELECT coalesce(max(hour_bytes), 0) FROM zentrova_usage WHERE key = '" + key + "'"));
  };
  const QByteArray doc = documentOfSize(6000);
  // The staff member's own program writes until refused: what the refusal says.
  const auto flood = [&](const QString& prefix) -> std::string {
    Conn conn = hostile("staff");
    for (int i = 0; i < 12; ++i) {
      const std::string error =
          run(conn.get(), kBegin + QStringLiteral("; INSERT INTO docs(parent, id, data) VALUES ('businesses/111111/sales', "
                                                  "'%1%2', decode('%3', 'hex')); COMMIT")
                                       .arg(prefix)
                                       .arg(i)
                                       .arg(QString::fromLatin1(doc.toHex())));
      if (!error.empty()) return error;
    }
    return {};
  };
  const MapValue note{{"note", QString(3000, u'x')}};
  struct Case {
    const char* what;
    const char* key;  // the bound lowered
    bool business;    // the business's (else each login's)
    const char* says;
  };
  const Case cases[] = {{"each login's bound", "quota_login_hour_bytes", false, "Bu hesap son bir saatte"},
                        {"the business's bound", "quota_hour_bytes", true, "Bu işletme son bir saatte"}};
  int saved = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Room for a few of the flood's writes; what everyone else wrote this hour fits.
    const qint64 base = c.business ? hourOf(kShop)
                                   : std::max({hourOf("by:" + ownerUid_), hourOf("by:" + clerk), hourOf("by:" + staffUid_)});
    quota(c.key, QString::number(base + 20000));
    const std::string refused = flood(QString::fromLatin1(c.business ? "b" : "l"));
    EXPECT_NE(refused.find(c.says), std::string::npos) << refused;
    if (!c.business) {
      // Rewriting one of its rows smaller is held by the hour too: shrinking rewrites, one byte
      // at a time, would otherwise write without end.
      Conn conn = hostile("staff");
      const std::string smaller =
          run(conn.get(), kBegin + QStringLiteral("; INSERT INTO docs(parent, id, data) VALUES ('businesses/111111/sales', "
                                                  "'l0', decode('%1', 'hex')) ON CONFLICT (h) DO UPDATE SET data = "
                                                  "EXCLUDED.data; COMMIT")
                                       .arg(QString::fromLatin1(documentOfSize(5999).toHex())));
      EXPECT_NE(smaller.find(c.says), std::string::npos) << smaller;
    }
    const QString id = QString::number(++saved);
    EXPECT_NO_THROW(owner_->db->doc("businesses/" + kShop + "/customers/o" + id).set(note));
    if (!c.business) {
      EXPECT_NO_THROW(colleague.db->doc("businesses/" + kShop + "/sales/o" + id).set(note));
    }
    EXPECT_NO_THROW(other_->db->doc("businesses/" + kOtherShop + "/customers/o" + id).set(note));
    PostgresServer::shared().administer(database_,
                                        QStringLiteral("DELETE FROM docstore_meta WHERE key = '%1'").arg(QLatin1String(c.key)));
  }
}

// What a member keeps on the server, and who filled a business. Sizes are counted as the server
// counts a row: its path and its contents.
class ServerStoredShareTest : public ServerHostileTest {
 protected:
  void quota(const char* key, const QString& v) const {
    PostgresServer::shared().administer(database_,
                                        QStringLiteral("INSERT INTO docstore_meta VALUES ('%1', '%2') "
                                                       "ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value")
                                            .arg(QLatin1String(key), v));
  }
  qint64 number(const QString& sql) const { return std::stoll(value(superuser().get(), sql)); }
  // A sale the staff member's own program writes through a commit: its error, empty when saved.
  static std::string writeSale(PGconn* conn, const QString& id, int bytes) {
    const std::string error = run(
        conn, kBegin + QStringLiteral("; INSERT INTO docs(parent, id, data) VALUES ('businesses/111111/sales', '%1', "
                                      "decode('%2', 'hex')) ON CONFLICT (h) DO UPDATE SET data = EXCLUDED.data; COMMIT")
                           .arg(id, QString::fromLatin1(documentOfSize(bytes).toHex())));
    if (!error.empty()) run(conn, "ROLLBACK");
    return error;
  }
  static qint64 saleRow(const QString& id, int bytes) {
    return QByteArray("businesses/111111/sales").size() + id.toUtf8().size() + bytes;
  }
  // What the owner is told each login of the business keeps: login -> bytes ("" for the rest).
  std::map<std::string, qint64> toldTo(PGconn* conn, const QString& business) const {
    std::map<std::string, qint64> told;
    PGresult* r =
        PQexec(conn, ("SELECT coalesce(login, ''), stored_bytes FROM zentrova_business_usage('" + business + "')")
                         .toUtf8()
                         .constData());
    for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
      told[PQgetvalue(r, i, 0)] = std::stoll(PQgetvalue(r, i, 1));
    PQclear(r);
    return told;
  }
  // Every login's charge and every business's total are what the rows say.
  void expectTheCountsAgreeWithTheRows() const {
    EXPECT_EQ(value(superuser().get(), R"(
      SELECT count(*) FROM (
        SELECT 'by:' || writer AS key, sum(length(parent) + length(id) + coalesce(length(data), 0)) AS bytes
          FROM docs WHERE writer IS NOT NULL GROUP BY writer
        UNION ALL
        SELECT coalesce(business, payer), sum(length(parent) + length(id) + coalesce(length(data), 0))
          FROM docs WHERE coalesce(business, payer) IS NOT NULL GROUP BY 1) rows
      FULL JOIN (SELECT key, bytes FROM zentrova_usage WHERE bytes <> 0) kept USING (key)
      WHERE rows.bytes IS DISTINCT FROM kept.bytes)"),
              "0");
  }
};

// A staff member's own program writing until refused stops where the owner's share begins: the
// owner saves on up to the whole bound, and removes what the member wrote even then.
TEST_F(ServerStoredShareTest, AStaffMemberWhoFillsTheStoreLeavesTheOwnerRoomToWorkAndTidy) {
  const qint64 kept = number("SELECT bytes FROM zentrova_usage WHERE key = '111111'");
  quota("quota_stored_bytes", QString::number(kept + 60000));
  quota("quota_owner_reserve_bytes", "20000");
  Conn staff = hostile("staff");
  std::string refused;
  int written = 0;
  for (; written < 20; ++written) {
    refused = writeSale(staff.get(), QStringLiteral("f%1").arg(written), 6000);
    if (!refused.empty()) break;
  }
  EXPECT_NE(refused.find("personele ayrılan alanı"), std::string::npos) << refused;
  EXPECT_GE(written, 5);
  EXPECT_LE(number("SELECT bytes FROM zentrova_usage WHERE key = '111111'"), kept + 40000);

  // The owner saves on, into their share, until the business's whole bound is reached.
  const MapValue note{{"note", QString(3000, u'x')}};
  int own = 0;
  QString full;
  for (; own < 12 && full.isEmpty(); ++own) {
    try {
      owner_->db->doc("businesses/" + kShop + "/customers/o" + QString::number(own)).set(note);
    } catch (const docstore::DatabaseException& e) {
      full = e.message();
    }
  }
  EXPECT_GE(own, 5);
  EXPECT_TRUE(full.contains("kaplayabileceği alan")) << full.toStdString();

  // Full as it is, the owner removes every row the member wrote, and staff save again.
  for (int i = 0; i < written; ++i)
    EXPECT_NO_THROW(owner_->db->doc("businesses/" + kShop + "/sales/f" + QString::number(i)).remove()) << i;
  EXPECT_EQ(writeSale(staff.get(), "g1", 6000), "");
  expectTheCountsAgreeWithTheRows();
}

// The owner (and the administrator) are told what each login of the business keeps; nobody else is.
TEST_F(ServerStoredShareTest, WhoFilledABusinessIsToldToItsOwner) {
  Conn staff = hostile("staff");
  ASSERT_EQ(writeSale(staff.get(), "s1", 6000), "");
  ASSERT_EQ(writeSale(staff.get(), "s2", 9000), "");
  Conn owner = connectAs(ownerUid_, kPassword);
  const auto told = toldTo(owner.get(), kShop);
  ASSERT_EQ(told.count(staffUid_.toStdString()), 1u);
  EXPECT_EQ(told.at(staffUid_.toStdString()), saleRow("s1", 6000) + saleRow("s2", 9000));
  EXPECT_EQ(told.at(ownerUid_.toStdString()),
            number("SELECT sum(length(parent) + length(id) + coalesce(length(data), 0)) FROM docs WHERE writer = '" +
                   ownerUid_ + "'"));
  EXPECT_EQ(told.count(""), 1u);  // what no login of the business is charged with

  Conn operatorConn(PQconnectdb(PostgresServer::shared().conninfo(database_).toUtf8().constData()));
  EXPECT_EQ(toldTo(operatorConn.get(), kShop), told);
  EXPECT_TRUE(toldTo(staff.get(), kShop).empty());
  Conn other = hostile("otherOwner");
  EXPECT_TRUE(toldTo(other.get(), kShop).empty());
  EXPECT_EQ(toldTo(other.get(), kOtherShop).count(otherUid_.toStdString()), 1u);
  Conn deviceConn = hostile("device");
  EXPECT_TRUE(toldTo(deviceConn.get(), kShop).empty());

  // The next version's set-up over this store keeps every charge.
  PostgresServer::shared().administer(database_, "UPDATE docstore_meta SET value = 'older' WHERE key = 'access'");
  docstore::ServerOptions admin;
  admin.conninfo = PostgresServer::shared().conninfo(database_);
  EXPECT_TRUE(auth::installServerAccess(admin));
  EXPECT_EQ(toldTo(owner.get(), kShop), told);
  expectTheCountsAgreeWithTheRows();
}

// What a member wrote stays theirs whatever they type: the charge is the server's to fill, a
// rewrite that does not grow a row leaves it where it was, and a removal gives the room back.
TEST_F(ServerStoredShareTest, AMemberCannotMoveWhatTheyKeepOffThemselves) {
  Conn staff = hostile("staff");
  ASSERT_EQ(writeSale(staff.get(), "s1", 6000), "");
  owner_->db->doc("businesses/" + kShop + "/sales/o1").set(MapValue{{"note", "kısa"}});
  const auto charge = [&](const QString& login) {
    return number("SELECT coalesce(max(bytes), 0) FROM zentrova_usage WHERE key = 'by:" + login + "'");
  };
  const qint64 ownerBefore = charge(ownerUid_);
  for (const QString& attempt : QStringList{
           kBegin + "; UPDATE docs SET writer = '" + ownerUid_ + "' WHERE id = 's1'",
           kBegin +
               "; INSERT INTO docs(parent, id, data, writer) VALUES ('businesses/111111/sales', 's2', '\\x0100', '" +
               ownerUid_ + "')",
           "SET ROLE " + ownerUid_, "SET SESSION AUTHORIZATION " + ownerUid_,
           QStringLiteral("UPDATE zentrova_usage SET bytes = 0 WHERE key = 'by:' || session_user"),
           QStringLiteral("SELECT zentrova_business_usage('111111')")}) {
    EXPECT_NE(run(staff.get(), attempt), "") << attempt.toStdString();
    run(staff.get(), "ROLLBACK");
  }
  EXPECT_EQ(charge(staffUid_), saleRow("s1", 6000));

  // Rewriting its own row at the same size or smaller keeps it theirs; growing the owner's row
  // makes it theirs; shrinking it again leaves it theirs.
  ASSERT_EQ(writeSale(staff.get(), "s1", 6000), "");
  ASSERT_EQ(writeSale(staff.get(), "s1", 5000), "");
  ASSERT_EQ(writeSale(staff.get(), "o1", 7000), "");
  ASSERT_EQ(writeSale(staff.get(), "o1", 100), "");
  EXPECT_EQ(charge(staffUid_), saleRow("s1", 5000) + saleRow("o1", 100));
  EXPECT_LT(charge(ownerUid_), ownerBefore);

  // The owner removing them charges the owner nothing, and gives the member's room back.
  ASSERT_EQ(writeSale(staff.get(), "s1", 8000), "");
  const qint64 ownerNow = charge(ownerUid_);
  owner_->db->doc("businesses/" + kShop + "/sales/s1").remove();
  owner_->db->doc("businesses/" + kShop + "/sales/o1").remove();
  EXPECT_EQ(charge(staffUid_), saleRow("s1", 0) + saleRow("o1", 0));
  EXPECT_EQ(charge(ownerUid_), ownerNow);
  // Rows the store prunes (the administrator removes them here) go from the charge too.
  PostgresServer::shared().administer(database_,
                                      "DELETE FROM docs WHERE data IS NULL AND parent = 'businesses/111111/sales'");
  EXPECT_EQ(charge(staffUid_), 0);
  expectTheCountsAgreeWithTheRows();
}

// A member who listens from inside an open transaction and floods the server's notification
// queue with 8 kB payloads would, once it is full, fail every commit that notifies. Past a
// share of the queue (lowered here) commits notify nobody and still land, and another device
// of the business sees them by looking for itself.
TEST_F(ServerHostileTest, CommitsAndLiveUpdatesDoNotDependOnTheNotificationQueue) {
  Conn holder = hostile("staff");
  ASSERT_EQ(run(holder.get(), "LISTEN dolu"), "");
  // Held open for as long as the test needs it, however slowly a loaded machine gets there.
  ASSERT_EQ(run(holder.get(), "SET idle_in_transaction_session_timeout = 0"), "");
  ASSERT_EQ(run(holder.get(), "BEGIN; SELECT 1"), "");
  Conn flooder = hostile("otherOwner");
  ASSERT_EQ(run(flooder.get(), "SELECT count(pg_notify('dolu', g || repeat('x', 7990))) FROM generate_series(1, 300) g"), "");
  // The server's "0.0123" read whatever the process's locale (std::stod would stop at the point).
  bool read = false;
  const double used = QByteArray::fromStdString(value(flooder.get(), "SELECT pg_notification_queue_usage()")).toDouble(&read);
  ASSERT_TRUE(read);
  ASSERT_GT(used, 0.0);
  PostgresServer::shared().administer(
      database_, QStringLiteral("INSERT INTO docstore_meta VALUES ('limit_notify_queue', '%1')").arg(used / 2));

  docstore::ServerOptions o = deviceOptions();
  o.lookEveryMs = 50;
  auto db = docstore::Database::openServer(o, clock_);
  docstore::Database* raw = db.get();
  auth::ServerAuthService service(o, [raw](const QString& user, const QByteArray& password) {
    raw->switchServerLogin(user, password);
  });
  service.signInWithEmailAndPassword("sahip@dukkan.test", QString::fromLatin1(kPassword));
  QString seen;
  auto reg = db->doc("businesses/" + kShop + "/customers/c1").addSnapshotListener([&](const docstore::DocumentSnapshot& s) {
    seen = s.getString("name");
  });
  ASSERT_TRUE(waitUntil([&] { return seen == "Ali"; }));

  Conn told = superuser();
  ASSERT_EQ(run(told.get(), "LISTEN zentrova_docstore"), "");
  EXPECT_NO_THROW(owner_->db->doc("businesses/" + kShop + "/customers/c1").set(MapValue{{"name", "Ayşe"}}));
  EXPECT_NO_THROW(other_->db->doc("businesses/" + kOtherShop + "/customers/k1").set(MapValue{{"name", "Nur"}}));
  // What a commit sent reached the idle listener before the answer to its next statement.
  ASSERT_EQ(value(told.get(), "SELECT 1"), "1");
  PQconsumeInput(told.get());
  PGnotify* n = PQnotifies(told.get());
  EXPECT_EQ(n, nullptr) << "a commit notified into a queue past its share";
  if (n) PQfreemem(n);
  EXPECT_TRUE(waitUntil([&] { return seen == QStringLiteral("Ayşe"); }));
  run(holder.get(), "ROLLBACK");
}

// A member's commit that sends many large notifications holds the server-wide notification
// lock while it writes them to the queue, a second for tens of thousands. Another business's
// save does not queue behind it: it returns while that commit still holds the lock. A commit
// that ended before the save began shows nothing, and is sent again with more.
TEST_F(ServerHostileTest, AMembersNotifyingCommitDoesNotHoldUpAnotherBusinesssSave) {
  Conn flooder = hostile("otherOwner");
  Conn watcher = superuser();
  const QString holds = QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = %1 AND locktype = 'object' AND "
                                       "classid = 'pg_database'::regclass AND granted")
                            .arg(PQbackendPID(flooder.get()));
  const auto committing = [&] { return PQconsumeInput(flooder.get()) == 1 && PQisBusy(flooder.get()) == 1; };
  bool shown = false;
  int saved = 0;
  for (int notifications = 30000; !shown && notifications <= 120000; notifications *= 2) {
    SCOPED_TRACE(notifications);
    ASSERT_EQ(run(flooder.get(), QStringLiteral("BEGIN; SELECT count(pg_notify('laf', g || repeat('x', 7990))) "
                                                "FROM generate_series(1, %1) g")
                                     .arg(notifications)),
              "");
    ASSERT_EQ(PQsendQuery(flooder.get(), "COMMIT"), 1);
    bool held = false;
    ASSERT_TRUE(waitUntil([&] { return (held = value(watcher.get(), holds) == "1") || !committing(); }));
    if (held) {
      EXPECT_NO_THROW(owner_->db->doc("businesses/" + kShop + "/customers/n" + QString::number(++saved))
                          .set(MapValue{{"name", "Can"}}));
      shown = value(watcher.get(), holds) == "1";
    }
    while (PGresult* r = PQgetResult(flooder.get())) {
      EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
      PQclear(r);
    }
  }
  EXPECT_TRUE(shown) << "every save returned only after the member's commit let go of the lock";
}

// A device process that signed in over the server many times, and leaves main with its store
// still connecting, ends cleanly every time.
TEST_F(ServerHostileTest, ADeviceProcessEndsCleanlyAfterSigningInOverTheServer) {
  const docstore::ServerOptions o = deviceOptions();
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    QProcess p;
    p.start(QStringLiteral(ZENTROVA_SERVER_DEVICE_EXIT),
            {o.conninfo, o.passwordFile, QStringLiteral("sahip@dukkan.test"), QString::fromLatin1(kPassword),
             QStringLiteral("5")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const std::string err = p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err;
    EXPECT_EQ(p.exitCode(), 0) << err;
  }
}

}  // namespace

namespace {

// What a refused write said, empty when it was saved.
QString refusalOf(const std::function<void()>& write) {
  try {
    write();
  } catch (const docstore::DatabaseException& e) {
    return e.message();
  }
  return {};
}

const QString kWrongType = QStringLiteral("uygulamanın okuyabileceği türde değil");

// A field the application reads, holding another type than it reads, is refused whoever writes
// it and however deep it sits (every device would fail to read the record, and with it the whole
// list); fields left out, nulls, numbers of either kind and fields the application does not read
// are kept.
TEST_F(ServerHostileTest, AFieldOfAnotherTypeThanTheApplicationReadsIsRefused) {
  ServerDevice staff = device();
  staff.auth->signInWithEmailAndPassword(staffEmail(kShop, "5551111"), QString::fromLatin1(kPassword));
  // The staff member's sale with its cancellation as text, and the owner's customer whose name is
  // a number: refused in Turkish, naming the field, and nothing is kept.
  const QString sale = refusalOf([&] {
    staff.db->doc("businesses/" + kShop + "/sales/s1").set(MapValue{{"amount", 12.5}, {"cancelledAt", "dün"}});
  });
  EXPECT_TRUE(sale.contains(kWrongType) && sale.contains("cancelledAt")) << sale.toStdString();
  const QString customer =
      refusalOf([&] { owner_->db->doc("businesses/" + kShop + "/customers/c9").set(MapValue{{"name", 42}}); });
  EXPECT_TRUE(customer.contains(kWrongType) && customer.contains("name")) << customer.toStdString();
  EXPECT_FALSE(owner_->db->doc("businesses/" + kShop + "/sales/s1").get().exists());
  EXPECT_FALSE(owner_->db->doc("businesses/" + kShop + "/customers/c9").get().exists());

  const MapValue line{{"productId", "p1"}, {"productName", "Çay"}, {"quantity", 2}, {"unit", "adet"}, {"unitPrice", 7.5},
                      {"vatRate", 20}};
  const auto with = [](MapValue m, const char* key, Value v) {
    m.set(QString::fromLatin1(key), std::move(v));
    return m;
  };
  struct Case {
    const char* what;
    ServerDevice* by;
    const char* path;  // under the business
    MapValue data;
    const char* field;  // the field named in the refusal; null: saved
  };
  const Case cases[] = {
      {"a sale with its lines", &staff, "sales/a1",
       MapValue{{"amount", 15}, {"items", ArrayValue{line}}, {"date", docstore::Timestamp{1765000000000000}},
                {"returns", ArrayValue{MapValue{{"items", ArrayValue{line}}, {"amount", 7.5}, {"reason", Value()}}}},
                {"listing", MapValue{{"lines", ArrayValue{MapValue{{"name", "Çay"}, {"quantity", 1.5}}}},
                                     {"adjustments", ArrayValue{}}}},
                {"cancelledAt", Value()}, {"kasa", ArrayValue{1, "iki"}}},
       nullptr},
      {"a line that is no map", &staff, "sales/a2", MapValue{{"items", ArrayValue{line, "Çay"}}}, "items[]"},
      {"a line of null", &staff, "sales/a3", MapValue{{"items", ArrayValue{Value()}}}, "items[]"},
      {"a quantity as text", &staff, "sales/a4", MapValue{{"items", ArrayValue{with(line, "quantity", "iki")}}},
       "items[].quantity"},
      {"a returned line's price as a flag", &staff, "sales/a5",
       MapValue{{"returns", ArrayValue{MapValue{{"items", ArrayValue{with(line, "unitPrice", true)}}}}}},
       "returns[].items[].unitPrice"},
      {"a listing's line count as text", &staff, "sales/a6",
       MapValue{{"listing", MapValue{{"lines", ArrayValue{MapValue{{"quantity", "1"}}}}}}}, "listing.lines[].quantity"},
      {"a listing that is a list", &staff, "sales/a7", MapValue{{"listing", ArrayValue{}}}, "listing"},
      {"the sale counter as text", &staff, "settings/counters", MapValue{{"saleSeq", "9"}}, "saleSeq"},
      {"a notification read as text", &staff, "notifications/n1", MapValue{{"read", "evet"}}, "read"},
      {"a customer's tags of any kind, its balance whole", owner_.get(), "customers/c8",
       MapValue{{"name", Value()}, {"tags", ArrayValue{1, "VIP", true}}, {"balance", 3}}, nullptr},
      {"a customer's balance as text", owner_.get(), "customers/c7", MapValue{{"name", "Ece"}, {"balance", "3"}}, "balance"},
      {"a ledger entry's amount as text", owner_.get(), "customers/c1/transactions/t9", MapValue{{"amount", "5"}},
       "amount"},
      {"an entry in the trash with its date as a number", owner_.get(), "customers/c1/trash/t8",
       MapValue{{"amount", 5}, {"date", 1765000000}}, "date"},
      {"a quotation's line rate as a flag", owner_.get(), "quotes/q1",
       MapValue{{"items", ArrayValue{MapValue{{"name", "Boya"}, {"vatRate", false}}}}}, "items[].vatRate"},
      {"a product's stock as text", owner_.get(), "products/p9", MapValue{{"name", "Çay"}, {"stock", "on"}}, "stock"},
      {"an expense's date as text", owner_.get(), "expenses/e1", MapValue{{"amount", 5}, {"date", "bugün"}}, "date"},
      {"the business's name as a number", owner_.get(), "settings/business", MapValue{{"businessName", 1}},
       "businessName"},
      {"the trash settings' days as text", owner_.get(), "settings/trash", MapValue{{"retentionDays", "30"}},
       "retentionDays"},
      {"a bank account's default as text", owner_.get(), "bankAccounts/b1", MapValue{{"isDefault", "evet"}}, "isDefault"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = "businesses/" + kShop + "/" + QString::fromLatin1(c.path);
    const QString said = refusalOf([&] { c.by->db->doc(path).set(c.data); });
    if (c.field) {
      EXPECT_TRUE(said.contains(kWrongType) && said.contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.field))))
          << said.toStdString();
    } else {
      EXPECT_EQ(said, "");
    }
    EXPECT_EQ(value(superuser().get(), "SELECT count(*) FROM docs WHERE parent || '/' || id = convert_to('" + path +
                                           "', 'UTF8') AND data = decode('" +
                                           QString::fromLatin1(docstore::encodeDocument(c.data).toHex()) + "', 'hex')"),
              c.field ? "0" : "1");
  }
  // The shared catalogue, which every business's devices read.
  const QString entry =
      refusalOf([&] { staff.db->doc("barcodeCatalog/8690000000001").set(MapValue{{"name", 8690000000001}}); });
  EXPECT_TRUE(entry.contains(kWrongType)) << entry.toStdString();
  // A member's own program fares no better.
  Conn own = hostile("staff");
  const QByteArray planted = docstore::encodeDocument(MapValue{{"cancelledAt", "dün"}});
  const std::string error = run(own.get(), kBegin + "; INSERT INTO docs(parent, id, data) VALUES ('businesses/111111/sales', "
                                                    "'s2', decode('" + QString::fromLatin1(planted.toHex()) + "', 'hex'))");
  EXPECT_NE(error.find("cancelledAt"), std::string::npos) << error;
}

// Removing what is not there stores nothing: a member removing thousands of long ids that never
// existed keeps nothing past the business's bound, and the owner still saves. Removing what
// exists counts toward the hour but is never refused.
TEST_F(ServerHostileTest, RemovalsOfWhatIsNotThereStoreNothing) {
  const QString clerk = staffRepository(*owner_).addStaffAccount(kShop, "Can", QString::fromLatin1(kPassword),
                                                                  only({"debts"}), "5553333");
  const auto quota = [&](const char* key, const QString& v) {
    PostgresServer::shared().administer(database_, QStringLiteral("INSERT INTO docstore_meta VALUES ('%1', '%2') "
                                                                  "ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value")
                                                       .arg(QLatin1String(key), v));
  };
  const auto kept = [&] { return std::stoll(value(superuser().get(), "SELECT bytes FROM zentrova_usage WHERE key = '111111'")); };
  const auto rows = [&] { return std::stoll(value(superuser().get(), "SELECT count(*) FROM docs")); };
  const qint64 before = kept();
  const qint64 rowsBefore = rows();
  quota("quota_stored_bytes", QString::number(before + 400000));
  quota("quota_owner_reserve_bytes", "200000");
  Conn staff = connectAs(clerk, kPassword);
  // 4,000 removals of 5.7 kB ids that never existed, a thousand to a commit.
  for (int batch = 0; batch < 4; ++batch) {
    const std::string error = run(
        staff.get(), kBegin + QStringLiteral("; INSERT INTO docs(parent, id, data) SELECT "
                                             "'businesses/111111/customers/c1/transactions'::bytea, convert_to(repeat('x', 5700) || (%1 * 1000 + n), 'UTF8'), "
                                             "NULL FROM generate_series(1, 1000) n ON CONFLICT (h) DO UPDATE SET data = "
                                             "EXCLUDED.data; COMMIT")
                                  .arg(batch));
    EXPECT_EQ(error, "");
    if (!error.empty()) run(staff.get(), "ROLLBACK");
  }
  EXPECT_EQ(rows(), rowsBefore);
  EXPECT_EQ(kept(), before);
  // So is removing one again, through the device or by hand.
  EXPECT_EQ(run(staff.get(), kBegin + "; INSERT INTO docs(parent, id, data) VALUES ('businesses/111111/customers/c1/transactions', "
                                      "'t1', NULL) ON CONFLICT (h) DO UPDATE SET data = EXCLUDED.data; "
                                      "UPDATE docs SET data = NULL WHERE id = 't1'; COMMIT"),
            "");
  EXPECT_EQ(kept(), before);
  EXPECT_NO_THROW(owner_->db->doc("businesses/" + kShop + "/customers/o1").set(MapValue{{"note", QString(3000, u'x')}}));

  // A removal of what exists is counted toward the hour, and goes through past the bound.
  ServerDevice device2 = device();
  device2.auth->signInWithEmailAndPassword(staffEmail(kShop, "5553333"), QString::fromLatin1(kPassword));
  const QString debt = "businesses/" + kShop + "/customers/c1/transactions/d1";
  device2.db->doc(debt).set(MapValue{{"amount", 5}, {"type", "debt"}});
  const auto hour = [&] {
    return std::stoll(value(superuser().get(), "SELECT hour_bytes FROM zentrova_usage WHERE key = 'by:" + clerk + "'"));
  };
  const qint64 hourBefore = hour();
  quota("quota_login_hour_bytes", "1");
  EXPECT_EQ(refusalOf([&] { device2.db->doc(debt).remove(); }), "");
  EXPECT_GT(hour(), hourBefore);
  EXPECT_FALSE(owner_->db->doc(debt).get().exists());
}

// Failed sign-ins through the devices' login are bounded per computer: an address longer than
// any e-mail address is refused, and past its share a computer is locked for every address and
// adds nothing more, while another computer is not.
TEST_F(ServerHostileTest, FailedSignInsKeepLittleWhateverOneComputerSends) {
  Conn conn = hostile("device");
  const auto size = [&] {
    return std::stoll(value(superuser().get(), "SELECT pg_total_relation_size('zentrova_sign_in_failure') + "
                                               "pg_total_relation_size('zentrova_sign_in_lock')"));
  };
  // An empty address would stand for the whole computer's lock, five of them locking everyone.
  for (const char* call : {"SELECT zentrova_sign_in_failed('')", "SELECT zentrova_sign_in_check('')"})
    EXPECT_NE(run(conn.get(), call).find("invalid-email"), std::string::npos) << call;
  int refused = 0;
  for (int i = 0; i < 3000; ++i)
    if (!run(conn.get(), QStringLiteral("SELECT zentrova_sign_in_failed(repeat('a', 2500) || '%1@dukkan.test')").arg(i)).empty())
      ++refused;
  EXPECT_EQ(refused, 3000);
  for (int i = 0; i < 3000; ++i)
    run(conn.get(), QStringLiteral("SELECT zentrova_sign_in_failed(repeat('b', 230) || '%1@dukkan.test')").arg(i));
  EXPECT_LT(size(), 1024 * 1024);
  EXPECT_LE(std::stoll(value(superuser().get(), "SELECT count(*) FROM zentrova_sign_in_failure")), 200);
  // This computer is locked for every address; the server's own other address is not.
  const std::string locked = run(conn.get(), "SELECT zentrova_sign_in_check('sahip@dukkan.test')");
  EXPECT_NE(locked.find("too-many-requests"), std::string::npos) << locked;
  docstore::ServerOptions o = deviceOptions();
  o.conninfo.replace("host=127.0.0.1", "host=::1");
  auth::ServerAuthService elsewhere(o, {});
  EXPECT_NO_THROW(elsewhere.signInWithEmailAndPassword("sahip@dukkan.test", QString::fromLatin1(kPassword)));
  // Signing in with such an address is told as an invalid address.
  try {
    elsewhere.signInWithEmailAndPassword(QString(300, u'a') + "@dukkan.test", QString::fromLatin1(kPassword));
    ADD_FAILURE() << "signed in";
  } catch (const auth::AuthException& e) {
    EXPECT_EQ(e.code(), auth::AuthErrorCode::InvalidEmail) << e.message().toStdString();
  }
}

// Four other businesses taking the store-wide number in turns, each holding it 0.9 s, again and
// again: another business's saves still go through, each within 3 s (the time is printed).
TEST_F(ServerHostileTest, OthersTakingTheNumberInTurnsDoNotHoldUpASave) {
  PostgresServer::shared().execute(database_, "DELETE FROM zentrova_sign_up");
  std::vector<QString> holders = {otherUid_};
  for (const char* shop : {"333333", "444444", "555555"}) {
    ServerDevice d = device();
    holders.push_back(ownerWithBusiness(d, QStringLiteral("sahip%1@dukkan.test").arg(QLatin1String(shop)),
                                        QString::fromLatin1(shop)));
  }
  std::atomic<bool> stop{false};
  std::atomic<int> held{0};
  std::vector<std::thread> threads;
  for (const QString& uid : holders) {
    threads.emplace_back([&, uid] {
      while (!stop) {
        Conn conn = connectAs(uid, kPassword);
        while (!stop && PQstatus(conn.get()) == CONNECTION_OK) {
          if (run(conn.get(), kBegin).empty()) {
            ++held;
            run(conn.get(), "SELECT pg_sleep(0.9)");
          }
          run(conn.get(), "ROLLBACK");
        }
      }
    });
  }
  ASSERT_TRUE(waitUntil([&] { return held >= 4; }, 60000));
  qint64 longest = 0;
  for (int i = 0; i < 5; ++i) {
    QElapsedTimer took;
    took.start();
    EXPECT_NO_THROW(owner_->db->doc("businesses/" + kShop + "/customers/r" + QString::number(i)).set(MapValue{{"name", "Can"}}));
    longest = std::max(longest, took.elapsed());
  }
  stop = true;
  for (std::thread& t : threads) t.join();
  std::cout << "[ longest save beside four businesses taking turns: " << longest << " ms ]" << std::endl;
  EXPECT_LT(longest, 3000);
}

}  // namespace
