/*
 * Tests removing and disabling accounts through AuthService itself. A named instance shares the
 * default instance's store, so deleting its signed-in user frees the address for reuse and ends
 * that account's tokens as the default instance sees them, while the default sign-in stays.
 * Deleting the default instance's user also removes the saved sign-in file, so a freshly opened
 * service resumes nobody. Disabling needs a signed-in caller and ends only the target account's
 * sessions.
 */
#include <QFile>

#include "auth_fixture.h"
#include "platform/auth/auth_service.h"

namespace zentrova::auth {
namespace {

using testing::AuthFixture;
using testing::failureCode;

const QString kOwner = QStringLiteral("owner@shop.com");
const QString kStaff = QStringLiteral("123456_5551234@staff.test");
const QString kPassword = QStringLiteral("secret1");

using AccountRemovalTest = AuthFixture;

TEST_F(AccountRemovalTest, DeletingTheCurrentUserOfANamedInstanceFreesTheAddressAndLeavesTheOwnerSignedIn) {
  auto auth = openService();
  const AuthUser owner = auth->createUserWithEmailAndPassword(kOwner, kPassword).user;
  AuthService& temporary = auth->instance(QStringLiteral("staffCreation_1"));
  const AuthUser staff = temporary.createUserWithEmailAndPassword(kStaff, kPassword).user;

  temporary.deleteCurrentUser();
  EXPECT_FALSE(temporary.currentUser());
  EXPECT_FALSE(auth->verifyIdToken(staff.idToken())) << "the deleted account's sessions end with it";
  // A second delete fails because the first one left nobody signed in on that instance.
  EXPECT_EQ(failureCode([&] { temporary.deleteCurrentUser(); }), AuthErrorCode::NoCurrentUser);
  EXPECT_TRUE(auth->deleteInstance(QStringLiteral("staffCreation_1")));

  ASSERT_TRUE(auth->currentUser());
  EXPECT_EQ(*auth->currentUser(), owner);
  // The deleted account's own password now gets the same InvalidCredential that an unknown address
  // gets.
  EXPECT_EQ(failureCode([&] { auth->signInWithEmailAndPassword(kStaff, kPassword); }),
            AuthErrorCode::InvalidCredential);
  // The address can be used again.
  EXPECT_EQ(
      failureCode([&] { auth->instance(QStringLiteral("again")).createUserWithEmailAndPassword(kStaff, kPassword); }),
      QString());
}

TEST_F(AccountRemovalTest, DeletingTheDefaultInstancesUserForgetsTheSavedSignIn) {
  {
    // Scoped so that this service is destroyed before the next one opens, which can then see only
    // what was left on disk.
    auto auth = openService();
    auth->createUserWithEmailAndPassword(kOwner, kPassword);
    ASSERT_TRUE(QFile::exists(dir.file(AuthService::sessionFileName())));
    auth->deleteCurrentUser();
    EXPECT_FALSE(auth->currentUser());
    EXPECT_FALSE(QFile::exists(dir.file(AuthService::sessionFileName())));
  }
  EXPECT_FALSE(openService()->currentUser());
}

TEST_F(AccountRemovalTest, DisablingAnAccountEndsItsSessionsAndRefusesItsSignIn) {
  auto auth = openService();
  AuthService& device = auth->instance(QStringLiteral("device"));
  const AuthUser staff = device.createUserWithEmailAndPassword(kStaff, kPassword).user;

  // The owner is not signed in yet, so the call fails for lack of a caller. Once signed in, the
  // owner cannot disable its own account, and an unknown uid is reported as UserNotFound.
  EXPECT_EQ(failureCode([&] { auth->disableAccount(staff.uid()); }), AuthErrorCode::NoCurrentUser);
  const AuthUser owner = auth->createUserWithEmailAndPassword(kOwner, kPassword).user;
  EXPECT_EQ(failureCode([&] { auth->disableAccount(owner.uid()); }), AuthErrorCode::InvalidArgument);
  EXPECT_EQ(failureCode([&] { auth->disableAccount(QStringLiteral("no-such-uid")); }), AuthErrorCode::UserNotFound);

  auth->disableAccount(staff.uid());
  EXPECT_FALSE(auth->verifyIdToken(staff.idToken()));
  // Only the disabled account's sessions end; the caller's token still verifies.
  EXPECT_TRUE(auth->verifyIdToken(owner.idToken()));
  EXPECT_EQ(failureCode([&] { device.signInWithEmailAndPassword(kStaff, kPassword); }), AuthErrorCode::UserDisabled);
}

}  // namespace
}  // namespace zentrova::auth
