/*
 * Tests StaffRepository against the fixture's database, auth service and clock, using the staff
 * domain "staff.test". It covers permission presets, reading membership documents, the staff list,
 * creating staff sign-in accounts, updating members, revoking access and reinstating removed
 * members. Staff sign in with the synthetic address built from the business id and the normalized
 * phone. Those sign-ins run on a separate "device" auth instance, which lets each test check that
 * the owner stays signed in on the default one. Two helpers turn thrown errors into codes so the
 * expectations can compare them.
 */
#include "core/data/staff_repository.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>

#include "core/business_fixture.h"
#include "core/data/record_error.h"

using namespace zentrova;
using namespace zentrova::docstore;
using zentrova::testing::BusinessFixture;
using zentrova::testing::waitUntil;

namespace {

class StaffRepositoryTest : public BusinessFixture {
 protected:
  // "staff.test" is the staff domain, so synthetic addresses in these tests end in "@staff.test".
  StaffRepository repo{app->database(), app->authService(), "staff.test", clock};

  DocumentReference member(const QString& uid, const QString& business = "123456") {
    return db().doc(QStringLiteral("businesses/%1/members/%2").arg(business, uid));
  }
  // Runs f and returns the AuthException code, or an empty string if f does not throw; other
  // exceptions pass through.
  QString authFailure(const std::function<void()>& f) {
    try {
      f();
    } catch (const auth::AuthException& e) {
      return e.code();
    }
    return {};
  }
  // Same as authFailure, for DatabaseException.
  QString dbFailure(const std::function<void()>& f) {
    try {
      f();
    } catch (const DatabaseException& e) {
      return e.code();
    }
    return {};
  }
};

// There are fifteen permission keys, and the full preset maps all of them with four set true.
// Matching looks only at those fifteen and treats an absent key as false. So a foreign key changes
// nothing, an extra true key among the fifteen gives custom, and an all-false map matches no
// preset.
TEST(StaffPermissionsTest, PresetsGrantTheirKeysAndMapsMatchOnlyOnTheFifteenKeys) {
  EXPECT_EQ(staffPermissionKeys().size(), 15);
  const PermissionMap full = StaffRolePresetX::permissions(StaffRolePreset::full);
  EXPECT_EQ(full.size(), 15);
  EXPECT_EQ(full.keys(true), (QList<QString>{"customers", "products", "sales", "stock"}));
  EXPECT_EQ(StaffRolePresetX::label(StaffRolePreset::salesOnly), "Satışçı");
  EXPECT_EQ(StaffRolePresetX::storageName(StaffRolePreset::customersOnly), "customersOnly");

  PermissionMap fullPlusDashboard = full;
  fullPlusDashboard["dashboard"] = true;
  PermissionMap fullPlusForeignKey = full;
  fullPlusForeignKey["somethingElse"] = true;
  const struct {
    const char* what;
    PermissionMap map;
    StaffRolePreset expected;
  } cases[] = {
      {"full", full, StaffRolePreset::full},
      {"full and dashboard", fullPlusDashboard, StaffRolePreset::custom},
      {"full and a key outside the list", fullPlusForeignKey, StaffRolePreset::full},
      {"sales only", StaffRolePresetX::permissions(StaffRolePreset::salesOnly), StaffRolePreset::salesOnly},
      {"customers alone, others absent", {{"customers", true}}, StaffRolePreset::customersOnly},
      {"empty", {}, StaffRolePreset::custom},
      {"all false", StaffRolePresetX::permissions(StaffRolePreset::custom), StaffRolePreset::custom},
  };
  for (const auto& c : cases) EXPECT_EQ(StaffRolePresetX::matchFromPermissions(c.map), c.expected) << c.what;
}

// Reads permissions strictly: only a boolean true counts, so the string "true" and the number 1
// read as false. An unknown key set to true is kept.
TEST_F(StaffRepositoryTest, MembershipsReadStatusAndPermissionsStrictly) {
  member("noStatus")
      .set({{"name", "Ali"},
            {"phone", "5551112233"},
            {"permissions", MapValue{{"sales", true}, {"customers", "true"}, {"debts", 1}, {"x", true}}}});
  member("inactive").set({{"status", "inactive"}, {"name", "Veli"}});
  member("paused").set({{"status", "paused"}});
  member("bare").set({{"role", "staff"}});

  const auto m = repo.fetchMembership("123456", "noStatus");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->businessId, "123456");
  EXPECT_EQ(m->name, "Ali");
  EXPECT_EQ(m->phone, "5551112233");
  EXPECT_EQ(m->permissions, (PermissionMap{{"sales", true}, {"customers", false}, {"debts", false}, {"x", true}}));
  // Status "inactive", status "paused" and a missing document all give no membership; a missing
  // status counts as active.
  for (const QString uid : {"inactive", "paused", "missing"}) EXPECT_FALSE(repo.fetchMembership("123456", uid));
  // A document holding only a role still yields a membership, with an empty name and no
  // permissions.
  const auto bare = repo.fetchMembership("123456", "bare");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->name, "");
  EXPECT_TRUE(bare->permissions.isEmpty());

  // The live membership starts equal to the fetched one and turns into an empty optional once the
  // status becomes inactive.
  const auto live = repo.watchMembership("123456", "noStatus");
  ASSERT_TRUE(waitUntil([&] { return live->get().hasData(); }));
  EXPECT_EQ(live->get().value(), m);
  member("noStatus").update({{"status", "inactive"}});
  ASSERT_TRUE(waitUntil([&] { return live->get().hasData() && !live->get().value(); }));
}

