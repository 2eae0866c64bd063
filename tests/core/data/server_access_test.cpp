// Who may read and write what on the shop's server, decided by the server itself: owners,
// staff with each permission, a suspended and a removed member, and the owner of another
// business, each on a device of their own writing straight through the store.
#include <libpq-fe.h>

#include <QStringList>
#include <map>

#include "core/data/settings/whatsapp_template_repository.h"
#include "platform/docstore/codec.h"
#include "server_accounts_fixture.h"

using namespace zentrova;
using namespace zentrova::testing;
using docstore::DatabaseException;
namespace ErrorCode = docstore::ErrorCode;
using docstore::MapValue;

namespace {

const QString kShop = QStringLiteral("111111");
const QString kOtherShop = QStringLiteral("222222");

// The documents the table is about, by short name.
const std::map<QString, QString>& targets() {
  static const std::map<QString, QString> paths = {
      {"C", "businesses/111111/customers/c1"},
      {"T", "businesses/111111/customers/c1/transactions/t1"},
      {"TR", "businesses/111111/customers/c1/trash/x1"},
      {"TP", "businesses/111111/customers/c1/transactions/t2"},
      {"TRP", "businesses/111111/customers/c1/trash/x2"},
      {"P", "businesses/111111/products/p1"},
      {"S", "businesses/111111/sales/s1"},
      {"Q", "businesses/111111/quotes/q1"},
      {"E", "businesses/111111/expenses/e1"},
      {"SB", "businesses/111111/settings/business"},
      {"SC", "businesses/111111/settings/counters"},
      {"N", "businesses/111111/notifications/n1"},
      {"B", "businesses/111111/bankAccounts/b1"},
      {"DIR", "businessDirectory/111111"},
      {"CAT", "barcodeCatalog/8690000000001"},
  };
  return paths;
}

// What each actor may do: "name:ops" with r(ead), w(rite), d(elete); anything not listed is
// refused. Every staff member may read the business settings and counters and write
// notifications; the directory and the barcode catalogue are shared. T and TR are debts, TP
// and TRP payments: a payment is taken only with "payments".
const QString kCommon = QStringLiteral("SB:r SC:r N:rw B:r DIR:r CAT:rw");
struct Row {
  QString actor;
  QString allowed;
};
const std::vector<Row>& accessTable() {
  static const std::vector<Row> rows = {
      {"owner", "C:rwd T:rwd TR:rwd TP:rwd TRP:rwd P:rwd S:rwd Q:rwd E:rwd SB:rwd SC:rwd N:rwd B:rwd DIR:rw CAT:rw"},
      {"otherOwner", "DIR:r CAT:rw"},
      {"customers", kCommon + " C:rw T:rwd TR:rw TP:r TRP:r SC:rw P:r"},
      {"debts", kCommon + " C:rw T:rwd TR:rw TP:r TRP:r SC:rw P:rw"},
      {"payments", kCommon + " C:rw T:r TR:r TP:rwd TRP:rw SC:rw"},
      {"sales", kCommon + " S:rw P:rw C:r SC:rw"},
      {"products", kCommon + " P:rw SC:rw"},
      {"stock", kCommon + " P:rw"},
      {"quotes", kCommon + " Q:rw C:r P:rw S:rw SC:rw"},
      {"reports", kCommon + " C:r T:r TP:r P:r S:r E:r Q:r"},
      {"dashboard", kCommon + " C:r T:r TP:r P:r S:r E:r Q:r"},
      {"expenses", kCommon + " E:rw"},
      {"settings", kCommon},
      {"staff", kCommon},
      {"backup", kCommon},
      {"restore", kCommon},
      {"deleteData", kCommon},
  };
  return rows;
}

bool allowedBy(const QString& allowed, const QString& target, QChar op) {
  for (const auto& cell : allowed.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const auto parts = cell.split(QLatin1Char(':'));
    if (parts[0] == target && parts[1].contains(op)) return true;
  }
  return false;
}

class ServerAccessTest : public ServerAccountsFixture {
 protected:
  void seed(docstore::Database& db, const QString& target) {
    MapValue data{{"name", target}, {"uid", kShop}};
    if (target == QLatin1String("TP") || target == QLatin1String("TRP")) data.set(QStringLiteral("type"), "payment");
    db.doc(targets().at(target)).set(data);
  }

