/*
 * Tests how SessionContext turns the signed-in account into a business id, creates a business on
 * an owner's first sign-in, runs staff sign-in and sign-out, keeps the active staff profile in
 * preferences, and turns staff accounts away at the owner's sign-in. The fixture builds a fresh
 * SessionContext in each test through start(), so data can be seeded before the session first
 * reads it. The id generator draws from a fixed list. Most tests follow the same order: seed
 * accounts and documents, start, wait for the bootstrap to settle on the expected id, then act and
 * check.
 */
#include "core/application/session_context.h"

#include <gtest/gtest.h>

#include <QDir>

#include "core/business_fixture.h"
#include "core/data/business_scope.h"
#include "core/data/staff_credentials.h"

using namespace zentrova;
using namespace zentrova::docstore;
using zentrova::testing::BusinessFixture;
using zentrova::testing::drainEvents;
using zentrova::testing::drawSequence;
using zentrova::testing::TempDir;
using zentrova::testing::waitUntil;

namespace {

// Both a wrong password and an unknown phone are expected to get this same text, so the two cases
// look alike to the user.
const QString kNoSuchStaff = "Bu telefon numarası ve şifreyle kayıtlı bir personel bulunamadı";
// Expected when the sign-in account exists but its member document under the business has been
// removed.
const QString kMembershipUnreadable =
    "Personel bilgisi okunamadı. İnternet bağlantını kontrol edip tekrar dene; sorun devam ederse patronunla "
    "iletişime geç.";
// Expected when the member document has been set to inactive.
const QString kMemberPaused =
    "Bu personel hesabı pasife alınmış; giriş yapılamaz. Tekrar açılması için işletme sahibiyle iletişime geç.";

// The session stays null until start() is called, so each test can seed data before the bootstrap
// reads it.
class SessionContextTest : public BusinessFixture {
 protected:
  // drawSequence hands out the ids in order, one per business-id draw. With {"004517", "004518"},
  // the first owner created gets 004517 and the second gets 004518.
  void start(AppContext& ctx, QStringList ids = {"004517"}) {
    SessionContext::Options o;
    o.businessIdGenerator = drawSequence(std::move(ids));
    session = std::make_unique<SessionContext>(ctx, o);
  }
  // Same as above, over the fixture's own AppContext.
  void start(QStringList ids = {"004517"}) { start(*app, std::move(ids)); }

  // The account the live auth state reports is the service's current one.
  bool authSettled(AppContext& ctx) {
    // Requires both a value and equality with currentUser(), so an auth state still left over from
    // before a sign-in or sign-out does not count as settled.
    const auto& state = ctx.authStateChanges()->get();
    return state.hasData() && state.value() == ctx.authService().currentUser();
  }
  bool bootDone() { return !session->businessBootstrap()->get().isLoading(); }
  // Waits until the bootstrap has finished for the current account with this business id.
  void waitForBusiness(const std::optional<QString>& id) {
    // Waits for auth to settle as well, so a finished bootstrap for the previous account is not
    // taken as the result. Draining events and checking again shows the state holds after queued
    // work has run.
    ASSERT_TRUE(waitUntil([&] { return authSettled(*app) && bootDone() && session->businessUid()->get() == id; }))
        << "business id: " << session->businessUid()->get().value_or("(none)").toStdString();
    drainEvents();
    ASSERT_TRUE(bootDone());
    ASSERT_EQ(session->businessUid()->get(), id);
  }

  // Runs a staff sign-in to its outcome, checking the pending flag at both ends.
  StaffSignInOutcome signInStaff(const QString& phone, const QString& password, const QString& businessId = "123456") {
    std::optional<StaffSignInOutcome> outcome;
    // Starts as true, so if the callback never runs, the later EXPECT_FALSE fails.
    bool pendingWhenDone = true;
    session->activeStaffProfileController().signInWithCredentials(
        businessId, password, phone, [&](const StaffSignInOutcome& o) {
          outcome = o;
          // Read inside the callback, which shows the flag is lowered before the outcome is
          // delivered.
          pendingWhenDone = session->staffSignInPending()->get();
        });
    EXPECT_TRUE(session->staffSignInPending()->get()) << "raised before anything else happens";
    EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(pendingWhenDone);
    EXPECT_FALSE(session->staffSignInPending()->get());
    drainEvents();
    // On a timeout this returns a failure outcome instead of throwing from an empty optional.
    return outcome.value_or(StaffSignInOutcome::failure("(no outcome)"));
  }

