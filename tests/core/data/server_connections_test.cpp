// How many connections a signed-in computer holds on the shop's server, and what a sign-in
// says when its login has none left: a shop signs in with one account on every computer it
// has, a computer that crashed holds its connections until the server notices, and a full
// count is no wrong password.
#include <libpq-fe.h>
#include <signal.h>

#include <QDir>
#include <QProcess>
#include <memory>
#include <vector>

#include "server_accounts_fixture.h"

using namespace zentrova;
using namespace zentrova::testing;
using docstore::MapValue;

namespace {

const QString kCountedShop = QStringLiteral("111111");

struct HeldDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};
using Held = std::unique_ptr<PGconn, HeldDeleter>;

class ServerConnectionsTest : public ServerAccountsFixture {
 protected:
  void TearDown() override {
    for (QProcess* w : windows_) {
      if (w->processId() > 0) ::kill(static_cast<pid_t>(w->processId()), SIGKILL);
      w->waitForFinished(10000);
      delete w;
    }
  }

  std::string value(const QString& sql) const {
    Held c(PQconnectdb(PostgresServer::shared().superuserConninfo(database_).toUtf8().constData()));
    PGresult* r = PQexec(c.get(), sql.toUtf8().constData());
    std::string v = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 ? PQgetvalue(r, 0, 0) : "<error>";
    PQclear(r);
    return v;
  }