  // What the server holds, read afresh past every rule (as the store's administrator, on one
  // connection for the whole test): the document's contents, or nothing.
  std::optional<MapValue> onServer(const QString& path) {
    if (!admin_) admin_.reset(PQconnectdb(PostgresServer::shared().conninfo(database_).toUtf8().constData()));
    const QByteArray key = path.toUtf8();
    const char* values[] = {key.constData()};
    const int lengths[] = {static_cast<int>(key.size())};
    const int formats[] = {1};
    PGresult* r = PQexecParams(admin_.get(), "SELECT data FROM docs WHERE h = sha256($1::bytea) AND data IS NOT NULL", 1,
                               nullptr, values, lengths, formats, 1);
    std::optional<MapValue> data;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
      data = docstore::decodeDocument(PQgetvalue(r, 0, 0), static_cast<std::size_t>(PQgetlength(r, 0, 0)));
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(admin_.get());
    PQclear(r);
    return data;
  }
  struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
  };
  std::unique_ptr<PGconn, ConnDeleter> admin_;

  // Whether `actor` sees the document; whether its write reaches the server; whether its
  // deletion does. A refusal may be an error or a write the server silently never got: the
  // server is asked in every case.
  bool canRead(docstore::Database& db, const QString& path) {
    try {
      return db.doc(path).get().exists();
    } catch (const DatabaseException& e) {
      EXPECT_EQ(e.code(), ErrorCode::PermissionDenied) << e.what();
      return false;
    }
  }
  bool canWrite(docstore::Database& db, docstore::Database& ownerDb, const QString& path, const QString& mark) {
    try {
      db.doc(path).set(MapValue{{"mark", mark}}, docstore::SetOptions::Merge());
    } catch (const DatabaseException& e) {
      EXPECT_EQ(e.code(), ErrorCode::PermissionDenied) << e.what();
    }
    (void)ownerDb;
    const auto seen = onServer(path);
    return seen && seen->value(QStringLiteral("mark")).toString() == mark;
  }
  bool canDelete(docstore::Database& db, docstore::Database& ownerDb, const QString& path) {
    try {
      db.doc(path).remove();
    } catch (const DatabaseException& e) {
      EXPECT_EQ(e.code(), ErrorCode::PermissionDenied) << e.what();
    }
    (void)ownerDb;
    return !onServer(path);
  }
};

TEST_F(ServerAccessTest, EachRoleReadsAndWritesOnlyWhatItsPermissionsCover) {
  ServerDevice owner = device();
  ownerWithBusiness(owner, "sahip@dukkan.test", kShop);
  ServerDevice other = device();
  ownerWithBusiness(other, "komsu@dukkan.test", kOtherShop);
  for (const auto& [name, path] : targets()) seed(*owner.db, name);

  // One staff member per permission, each with only that one, on a device of their own.
  StaffRepository staff = staffRepository(owner);
  int phone = 5550000;
  for (const auto& row : accessTable()) {
    ServerDevice staffDevice;
    if (row.actor != "owner" && row.actor != "otherOwner") {
      const QString digits = QString::number(++phone);
      staff.addStaffAccount(kShop, row.actor, QString::fromLatin1(kPassword), only({row.actor}), digits);
      staffDevice = device();
      staffDevice.auth->signInWithEmailAndPassword(staffEmail(kShop, digits), QString::fromLatin1(kPassword));
    }
    docstore::Database& db = row.actor == "owner"        ? *owner.db
                             : row.actor == "otherOwner" ? *other.db
                                                         : *staffDevice.db;
    for (const auto& [name, path] : targets()) {
      SCOPED_TRACE((row.actor + " " + name).toStdString());
      EXPECT_EQ(canRead(db, path), allowedBy(row.allowed, name, 'r')) << "read";
      EXPECT_EQ(canWrite(db, *owner.db, path, row.actor), allowedBy(row.allowed, name, 'w')) << "write";
      if (name == "CAT" || name == "DIR") continue;  // shared: nobody deletes them from a device
      EXPECT_EQ(canDelete(db, *owner.db, path), allowedBy(row.allowed, name, 'd')) << "delete";
      if (!onServer(path)) seed(*owner.db, name);
    }
  }
}