  // An owner with business 123456 and a staff member "Ayşe" (sales only) at 555 111 22 33,
  // password "parola1"; nobody is signed in afterwards.
  QString seedStaff(AppContext& ctx) {
    // The owner's membership is written both ways: the member document in the business, and the
    // userBusinesses mapping for the account.
    const QString owner = ctx.authRepository().signUpWithEmail("sahip@example.com", kPassword).user.uid();
    ctx.database().doc("businesses/123456/members/" + owner).set({{"role", "owner"}});
    ctx.database().doc(QStringLiteral("userBusinesses/%1/memberships/123456").arg(owner)).set({{"role", "owner"}});
    StaffRepository repo(ctx.database(), ctx.authService(), "staff.test", clock);
    // The phone is stored with spaces here, but tests sign in as "5551112233" and "(555)
    // 111-22-33", so lookups depend on the number being normalised.
    const QString staff = repo.addStaffAccount("123456", "Ayşe", "parola1", {{"sales", true}}, "555 111 22 33");
    ctx.authRepository().signOut();
    return staff;
  }

  std::unique_ptr<SessionContext> session;
};

// A staff name goes in as the forms take names: one plain line within a name's length. A
// refused name leaves no sign-in account behind, so the phone number stays free.
TEST_F(SessionContextTest, AStaffNameIsBoundedBeforeTheAccountExists) {
  StaffRepository repo(app->database(), app->authService(), "staff.test", clock);
  // Turns a DatabaseException into "code: message" and returns "(no failure)" when the write
  // succeeds. Other exception types are not caught.
  const auto failure = [](const std::function<void()>& write) -> QString {
    try {
      write();
    } catch (const DatabaseException& e) {
      return e.code() + ": " + e.message();
    }
    return "(no failure)";
  };
  // 201 characters is one over the 200-character limit named in the message.
  EXPECT_EQ(failure([&] { repo.addStaffAccount("123456", QString(201, u'a'), "parola1", {}, "5551112233"); }),
            "invalid-argument: İsim en fazla 200 karakter olabilir");
  // A name made only of whitespace counts as missing.
  EXPECT_EQ(failure([&] { repo.addStaffAccount("123456", " \n ", "parola1", {}, "5551112233"); }),
            "invalid-argument: İsim gerekli");
  std::optional<std::exception_ptr> asyncError;
  // The async variant reports through an exception_ptr in its callback. Waiting on has_value
  // covers a callback that arrives on a later event.
  repo.addStaffAccountAsync("123456", QString(300, u'b'), "parola1", {}, "5551112233", nullptr,
                            [&](const std::optional<QString>&, std::exception_ptr e) { asyncError = e; });
  ASSERT_TRUE(waitUntil([&] { return asyncError.has_value(); }));
  // Rethrows the exception so the same "code: message" formatting can be compared.
  EXPECT_EQ(failure([&] { std::rethrow_exception(*asyncError); }),
            "invalid-argument: İsim en fazla 200 karakter olabilir");

  const QString uid = repo.addStaffAccount("123456", "  Ayşe\n\u202EYılmaz ", "parola1", {}, "5551112233");
  EXPECT_EQ(app->database().doc("businesses/123456/members/" + uid).get().data().find("name")->toString(),
            "Ayşe Yılmaz");
}

TEST_F(SessionContextTest, NobodySignedInEndsWithoutABusinessAndWritesAreRefused) {
  start();
  waitForBusiness(std::nullopt);
  EXPECT_TRUE(session->businessBootstrap()->get().hasData());
  // Without a signed-in account, the staff business id is an error rather than a loading state.
  EXPECT_EQ(session->staffBusinessId()->get().error(), "İşletme numarası için giriş yapılmış olması gerekir");
  // The staff list has no business to read, so it stays loading instead of turning empty.
  EXPECT_TRUE(session->staffAccessList()->get().isLoading());
  ASSERT_TRUE(waitUntil([&] { return session->defaultVatRate()->get().hasData(); }));
  // The VAT rate still resolves, to 20.0, with no business at all.
  EXPECT_EQ(session->defaultVatRate()->get().value(), 20.0);
  EXPECT_EQ(session->businessIdOrAnonymous(), "anonymous");
  // Once the id is "anonymous", a module write throws. The next line checks that nothing was
  // written under businesses.
  EXPECT_THROW(session->moduleVisibilityRepository().setModuleEnabled("satis", false), DatabaseException);
  EXPECT_TRUE(docIds("businesses").isEmpty());
}

TEST_F(SessionContextTest, AnOwnerWithAMembershipGetsThatBusinessAndItsLiveData) {
  const QString owner = signUp("sahip@example.com");
  seedOwnerBusiness("123456", owner);
  // An existing staff member, used to check that the access list reads this business's members.
  db().doc("businesses/123456/members/s1").set({{"role", "staff"}, {"name", "Ali"}, {"joinedAt", Timestamp{1}}});
  start();
  waitForBusiness(QString("123456"));
  // The directory still holds only the seeded id, so no second business was created for an owner
  // who already has one.
  EXPECT_EQ(docIds("businessDirectory"), QStringList{"123456"}) << "nothing created";
  EXPECT_EQ(session->staffBusinessId()->get().value(), "123456");

  ASSERT_TRUE(waitUntil([&] { return session->staffAccessList()->get().hasData(); }));
  ASSERT_EQ(session->staffAccessList()->get().value().size(), 1u);
  EXPECT_EQ(session->staffAccessList()->get().value()[0].name, "Ali");
  // Writes through the repository and waits for the disabledModules stream, which shows it is a
  // live view of the business.
  session->moduleVisibilityRepository().setModuleEnabled("gider", false);
  ASSERT_TRUE(waitUntil([&] {
    const auto& v = session->disabledModules()->get();
    return v.hasData() && v.value() == QSet<QString>{"gider"};
  }));

  // Signing out clears the id, and the business-scoped values follow.
  app->authRepository().signOut();
  waitForBusiness(std::nullopt);
  // After sign-out, disabledModules becomes an empty set with data, while the staff list goes back
  // to loading.
  ASSERT_TRUE(waitUntil([&] {
    const auto& v = session->disabledModules()->get();
    return v.hasData() && v.value().isEmpty();
  }));
  EXPECT_TRUE(session->staffAccessList()->get().isLoading());
}

TEST_F(SessionContextTest, TheFirstSignInCreatesTheBusinessFromTheSignUpNamesOrTheDefault) {
  // Two ids, one for each of the two owners signed up below.
  start({"004517", "004518"});
  waitForBusiness(std::nullopt);

  // Set before the sign-up so the business creation can use the names. Both are trimmed: "  Ayşe
  // Kaya " becomes "Ayşe Kaya" and " Kırtasiye  " becomes "Kırtasiye".
  session->pendingSignupInfo()->set(PendingSignupInfo::of("  Ayşe Kaya ", " Kırtasiye  "));
  const QString withNames = signUp("ayse@example.com");
  waitForBusiness(QString("004517"));
  // The business name is written in three places: the business document, its directory entry and
  // its settings.
  EXPECT_EQ(db().doc("businesses/004517").get().getString("name"), "Kırtasiye");
  EXPECT_EQ(db().doc("businessDirectory/004517").get().getString("businessName"), "Kırtasiye");
  EXPECT_EQ(db().doc("businesses/004517/settings/business").get().getString("businessName"), "Kırtasiye");
  EXPECT_EQ(db().doc("businesses/004517/members/" + withNames).get().getString("name"), "Ayşe Kaya");
  // Cleared once used, so the second owner below does not inherit these names.
  EXPECT_FALSE(session->pendingSignupInfo()->get());

  app->authRepository().signOut();
  waitForBusiness(std::nullopt);
  const QString withoutNames = signUp("mehmet@example.com");
  waitForBusiness(QString("004518"));
  // Without pending names, the business gets the default "İşletmem" and the member name is empty.
  EXPECT_EQ(db().doc("businesses/004518").get().getString("name"), "İşletmem");
  EXPECT_EQ(db().doc("businessDirectory/004518").get().getString("businessName"), "İşletmem");
  EXPECT_EQ(db().doc("businesses/004518/members/" + withoutNames).get().getString("name"), "");
}

TEST_F(SessionContextTest, AFailedCreationFailsTheBootstrapAndTheNextSignInTriesAgain) {
  // Both ids are already claimed in the directory by another owner, so every draw of them
  // collides.
  for (const QString id : {"100001", "100002"}) db().doc("businessDirectory/" + id).set({{"ownerUid", "x"}});
  // Eight colliding draws come before "200000", so the failed first creation and the later retry
  // use up colliding ids until "200000" comes up.
  start({"100001", "100002", "100001", "100002", "100001", "100002", "100001", "100002", "200000"});
  signUp("sahip@example.com");
  ASSERT_TRUE(waitUntil([&] { return session->businessBootstrap()->get().hasError(); }));
  EXPECT_EQ(session->businessBootstrap()->get().error(), "İşletme kimliği oluşturulamadı, tekrar dene.");
  EXPECT_EQ(session->businessUid()->get(), std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return session->staffBusinessId()->get().hasError(); }));
  EXPECT_EQ(session->staffBusinessId()->get().error(), "İşletme kimliği oluşturulamadı, tekrar dene.");
  // A failed creation leaves no business document behind.
  EXPECT_EQ(docIds("businesses").size(), 0);

  app->authRepository().signOut();
  waitForBusiness(std::nullopt);
  app->authRepository().signInWithEmail("sahip@example.com", kPassword);
  waitForBusiness(QString("200000"));
}

