/*
 * Tests the customer repository against the embedded document store set up by the ledger fixture.
 * The areas covered are account codes drawn from a shared counter document, refusal of damaged
 * counters, numbering when two writers race, the defaults written on add, partial edits, trash and
 * restore seen through live watches, and purging of old trash. Each test acts through repo's
 * public calls and then reads the raw documents back through db. That way it checks both what the
 * repository returns and exactly what it leaves in the store, including field types and fields
 * that must stay absent.
 */
#include <sqlite3.h>

#include <QDir>
#include <cmath>
#include <limits>

#include "core/data/record_error.h"

#include "ledger_fixture.h"

using namespace zentrova;
using namespace zentrova::docstore;

namespace {

class CustomerRepositoryTest : public zentrova::testing::LedgerFixture {
 protected:
  // The one settings document that holds every sequence, so customer numbering shares it with the
  // product and sale counters.
  DocumentReference counters() { return db->doc(business() + "/settings/counters"); }
  // Reads the stored accountCode straight from the document rather than through Customer, so tests
  // compare the literal string.
  QString codeOf(const QString& id) { return customerRef(id).get().getString("accountCode"); }
};

TEST_F(CustomerRepositoryTest, AccountCodesCountUpBesideTheOtherCounters) {
  // Seeding the other counters first proves the customer counter is added beside them; the first
  // code is 1 padded to five digits.
  counters().set({{"productSeq", 12}, {"saleSeq", 7}});
  const QString first = repo.addCustomer({.name = "Ali"});
  EXPECT_EQ(codeOf(first), "MST-00001");
  const DocumentSnapshot c = counters().get();
  // The counter must be written back as an integer, not a double, even though doubles are read.
  EXPECT_EQ(c.get("customerSeq")->type(), Value::Type::Integer);
  EXPECT_EQ(c.getInt("customerSeq"), 1);
  EXPECT_EQ(c.getInt("productSeq"), 12);
  EXPECT_EQ(c.getInt("saleSeq"), 7);
  EXPECT_EQ(codeOf(repo.addCustomer({.name = "Veli"})), "MST-00002");

  // A stored 41.0 is read as 41, so the next issued number is 42.
  counters().update({{"customerSeq", 41.0}});  // a whole double is a number like any other
  EXPECT_EQ(codeOf(repo.addCustomer({.name = "Can"})), "MST-00042");
  // From 99999 the next number 100000 takes six digits: the five-digit padding is a minimum width,
  // not a cap, as formatAccountCode(123456) also shows.
  counters().update({{"customerSeq", 99999}});
  EXPECT_EQ(codeOf(repo.addCustomer({.name = "Ece"})), "MST-100000");
  EXPECT_EQ(formatAccountCode(123456), "MST-123456");
}

TEST_F(CustomerRepositoryTest, DamagedCounterFailsTheAddAndWritesNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::int64_t limit = record::kMaxCounterValue;
  // Each of these is refused: text, a fraction, negatives as integer and as whole double, NaN,
  // both infinities, the limit as a double, limit - 1 (whose successor would reach the limit), the
  // largest int64 and a boolean.
  const QList<Value> damaged{Value("seven"), Value(41.9),       Value(-1),   Value(-3.0),
                             Value(std::nan("")), Value(inf), Value(-inf), Value(double(limit)),
                             Value(limit - 1),    Value(std::numeric_limits<std::int64_t>::max()), Value(true)};
  for (const Value& v : damaged) {
    // set replaces the whole counter document, so each round starts from only the damaged value.
    counters().set({{"customerSeq", v}});
    const int before = int(db->collection(business() + "/customers").get().size());
    EXPECT_THROW(repo.addCustomer({.name = "Fatma"}), RecordFormatError) << v.debugString().toStdString();
    // Nothing is written on refusal: the customer count is unchanged.
    EXPECT_EQ(int(db->collection(business() + "/customers").get().size()), before);
    EXPECT_EQ(counters().get().get("customerSeq")->debugString(), v.debugString());  // left as it was
  }
  // limit - 2 is the highest start that works, issuing limit - 1, while a stored limit - 1 above
  // was refused.
  counters().set({{"customerSeq", limit - 2}});
  EXPECT_EQ(codeOf(repo.addCustomer({.name = "Son"})), "MST-" + QString::number(limit - 1));
}

// The hook runs before each commit attempt. On the first it writes customerSeq = 1 behind the
// transaction, merged so other counters stay. The expected MST-00002 shows the add moved past that
// number instead of reusing it.
TEST_F(CustomerRepositoryTest, ConcurrentAddsGetDifferentNumbers) {
  // Another device takes number 1 while our counter transaction is in flight.
  db->setBeforeTransactionCommitHook([&](int attempt) {
    if (attempt == 1) counters().set({{"customerSeq", 1}}, SetOptions::Merge());
  });
  const QString id = repo.addCustomer({.name = "Ali"});
  // Cleared so the hook does not touch later writes in the fixture.
  db->setBeforeTransactionCommitHook({});
  EXPECT_EQ(codeOf(id), "MST-00002");
}

TEST_F(CustomerRepositoryTest, FailedAddLeavesAGapInTheNumbers) {
  EXPECT_EQ(codeOf(repo.addCustomer({.name = "Ali"})), "MST-00001");
  // Path of the SQLite file behind the embedded store, which the helper edits directly.
  const QString file = QDir(dir.path()).filePath(Database::embeddedFileName());
  auto sql = [&](const char* statement) {
    db.reset();  // the store holds the file; let go while we change it
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, statement, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    // The repository was built from the old store object, so it is rebuilt against the reopened
    // one.
    db = Database::openEmbedded(dir.path(), clock);
    repo = CustomerRepository(*db, kBusiness);
  };
  // The store refuses new customer documents, but not the counter.
  sql("CREATE TRIGGER refuse BEFORE INSERT ON docs WHEN NEW.coll_id = 'customers' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  // The trigger aborts only inserts of customer rows, so the counter step commits while the
  // customer document fails.
  EXPECT_THROW(repo.addCustomer({.name = "Veli"}), DatabaseException);
  EXPECT_EQ(counters().get().getInt("customerSeq"), 2) << "the number was spent";
  // With the trigger gone the next add gets 3. The spent number 2 is never handed out again, and
  // only two customer documents exist.
  sql("DROP TRIGGER refuse;");
  const QString next = repo.addCustomer({.name = "Can"});
  EXPECT_EQ(codeOf(next), "MST-00003");
  EXPECT_EQ(db->collection(business() + "/customers").get().size(), 2u);
}

TEST_F(CustomerRepositoryTest, AddWithOnlyANameStoresDefaultsAndNotifies) {
  const QString id = repo.addCustomer({.name = "Ayşe Yılmaz"});
  const DocumentSnapshot d = customerRef(id).get();
  EXPECT_EQ(d.getString("customerType"), "individual");
  EXPECT_TRUE(d.getBool("deliverySameAsBilling"));
  EXPECT_TRUE(d.getArray("tags").empty());
  // The balance is stored as a double even when it is zero.
  EXPECT_TRUE(d.get("balance")->isDouble());
  EXPECT_EQ(d.getDouble("balance", -1), 0.0);
  // The fixture clock does not move by itself, so createdAt can be compared to it exactly.
  EXPECT_EQ(d.getTimestamp("createdAt")->micros, clock->nowMicros());
  // The optional choices and deletedAt are absent, unlike the keys below, which are present and
  // null.
  EXPECT_FALSE(d.contains("riskLevel"));
  EXPECT_FALSE(d.contains("preferredContactMethod"));
  EXPECT_FALSE(d.contains("deletedAt"));
  for (const auto* key : {"phone", "note", "whatsapp", "taxId", "email", "birthDate", "address", "province", "district",
                          "neighborhood", "postalCode", "deliveryAddress", "deliveryProvince", "deliveryDistrict",
                          "deliveryNeighborhood", "deliveryPostalCode", "workPhone", "creditLimit", "defaultDueDays",
                          "discountRate", "taxOffice", "mersisNo", "authorizedPerson", "iban", "referralSource"}) {
    ASSERT_TRUE(d.contains(key)) << key;
    EXPECT_TRUE(d.get(key)->isNull()) << key;
  }
  // 32 = the 25 null keys plus the name, the account code and the five fields checked above, so no
  // unlisted field is written.
  EXPECT_EQ(d.data().size(), 32u);

  // Exactly one newCustomer notification, pointing at the new document id.
  const auto n = notificationsOf(NotificationKind::newCustomer);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].title, "Yeni Müşteri");
  EXPECT_EQ(n[0].body, "Ayşe Yılmaz eklendi");
  EXPECT_EQ(n[0].relatedId, id);