TEST_F(ServerAccessTest, StaffCannotRaiseTheirOwnPermissionsOrTouchOtherMembers) {
  ServerDevice owner = device();
  const QString ownerUid = ownerWithBusiness(owner, "sahip@dukkan.test", kShop);
  StaffRepository staff = staffRepository(owner);
  const QString uid = staff.addStaffAccount(kShop, "Ayşe", QString::fromLatin1(kPassword), only({"sales"}), "5551111");
  const QString otherUid =
      staff.addStaffAccount(kShop, "Can", QString::fromLatin1(kPassword), only({"customers"}), "5552222");

  ServerDevice clerk = device();
  clerk.auth->signInWithEmailAndPassword(staffEmail(kShop, "5551111"), QString::fromLatin1(kPassword));
  StaffRepository clerkRepo(*clerk.db, *clerk.auth, QString::fromLatin1(kStaffDomain), clock_);
  ASSERT_TRUE(clerkRepo.fetchMembership(kShop, uid).has_value());
  EXPECT_NO_THROW(clerkRepo.touchLastLogin(kShop, uid));  // the sign-in stamp is theirs to write

  // Refused by the server, or not even found: their write must not happen.
  const auto refused = [](const std::function<void()>& write) {
    try {
      write();
    } catch (const DatabaseException& e) {
      return e.code() == ErrorCode::PermissionDenied || e.code() == ErrorCode::NotFound;
    }
    return false;
  };
  EXPECT_TRUE(refused([&] { clerkRepo.updateStaffRole(kShop, ownerPermissions(), uid); }));
  EXPECT_TRUE(refused([&] { clerkRepo.setStaffStatus(false, kShop, otherUid); }));
  EXPECT_TRUE(staff.fetchMembership(kShop, otherUid).has_value());
  EXPECT_FALSE(clerkRepo.fetchMembership(kShop, otherUid).has_value());  // others' documents are not theirs to read
  EXPECT_FALSE(clerk.db->doc("businesses/" + kShop + "/members/" + ownerUid).get().exists());
  // Still only sales: the customers stay out of reach.
  EXPECT_TRUE(refused([&] { clerk.db->doc("businesses/" + kShop + "/customers/x").set(MapValue{{"name", "X"}}); }));
  // Opening a staff account of the business is the owner's.
  EXPECT_THROW(clerk.auth->instance("tmp").createUserWithEmailAndPassword(staffEmail(kShop, "5553333"),
                                                                          QString::fromLatin1(kPassword)),
               auth::AuthException);
  // A business cannot be taken over by writing its root document.
  EXPECT_TRUE(refused([&] { clerk.db->doc("businesses/" + kShop).set(MapValue{{"ownerUid", uid}}); }));
}

// The keys the rules look up follow the owner's changes at once, on the member's open
// connection: a permission given opens its branch for the next write, one taken closes it.
TEST_F(ServerAccessTest, PermissionsTheOwnerChangesHoldFromTheMembersNextWrite) {
  ServerDevice owner = device();
  ownerWithBusiness(owner, "sahip@dukkan.test", kShop);
  StaffRepository staff = staffRepository(owner);
  const QString uid = staff.addStaffAccount(kShop, "Ayşe", QString::fromLatin1(kPassword), only({"sales"}), "5551111");
  ServerDevice clerk = device();
  clerk.auth->signInWithEmailAndPassword(staffEmail(kShop, "5551111"), QString::fromLatin1(kPassword));
  const auto writes = [&](const QString& id) {
    try {
      clerk.db->doc("businesses/" + kShop + "/customers/" + id).set(MapValue{{"name", id}});
      return true;
    } catch (const DatabaseException& e) {
      EXPECT_EQ(e.code(), ErrorCode::PermissionDenied) << e.what();
      return false;
    }
  };
  struct Step {
    QStringList permissions;
    bool customers;
  };
  const std::vector<Step> steps = {{{"sales"}, false}, {{"sales", "customers"}, true}, {{"sales"}, false},
                                   {{"debts"}, true}};
  int n = 0;
  for (const Step& step : steps) {
    staff.updateStaffRole(kShop, only(step.permissions), uid);
    EXPECT_EQ(writes(QStringLiteral("c%1").arg(++n)), step.customers) << n;
  }
}