// Only documents with role "staff" are listed, so the owner and the role-less document are left
// out.
TEST_F(StaffRepositoryTest, TheListLeavesOutTheOwnerAndRolelessDocumentsNewestFirst) {
  member("owner").set({{"role", "owner"}, {"joinedAt", Timestamp{100000000}}});
  member("noRole").set({{"name", "?"}, {"joinedAt", Timestamp{200000000}}});
  member("old").set({{"role", "staff"},
                     {"name", "Eski"},
                     {"joinedAt", Timestamp{300000000}},
                     {"permissions", MapValue{{"customers", true}}},
                     {"rolePreset", "full"}});
  member("paused").set({{"role", "staff"},
                        {"status", "inactive"},
                        {"joinedAt", Timestamp{400000000}},
                        {"lastLoginAt", Timestamp{450000000}}});
  member("pending").set({{"role", "staff"}, {"name", "Yeni"}});  // joinedAt not known yet

  const auto list = repo.watchStaffAccessList("123456");
  ASSERT_TRUE(waitUntil([&] { return list->get().hasData(); }));
  const auto& rows = list->get().value();
  ASSERT_EQ(rows.size(), 3u);
  // A member without joinedAt reads it as the clock's now, the newest time here, so it comes
  // first; the rest follow in joinedAt order, newest first.
  EXPECT_EQ(rows[0].id, "pending");
  EXPECT_EQ(rows[0].joinedAt, clock->now());
  EXPECT_EQ(rows[1].id, "paused");
  EXPECT_FALSE(rows[1].isActive);
  EXPECT_EQ(rows[1].lastLoginAt, Timestamp{450000000}.toDateTime());
  EXPECT_EQ(rows[2].id, "old");
  EXPECT_TRUE(rows[2].isActive);
  EXPECT_FALSE(rows[2].lastLoginAt);
  // The stored "full" preset is ignored; matching its customers-only permissions gives
  // customersOnly.
  EXPECT_EQ(rows[2].rolePreset, StaffRolePreset::customersOnly) << "the preset follows the permissions";
}