TEST_F(SessionContextTest, ASavedStaffProfileDecidesTheBusinessWhateverTheAccountOwns) {
  const QString owner = signUp("sahip@example.com");
  seedOwnerBusiness("123456", owner);
  db().doc("businesses/000777/members/s1").set({{"role", "staff"}, {"permissions", MapValue{{"sales", true}}}});
  // The saved profile points to business 000777, while the signed-in account owns 123456.
  const ActiveStaffProfile profile{"Ali", "555", "000777", "s1", {{"sales", true}}};
  ASSERT_TRUE(app->preferences().setString(ActiveStaffProfile::preferenceKey(), profile.toJson()));
  start();
  // The target id is not passed to waitForBusiness here; the wait covers only auth and the
  // bootstrap, and the id is checked afterwards.
  ASSERT_TRUE(waitUntil([&] { return authSettled(*app) && bootDone(); }));
  drainEvents();
  EXPECT_EQ(session->activeStaffProfile()->get(), profile);
  EXPECT_TRUE(session->staffProfileBootstrap()->get().hasData());
  EXPECT_EQ(session->businessUid()->get(), QString("000777"));
  // The profile's business is used as is; nothing is claimed in the directory for it.
  EXPECT_EQ(docIds("businessDirectory"), QStringList{"123456"});
}

