/*
 * Tests AccountAdmin, the operator's tool, against a store that an AuthService first filled in the
 * same temporary directory: resetting a password, disabling and enabling an account again, listing
 * accounts, and refusing unknown addresses, weak passwords and a directory that holds no store.
 * Every test starts with two accounts, the owner signed in on the default instance with a saved
 * sign-in, and a staff account whose named instance is already gone. Several tests then reopen the
 * service to see whether the saved sign-in still resumes after what the admin did.
 */
#include "platform/auth/account_admin.h"

#include <QDir>
#include <QFile>

#include "auth_fixture.h"

namespace zentrova::auth {
namespace {

using testing::AuthFixture;
using testing::failureCode;

const QString kOwner = QStringLiteral("owner@shop.com");
// A second account that only exists to show that changes to kOwner leave it alone; because '1'
// sorts before 'o', accounts() lists it ahead of kOwner.
const QString kStaff = QStringLiteral("123456_5551234567@staff.zentrova.local");

class AccountAdminTest : public AuthFixture {
 protected:
  // The order matters: the owner is created first so the default instance holds its saved sign-in,
  // the staff account is made on a throwaway named instance that is then deleted, and AccountAdmin
  // opens last on the same directory and clock so that it sees both accounts.
  void SetUp() override {
    auth = openService();
    ownerUid = auth->createUserWithEmailAndPassword(kOwner, QStringLiteral("secret1")).user.uid();
    auth->instance(QStringLiteral("staffCreation_1")).createUserWithEmailAndPassword(kStaff, QStringLiteral("staffpw"));
    auth->deleteInstance(QStringLiteral("staffCreation_1"));
    admin = std::make_unique<AccountAdmin>(dir.path(), AuthOptions::minimalForTests(), clock);
  }

  // Returns the refusal code of one attempt, or an empty string when the sign-in went through, so
  // outcomes compare with EXPECT_EQ.
  QString signIn(AuthService& service, const QString& email, const QString& password) {
    return failureCode([&] { service.signInWithEmailAndPassword(email, password); });
  }