TEST_F(StaffRepositoryTest, AddingAStaffAccountKeepsTheOwnerSignedInAndWritesBothDocuments) {
  const QString owner = signUp("sahip@example.com");
  seedOwnerBusiness("123456", owner);
  const PermissionMap perms = StaffRolePresetX::permissions(StaffRolePreset::salesOnly);
  // The typed phone normalizes to "05551112233", which is used both for the stored phone and in
  // the synthetic address.
  const QString uid = repo.addStaffAccount("123456", "Ayşe", "parola1", perms, "0 (555) 111-22-33");

  ASSERT_TRUE(auth().currentUser());
  EXPECT_EQ(auth().currentUser()->uid(), owner);
  // The temporary auth instance is named after the clock's microseconds; deleteInstance returning
  // false shows it no longer exists.
  const QString instance = QStringLiteral("staffCreation_%1").arg(clock->nowMicros());
  EXPECT_FALSE(auth().deleteInstance(instance)) << "the temporary instance is gone";

  const DocumentSnapshot doc = member(uid).get();
  EXPECT_EQ(doc.getString("role"), "staff");
  EXPECT_EQ(doc.getString("rolePreset"), "salesOnly");
  EXPECT_EQ(doc.getString("status"), "active");
  EXPECT_EQ(doc.getString("name"), "Ayşe");
  EXPECT_EQ(doc.getString("phone"), "05551112233");
  EXPECT_EQ(doc.getString("authMethod"), "syntheticEmail");
  EXPECT_EQ(doc.getMap("permissions").size(), 15u);
  // A second document under userBusinesses records the same membership from the user's side.
  EXPECT_EQ(db().doc(QStringLiteral("userBusinesses/%1/memberships/123456").arg(uid)).get().getString("role"), "staff");

  // The account signs in with the synthetic address (on another instance, so the owner stays).
  auth::AuthService& device = auth().instance("device");
  EXPECT_EQ(device.signInWithEmailAndPassword("123456_05551112233@staff.test", "parola1").user.uid(), uid);
  auth().deleteInstance("device");

  // The same phone again in this business is refused and writes nothing; in another it is fine.
  EXPECT_EQ(authFailure([&] { repo.addStaffAccount("123456", "Başka", "parola2", perms, "05551112233"); }),
            auth::AuthErrorCode::EmailAlreadyInUse);
  // The refused call added no member document.
  EXPECT_EQ(docIds("businesses/123456/members").size(), 2);
  // Another business id gives a different synthetic address, so the same phone creates a new
  // account there.
  EXPECT_NE(repo.addStaffAccount("654321", "Ayşe", "parola1", perms, "05551112233"), uid);
  EXPECT_EQ(authFailure([&] { repo.addStaffAccount("123456", "Kısa", "123", perms, "5550000000"); }),
            auth::AuthErrorCode::WeakPassword);
}

TEST_F(StaffRepositoryTest, AnAccountWhoseDocumentsCouldNotBeWrittenIsRemovedAgain) {
  const QString owner = signUp("sahip@example.com");
  // "12/34" is no valid document id: the batch fails after the account was created.
  EXPECT_EQ(dbFailure([&] { repo.addStaffAccount("12/34", "Ali", "parola1", {}, "5551112233"); }),
            ErrorCode::InvalidArgument);
  // The owner is still the current user after the failed creation.
  EXPECT_EQ(auth().currentUser()->uid(), owner);
  auth::AuthService& device = auth().instance("device");
  // The created account was deleted again: signing in fails with InvalidCredential, and the same
  // address can be created anew, which shows up as an empty code.
  EXPECT_EQ(authFailure([&] { device.signInWithEmailAndPassword("12/34_5551112233@staff.test", "parola1"); }),
            auth::AuthErrorCode::InvalidCredential);
  EXPECT_EQ(authFailure([&] { device.createUserWithEmailAndPassword("12/34_5551112233@staff.test", "parola1"); }),
            QString())
      << "the address is free again";
}

TEST_F(StaffRepositoryTest, RoleStatusAndLastLoginAreUpdatesOfAnExistingMember) {
  member("s1").set({{"role", "staff"},
                    {"name", "Ali"},
                    {"status", "active"},
                    {"permissions", MapValue{{"sales", true}}},
                    {"rolePreset", "custom"}});
  // Each update writes onto the existing member and keeps fields it does not name. updateStaffRole
  // stores the preset matched from the new permissions, and touchLastLogin stores the clock's now.
  repo.updateStaffRole("123456", StaffRolePresetX::permissions(StaffRolePreset::full), "s1");
  repo.setStaffStatus(false, "123456", "s1");
  repo.touchLastLogin("123456", "s1");
  const DocumentSnapshot doc = member("s1").get();
  EXPECT_EQ(doc.getString("rolePreset"), "full");
  EXPECT_EQ(doc.getMap("permissions").size(), 15u);
  EXPECT_EQ(doc.getString("status"), "inactive");
  EXPECT_EQ(doc.getString("name"), "Ali");
  EXPECT_EQ(doc.getTimestamp("lastLoginAt")->micros, clock->nowMicros());
  repo.setStaffStatus(true, "123456", "s1");
  EXPECT_EQ(member("s1").get().getString("status"), "active");

  // On a missing member, each update throws NotFound and no document is created.
  for (const auto& f : std::vector<std::function<void()>>{[&] { repo.updateStaffRole("123456", {}, "gone"); },
                                                          [&] { repo.setStaffStatus(true, "123456", "gone"); },
                                                          [&] { repo.touchLastLogin("123456", "gone"); }})
    EXPECT_EQ(dbFailure(f), ErrorCode::NotFound);
  EXPECT_FALSE(member("gone").get().exists());
}

