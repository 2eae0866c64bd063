// A staff member signed in on a second process works on the owner's live books: an entry the
// owner posts shows on the staff device, and the debt the staff member posts shows on the
// owner's, both through the server's change feed under its access rules.
#include <QCoreApplication>
#include <QProcess>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

#include "core/data/server_accounts_fixture.h"
#include "features/customers/data/customer_repository.h"
#include "features/customers/data/models/ledger_transaction.h"

using namespace zentrova;
using namespace zentrova::testing;

namespace {

const QString kShop = QStringLiteral("333333");

bool holdsNote(const LiveAsync<LedgerTransactionList>& live, const QString& note) {
  const auto* list = live->get().valueOrNull();
  if (!list) return false;
  for (const auto& entry : *list)
    if (entry.note == note) return true;
  return false;
}

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// The staff device: its connection details come in the environment, the password on
// standard input (never on a command line).
TEST(StaffDeviceChild, DISABLED_Staff) {
  docstore::ServerOptions o;
  o.conninfo = qEnvironmentVariable("ZENTROVA_TEST_CONNINFO");
  o.passwordFile = qEnvironmentVariable("ZENTROVA_TEST_DEVICE_PASSWORD_FILE");
  auto db = docstore::Database::openServer(o, std::make_shared<SystemClock>());
  auth::ServerAuthService auth(o, [&](const QString& user, const QByteArray& password) {
    db->switchServerLogin(user, password);
  });
  QTextStream in(stdin);
  const QString password = in.readLine();
  auth.signInWithEmailAndPassword(qEnvironmentVariable("ZENTROVA_TEST_EMAIL"), password);

  CustomerRepository customers(*db, kShop);
  const auto feed = customers.watchAllTransactions();
  if (!waitUntil([&] { return feed->get().hasData(); }, 20000)) std::_Exit(2);
  say("ready");
  if (!waitUntil([&] { return holdsNote(feed, QStringLiteral("sahipten")); }, 30000)) std::_Exit(3);
  NewLedgerEntry debt;
  debt.customerId = qEnvironmentVariable("ZENTROVA_TEST_CUSTOMER");
  debt.type = TransactionType::debt;
  debt.amount = 7.5;
  debt.note = QStringLiteral("personelden");
  debt.createdByName = QStringLiteral("Ayşe");
  customers.addTransaction(debt);
  say("posted");
  std::_Exit(0);
}

class StaffLiveTest : public ServerAccountsFixture {};

TEST_F(StaffLiveTest, AStaffDeviceSeesTheOwnersChangesLiveAndTheOwnerSeesItsDebt) {
  ServerDevice owner = device();
  ownerWithBusiness(owner, "sahip@dukkan.test", kShop);
  CustomerRepository customers(*owner.db, kShop);
  const QString customerId = customers.addCustomer(NewCustomer{QStringLiteral("Ali Veli")});
  staffRepository(owner).addStaffAccount(kShop, "Ayşe", QString::fromLatin1(kPassword), only({"customers", "debts"}),
                                         "5551111");
  const auto ownerFeed = customers.watchAllTransactions();

  QProcess child;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("ZENTROVA_TEST_CONNINFO", deviceOptions().conninfo);
  env.insert("ZENTROVA_TEST_DEVICE_PASSWORD_FILE", deviceOptions().passwordFile);
  env.insert("ZENTROVA_TEST_EMAIL", staffEmail(kShop, "5551111"));
  env.insert("ZENTROVA_TEST_CUSTOMER", customerId);
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=StaffDeviceChild.DISABLED_Staff"});
  ASSERT_TRUE(child.waitForStarted());
  child.write(QByteArray(kPassword) + "\n");
  QByteArray output;
  const auto said = [&](const char* line) {
    output += child.readAllStandardOutput();
    return output.contains(line);
  };
  ASSERT_TRUE(waitUntil([&] { return said("ready") || child.state() == QProcess::NotRunning; }, 30000));
  ASSERT_TRUE(said("ready")) << output.constData();

  NewLedgerEntry entry;
  entry.customerId = customerId;
  entry.type = TransactionType::payment;
  entry.amount = 3.0;
  entry.note = QStringLiteral("sahipten");
  customers.addTransaction(entry);

  EXPECT_TRUE(waitUntil([&] { return holdsNote(ownerFeed, QStringLiteral("personelden")); }, 30000))
      << (output + child.readAllStandardOutput()).constData();
  // The owner's window keeps its event loop turning while the staff device finishes, as a real
  // one does; blocking here could hold back work the other device waits for.
  ASSERT_TRUE(waitUntil([&] { return child.state() == QProcess::NotRunning; }, 30000))
      << (output + child.readAllStandardOutput()).constData();
  EXPECT_EQ(child.exitCode(), 0) << (output + child.readAllStandardOutput()).constData();
}

}  // namespace