TEST_F(SessionContextTest, StaffSignInOutcomesAndThePendingFlagOnEveryPath) {
  const QString staffUid = seedStaff(*app);
  StaffRepository repo(db(), auth(), "staff.test", clock);
  // Veli gets an account and is then set inactive.
  const QString inactive = repo.addStaffAccount("123456", "Veli", "parola1", {}, "5552222222");
  repo.setStaffStatus(false, "123456", inactive);
  // Can keeps the sign-in account but loses the member document.
  const QString removed = repo.addStaffAccount("123456", "Can", "parola1", {}, "5553333333");
  db().doc("businesses/123456/members/" + removed).remove();
  start();
  waitForBusiness(std::nullopt);
  // A staff sign-in, failed or not, is never taken for a staff account at the owner's sign-in.
  int ownerRefusals = 0;
  // Counts every emission, so any refusal at all would show up in the final check.
  auto refusalWatch = session->accountRefusal()->subscribe([&](const std::optional<QString>&) { ++ownerRefusals; });

  const struct {
    const char* what;
    QString phone;
    QString password;
    QString error;
  } refusals[] = {
      {"wrong password", "5551112233", "yanlis1", kNoSuchStaff},
      {"unknown phone", "5550000000", "parola1", kNoSuchStaff},
      {"inactive member", "5552222222", "parola1", kMemberPaused},
      {"no member document", "5553333333", "parola1", kMembershipUnreadable},
  };
  // Each refusal must leave no signed-in account, no profile and no saved preference.
  for (const auto& c : refusals) {
    const StaffSignInOutcome o = signInStaff(c.phone, c.password);
    EXPECT_EQ(o.error, c.error) << c.what;
    EXPECT_FALSE(o.path) << c.what;
    EXPECT_FALSE(auth().currentUser()) << c.what << ": nobody stays signed in";
    EXPECT_FALSE(session->activeStaffProfile()->get()) << c.what;
    EXPECT_FALSE(app->preferences().contains(ActiveStaffProfile::preferenceKey())) << c.what;
  }
  waitForBusiness(std::nullopt);

  // The formatted number matches the stored one, and the profile keeps the digits only
  // ("5551112233").
  const StaffSignInOutcome ok = signInStaff("(555) 111-22-33", "parola1");
  // The landing path follows from the permissions: sales gives "/staff-sales".
  EXPECT_EQ(ok.path, QString("/staff-sales"));
  EXPECT_FALSE(ok.error);
  const ActiveStaffProfile expected{"Ayşe", "5551112233", "123456", staffUid, {{"sales", true}}};
  EXPECT_EQ(session->activeStaffProfile()->get(), expected);
  EXPECT_EQ(ActiveStaffProfile::fromJson(app->preferences().getString(ActiveStaffProfile::preferenceKey())), expected);
  EXPECT_EQ(auth().currentUser()->uid(), staffUid);
  waitForBusiness(QString("123456"));
  // lastLoginAt is written after the outcome is delivered, so the test waits for it.
  ASSERT_TRUE(
      waitUntil([&] { return db().doc("businesses/123456/members/" + staffUid).get().contains("lastLoginAt"); }));
  // The staff account never became an owner of a business of its own.
  EXPECT_TRUE(docIds("businessDirectory").isEmpty());
  drainEvents();
  EXPECT_EQ(ownerRefusals, 0);
  // The staff account's membership mapping holds only the business it belongs to.
  EXPECT_EQ(docIds(QStringLiteral("userBusinesses/%1/memberships").arg(staffUid)), QStringList{"123456"});
}

