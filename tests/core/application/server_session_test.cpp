// The owner's business on the shop's server: found after a sign-in without the GUI thread
// waiting for the server.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/application/app_context.h"
#include "core/application/session_context.h"
#include "core/data/server_accounts_fixture.h"

namespace zentrova::testing {
namespace {

class ServerSessionTest : public ServerAccountsFixture {
 protected:
  std::unique_ptr<AppContext> openApp() {
    AppContext::Options options;
    options.dataDir = dir_.path();
    options.clock = clock_;
    options.config.staffEmailDomain = QString::fromLatin1(kStaffDomain);
    options.config.server.postgres = deviceOptions().conninfo + QStringLiteral(" application_name=session-store");
    options.config.server.passwordFile = passwordFile_;
    return std::make_unique<AppContext>(std::move(options));
  }

  // The server processes behind the device's connections as `role` (the store's and the
  // account service's; not the store's loader).
  std::vector<int> deviceProcesses(const QString& role) {
    PGconn* su = PQconnectdb(PostgresServer::shared().superuserConninfo(database_).toUtf8().constData());
    const QByteArray sql = QStringLiteral("SELECT pid FROM pg_stat_activity WHERE application_name = 'session-store' "
                                          "AND usename = '%1'")
                               .arg(role)
                               .toUtf8();
    PGresult* r = PQexec(su, sql.constData());
    std::vector<int> pids;
    for (int i = 0; i < PQntuples(r); ++i) pids.push_back(QByteArray(PQgetvalue(r, i, 0)).toInt());
    PQclear(r);
    PQfinish(su);
    return pids;
  }
};

// Signing in as the owner: the device's connections as the account are stopped on the server
// right after the sign-in, so a read of the memberships on the GUI thread would hang there;
// the business is found all the same (read by the store's worker), and the store answers
// again once the process goes on.
TEST_F(ServerSessionTest, TheOwnersBusinessIsFoundAfterSignInWithoutWaitingOnTheGuiThread) {
  QString owner;
  {
    ServerDevice admin = device();
    owner = ownerWithBusiness(admin, QStringLiteral("sahip@example.com"), QStringLiteral("314159"));
  }
  auto app = openApp();
  SessionContext session(*app);
  ASSERT_TRUE(waitUntil([&] { return !session.businessBootstrap()->get().isLoading(); }));
  EXPECT_EQ(session.businessUid()->get(), std::nullopt);

  app->authRepository().signInWithEmail(QStringLiteral("sahip@example.com"), QString::fromLatin1(kPassword));
  const std::vector<int> processes = deviceProcesses(owner);
  ASSERT_FALSE(processes.empty());
  bool allStopped = true;
  for (int pid : processes) allStopped = ::kill(pid, SIGSTOP) == 0 && allStopped;
  if (!allStopped) {
    for (int pid : processes) ::kill(pid, SIGCONT);  // the server is shared by the other tests
    FAIL() << "the account's server processes could not be stopped";
  }
  // Should the GUI thread ask the server anyway, it would wait for ever: a watchdog lets the
  // processes go after far longer than the answer from memory takes, and the test says so.
  std::mutex mutex;
  std::condition_variable wake;
  bool released = false, found = false;
  std::thread release([&] {
    std::unique_lock lock(mutex);
    if (!wake.wait_for(lock, std::chrono::seconds(15), [&] { return found; })) released = true;
    for (int pid : processes) ::kill(pid, SIGCONT);
  });
  const bool resolved = waitUntil([&] {
    return !session.businessBootstrap()->get().isLoading() && session.businessUid()->get() == QStringLiteral("314159");
  });
  bool answeredWhileStopped = false;
  {
    std::lock_guard lock(mutex);
    found = true;
    answeredWhileStopped = !released;
  }
  wake.notify_all();
  release.join();
  EXPECT_TRUE(resolved);
  EXPECT_TRUE(answeredWhileStopped);
  EXPECT_TRUE(session.businessBootstrap()->get().hasData());
  EXPECT_EQ(app->database().doc(QStringLiteral("businesses/314159")).get().exists(), true);
}

// A staff account's address is turned away at the owner's sign-in on the server too; the
// owner's sign-out ends the business and a sign-in finds it again.
TEST_F(ServerSessionTest, AStaffAddressIsRefusedAndTheOwnersBusinessFollowsTheSignIn) {
  {
    ServerDevice admin = device();
    ownerWithBusiness(admin, QStringLiteral("sahip@example.com"), QStringLiteral("271828"));
    staffRepository(admin).addStaffAccount(QStringLiteral("271828"), QStringLiteral("Ayşe"), QStringLiteral("parola1"),
                                           only({QStringLiteral("sales")}), QStringLiteral("5551112233"));
  }
  auto app = openApp();
  SessionContext session(*app);
  std::optional<QString> refusal;
  auto watch = session.accountRefusal()->subscribe([&](const std::optional<QString>& text) { refusal = text; });
  app->authRepository().signInWithEmail(staffEmail(QStringLiteral("271828"), QStringLiteral("5551112233")),
                                        QStringLiteral("parola1"));
  ASSERT_TRUE(waitUntil([&] { return refusal.has_value() && !app->authService().currentUser(); }));
  EXPECT_EQ(*refusal, SessionContext::staffAccountRefusedMessage());
  EXPECT_EQ(session.businessUid()->get(), std::nullopt);

  app->authRepository().signInWithEmail(QStringLiteral("sahip@example.com"), QString::fromLatin1(kPassword));
  ASSERT_TRUE(waitUntil([&] { return session.businessUid()->get() == QStringLiteral("271828"); }));
  app->authRepository().signOut();
  ASSERT_TRUE(waitUntil([&] {
    return !session.businessBootstrap()->get().isLoading() && session.businessUid()->get() == std::nullopt;
  }));
  app->authRepository().signInWithEmail(QStringLiteral("sahip@example.com"), QString::fromLatin1(kPassword));
  ASSERT_TRUE(waitUntil([&] { return session.businessUid()->get() == QStringLiteral("271828"); }));
}

}  // namespace
}  // namespace zentrova::testing
