/*
 * Tests AuthService in a temporary directory with a ManualClock: sign-up and sign-in with loosely
 * matched addresses, refusal codes, the per-address lockout, equal password work for known and
 * unknown addresses, the saved sign-in file across restarts, named instances, unsupported reset
 * mail and phone codes, the shared file with the document store, state listeners, session checks
 * after AccountAdmin acts, and the asynchronous calls. A restart is a destroyed service followed
 * by a new one on the same directory. Time moves only through advanceSecs, so timestamps and
 * lockout windows are exact. Listeners are only called once drainEvents or waitUntil runs the
 * event loop.
 */
#include "platform/auth/auth_service.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <vector>

#include "auth_fixture.h"
#include "platform/auth/account_admin.h"
#include "platform/docstore/docstore.h"

namespace zentrova::auth {
namespace {

using testing::AuthFixture;
using testing::failureCode;
using zentrova::testing::drainEvents;

const QString kOwner = QStringLiteral("owner@shop.com");
const QString kOwnerPassword = QStringLiteral("secret1");

class AuthServiceTest : public AuthFixture {
 protected:
  QString sessionFile() const { return dir.file(AuthService::sessionFileName()); }
};

TEST_F(AuthServiceTest, SignUpSignsInAndSignInMatchesTheAddressLoosely) {
  auto auth = openService();
  // Blanks around the address are trimmed and case is folded, so the stored email equals kOwner
  // exactly.
  const AuthUser created =
      auth->createUserWithEmailAndPassword(QStringLiteral("  Owner@Shop.COM "), kOwnerPassword).user;
  EXPECT_EQ(created.email(), kOwner);
  EXPECT_EQ(created.uid().size(), 28);
  EXPECT_FALSE(created.isAnonymous());
  // The sign-in time is the ManualClock's microseconds taken to milliseconds, in UTC.
  EXPECT_EQ(created.lastSignInTime(), QDateTime::fromMSecsSinceEpoch(clock->nowMicros() / 1000, Qt::UTC));
  ASSERT_TRUE(auth->currentUser());
  EXPECT_EQ(*auth->currentUser(), created);
  EXPECT_EQ(auth->verifyIdToken(created.idToken()), created.uid());

  auth->signOut();
  // Sixty seconds later the same account signs in again with a new token, and its sign-in time
  // moves by exactly those 60 seconds.
  clock->advanceSecs(60);
  const AuthUser again = auth->signInWithEmailAndPassword(QStringLiteral("OWNER@shop.com"), kOwnerPassword).user;
  EXPECT_EQ(again.uid(), created.uid());
  EXPECT_NE(again.idToken(), created.idToken());
  EXPECT_EQ(again.lastSignInTime(), created.lastSignInTime().addSecs(60));

  // The same letters, one precomposed and one decomposed, name one account.
  auth->signOut();
  const AuthUser accented =
      auth->createUserWithEmailAndPassword(QStringLiteral("caf\u00E9@shop.com"), kOwnerPassword).user;
  auth->signOut();
  // U+00E9 and "e" followed by U+0301 must find the same account, and the same pair must refuse a
  // second sign-up.
  EXPECT_EQ(auth->signInWithEmailAndPassword(QStringLiteral("cafe\u0301@shop.com"), kOwnerPassword).user.uid(),
            accented.uid());
  EXPECT_EQ(failureCode([&] { auth->createUserWithEmailAndPassword(QStringLiteral("cafe\u0301@shop.com"), kOwnerPassword); }),
            "email-already-in-use");
}

TEST_F(AuthServiceTest, RefusalsCarryTheirCodesAndSignNobodyIn) {
  auto auth = openService();
  auth->createUserWithEmailAndPassword(kOwner, kOwnerPassword);
  // Signed out first, so a case that wrongly signed someone in would show up in the currentUser
  // check.
  auth->signOut();

  const struct {
    const char* what;
    std::function<void(AuthService&)> attempt;
    QString code;
  } cases[] = {
      {"malformed sign-up",
       [](AuthService& a) { a.createUserWithEmailAndPassword(QStringLiteral("owner"), kOwnerPassword); },
       AuthErrorCode::InvalidEmail},
      {"malformed sign-in", [](AuthService& a) { a.signInWithEmailAndPassword(QStringLiteral("a@b"), kOwnerPassword); },
       AuthErrorCode::InvalidEmail},
      {"empty sign-in", [](AuthService& a) { a.signInWithEmailAndPassword(QString(), QString()); },
       AuthErrorCode::InvalidEmail},
      {"five characters",
       [](AuthService& a) {
         a.createUserWithEmailAndPassword(QStringLiteral("new@shop.com"), QStringLiteral("12345"));
       },
       AuthErrorCode::WeakPassword},
      // Five letters in more than six UTF-8 bytes: characters count, not bytes.
      {"five Turkish letters",
       [](AuthService& a) {
         a.createUserWithEmailAndPassword(QStringLiteral("new@shop.com"), QStringLiteral("ğüşıö"));
       },
       AuthErrorCode::WeakPassword},
      {"taken, other case",
       [](AuthService& a) {
         a.createUserWithEmailAndPassword(QStringLiteral(" OWNER@Shop.com"), QStringLiteral("another1"));
       },
       AuthErrorCode::EmailAlreadyInUse},
      {"wrong password", [](AuthService& a) { a.signInWithEmailAndPassword(kOwner, QStringLiteral("secret2")); },
       AuthErrorCode::InvalidCredential},
      {"password with a trailing blank",
       [](AuthService& a) { a.signInWithEmailAndPassword(kOwner, kOwnerPassword + u' '); },
       AuthErrorCode::InvalidCredential},
      {"unknown address",
       [](AuthService& a) { a.signInWithEmailAndPassword(QStringLiteral("nobody@shop.com"), kOwnerPassword); },
       AuthErrorCode::InvalidCredential},
  };
  // Every refusal must also leave nobody signed in.
  for (const auto& c : cases) {
    EXPECT_EQ(failureCode([&] { c.attempt(*auth); }), c.code) << c.what;
    EXPECT_FALSE(auth->currentUser()) << c.what;
  }
  // Six Turkish letters are accepted, which places the minimum at six characters, where five were
  // refused above.
  EXPECT_EQ(failureCode([&] {
              auth->createUserWithEmailAndPassword(QStringLiteral("new@shop.com"), QStringLiteral("ğüşıöç"));
            }),
            QString());
}

TEST_F(AuthServiceTest, RepeatedFailuresLockTheAddressForAWhile) {
  auto auth = openService();
  auth->createUserWithEmailAndPassword(kOwner, kOwnerPassword);
  auth->signOut();
  const auto signIn = [&](const QString& email, const QString& password) {
    return failureCode([&] { auth->signInWithEmailAndPassword(email, password); });
  };

  // Each of the five wrong guesses is refused as a plain wrong credential; the lock only shows on
  // the attempt after them.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(signIn(kOwner, QStringLiteral("guess")), AuthErrorCode::InvalidCredential);
  // Locked: even the right password is refused, and the lock holds across a restart.
  EXPECT_EQ(signIn(kOwner, kOwnerPassword), AuthErrorCode::TooManyRequests);
  // A new service 14 minutes later is still locked, so the lock lives in the store and lasts more
  // than 14 minutes.
  auth = openService();
  clock->advanceSecs(14 * 60);
  EXPECT_EQ(signIn(QStringLiteral(" Owner@shop.com"), kOwnerPassword), AuthErrorCode::TooManyRequests);
  // Other addresses are not affected.
  EXPECT_EQ(signIn(QStringLiteral("other@shop.com"), kOwnerPassword), AuthErrorCode::InvalidCredential);
  // Another 61 seconds, 15 minutes and 1 second after the fifth failure in all, and the right
  // password works again.
  clock->advanceSecs(61);
  EXPECT_EQ(signIn(kOwner, kOwnerPassword), QString());
  auth->signOut();

  // A success clears the count; failures spread wider than the window never add up.
  for (int i = 0; i < 4; ++i) signIn(kOwner, QStringLiteral("guess"));
  EXPECT_EQ(signIn(kOwner, kOwnerPassword), QString());
  auth->signOut();
  for (int i = 0; i < 4; ++i) signIn(kOwner, QStringLiteral("guess"));
  clock->advanceSecs(16 * 60);
  for (int i = 0; i < 4; ++i) signIn(kOwner, QStringLiteral("guess"));
  EXPECT_EQ(signIn(kOwner, kOwnerPassword), QString());
  auth->signOut();

  // An address without an account locks the same way, so the lock tells nothing either.
  for (int i = 0; i < 5; ++i) signIn(QStringLiteral("ghost@shop.com"), QStringLiteral("guess"));
  EXPECT_EQ(signIn(QStringLiteral("ghost@shop.com"), QStringLiteral("guess")), AuthErrorCode::TooManyRequests);
}

TEST_F(AuthServiceTest, UnknownAddressCostsAsMuchAsAWrongPassword) {
  // Counted in argon2 computations rather than timed, so the check does not depend on the
  // machine's load: skipping the work for an unknown address would let callers probe accounts.
  auto auth = openService();
  auth->createUserWithEmailAndPassword(kOwner, kOwnerPassword);
  auth->signOut();
  const auto workOf = [&](const QString& email) {
    const std::uint64_t before = auth->passwordWork();
    EXPECT_EQ(failureCode([&] { auth->signInWithEmailAndPassword(email, QStringLiteral("guess")); }),
              AuthErrorCode::InvalidCredential);
    return auth->passwordWork() - before;
  };
  // A wrong password costs exactly one argon2 computation, and every unknown address must cost the
  // same.
  const std::uint64_t wrongPassword = workOf(kOwner);
  EXPECT_EQ(wrongPassword, 1u);
  EXPECT_EQ(workOf(QStringLiteral("nobody@shop.com")), wrongPassword) << "the first unknown address";
  EXPECT_EQ(workOf(QStringLiteral("someone@shop.com")), wrongPassword) << "later ones";
}

TEST_F(AuthServiceTest, SignInSurvivesARestartWithoutSecretsInTheDatabase) {
  AuthUser before;
  QByteArray sessionToken;
  {
    auto auth = openService();
    before = auth->createUserWithEmailAndPassword(kOwner, kOwnerPassword).user;
    QFile f(sessionFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    sessionToken = f.readAll().trimmed();
    // The session file must be readable and writable only by its owner (mode 0600).
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(sessionFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  ASSERT_FALSE(sessionToken.isEmpty());
  // Neither token nor password is kept in the clear by the store.
  for (const QString& name : {QStringLiteral("zentrova.db"), QStringLiteral("zentrova.db-wal")}) {
    QFile f(dir.file(name));
    // The write-ahead file may not exist at this point, so a file that cannot be opened is
    // skipped.
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains(sessionToken)) << name.toStdString();
    EXPECT_FALSE(bytes.contains(before.idToken().toLatin1())) << name.toStdString();
    EXPECT_FALSE(bytes.contains(kOwnerPassword.toLatin1())) << name.toStdString();
  }

  // An hour later a new service resumes the saved sign-in. Its sign-in time stays unchanged,
  // because resuming is not a new sign-in.
  clock->advanceSecs(3600);
  auto auth = openService();
  ASSERT_TRUE(auth->currentUser());
  const AuthUser& after = *auth->currentUser();
  EXPECT_EQ(after.uid(), before.uid());
  EXPECT_EQ(after.email(), kOwner);
  EXPECT_EQ(after.lastSignInTime(), before.lastSignInTime());
  // The old identity token died with its process; the resumed sign-in has a working one.
  EXPECT_FALSE(auth->verifyIdToken(before.idToken()));
  EXPECT_EQ(auth->verifyIdToken(after.idToken()), after.uid());

  // The resumed user reaches a new listener exactly once, after events are drained.
  std::vector<AuthState> seen;
  const auto sub = auth->addStateListener([&](const AuthState& s) { seen.push_back(s); });
  drainEvents();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], after);
}

// Signing out deletes the session file and ends the token, so no restart can resume the sign-in.
TEST_F(AuthServiceTest, SignOutEndsTheSignInForGood) {
  QString idToken;
  {
    auto auth = openService();
    idToken = auth->createUserWithEmailAndPassword(kOwner, kOwnerPassword).user.idToken();
    auth->signOut();
    EXPECT_FALSE(auth->currentUser());
    EXPECT_FALSE(QFile::exists(sessionFile()));
    EXPECT_FALSE(auth->verifyIdToken(idToken));
  }
  EXPECT_FALSE(openService()->currentUser());
}

TEST_F(AuthServiceTest, ASavedTokenThatMatchesNoSessionSignsNobodyIn) {
  openService()->createUserWithEmailAndPassword(kOwner, kOwnerPassword);
  // Each content, whether text, a run of 43 letters or an empty file, matches no session. Opening
  // a service then signs nobody in and deletes the file.
  for (const QByteArray& content : {QByteArray("not a token"), QByteArray(43, 'A'), QByteArray()}) {
    QFile f(sessionFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    EXPECT_FALSE(openService()->currentUser()) << content.constData();
    EXPECT_FALSE(QFile::exists(sessionFile()));
  }
  // Neither a random string nor an empty one verifies as a token.
  EXPECT_FALSE(openService()->verifyIdToken(QStringLiteral("garbage")));
  EXPECT_FALSE(openService()->verifyIdToken(QString()));
}

TEST_F(AuthServiceTest, ANamedInstanceLeavesTheDefaultSignInAlone) {
  auto auth = openService();
  const AuthUser owner = auth->createUserWithEmailAndPassword(kOwner, kOwnerPassword).user;
  int deliveries = 0;
  // The listener's first delivery reports the owner already signed in; it is counted so that any
  // change leaking from the named instance would show.
  const auto sub = auth->addStateListener([&](const AuthState&) { ++deliveries; });
  drainEvents();
  ASSERT_EQ(deliveries, 1);

  // The name carries the clock's microseconds, as in "staffCreation_<micros>".
  const QString name = QStringLiteral("staffCreation_%1").arg(clock->nowMicros());
  const QString staffEmail = QStringLiteral("123456_5551234567@staff.zentrova.local");
  AuthService& temp = auth->instance(name);
  // Asking for the same name returns the same object.
  EXPECT_EQ(&auth->instance(name), &temp);
  EXPECT_EQ(temp.name(), name);
  const AuthUser staff = temp.createUserWithEmailAndPassword(staffEmail, QStringLiteral("staffpw")).user;
  EXPECT_EQ(temp.currentUser(), staff);
  EXPECT_EQ(auth->currentUser(), owner);
  temp.signOut();
  // Only the first deleteInstance finds the instance to delete.
  EXPECT_TRUE(auth->deleteInstance(name));
  EXPECT_FALSE(auth->deleteInstance(name));

  // Still one delivery: nothing done on the named instance reaches the default instance's
  // listeners or changes its sign-in.
  drainEvents();
  EXPECT_EQ(deliveries, 1);
  EXPECT_EQ(auth->currentUser(), owner);
  EXPECT_EQ(auth->verifyIdToken(owner.idToken()), owner.uid());

  // A named sign-in is never saved and ends with its instance.
  AuthService& second = auth->instance(QStringLiteral("second"));
  const QString staffToken = second.signInWithEmailAndPassword(staffEmail, QStringLiteral("staffpw")).user.idToken();
  // A named instance's token verifies through the default instance, because both use one session
  // store.
  EXPECT_EQ(auth->verifyIdToken(staffToken), staff.uid());
  auth->deleteInstance(QStringLiteral("second"));
  EXPECT_FALSE(auth->verifyIdToken(staffToken));

  auth.reset();
  auto restarted = openService();
  ASSERT_TRUE(restarted->currentUser());
  EXPECT_EQ(restarted->currentUser()->uid(), owner.uid());
  // An empty instance name is refused.
  EXPECT_EQ(failureCode([&] { restarted->instance(QString()); }), AuthErrorCode::InvalidArgument);
}

// Both unsupported operations must throw OperationNotSupported and leave nobody signed in.
TEST_F(AuthServiceTest, ResetMailAndPhoneCodesFailHonestly) {
  auto auth = openService();
  auth->createUserWithEmailAndPassword(kOwner, kOwnerPassword);
  auth->signOut();
  try {
    auth->sendPasswordResetEmail(kOwner);
    ADD_FAILURE() << "no failure";
  } catch (const AuthException& e) {
    EXPECT_EQ(e.code(), AuthErrorCode::OperationNotSupported);
    EXPECT_TRUE(e.message().contains(QStringLiteral("e-posta gönderemiyor")));
    // Plain words for a shop owner; the operator's command is in the README.
    EXPECT_TRUE(e.message().contains(QStringLiteral("bu bilgisayarı yöneten kişi")));
    EXPECT_FALSE(e.message().contains(QStringLiteral("zentrova-accounts")));
  }
  try {
    auth->signInWithPhoneCode(QStringLiteral("verification"), QStringLiteral("123456"));
    ADD_FAILURE() << "no failure";
  } catch (const AuthException& e) {
    EXPECT_EQ(e.code(), AuthErrorCode::OperationNotSupported);
    EXPECT_FALSE(e.message().isEmpty());
  }
  EXPECT_FALSE(auth->currentUser());
}

// The document store opens on the same directory first. Its collections named auth_users,
// auth_sessions and users must stay empty, while its own document and the saved sign-in both
// survive.
TEST_F(AuthServiceTest, TheDocumentStoreSharesTheFileButNeverSeesAccounts) {
  auto docs = docstore::Database::openEmbedded(dir.path(), clock);
  auto auth = openService();
  auth->createUserWithEmailAndPassword(kOwner, kOwnerPassword);
  docs->doc(QStringLiteral("businesses/b1"))
      .set(docstore::MapValue{{QStringLiteral("name"), QStringLiteral("Dükkan")}});
  for (const char* coll : {"auth_users", "auth_sessions", "users"})
    EXPECT_TRUE(docs->collection(QString::fromLatin1(coll)).get().empty()) << coll;
  EXPECT_TRUE(docs->doc(QStringLiteral("businesses/b1")).get().exists());
  auth.reset();
  EXPECT_TRUE(openService()->currentUser());
}

class AuthStateListenerTest : public AuthFixture {};

// Nothing is delivered inside addStateListener or inside the calls that change the state; every
// delivery waits for a later turn of the event loop.
TEST_F(AuthStateListenerTest, DeliversTheStateAndEveryChangeOnALaterTurn) {
  auto auth = openService();
  std::vector<AuthState> seen;
  const auto sub = auth->addStateListener([&](const AuthState& s) { seen.push_back(s); });
  EXPECT_TRUE(seen.empty());
  drainEvents();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0]);