  const QString full = repo.addCustomer({.name = "Firma A.Ş.", .customerType = CustomerType::company, .tags = {"toptan"},
                                         .defaultDueDays = 30, .riskLevel = CustomerRiskLevel::good,
                                         .preferredContactMethod = PreferredContactMethod::whatsapp});
  // Reading back through Customer::fromDocument checks the enums round-trip through their stored
  // form.
  const Customer c = Customer::fromDocument(customerRef(full).get());
  EXPECT_EQ(c.customerType, CustomerType::company);
  EXPECT_EQ(c.tags, QStringList{"toptan"});
  EXPECT_EQ(c.defaultDueDays, 30);
  EXPECT_EQ(c.riskLevel, CustomerRiskLevel::good);
  EXPECT_EQ(c.preferredContactMethod, PreferredContactMethod::whatsapp);
}

TEST_F(CustomerRepositoryTest, EditWritesOnlyWhatIsGiven) {
  const QString id = repo.addCustomer({.name = "Ali", .phone = "0532", .note = "eski", .tags = {"a"}});
  // Written directly so the edits below can be shown to leave the balance and the trash mark
  // alone.
  customerRef(id).update({{"balance", 75.0}, {"deletedAt", Timestamp{1}}});
  const MapValue before = customerRef(id).get().data();

  // Only tags are given. Comparing the whole map to the earlier one shows that omitted fields are
  // not written, not even as null.
  repo.updateCustomer(id, {"x", "y"});
  MapValue expected = before;
  expected.set("tags", QStringList{"x", "y"});
  EXPECT_EQ(customerRef(id).get().data(), expected) << "only the tags change";

  // An empty phone counts as given and is stored empty, while the note, not given, keeps its old
  // text.
  repo.updateCustomer(id, {"x"}, {.phone = "", .customerType = CustomerType::company, .creditLimit = 250.0,
                                  .riskLevel = CustomerRiskLevel::risky});
  const Customer c = Customer::fromDocument(customerRef(id).get());
  EXPECT_EQ(c.phone, QString(""));
  EXPECT_EQ(c.note, QString("eski"));
  EXPECT_EQ(c.customerType, CustomerType::company);
  EXPECT_EQ(c.creditLimit, 250.0);
  EXPECT_EQ(c.riskLevel, CustomerRiskLevel::risky);
  EXPECT_EQ(c.balance, 75.0) << "an edit never touches the balance";
  EXPECT_EQ(c.accountCode, QString("MST-00001"));

  // Setting no risk stores the string "none" rather than removing the field.
  repo.setRiskLevel(id, CustomerRiskLevel::none);
  EXPECT_EQ(customerRef(id).get().getString("riskLevel"), "none");
  EXPECT_EQ(Customer::fromDocument(customerRef(id).get()).riskLevel, CustomerRiskLevel::none);

  // Every mutating call on a missing id fails with NotFound, and none of them creates the
  // document.
  for (const auto& call : std::vector<std::function<void()>>{[&] { repo.updateCustomer("ghost", {}); },
                                                             [&] { repo.setRiskLevel("ghost", CustomerRiskLevel::good); },
                                                             [&] { repo.deleteCustomer("ghost"); },
                                                             [&] { repo.restoreCustomer("ghost"); }}) {
    try {
      call();
      ADD_FAILURE() << "expected not-found";
    } catch (const DatabaseException& e) {
      EXPECT_EQ(e.code(), ErrorCode::NotFound);
    }
  }
  EXPECT_FALSE(customerRef("ghost").get().exists());
  // Permanently deleting a missing customer is a quiet no-op, and an id containing a slash is
  // refused.
  EXPECT_NO_THROW(repo.permanentlyDeleteCustomer("ghost"));
  EXPECT_THROW(repo.updateCustomer("a/b", {}), DatabaseException);
}