TEST_F(StaffRepositoryTest, RevokingIsTheOwnersAndDisablesTheAccount) {
  const QString owner = signUp("sahip@example.com");
  seedOwnerBusiness("123456", owner);
  const QString staffUid = repo.addStaffAccount("123456", "Ali", "parola1", {}, "5551112233");
  const QString membership = QStringLiteral("userBusinesses/%1/memberships/123456").arg(staffUid);

  // Signed in as somebody who does not own the business: refused, nothing changes.
  app->authRepository().signOut();
  signUp("baskasi@example.com");
  // A signed-in user who does not own the business is refused with PermissionDenied, and so is a
  // signed-out caller.
  EXPECT_EQ(dbFailure([&] { repo.revokeStaffAccess("123456", staffUid); }), ErrorCode::PermissionDenied);
  EXPECT_TRUE(member(staffUid).get().exists());
  app->authRepository().signOut();
  EXPECT_EQ(dbFailure([&] { repo.revokeStaffAccess("123456", staffUid); }), ErrorCode::PermissionDenied);

  app->authRepository().signInWithEmail("sahip@example.com", QString::fromLatin1(kPassword));
  // The owner's revocation deletes both membership documents and disables the account, so signing
  // in fails with UserDisabled rather than InvalidCredential.
  repo.revokeStaffAccess("123456", staffUid);
  EXPECT_FALSE(member(staffUid).get().exists());
  EXPECT_FALSE(db().doc(membership).get().exists());
  auth::AuthService& device = auth().instance("device");
  EXPECT_EQ(authFailure([&] { device.signInWithEmailAndPassword("123456_5551112233@staff.test", "parola1"); }),
            auth::AuthErrorCode::UserDisabled);
  EXPECT_EQ(auth().currentUser()->uid(), owner);
  // Revoking again (nothing left) is harmless.
  EXPECT_NO_THROW(repo.revokeStaffAccess("123456", staffUid));
}