TEST_F(ServerAccessTest, SuspendedAndRemovedMembersCannotConnectAndTheirSessionEnds) {
  ServerDevice owner = device();
  ownerWithBusiness(owner, "sahip@dukkan.test", kShop);
  owner.db->doc("businesses/" + kShop + "/customers/c1").set(MapValue{{"name", "Ali"}});
  StaffRepository staff = staffRepository(owner);
  const QString suspendedUid =
      staff.addStaffAccount(kShop, "Ayşe", QString::fromLatin1(kPassword), only({"customers"}), "5551111");
  const QString removedUid =
      staff.addStaffAccount(kShop, "Can", QString::fromLatin1(kPassword), only({"customers"}), "5552222");

  ServerDevice suspended = device();
  suspended.auth->signInWithEmailAndPassword(staffEmail(kShop, "5551111"), QString::fromLatin1(kPassword));
  ServerDevice removed = device();
  removed.auth->signInWithEmailAndPassword(staffEmail(kShop, "5552222"), QString::fromLatin1(kPassword));
  ASSERT_TRUE(suspended.db->doc("businesses/" + kShop + "/customers/c1").get().exists());
  ASSERT_TRUE(suspended.auth->checkSession());
  // The screens' check asks on a worker and answers on a later turn.
  auto checkLater = [](auth::AuthService& service) {
    std::optional<bool> stands;
    service.checkSessionAsync(nullptr, [&](bool s) { stands = s; });
    EXPECT_FALSE(stands.has_value()) << "never inside the call";
    EXPECT_TRUE(waitUntil([&] { return stands.has_value(); }));
    return stands.value_or(true);
  };
  ASSERT_TRUE(checkLater(*removed.auth));

  staff.setStaffStatus(false, kShop, suspendedUid);
  staff.revokeStaffAccess(kShop, removedUid);

  for (ServerDevice* d : {&suspended, &removed}) {
    // The server ended their connections and refuses new ones: nothing reads or writes.
    EXPECT_THROW(d->db->doc("businesses/" + kShop + "/customers/c2").set(MapValue{{"name", "X"}}), DatabaseException);
    EXPECT_FALSE(d == &removed ? checkLater(*d->auth) : d->auth->checkSession());
    EXPECT_FALSE(d->auth->currentUser().has_value());
  }
  EXPECT_FALSE(owner.db->doc("businesses/" + kShop + "/customers/c2").get().exists());

  // Signing in again: the suspended member's password is right but the account is closed;
  // the removed member's account is disabled.
  for (const QString& phone : {QStringLiteral("5551111"), QStringLiteral("5552222")}) {
    try {
      device().auth->signInWithEmailAndPassword(staffEmail(kShop, phone), QString::fromLatin1(kPassword));
      ADD_FAILURE() << "signed in while closed";
    } catch (const auth::AuthException& e) {
      EXPECT_EQ(e.code(), auth::AuthErrorCode::UserDisabled);
    }
  }
  // Nor can the role be used by any other program.
  docstore::ServerOptions direct = deviceOptions();
  PGconn* conn = docstore::connectToServer(direct, {suspendedUid, kPassword});
  EXPECT_NE(PQstatus(conn), CONNECTION_OK);
  PQfinish(conn);

  // Active again: the member signs in as before. A removed member comes back only through
  // the owner, with a new password.
  staff.setStaffStatus(true, kShop, suspendedUid);
  EXPECT_NO_THROW(device().auth->signInWithEmailAndPassword(staffEmail(kShop, "5551111"), QString::fromLatin1(kPassword)));
  staff.reinstateStaffAccount(kShop, "Can", "yeni-parola", only({"customers"}), "5552222");
  ServerDevice back = device();
  back.auth->signInWithEmailAndPassword(staffEmail(kShop, "5552222"), "yeni-parola");
  EXPECT_TRUE(back.db->doc("businesses/" + kShop + "/customers/c1").get().exists());
}