TEST_F(SessionContextTest, AFailureToKeepTheProfileSignsTheAccountOutAgain) {
  // A folder where the preferences file should be: every preference write fails.
  TempDir other;
  ASSERT_TRUE(QDir(other.path()).mkdir("preferences.ini"));
  // A separate AppContext over the broken folder, so only this context's preference writes fail.
  AppContext ctx(optionsFor(other, clock));
  seedStaff(ctx);
  start(ctx);
  ASSERT_TRUE(waitUntil([&] { return authSettled(ctx) && bootDone(); }));

  const StaffSignInOutcome o = signInStaff("5551112233", "parola1");
  ASSERT_TRUE(o.error);
  // The profile-save failure surfaces as a generic sign-in error, and the account is signed out
  // again.
  EXPECT_TRUE(o.error->startsWith("Giriş yapılamadı: ")) << o.error->toStdString();
  EXPECT_FALSE(ctx.authService().currentUser());
  EXPECT_FALSE(session->activeStaffProfile()->get());
  // The session holds the local ctx, so it is released here while ctx still exists. Otherwise the
  // fixture member would outlive it.
  session.reset();
}

TEST_F(SessionContextTest, OnTheOwnersDeviceAWrongPasswordOrAPausedMemberKeepsTheOwnerAndASuccessSwitches) {
  const QString owner = signUp("sahip@example.com");
  seedOwnerBusiness("123456", owner);
  const QString staffUid = StaffRepository(db(), auth(), "staff.test", clock)
                               .addStaffAccount("123456", "Ayşe", "parola1", {{"customers", true}}, "5551112233");
  start();
  waitForBusiness(QString("123456"));

  // On the owner's device, a failed staff sign-in leaves the owner signed in and the business
  // unchanged.
  EXPECT_EQ(signInStaff("5551112233", "yanlis1").error, kNoSuchStaff);
  EXPECT_EQ(auth().currentUser()->uid(), owner);
  waitForBusiness(QString("123456"));

  // A paused member is told so, and the owner stays signed in.
  StaffRepository repo(db(), auth(), "staff.test", clock);
  repo.setStaffStatus(false, "123456", staffUid);
  EXPECT_EQ(signInStaff("5551112233", "parola1").error, kMemberPaused);
  EXPECT_EQ(auth().currentUser()->uid(), owner);
  EXPECT_FALSE(session->activeStaffProfile()->get());
  waitForBusiness(QString("123456"));
  repo.setStaffStatus(true, "123456", staffUid);

  // A customers-only permission gives the "/staff-customers" path, and the account switches to the
  // staff member.
  EXPECT_EQ(signInStaff("5551112233", "parola1").path, QString("/staff-customers"));
  EXPECT_EQ(auth().currentUser()->uid(), staffUid);
  waitForBusiness(QString("123456"));
  // Switching to staff claims no new business.
  EXPECT_EQ(docIds("businessDirectory"), QStringList{"123456"});
}