  int connectionsOf(const QString& role) const {
    return std::stoi(value(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = '%1'").arg(role)));
  }

  // A connection as `role` over TCP, held as another program would hold it.
  Held hold(const QString& role, const QByteArray& password) const {
    const QByteArray info = QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3 password=%4")
                                .arg(PostgresServer::shared().port())
                                .arg(database_, role, QString::fromUtf8(password))
                                .toUtf8();
    return Held(PQconnectdb(info.constData()));
  }

  // A window of its own process, signing in as `email`, with the customers on screen.
  QProcess* openWindow(const QString& email) {
    auto* w = new QProcess;
    w->setProcessChannelMode(QProcess::SeparateChannels);
    w->start(QStringLiteral(ZENTROVA_SERVER_WINDOW),
             {deviceOptions().conninfo, passwordFile_, email, QString::fromLatin1(kPassword),
              QStringLiteral("businesses/%1/customers").arg(kCountedShop)});
    windows_.push_back(w);
    return w;
  }

  // What the window said about its sign-in: "signed-in" or "refused: …".
  static QString outcome(QProcess* w) {
    QByteArray said;
    waitUntil(
        [&] {
          w->waitForReadyRead(20);
          said += w->readAllStandardOutput();
          return said.contains('\n') || w->state() == QProcess::NotRunning;
        },
        60000);
    if (!said.contains('\n')) said += w->readAllStandardError();
    return QString::fromUtf8(said).trimmed();
  }

  // A computer with a data directory of its own (`name`), where it keeps what it learnt.
  ServerDevice computer(const QString& name) {
    docstore::ServerOptions options = deviceOptions();
    options.stateDirectory = dir_.path() + u'/' + name;
    QDir().mkpath(options.stateDirectory);
    ServerDevice d;
    d.db = docstore::Database::openServer(options, clock_);
    docstore::Database* db = d.db.get();
    d.auth = std::make_unique<auth::ServerAuthService>(
        options, [db](const QString& user, const QByteArray& password) { db->switchServerLogin(user, password); });
    return d;
  }

  // Every connection `role` may still open, held.
  std::vector<Held> holdEvery(const QString& role, const QByteArray& password) const {
    std::vector<Held> held;
    for (;;) {
      Held c = hold(role, password);
      if (PQstatus(c.get()) != CONNECTION_OK) break;
      held.push_back(std::move(c));
      if (held.size() >= 100) break;
    }
    return held;
  }

  std::vector<QProcess*> windows_;
};

TEST_F(ServerConnectionsTest, OneLoginSignsInOnFourComputersAndOnAFifthWhileACrashedOneStillHoldsItsConnections) {
  ServerDevice office = device();
  const QString uid = ownerWithBusiness(office, QStringLiteral("sahip@dukkan.test"), kCountedShop);
  for (int i = 0; i < 40; ++i)
    office.db->doc(QStringLiteral("businesses/%1/customers/c%2").arg(kCountedShop).arg(i))
        .set(MapValue{{"name", QStringLiteral("Müşteri %1").arg(i)}});
  office.auth->signOut();

  std::vector<QProcess*> four;
  for (int i = 0; i < 4; ++i) four.push_back(openWindow(QStringLiteral("sahip@dukkan.test")));
  for (QProcess* w : four) ASSERT_EQ(outcome(w), QStringLiteral("signed-in"));
  // All four stay signed in; one of them hangs as a crashed computer does: the server sees
  // every connection it had, a load's included, until it notices the computer is gone.
  for (QProcess* w : four) EXPECT_EQ(w->state(), QProcess::Running);
  ASSERT_GT(four[0]->processId(), 0);
  ASSERT_EQ(::kill(static_cast<pid_t>(four[0]->processId()), SIGSTOP), 0);
  const int held = connectionsOf(uid);
  EXPECT_LE(held, 4 * 5) << "each window holds a few at most";

  QProcess* fifth = openWindow(QStringLiteral("sahip@dukkan.test"));
  EXPECT_EQ(outcome(fifth), QStringLiteral("signed-in"));
  // Left alone, a window keeps one connection: its loads give theirs back. The hung one still
  // holds what it had (its own, a load's, perhaps a session check's).
  EXPECT_TRUE(waitUntil([&] { return connectionsOf(uid) <= 4 + 3; }, 20000))
      << value(QStringLiteral("SELECT string_agg(application_name || ':' || state, ',') FROM pg_stat_activity "
                              "WHERE usename = '%1'").arg(uid));

  // The crashed computer restarts: its window signs in again before the server saw the old go.
  ::kill(static_cast<pid_t>(four[0]->processId()), SIGKILL);
  EXPECT_EQ(outcome(openWindow(QStringLiteral("sahip@dukkan.test"))), QStringLiteral("signed-in"));
}

TEST_F(ServerConnectionsTest, ALoginWithEveryConnectionHeldElsewhereIsToldSoAndNeverLocked) {
  ServerDevice office = device();
  const QString uid = ownerWithBusiness(office, QStringLiteral("sahip@dukkan.test"), kCountedShop);
  office.auth->signOut();
  std::vector<Held> held = holdEvery(uid, kPassword);
  ASSERT_EQ(held.size(), 16u) << "five computers and one signing in";

  // More tries than would lock a wrong password out: each is told why, none is counted.
  for (int attempt = 0; attempt < 7; ++attempt) {
    ServerDevice laptop = device();
    try {
      laptop.auth->signInWithEmailAndPassword(QStringLiteral("sahip@dukkan.test"), QString::fromLatin1(kPassword));
      ADD_FAILURE() << "signed in past a full count";
    } catch (const auth::AuthException& e) {
      EXPECT_EQ(e.message(), docstore::tooManyConnectionsText());
      EXPECT_NE(e.code(), auth::AuthErrorCode::InvalidCredential);
    }
  }
  EXPECT_EQ(value("SELECT count(*) FROM zentrova_sign_in_failure"), "0");
  EXPECT_EQ(value("SELECT count(*) FROM zentrova_sign_in_lock"), "0");

  // One connection closed elsewhere is enough.
  held.pop_back();
  ASSERT_TRUE(waitUntil([&] { return connectionsOf(uid) < 16; }));
  ServerDevice laptop = device();
  EXPECT_EQ(laptop.auth->signInWithEmailAndPassword(QStringLiteral("sahip@dukkan.test"), QString::fromLatin1(kPassword))
                .user.uid(),
            uid);
  laptop.db->doc(QStringLiteral("businesses/%1/customers/c1").arg(kCountedShop)).set(MapValue{{"name", "Ali"}});
}

// Every computer knows the devices' login's password, so any member can hold all its
// connections; a computer where an account signed in before still signs it in, and the
// server still checks its password and its lock.
TEST_F(ServerConnectionsTest, AMemberHoldingTheDevicesLoginStopsNoComputerWhereTheAccountSignedInBefore) {
  ServerDevice counter = computer(QStringLiteral("kasa"));
  const QString uid = ownerWithBusiness(counter, QStringLiteral("sahip@dukkan.test"), kCountedShop);
  counter.auth->signOut();
  counter.auth->signInWithEmailAndPassword(QStringLiteral("sahip@dukkan.test"), QString::fromLatin1(kPassword));
  counter.auth->signOut();
  // The counter restarts (its data directory stays); a new computer joins the shop.
  counter = {};
  ServerDevice restarted = computer(QStringLiteral("kasa"));
  ServerDevice fresh = computer(QStringLiteral("yeni"));

  const std::vector<Held> held = holdEvery(QStringLiteral("zentrova_device"), "cihaz-parolasi");
  ASSERT_FALSE(held.empty());
  ASSERT_EQ(PQstatus(hold(QStringLiteral("zentrova_device"), "cihaz-parolasi").get()), CONNECTION_BAD);

  // Where the address never signed in, the sign-in is told why, and nothing is counted.
  try {
    fresh.auth->signInWithEmailAndPassword(QStringLiteral("sahip@dukkan.test"), QString::fromLatin1(kPassword));
    ADD_FAILURE() << "signed in without the devices' login nor a known one";
  } catch (const auth::AuthException& e) {
    EXPECT_EQ(e.code(), auth::AuthErrorCode::TooManyConnections) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QStringLiteral("zentrova_device"))) << e.message().toStdString();
  }
  // A wrong password on the computer that knows the login gets nowhere either.
  EXPECT_THROW(restarted.auth->signInWithEmailAndPassword(QStringLiteral("sahip@dukkan.test"), QStringLiteral("yanlis-123")),
               auth::AuthException);
  EXPECT_EQ(value("SELECT count(*) FROM zentrova_sign_in_failure"), "0");

  // A locked address stays locked, whichever way the login was found.
  PostgresServer::shared().execute(
      database_, "INSERT INTO zentrova_sign_in_lock VALUES ('sahip@dukkan.test', '127.0.0.1', now() + interval '1 hour')");
  try {
    restarted.auth->signInWithEmailAndPassword(QStringLiteral("sahip@dukkan.test"), QString::fromLatin1(kPassword));
    ADD_FAILURE() << "a locked address signed in";
  } catch (const auth::AuthException& e) {
    EXPECT_EQ(e.code(), auth::AuthErrorCode::TooManyRequests) << e.message().toStdString();
  }
  PostgresServer::shared().execute(database_, "DELETE FROM zentrova_sign_in_lock");

  EXPECT_EQ(restarted.auth->signInWithEmailAndPassword(QStringLiteral("sahip@dukkan.test"), QString::fromLatin1(kPassword))
                .user.uid(),
            uid);
  restarted.db->doc(QStringLiteral("businesses/%1/customers/c1").arg(kCountedShop)).set(MapValue{{"name", "Ali"}});
  EXPECT_EQ(restarted.db->doc(QStringLiteral("businesses/%1/customers/c1").arg(kCountedShop)).get().getString("name"),
            QStringLiteral("Ali"));
}

}  // namespace