  const AuthUser user = auth->createUserWithEmailAndPassword(kOwner, kOwnerPassword).user;
  EXPECT_EQ(seen.size(), 1u);
  auth->signOut();
  auth->signOut();  // nobody signed in: no change
  const AuthUser again = auth->signInWithEmailAndPassword(kOwner, kOwnerPassword).user;
  EXPECT_EQ(seen.size(), 1u);
  drainEvents();
  // Four deliveries: the signed-out start, the sign-up, one sign-out (the second one changed
  // nothing), and the sign-in.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1], user);
  EXPECT_FALSE(seen[2]);
  EXPECT_EQ(seen[3], again);
}

TEST_F(AuthStateListenerTest, ADeadHandleGetsNothingEvenWhenTheChangeCameFirst) {
  auto auth = openService();
  int first = 0;
  int selfCancelling = 0;
  int other = 0;
  AuthStateSubscription subFirst = auth->addStateListener([&](const AuthState&) { ++first; });
  AuthStateSubscription subSelf;
  // This listener cancels its own handle and throws. It must be called once, and the exception
  // must not stop the other listeners.
  subSelf = auth->addStateListener([&](const AuthState&) {
    ++selfCancelling;
    subSelf.reset();
    throw std::runtime_error("listener failure");  // must not escape the event loop
  });
  const auto subOther = auth->addStateListener([&](const AuthState&) { ++other; });
  drainEvents();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(selfCancelling, 1);

  auth->createUserWithEmailAndPassword(kOwner, kOwnerPassword);
  // The handle is dropped after the change but before the delivery, so this listener misses it,
  // while the one still held is called a second time.
  subFirst.reset();
  drainEvents();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(selfCancelling, 1);
  EXPECT_EQ(other, 2);

  // The service goes before a pending delivery and before the handle.
  AuthStateSubscription outliving = auth->addStateListener([&](const AuthState&) { ++first; });
  // The service is destroyed while a delivery is pending and before the handle. Nothing is
  // delivered, and the handle is reset only afterwards.
  auth.reset();
  drainEvents();
  EXPECT_EQ(first, 1);
  outliving.reset();
}

}  // namespace
}  // namespace zentrova::auth