TEST_F(SessionContextTest, PermissionChangesFollowTheMemberDocument) {
  const QString staffUid = seedStaff(*app);
  start();
  ASSERT_TRUE(signInStaff("5551112233", "parola1").ok());

  const PermissionMap full = StaffRolePresetX::permissions(StaffRolePreset::full);
  // Changing the member document should reach both the live profile and the saved preference
  // without a new sign-in.
  db().doc("businesses/123456/members/" + staffUid).update({{"permissions", permissionMapValue(full)}});
  ASSERT_TRUE(waitUntil([&] {
    const auto& p = session->activeStaffProfile()->get();
    return p && p->permissions == full;
  }));
  EXPECT_EQ(
      ActiveStaffProfile::fromJson(app->preferences().getString(ActiveStaffProfile::preferenceKey()))->permissions,
      full);
  EXPECT_EQ(auth().currentUser()->uid(), staffUid);
}

TEST_F(SessionContextTest, ARemovedOrDeactivatedMemberIsSignedOutOnTheDevice) {
  const QString staffUid = seedStaff(*app);
  const QString memberPath = "businesses/123456/members/" + staffUid;
  start();
  waitForBusiness(std::nullopt);
  // Records every value the pending flag takes, so each transition can be checked.
  std::vector<bool> pendingSeen;
  const state::Subscription watch =
      session->staffSignOutPending()->subscribe([&](bool v) { pendingSeen.push_back(v); });

  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"deactivated",
       [&] {
         db().doc(memberPath).update({{"status", "inactive"}});
       }},
      {"removed", [&] { db().doc(memberPath).remove(); }},
  };
  for (const auto& c : cases) {
    // Restores an active member before each case, because the previous case deactivated or removed
    // it.
    db().doc(memberPath)
        .set({{"role", "staff"}, {"name", "Ayşe"}, {"status", "active"}, {"permissions", MapValue{{"sales", true}}}});
    ASSERT_TRUE(signInStaff("5551112233", "parola1").ok()) << c.what;
    drainEvents();
    // Cleared so that only the transitions caused by the change below are recorded.
    pendingSeen.clear();

    c.change();
    ASSERT_TRUE(waitUntil([&] {
      return !session->activeStaffProfile()->get() && !auth().currentUser() && !session->staffSignOutPending()->get();
    })) << c.what;
    // Exactly one raise and one lower per forced sign-out.
    EXPECT_EQ(pendingSeen, (std::vector<bool>{true, false})) << c.what;
    EXPECT_FALSE(app->preferences().contains(ActiveStaffProfile::preferenceKey())) << c.what;
    waitForBusiness(std::nullopt);
  }
}