TEST_F(CustomerRepositoryTest, TrashRestoreAndTheWatches) {
  const QString ali = repo.addCustomer({.name = "Ali"});
  const QString veli = repo.addCustomer({.name = "Veli"});
  // A raw document with no name, which the active watch must skip.
  customerRef("nameless").set({{"balance", 0.0}});
  auto active = repo.watchCustomers();
  auto trashed = repo.watchTrashedCustomers();
  auto one = repo.watchCustomer(ali);
  auto ghost = repo.watchCustomer("ghost");
  auto names = [](const CustomerList& list) {
    QStringList out;
    for (const auto& c : list) out << c.name;
    return out;
  };
  // Watches deliver asynchronously, so the test waits until all four have their first data.
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return active->get().hasData() && trashed->get().hasData() && one->get().hasData() && ghost->get().hasData(); }));
  EXPECT_EQ(names(active->get().value()), QStringList({"Ali", "Veli"})) << "a customer without a name is left out";
  // Watching a missing id yields an empty optional, not an error.
  EXPECT_FALSE(ghost->get().value().has_value());

  repo.deleteCustomer(ali);
  // Advancing the clock gives Veli the later deletedAt, which puts Veli first in the trashed list.
  clock->advanceSecs(5);
  repo.deleteCustomer(veli);
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return active->get().value().isEmpty() && trashed->get().value().size() == 2; }));
  EXPECT_EQ(names(trashed->get().value()), QStringList({"Veli", "Ali"})) << "latest deletion first";
  // The single-customer watch keeps reporting the customer while trashed, marked as such.
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return one->get().value() && one->get().value()->isTrashed(); }));

  repo.restoreCustomer(ali);
  // The two lists are mapped apart and may arrive in either order.
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return active->get().value().size() == 1 && trashed->get().value().size() == 1; }));
  // Restoring removes the deletedAt field instead of setting it to null.
  EXPECT_FALSE(customerRef(ali).get().contains("deletedAt"));
  EXPECT_EQ(names(trashed->get().value()), QStringList{"Veli"});

  repo.permanentlyDeleteCustomer(ali);
  // After a permanent delete the single watch falls back to no value.
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return !one->get().value().has_value(); }));
}