namespace zentrova::auth {
namespace {

// The operator's tool works on the same file while the application runs: a sign-in it ended
// is noticed at the next check, signed out here, and the listeners hear it.
TEST_F(AuthServiceTest, ASessionEndedByTheOperatorIsNoticedAtTheNextCheck) {
  // `ends` is true for the case where the sign-in should survive: the check returns true,
  // currentUser keeps a value, no listener hears anything and the session file stays.
  struct Case {
    const char* name;
    std::function<void(AccountAdmin&)> act;
    bool ends;
  };
  const std::vector<Case> cases = {
      {"nothing happened", [](AccountAdmin&) {}, true},
      {"password reset", [](AccountAdmin& a) { a.resetPassword(kOwner, QStringLiteral("yeni-sifre")); }, false},
      {"account disabled", [](AccountAdmin& a) { a.setDisabled(kOwner, true); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own directory so a reset or disabled owner does not carry over into the
    // next case.
    zentrova::testing::TempDir caseDir;
    auto auth = std::make_unique<AuthService>(caseDir.path(), AuthOptions::minimalForTests(), clock);
    auth->createUserWithEmailAndPassword(kOwner, kOwnerPassword);
    std::vector<bool> heard;
    auto sub = auth->addStateListener([&](const AuthState& s) { heard.push_back(s.has_value()); });
    zentrova::testing::drainEvents();
    // The first delivery is cleared so that heard records only what checkSession causes.
    heard.clear();

    // AccountAdmin opens on the same directory while the service is still open, as the operator's
    // tool would.
    AccountAdmin admin(caseDir.path(), AuthOptions::minimalForTests(), clock);
    c.act(admin);
    EXPECT_EQ(auth->checkSession(), c.ends);
    EXPECT_EQ(auth->currentUser().has_value(), c.ends);
    zentrova::testing::drainEvents();
    // A lost sign-in is heard exactly once, as a signed-out state.
    EXPECT_EQ(heard, c.ends ? std::vector<bool>{} : std::vector<bool>{false});
    EXPECT_EQ(QFile::exists(QDir(caseDir.path()).filePath(AuthService::sessionFileName())), c.ends)
        << "an ended sign-in is not resumed at the next start";
  }
}

}  // namespace
}  // namespace zentrova::auth

namespace zentrova::auth {
namespace {

// The password work runs on a worker: the answer comes on a later turn, one per request; a
// caller that went away hears nothing, and a service closed meanwhile answers nobody.
TEST_F(AuthServiceTest, AsyncSignInAnswersLaterAndNeverAfterItsCallerOrServiceIsGone) {
  auto auth = openService();
  std::optional<UserCredential> created;
  auth->createUserWithEmailAndPasswordAsync(kOwner, kOwnerPassword, nullptr,
                                            [&](std::optional<UserCredential> c, std::exception_ptr) { created = c; });
  // Right after the call nothing has changed, because the password hashing runs on a worker.
  EXPECT_FALSE(auth->currentUser()) << "nothing changes before the hash is done";
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return created.has_value(); }));
  auth->signOut();