TEST_F(ServerAccessTest, FiveFailedSignInsLockTheAddressOnTheServerForFifteenMinutes) {
  ServerDevice owner = device();
  const QString uid = ownerWithBusiness(owner, "sahip@dukkan.test", kShop);
  owner.auth->signOut();

  ServerDevice attacker = device();
  for (int i = 0; i < 5; ++i) {
    try {
      attacker.auth->signInWithEmailAndPassword("sahip@dukkan.test", "yanlis-parola");
      ADD_FAILURE();
    } catch (const auth::AuthException& e) {
      EXPECT_EQ(e.code(), auth::AuthErrorCode::InvalidCredential);
    }
  }
  // Locked for every device at that network address, right password or not.
  for (ServerDevice* d : {&attacker, &owner}) {
    try {
      d->auth->signInWithEmailAndPassword("sahip@dukkan.test", QString::fromLatin1(kPassword));
      ADD_FAILURE() << "signed in while locked";
    } catch (const auth::AuthException& e) {
      EXPECT_EQ(e.code(), auth::AuthErrorCode::TooManyRequests);
    }
  }
  // The lock is on signing in from here, never on the login itself: a device already signed
  // in stays connected, and nobody can close someone else's login by failing on purpose.
  PGconn* conn = docstore::connectToServer(deviceOptions(), {uid, kPassword});
  EXPECT_EQ(PQstatus(conn), CONNECTION_OK);
  PQfinish(conn);
  // An unknown address is counted (and locked) the same way, so accounts cannot be probed.
  for (int i = 0; i < 5; ++i) EXPECT_THROW(attacker.auth->signInWithEmailAndPassword("yok@dukkan.test", "x-123456"), auth::AuthException);
  try {
    attacker.auth->signInWithEmailAndPassword("yok@dukkan.test", "x-123456");
  } catch (const auth::AuthException& e) {
    EXPECT_EQ(e.code(), auth::AuthErrorCode::TooManyRequests);
  }

  // Fifteen minutes later (the server's clock, moved here by ageing the lock) it opens again,
  // and a success clears the count.
  PostgresServer::shared().execute(database_, "UPDATE zentrova_sign_in_lock SET until = now() - interval '1 second'");
  EXPECT_NO_THROW(owner.auth->signInWithEmailAndPassword("sahip@dukkan.test", QString::fromLatin1(kPassword)));
  owner.auth->signOut();
  for (int i = 0; i < 4; ++i)
    EXPECT_THROW(attacker.auth->signInWithEmailAndPassword("sahip@dukkan.test", "yanlis"), auth::AuthException);
  EXPECT_NO_THROW(owner.auth->signInWithEmailAndPassword("sahip@dukkan.test", QString::fromLatin1(kPassword)));
}

TEST_F(ServerAccessTest, TheChangeFeedCarriesOnlyWhatTheDeviceMayRead) {
  ServerDevice owner = device();
  ownerWithBusiness(owner, "sahip@dukkan.test", kShop);
  ServerDevice other = device();
  ownerWithBusiness(other, "komsu@dukkan.test", kOtherShop);
  StaffRepository staff = staffRepository(owner);
  staff.addStaffAccount(kShop, "Ayşe", QString::fromLatin1(kPassword), only({"customers"}), "5551111");
  ServerDevice clerk = device();
  clerk.auth->signInWithEmailAndPassword(staffEmail(kShop, "5551111"), QString::fromLatin1(kPassword));

  std::vector<QString> seen;
  auto customers = clerk.db->collection("businesses/" + kShop + "/customers");
  auto registration = customers.addSnapshotListener([&](const docstore::QuerySnapshot& s) {
    seen.clear();
    for (const auto& d : s) seen.push_back(d.id());
  });
  std::vector<QString> otherSeen;
  auto otherRegistration = clerk.db->collection("businesses/" + kOtherShop + "/customers")
                               .addSnapshotListener([&](const docstore::QuerySnapshot& s) {
                                 otherSeen.clear();
                                 for (const auto& d : s) otherSeen.push_back(d.id());
                               });
  drainEvents();

  owner.db->doc("businesses/" + kShop + "/customers/c1").set(MapValue{{"name", "Ali"}});
  owner.db->doc("businesses/" + kShop + "/expenses/e1").set(MapValue{{"amount", 5}});
  other.db->doc("businesses/" + kOtherShop + "/customers/k1").set(MapValue{{"name", "Veli"}});
  EXPECT_TRUE(waitUntil([&] { return seen == std::vector<QString>{"c1"}; }));
  drainEvents();
  EXPECT_TRUE(otherSeen.empty());
  EXPECT_TRUE(clerk.db->collection("businesses/" + kShop + "/expenses").get().empty());
  // The clerk's own write, the counters and its notification, as the customer sheet makes them.
  EXPECT_NO_THROW(clerk.db->runTransaction([&](docstore::Transaction& tx) {
    const auto counters = clerk.db->doc("businesses/" + kShop + "/settings/counters");
    const auto snap = tx.get(counters);
    tx.set(counters, MapValue{{"customer", 1}}, docstore::SetOptions::Merge());
    tx.set(clerk.db->doc("businesses/" + kShop + "/customers/c2"), MapValue{{"name", "Can"}});
    tx.set(clerk.db->doc("businesses/" + kShop + "/notifications/n1"), MapValue{{"title", "Yeni"}});
    (void)snap;
  }));
  EXPECT_TRUE(owner.db->doc("businesses/" + kShop + "/customers/c2").get().exists());
}

}  // namespace