TEST_F(SessionContextTest, TheStaffSignOutProtocol) {
  seedStaff(*app);
  start();
  ASSERT_TRUE(signInStaff("5551112233", "parola1").ok());
  waitForBusiness(QString("123456"));
  int ownerRefusals = 0;
  auto refusalWatch = session->accountRefusal()->subscribe([&](const std::optional<QString>&) { ++ownerRefusals; });

  // The outer optional marks that the callback ran; the inner one carries an error, which is empty
  // on success.
  std::optional<std::optional<QString>> result;
  session->activeStaffProfileController().staffSignOut([&](const std::optional<QString>& e) { result = e; });
  EXPECT_TRUE(session->staffSignOutPending()->get());
  ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
  EXPECT_FALSE(*result);
  EXPECT_FALSE(session->staffSignOutPending()->get());
  EXPECT_FALSE(session->activeStaffProfile()->get());
  EXPECT_FALSE(app->preferences().contains(ActiveStaffProfile::preferenceKey()));
  EXPECT_FALSE(auth().currentUser());
  waitForBusiness(std::nullopt);
  EXPECT_EQ(ownerRefusals, 0) << "a staff sign-out is no refused owner sign-in";
}

TEST_F(SessionContextTest, UpdatePermissionsWritesOnlyWhenTheMapsDiffer) {
  const QString raw =
      R"({ "name": "Ali", "businessId": "123456", "permissions": { "sales": true, "customers": false } })";
  ASSERT_TRUE(app->preferences().setString(ActiveStaffProfile::preferenceKey(), raw));
  start();
  auto& controller = session->activeStaffProfileController();
  const auto stored = [&] { return app->preferences().getString(ActiveStaffProfile::preferenceKey()); };

  // The same entries in another order count as equal. The saved string stays byte-for-byte
  // unchanged.
  EXPECT_FALSE(controller.updatePermissions({{"customers", false}, {"sales", true}}));
  EXPECT_EQ(stored(), raw) << "an equal map writes nothing";

  const PermissionMap oneMore{{"sales", true}, {"customers", false}, {"debts", false}};
  // Adding one key makes the maps differ, so the profile is rewritten and the other fields, such
  // as the name, are kept.
  EXPECT_TRUE(controller.updatePermissions(oneMore));
  EXPECT_NE(stored(), raw);
  EXPECT_EQ(ActiveStaffProfile::fromJson(stored())->permissions, oneMore);
  EXPECT_EQ(session->activeStaffProfile()->get()->name, "Ali");

  EXPECT_TRUE(controller.updatePermissions({{"sales", false}, {"customers", false}, {"debts", false}}));
  // Repeating the same map writes nothing the second time.
  EXPECT_FALSE(controller.updatePermissions({{"sales", false}, {"customers", false}, {"debts", false}}));

  // After signOut there is no profile, so updatePermissions returns false and nothing is saved.
  controller.signOut();
  EXPECT_FALSE(controller.updatePermissions({{"sales", true}})) << "no profile, nothing to update";
  EXPECT_FALSE(app->preferences().contains(ActiveStaffProfile::preferenceKey()));
}