  std::vector<QString> answers;
  auto record = [&](std::optional<UserCredential> c, std::exception_ptr e) {
    if (c) answers.push_back("ok");
    if (e) answers.push_back(failureCode([&] { std::rethrow_exception(e); }));
  };
  // Three requests run at once. Their answers arrive in no fixed order, so they are sorted before
  // comparing.
  auth->signInWithEmailAndPasswordAsync(kOwner, "yanlis-1", nullptr, record);
  auth->signInWithEmailAndPasswordAsync("yok@shop.com", "yanlis-1", nullptr, record);
  auth->signInWithEmailAndPasswordAsync("gecersiz", "x", nullptr, record);
  EXPECT_TRUE(answers.empty()) << "never inside the call";
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return answers.size() == 3; }));
  std::sort(answers.begin(), answers.end());
  EXPECT_EQ(answers, (std::vector<QString>{AuthErrorCode::InvalidCredential, AuthErrorCode::InvalidCredential,
                                           AuthErrorCode::InvalidEmail}));

  int heard = 0;
  {
    auto caller = std::make_unique<QObject>();
    // The caller is destroyed before the work finishes. The sign-in still takes effect, but its
    // callback is never called.
    auth->signInWithEmailAndPasswordAsync(kOwner, kOwnerPassword, caller.get(),
                                          [&](std::optional<UserCredential>, std::exception_ptr) { ++heard; });
  }
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return auth->currentUser().has_value(); }))
      << "the sign-in completes without its caller";
  auth->signOut();
  auth->signInWithEmailAndPasswordAsync(kOwner, kOwnerPassword, nullptr,
                                        [&](std::optional<UserCredential>, std::exception_ptr) { ++heard; });
  // The service's password workers finish before it goes; what they posted is then delivered.
  auth.reset();
  zentrova::testing::drainEvents();
  EXPECT_EQ(heard, 0);
}

}  // namespace
}  // namespace zentrova::auth
