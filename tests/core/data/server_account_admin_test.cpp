// The administrator's commands over the server's accounts: list, unlock, reset-password,
// disable and enable, against a real server, with what each changes for a device signing in.
#include "platform/auth/server_account_admin.h"

#include <libpq-fe.h>

#include "server_accounts_fixture.h"

using namespace zentrova;
using namespace zentrova::testing;

namespace {

class ServerAccountAdminTest : public ServerAccountsFixture {
 protected:
  docstore::ServerOptions admin() const { return {PostgresServer::shared().conninfo(database_), {}}; }

  // The error code of a sign-in on a fresh device, or "" when it went through.
  QString signIn(const QString& email, const QString& password) {
    try {
      device().auth->signInWithEmailAndPassword(email, password);
      return {};
    } catch (const auth::AuthException& e) {
      return e.code();
    }
  }
};

TEST_F(ServerAccountAdminTest, TheAdministratorListsUnlocksResetsClosesAndOpensAccounts) {
  ServerDevice owner = device();
  ownerWithBusiness(owner, "sahip@dukkan.test", "111111");
  staffRepository(owner).addStaffAccount("111111", "Ayşe", QString::fromLatin1(kPassword), only({"sales"}), "5551111");
  const QString staff = staffEmail("111111", "5551111");
  for (int i = 0; i < 5; ++i) (void)signIn("sahip@dukkan.test", "yanlis-parola");

  auth::ServerAccountAdmin tool(admin());
  const auto accounts = tool.accounts();
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_EQ(accounts[0].email, "111111_5551111@staff.test");
  EXPECT_EQ(accounts[0].staffBusiness, "111111");
  EXPECT_EQ(accounts[0].ownedBusiness, "");
  EXPECT_FALSE(accounts[0].locked);
  EXPECT_EQ(accounts[1].email, "sahip@dukkan.test");
  EXPECT_EQ(accounts[1].staffBusiness, "");
  EXPECT_EQ(accounts[1].ownedBusiness, "111111");
  EXPECT_TRUE(accounts[1].locked);
  EXPECT_TRUE(accounts[1].lastSignIn.isValid());

  struct Step {
    const char* what;
    std::function<void()> run;
    QString email, password, expected;  // the sign-in tried afterwards and its error code
  };
  const QString good = QString::fromLatin1(kPassword);
  const std::vector<Step> steps = {
      {"locked", [] {}, "sahip@dukkan.test", good, auth::AuthErrorCode::TooManyRequests},
      {"unlock", [&] { EXPECT_EQ(tool.unlock("Sahip@Dukkan.test"), 1); }, "sahip@dukkan.test", good, ""},
      {"disable", [&] { tool.setDisabled("sahip@dukkan.test", true); }, "sahip@dukkan.test", good,
       auth::AuthErrorCode::UserDisabled},
      {"enable", [&] { tool.setDisabled("sahip@dukkan.test", false); }, "sahip@dukkan.test", good, ""},
      {"reset-password", [&] { tool.resetPassword(staff, "yeni-parola"); }, staff, good,
       auth::AuthErrorCode::InvalidCredential},
      {"new password", [] {}, staff, "yeni-parola", ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.run();
    EXPECT_EQ(signIn(step.email, step.password), step.expected);
  }
  // Closing an account ends its connections: the owner's device says the account was closed
  // (not that the server is out of reach), and is put out.
  tool.setDisabled("sahip@dukkan.test", true);
  EXPECT_TRUE(waitUntil([&] { return owner.db->connectionProblem().contains(QStringLiteral("kapatıldı")); }))
      << owner.db->connectionProblem().toStdString();
  EXPECT_FALSE(owner.db->isOnline());
  EXPECT_FALSE(owner.auth->checkSession());

  const auto refused = [&](const std::function<void()>& call) {
    try {
      call();
    } catch (const auth::AuthException& e) {
      return e.code();
    }
    return QString();
  };
  EXPECT_EQ(refused([&] { tool.setDisabled("yok@dukkan.test", true); }), auth::AuthErrorCode::UserNotFound);
  EXPECT_EQ(refused([&] { tool.resetPassword("yok@dukkan.test", "yeni-parola"); }), auth::AuthErrorCode::UserNotFound);
  EXPECT_EQ(refused([&] { tool.resetPassword(staff, "kisa"); }), auth::AuthErrorCode::WeakPassword);
}

// Deleting an account: one without data goes at once; one that owns a business is refused
// until asked again with its data, and then its business's documents and staff go with it,
// while a neighbour's business stays as it was.
TEST_F(ServerAccountAdminTest, DeletingAnAccountThatOwnsDataNeedsAskingTwice) {
  ServerDevice owner = device();
  ownerWithBusiness(owner, "sahip@dukkan.test", "111111");
  owner.db->doc("businesses/111111/customers/c1").set(docstore::MapValue{{"name", "Ali"}});
  const QString staffUid =
      staffRepository(owner).addStaffAccount("111111", "Ayşe", QString::fromLatin1(kPassword), only({"sales"}), "5551111");
  ServerDevice neighbour = device();
  ownerWithBusiness(neighbour, "komsu@dukkan.test", "222222");
  neighbour.db->doc("businesses/222222/customers/k1").set(docstore::MapValue{{"name", "Veli"}});
  device().auth->createUserWithEmailAndPassword("bos@dukkan.test", QString::fromLatin1(kPassword));

  auth::ServerAccountAdmin tool(admin());
  const auto count = [&](const QString& sql) {
    PGconn* conn = PQconnectdb(PostgresServer::shared().superuserConninfo(database_).toUtf8().constData());
    PGresult* r = PQexec(conn, sql.toUtf8().constData());
    const QString v = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    PQfinish(conn);
    return v;
  };
  EXPECT_EQ(tool.deleteAccount("bos@dukkan.test", false).documents, 0);
  EXPECT_EQ(signIn("bos@dukkan.test", QString::fromLatin1(kPassword)), auth::AuthErrorCode::InvalidCredential);

  try {
    tool.deleteAccount("sahip@dukkan.test", false);
    ADD_FAILURE() << "an owner with a business was deleted without asking twice";
  } catch (const auth::AuthException& e) {
    EXPECT_EQ(e.code(), "failed-precondition");
    EXPECT_TRUE(e.message().contains("--force")) << e.message().toStdString();
  }
  EXPECT_EQ(signIn("sahip@dukkan.test", QString::fromLatin1(kPassword)), "");

  const auto gone = tool.deleteAccount("sahip@dukkan.test", true);
  EXPECT_EQ(gone.businesses, QStringList{"111111"});
  EXPECT_EQ(gone.staff, 1);
  EXPECT_EQ(signIn("sahip@dukkan.test", QString::fromLatin1(kPassword)), auth::AuthErrorCode::InvalidCredential);
  EXPECT_EQ(count("SELECT count(*) FROM docs WHERE business = '111111' OR convert_from(parent, 'UTF8') LIKE '%111111%'"),
            "0");
  EXPECT_EQ(count("SELECT count(*) FROM pg_roles WHERE rolname = '" + staffUid + "'"), "0");
  EXPECT_EQ(count("SELECT count(*) FROM zentrova_account"), "1");
  EXPECT_EQ(neighbour.db->doc("businesses/222222/customers/k1").get().getString("name"), "Veli");
  // The number is free again, and nobody who claims it finds the old records.
  EXPECT_EQ(count("SELECT count(*) FROM zentrova_business WHERE id = '111111'"), "0");
}

}  // namespace