TEST_F(SessionContextTest, AnUnreadableSavedProfileMakesAnOwnerDeviceAndStaysInPlace) {
  // Malformed JSON still counts as a finished bootstrap with no profile, and the stored string is
  // left untouched.
  ASSERT_TRUE(app->preferences().setString(ActiveStaffProfile::preferenceKey(), "{bozuk"));
  start();
  EXPECT_TRUE(session->staffProfileBootstrap()->get().hasData());
  EXPECT_FALSE(session->activeStaffProfile()->get());
  EXPECT_EQ(app->preferences().getString(ActiveStaffProfile::preferenceKey()), "{bozuk");
}

}  // namespace

namespace {

// However a staff account reaches the owner's sign-in, it is signed out with the pointer to
// the staff sign-in, and no business number is claimed for it.
TEST_F(SessionContextTest, AStaffAccountAtTheOwnersSignInIsSignedOutAndClaimsNothing) {
  const QString staffUid = seedStaff(*app);
  // The address the staff account signs in with, derived from the business id, the phone and the
  // "staff.test" domain.
  const QString staffEmail = staffEmailForBusinessAndPhone("123456", "555 111 22 33", "staff.test");
  // An account of another address that is a staff member somewhere.
  const QString memberUid = signUp("kasa@example.com");
  // Only a membership mapping marks this account as staff; it has no staff address.
  db().doc(QStringLiteral("userBusinesses/%1/memberships/123456").arg(memberUid)).set({{"role", "staff"}});
  app->authRepository().signOut();

  struct Case {
    const char* name;
    std::function<void()> signIn;
    bool profileUnreadable = false;
  };
  const std::vector<Case> cases = {
      {"the staff address typed into the owner's sign-in",
       [&] { app->authRepository().signInWithEmail(staffEmail, "parola1"); }},
      {"a resumed staff session whose saved profile is unreadable",
       [&] { app->authRepository().signInWithEmail(staffEmail, "parola1"); }, true},
      {"an account with a staff membership", [&] { app->authRepository().signInWithEmail("kasa@example.com", kPassword); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.profileUnreadable) {
      ASSERT_TRUE(app->preferences().setString(ActiveStaffProfile::preferenceKey(), "{bozuk"));
      c.signIn();  // signed in before the application starts: a resumed session
    }
    start();
    std::vector<QString> refusals;
    // Keeps only refusals that carry text.
    auto sub = session->accountRefusal()->subscribe([&](const std::optional<QString>& text) {
      if (text) refusals.push_back(*text);
    });
    if (!c.profileUnreadable) {
      waitForBusiness(std::nullopt);
      // Set so the test can show it is cleared without any business being created.
      session->pendingSignupInfo()->set(PendingSignupInfo::of("Ali", "Ali Market"));
      c.signIn();
    }

    ASSERT_TRUE(waitUntil([&] { return !refusals.empty() && !app->authService().currentUser(); }));
    // The refusal points the user to the staff sign-in screen by its quoted name.
    EXPECT_TRUE(refusals.front().contains("“Personel Girişi”"));
    waitForBusiness(std::nullopt);
    EXPECT_TRUE(docIds("businessDirectory").isEmpty()) << "no business number claimed";
    EXPECT_EQ(docIds("userBusinesses/" + staffUid + "/memberships"), QStringList{"123456"});
    EXPECT_EQ(session->pendingSignupInfo()->get(), std::nullopt);
    // Unsubscribe and release the session, so the next case starts a fresh one.
    sub.reset();
    session.reset();
    EXPECT_TRUE(app->preferences().remove(ActiveStaffProfile::preferenceKey()));
  }
}

TEST_F(SessionContextTest, AnOwnerAccountIsNotMistakenForStaff) {
  start();
  // "eskistaff.test" only ends with the staff domain's letters; it is not that domain, so the
  // account is treated as an owner and gets 004517.
  signUp("sahip@eskistaff.test");  // the staff domain only as the end of another name
  waitForBusiness("004517");
  EXPECT_TRUE(app->authService().currentUser());
}

}  // namespace