  std::unique_ptr<AuthService> auth;
  std::unique_ptr<AccountAdmin> admin;
  QString ownerUid;
};

// Two live sessions, the default instance's and a named one's, must both stop verifying. The
// returned 2 matches those two sessions, as setDisabled later returns 1 with one session open and
// 0 when nothing is left to end.
TEST_F(AccountAdminTest, ResetPasswordReplacesItAndEndsEverySession) {
  const QString savedToken = auth->currentUser()->idToken();
  AuthService& other = auth->instance(QStringLiteral("other"));
  const QString otherToken = other.signInWithEmailAndPassword(kOwner, QStringLiteral("secret1")).user.idToken();

  // A leading blank and mixed case still find kOwner's account.
  EXPECT_EQ(admin->resetPassword(QStringLiteral(" Owner@Shop.com"), QStringLiteral("newpass1")), 2);
  EXPECT_FALSE(auth->verifyIdToken(savedToken));
  EXPECT_FALSE(auth->verifyIdToken(otherToken));
  // Dropping and reopening the service shows whether the saved sign-in file still resumes anyone.
  auth.reset();
  auth = openService();
  EXPECT_FALSE(auth->currentUser());  // the saved sign-in is not resumed

  EXPECT_EQ(signIn(*auth, kOwner, QStringLiteral("secret1")), AuthErrorCode::InvalidCredential);
  EXPECT_EQ(signIn(*auth, kOwner, QStringLiteral("newpass1")), QString());
  EXPECT_EQ(auth->currentUser()->uid(), ownerUid);
  // The other account is untouched.
  EXPECT_EQ(signIn(auth->instance(QStringLiteral("x")), kStaff, QStringLiteral("staffpw")), QString());
}

TEST_F(AccountAdminTest, ResetPasswordLiftsALockout) {
  // Five wrong guesses in a row, with no time passing, lock the address.
  for (int i = 0; i < 5; ++i) signIn(*auth, kOwner, QStringLiteral("guess"));
  // An ASSERT, because if the lock were not in place the rest of the test would prove nothing.
  ASSERT_EQ(signIn(*auth, kOwner, QStringLiteral("secret1")), AuthErrorCode::TooManyRequests);
  admin->resetPassword(kOwner, QStringLiteral("newpass1"));
  EXPECT_EQ(signIn(*auth, kOwner, QStringLiteral("newpass1")), QString());
}

TEST_F(AccountAdminTest, DisablingRefusesTheAccountUntilEnabledAgain) {
  const QString savedToken = auth->currentUser()->idToken();
  EXPECT_EQ(admin->setDisabled(kOwner, true), 1);
  EXPECT_FALSE(auth->verifyIdToken(savedToken));
  auth.reset();
  auth = openService();
  EXPECT_FALSE(auth->currentUser());

  EXPECT_EQ(signIn(*auth, kOwner, QStringLiteral("secret1")), AuthErrorCode::UserDisabled);
  // Without the password a disabled account looks like any other refusal.
  EXPECT_EQ(signIn(*auth, kOwner, QStringLiteral("guess")), AuthErrorCode::InvalidCredential);
  EXPECT_FALSE(auth->currentUser());

  const auto accounts = admin->accounts();
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_EQ(accounts[0].email, kStaff);  // sorted by address
  EXPECT_FALSE(accounts[0].disabled);
  EXPECT_EQ(accounts[1].email, kOwner);
  EXPECT_EQ(accounts[1].uid, ownerUid);
  EXPECT_TRUE(accounts[1].disabled);
  // ManualClock never moved in this test, so the creation time equals its current microseconds
  // divided down to milliseconds.
  EXPECT_EQ(accounts[1].createdAt, QDateTime::fromMSecsSinceEpoch(clock->nowMicros() / 1000, Qt::UTC));
  EXPECT_TRUE(accounts[1].lastSignInTime.isValid());

  // Returns 0 because disabling already ended the only session.
  EXPECT_EQ(admin->setDisabled(kOwner, false), 0);
  EXPECT_EQ(signIn(*auth, kOwner, QStringLiteral("secret1")), QString());
}

// Each case must fail with its own code. The sign-in at the end shows that no failed call changed
// the owner's password.
TEST_F(AccountAdminTest, RefusesUnknownAccountsAndWeakPasswords) {
  const struct {
    const char* what;
    std::function<void()> attempt;
    QString code;
  } cases[] = {
      {"reset unknown", [&] { admin->resetPassword(QStringLiteral("nobody@shop.com"), QStringLiteral("newpass1")); },
       AuthErrorCode::UserNotFound},
      {"reset malformed", [&] { admin->resetPassword(QStringLiteral("nobody"), QStringLiteral("newpass1")); },
       AuthErrorCode::InvalidEmail},
      {"reset weak", [&] { admin->resetPassword(kOwner, QStringLiteral("12345")); }, AuthErrorCode::WeakPassword},
      {"disable unknown", [&] { admin->setDisabled(QStringLiteral("nobody@shop.com"), true); },
       AuthErrorCode::UserNotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(failureCode(c.attempt), c.code) << c.what;
  EXPECT_EQ(signIn(*auth, kOwner, QStringLiteral("secret1")), QString());
}

// AccountAdmin must never create a store. An empty directory that exists and a path that does not
// exist are both refused as Unavailable, and afterwards neither the database file nor the missing
// directory has appeared.
TEST(AccountAdminOpen, RefusesADirectoryWithoutAStore) {
  zentrova::testing::TempDir dir;
  const QString missing = dir.file(QStringLiteral("typo"));
  for (const QString& path : {dir.path(), missing})
    EXPECT_EQ(failureCode([&] { AccountAdmin admin(path, AuthOptions::minimalForTests()); }),
              AuthErrorCode::Unavailable);
  EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("zentrova.db"))));
  EXPECT_FALSE(QDir(missing).exists());
}

}  // namespace
}  // namespace zentrova::auth