TEST_F(CustomerRepositoryTest, PurgeBoundaries) {
  // Microseconds, matching the clock and Timestamp units.
  const std::int64_t minute = 60'000'000, day = 86'400'000'000;
  // Deletion ages: one minute past seven days, exactly seven days, six days, never deleted, and
  // 400 days.
  const std::vector<std::pair<QString, std::optional<std::int64_t>>> customers = {
      {"old", 7 * day + minute}, {"exact", 7 * day}, {"recent", 6 * day}, {"active", std::nullopt}, {"ancient", 400 * day}};
  for (const auto& [id, ago] : customers) {
    MapValue data{{"name", id}};
    if (ago) data.set("deletedAt", Timestamp{clock->nowMicros() - *ago});
    customerRef(id).set(data);
  }
  // A ledger entry under the customer that will be purged.
  entries("old").doc("t").set({{"uid", kBusiness}, {"type", "debt"}, {"amount", 5.0}, {"date", Timestamp{1}}});
  auto ids = [&] {
    QStringList out;
    for (const auto& d : db->collection(business() + "/customers").get()) out << d.id();
    out.sort();
    return out;
  };
  // A retention of zero or less purges nothing.
  for (const int days : {0, -7}) {
    repo.purgeExpiredCustomerTrash(days);
    EXPECT_EQ(ids().size(), 5) << "retention " << days;
  }
  // With seven days, old and ancient go, while exact stays: only trash strictly older than the
  // retention is removed.
  repo.purgeExpiredCustomerTrash(7);
  EXPECT_EQ(ids(), QStringList({"active", "exact", "recent"}));
  // Purging a customer leaves its ledger entries, still found by a collection-group query.
  EXPECT_TRUE(entries("old").doc("t").get().exists()) << "a customer's ledger stays";
  EXPECT_EQ(db->collectionGroup("transactions").whereEqualTo("uid", kBusiness).get().size(), 1u);
}

}  // namespace