namespace {

TEST_F(ServerAccessTest, AStaffDevicesCommitsPruneOldDeletionsUnderTheRules) {
  ServerDevice owner = device();
  ownerWithBusiness(owner, "sahip@dukkan.test", kShop);
  staffRepository(owner).addStaffAccount(kShop, "Ayşe", QString::fromLatin1(kPassword), only({"customers"}), "5551111");
  PostgresServer::shared().execute(
      database_, QStringLiteral("INSERT INTO docstore_meta VALUES ('keep_deletions', '1'), ('prune_every', '1')"));
  docstore::ServerOptions o = deviceOptions();
  auto db = docstore::Database::openServer(o, clock_);
  auth::ServerAuthService auth(o, [&](const QString& user, const QByteArray& password) {
    db->switchServerLogin(user, password);
  });
  auth.signInWithEmailAndPassword(staffEmail(kShop, "5551111"), QString::fromLatin1(kPassword));
  const QString entry = "businesses/" + kShop + "/customers/c1/transactions/t";
  for (int i = 0; i < 4; ++i) {
    EXPECT_NO_THROW(db->doc(entry + QString::number(i)).set(MapValue{{"amount", i}}));
    EXPECT_NO_THROW(db->doc(entry + QString::number(i)).remove());
  }
  EXPECT_NO_THROW(db->doc("businesses/" + kShop + "/customers/c1").set(MapValue{{"name", "Ali"}}));
  EXPECT_TRUE(onServer("businesses/" + kShop + "/customers/c1").has_value());
}

}  // namespace

// On the shop's server the owner's making of the business gives it its message templates (a
// staff member may not write them, only read them), so a staff member's first reminder finds one.
TEST_F(ServerAccessTest, TheOwnersMakingOfTheBusinessGivesItsMessageTemplates) {
  ServerDevice owner = device();
  ownerWithBusiness(owner, "sahip@dukkan.test", kShop);
  onServer("businesses/111111");  // the administrator's connection
  PGresult* r = PQexec(admin_.get(),
                       "SELECT count(*) FROM docs WHERE parent = convert_to('businesses/111111/whatsappTemplates', "
                       "'UTF8') AND data IS NOT NULL");
  ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(admin_.get());
  EXPECT_STREQ(PQgetvalue(r, 0, 0), "6");
  PQclear(r);

  StaffRepository staff = staffRepository(owner);
  staff.addStaffAccount(kShop, "Kasiyer", QString::fromLatin1(kPassword), only({"customers"}), "5551111");
  ServerDevice clerk = device();
  clerk.auth->signInWithEmailAndPassword(staffEmail(kShop, "5551111"), QString::fromLatin1(kPassword));
  const std::optional<WhatsappTemplate> reminder = WhatsappTemplateRepository(*clerk.db, kShop).fetchEffectiveTemplate();
  ASSERT_TRUE(reminder.has_value());
  EXPECT_EQ(reminder->name, "Tahsilat Hatırlatma");
  EXPECT_FALSE(WhatsappTemplateRepository(*clerk.db, kShop).seedDefaultsIfEmpty()) << "given already: nothing to write";
}