// Each half of a removal can fail on its own: the documents' batch (nothing changes, the
// member still signs in) or the disabling after it (the member is gone, and the owner is told
// the account still opens).
TEST_F(StaffRepositoryTest, RevokingRemovesTheDocumentsFirstAndSaysWhenTheAccountStaysOpen) {
  const QString owner = signUp("sahip@example.com");
  seedOwnerBusiness("123456", owner);
  // The embedded store's file lives in the fixture's temporary directory.
  const QString file = QDir(dir.path()).filePath(Database::embeddedFileName());
  // A second connection to the same file adds and drops refusals while the store runs.
  auto sql = [&](const char* statement) {
    // Each statement opens its own handle and closes it straight away. ASSERT inside the lambda
    // only returns from the lambda.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, statement, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  };
  auth::AuthService& device = auth().instance("device");
  // Signs out after a successful sign-in, so each check starts on a signed-out device instance.
  auto staffCanSignIn = [&](const QString& email) {
    try {
      device.signInWithEmailAndPassword(email, "parola1");
      device.signOut();
      return true;
    } catch (const auth::AuthException&) {
      return false;
    }
  };

  const QString first = repo.addStaffAccount("123456", "Ali", "parola1", {}, "5551112233");
  // The trigger aborts any delete of a members row, so the revocation batch fails before the
  // account is touched.
  sql("CREATE TRIGGER refuse BEFORE DELETE ON docs WHEN OLD.coll_id = 'members' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  EXPECT_FALSE(dbFailure([&] { repo.revokeStaffAccess("123456", first); }).isEmpty());
  sql("DROP TRIGGER refuse;");
  EXPECT_TRUE(member(first).get().exists());
  EXPECT_TRUE(staffCanSignIn("123456_5551112233@staff.test")) << "a failed removal leaves the account usable";

  const QString second = repo.addStaffAccount("123456", "Veli", "parola1", {}, "5554443322");
  // This trigger only refuses updates to auth_users, so the documents' batch goes through and only
  // disabling the account fails.
  sql("CREATE TRIGGER refuse BEFORE UPDATE ON auth_users BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  QString message;
  try {
    repo.revokeStaffAccess("123456", second);
  } catch (const auth::AuthException& e) {
    message = e.message();
  }
  sql("DROP TRIGGER refuse;");
  // The repository reports this case as an AuthException whose message begins with this fixed
  // text.
  EXPECT_TRUE(message.startsWith("Personel işletmeden kaldırıldı, ancak giriş hesabı kapatılamadı: ")) << message.toStdString();
  EXPECT_FALSE(member(second).get().exists());
  EXPECT_FALSE(db().doc(QStringLiteral("userBusinesses/%1/memberships/123456").arg(second)).get().exists());
}

// reinstateStaffAccount looks up the account by its synthetic address. An account that is still
// enabled gives EmailAlreadyInUse; an address never created gives UserNotFound; a non-owner gets
// PermissionDenied.
TEST_F(StaffRepositoryTest, OnlyTheOwnerBringsBackARemovedMemberAndOnlyARemovedOne) {
  const QString owner = signUp("sahip@example.com");
  seedOwnerBusiness("123456", owner);
  const QString staffUid = repo.addStaffAccount("123456", "Ali", "parola1", {}, "5551112233");
  const PermissionMap sales{{"sales", true}};

  // An account still in use is not taken over.
  EXPECT_EQ(authFailure([&] { repo.reinstateStaffAccount("123456", "Veli", "yeni-parola", sales, "555 111 22 33"); }),
            auth::AuthErrorCode::EmailAlreadyInUse);
  // The spaced phone normalizes to the existing account's digits; the refused call left the
  // member's name unchanged.
  EXPECT_EQ(record::string(member(staffUid).get(), "name"), "Ali");
  // A number that never had an account has nothing to bring back.
  EXPECT_EQ(authFailure([&] { repo.reinstateStaffAccount("123456", "Veli", "yeni-parola", sales, "5559998877"); }),
            auth::AuthErrorCode::UserNotFound);

  repo.revokeStaffAccess("123456", staffUid);
  app->authRepository().signOut();
  signUp("baskasi@example.com");
  EXPECT_EQ(dbFailure([&] { repo.reinstateStaffAccount("123456", "Veli", "yeni-parola", sales, "5551112233"); }),
            ErrorCode::PermissionDenied);
  app->authRepository().signOut();
  app->authRepository().signInWithEmail("sahip@example.com", QString::fromLatin1(kPassword));

  // Reinstating returns the same uid, rewrites the member's name and permissions and recreates the
  // membership document. It also sets the new password, so the old one fails and the new one signs
  // in.
  EXPECT_EQ(repo.reinstateStaffAccount("123456", "Veli", "yeni-parola", sales, "5551112233"), staffUid);
  const auto membership = repo.fetchMembership("123456", staffUid);
  ASSERT_TRUE(membership);
  EXPECT_EQ(membership->name, "Veli");
  EXPECT_EQ(membership->permissions, sales);
  EXPECT_TRUE(db().doc(QStringLiteral("userBusinesses/%1/memberships/123456").arg(staffUid)).get().exists());
  auth::AuthService& device = auth().instance("device");
  EXPECT_EQ(authFailure([&] { device.signInWithEmailAndPassword("123456_5551112233@staff.test", "parola1"); }),
            auth::AuthErrorCode::InvalidCredential);
  EXPECT_EQ(device.signInWithEmailAndPassword("123456_5551112233@staff.test", "yeni-parola").user.uid(), staffUid);
  EXPECT_EQ(auth().currentUser()->uid(), owner);
}

}  // namespace
