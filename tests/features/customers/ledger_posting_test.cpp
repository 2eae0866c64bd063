/*
 * Tests `CustomerRepository` ledger writes against the embedded store: posting, editing, trashing,
 * restoring and purging entries. Each write is checked for its effect on the customer's balance,
 * product stock and notifications. Failing writes are checked to change nothing. A before-commit
 * hook forces transaction re-runs. Further tests cover live watches and the parallel mapping of
 * the business-wide feed across clock changes. The last tests cover actor-name resolution and the
 * payments permission applied through `CustomerProviders`.
 */
#include <QSet>
#include <functional>
#include <limits>
#include <map>

#include "core/text/formatters.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/data/snapshot_list_mapper.h"

#include "ledger_fixture.h"

using namespace zentrova;
using namespace zentrova::docstore;

namespace {

class LedgerPostingTest : public zentrova::testing::LedgerFixture {
 protected:
  // Customer c1 starts at 40. Stocks of 5, 6 and 7 sit around the low-stock level, as the cases
  // show: 6 → 5 notifies, but 5 → 4 does not.
  void SetUp() override {
    putCustomer("c1", "Ali Veli", 40.0);
    putProduct("p6", "Çay", 6);
    putProduct("p5", "Şeker", 5);
    putProduct("p7", "Un", 7);
    putProduct("svc", "Montaj", 3, /*service=*/true);
    putProduct("p100", "Kalem", 100);
  }

  // Related ID and body are joined into one string, so a set compares both at once; a missing
  // related ID reads as "".
  QSet<QString> lowStockBodies() {
    QSet<QString> out;
    for (const auto& n : notificationsOf(NotificationKind::lowStock)) out.insert(n.relatedId.value_or("") + ":" + n.body);
    return out;
  }
};

struct PostingCase {
  const char* name;
  TransactionType type;
  // Left empty when lines supply the amount; set to 999 in one case to show that lines win over
  // it.
  std::optional<double> amount;
  QList<TransactionItem> items;
  double expectedAmount;
  std::map<QString, double> expectedStock;
  QSet<QString> expectedLowStock;  // "productId:body"
};

TEST_F(LedgerPostingTest, PostingMovesBalanceAndStockAndNotifies) {
  // "Lines decide" gives 2 × 15 + 1 × 7.5 = 37.5, and p100 drops by 3 to 97. Two lines of p7
  // subtract 2 + 3 = 5, taking 7 to 2 with a single notice. Service lines leave stock alone, and
  // stock may go negative.
  const std::vector<PostingCase> cases = {
      {"plain debt", TransactionType::debt, 100.0, {}, 100.0, {}, {}},
      {"plain collection", TransactionType::payment, 30.0, {}, 30.0, {}, {}},
      {"lines decide the amount", TransactionType::debt, 999.0, {line("p100", 2, 15), line("p100", 1, 7.5)}, 37.5,
       {{"p100", 97}}, {}},
      {"6 to 5 is low", TransactionType::debt, {}, {line("p6", 1, 10)}, 10.0, {{"p6", 5}},
       {"p6:Çay stoğu kritik seviyeye düştü"}},
      {"5 to 4 was low already", TransactionType::debt, {}, {line("p5", 1, 10)}, 10.0, {{"p5", 4}}, {}},
      {"7 to -3, no lower bound", TransactionType::debt, {}, {line("p7", 10, 1)}, 10.0, {{"p7", -3}},
       {"p7:Un stoğu kritik seviyeye düştü"}},
      {"two lines of one product", TransactionType::debt, {}, {line("p7", 2, 1), line("p7", 3, 1)}, 5.0, {{"p7", 2}},
       {"p7:Un stoğu kritik seviyeye düştü"}},
      {"services keep their stock", TransactionType::debt, {}, {line("svc", 10, 50)}, 500.0, {{"svc", 3}}, {}},
      {"a collection with lines lowers stock too", TransactionType::payment, {}, {line("p6", 2, 5)}, 10.0, {{"p6", 4}},
       {"p6:Çay stoğu kritik seviyeye düştü"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // `SetUp`'s `set` calls overwrite the customer and products, but notifications and entries
    // from the previous case remain, so they are removed next.
    SetUp();  // fresh balance and stocks
    WriteBatch clear = db->batch();
    for (const auto& d : db->collection(business() + "/notifications").get()) clear.remove(db->doc(d.path()));
    for (const auto& d : entries("c1").get()) clear.remove(db->doc(d.path()));
    clear.commit();

    repo.addTransaction({.customerId = "c1", .type = c.type, .amount = c.amount, .items = c.items});

    // A debt raises the balance and a collection lowers it, both by the posted amount.
    const double signedAmount = c.type == TransactionType::debt ? c.expectedAmount : -c.expectedAmount;
    EXPECT_DOUBLE_EQ(balance("c1"), 40.0 + signedAmount);
    const DocumentSnapshot e = onlyEntry("c1");
    EXPECT_DOUBLE_EQ(e.getDouble("amount"), c.expectedAmount);
    EXPECT_EQ(e.getString("type"), storageName(c.type));
    for (const auto& [id, expected] : c.expectedStock) EXPECT_DOUBLE_EQ(stock(id), expected) << id.toStdString();
    EXPECT_EQ(lowStockBodies(), c.expectedLowStock);

    const auto posted = notificationsOf(c.type == TransactionType::debt ? NotificationKind::debt : NotificationKind::payment);
    ASSERT_EQ(posted.size(), 1u);
    // The related ID joins the customer ID and the entry ID with "|".
    EXPECT_EQ(posted[0].relatedId, "c1|" + e.id());
    const QString verb = c.type == TransactionType::debt ? " veresiye eklendi — " : " tahsilat alındı — ";
    EXPECT_EQ(posted[0].body, Formatters::currency(c.expectedAmount) + verb + "Ali Veli");
    EXPECT_EQ(posted[0].title, c.type == TransactionType::debt ? "Yeni Veresiye" : "Yeni Tahsilat");
  }
}

TEST_F(LedgerPostingTest, EntryDocumentHoldsExactlyItsKeys) {
  const QDateTime due(QDate(2026, 4, 1), QTime(0, 0));
  // `paymentMethod` is passed on a debt to show it is dropped. Quantity 2 is an integer value that
  // must still be stored as a double.
  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt, .items = {line("p100", 2, 15, "Kalem")},
                       .note = "Mart", .dueDate = due, .paymentMethod = PaymentMethod::card, .createdByName = "Ayşe"});
  const DocumentSnapshot debt = onlyEntry("c1");
  QStringList keys;
  for (const auto& [k, v] : debt.data()) keys << k;
  keys.sort();
  EXPECT_EQ(keys, QStringList({"amount", "createdByName", "customerName", "date", "dueDate", "items", "note", "type", "uid"}))
      << "a debt never carries a payment method";
  EXPECT_EQ(debt.getString("uid"), kBusiness);
  EXPECT_EQ(debt.getString("customerName"), "Ali Veli");
  // The posting date is the clock's current instant.
  EXPECT_EQ(debt.getTimestamp("date")->micros, clock->nowMicros());
  EXPECT_EQ(debt.getDateTime("dueDate"), due);
  const auto& items = debt.getArray("items");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(TransactionItem::fromMap(items[0].toMap()), line("p100", 2, 15, "Kalem"));
  EXPECT_TRUE(items[0].toMap().find("quantity")->isDouble());
  // A non-empty author is appended after the customer name.
  EXPECT_TRUE(notificationsOf(NotificationKind::debt)[0].body.endsWith("Ali Veli — Ayşe"));

  putCustomer("c2", "Veli", 0);
  repo.addTransaction({.customerId = "c2", .type = TransactionType::payment, .amount = 30.0, .createdByName = ""});
  const DocumentSnapshot payment = onlyEntry("c2");
  // A collection with no method chosen is stored as "cash".
  EXPECT_EQ(payment.getString("paymentMethod"), "cash") << "no method chosen";
  EXPECT_FALSE(payment.contains("createdByName")) << "an empty author is left out";
  // Note and due date are stored as nulls rather than left out, unlike the author.
  EXPECT_TRUE(payment.get("note")->isNull());
  EXPECT_TRUE(payment.get("dueDate")->isNull());
  EXPECT_TRUE(payment.getArray("items").empty());
}

TEST_F(LedgerPostingTest, CustomerWithoutNamePostsAnEmptyName) {
  customerRef("anon").set({{"balance", 0.0}});
  repo.addTransaction({.customerId = "anon", .type = TransactionType::debt, .amount = 5.0});
  // The default "missing" would show if the field were absent; an empty string proves it was
  // written.
  EXPECT_EQ(onlyEntry("anon").getString("customerName", "missing"), "");
  EXPECT_TRUE(notificationsOf(NotificationKind::debt)[0].body.endsWith(" — "));
}

TEST_F(LedgerPostingTest, FailedPostingWritesNothing) {
  struct Case {
    const char* name;
    NewLedgerEntry entry;
    QString code;
  };
  const std::vector<Case> cases = {
      {"missing customer", {.customerId = "nobody", .type = TransactionType::debt, .amount = 10.0}, ErrorCode::NotFound},
      {"missing product", {.customerId = "c1", .items = {line("p7", 1, 5), line("gone", 1, 5)}}, ErrorCode::NotFound},
      {"no amount and no lines", {.customerId = "c1", .type = TransactionType::debt}, ErrorCode::InvalidArgument},
      {"customer id with a slash", {.customerId = "c1/transactions", .amount = 10.0}, ErrorCode::InvalidArgument},
      {"empty customer id", {.customerId = "", .amount = 10.0}, ErrorCode::InvalidArgument},
      {"product id with a slash", {.customerId = "c1", .items = {line("p7/x", 1, 5)}}, ErrorCode::InvalidArgument},
      {"product id ..", {.customerId = "c1", .items = {line("..", 1, 5)}}, ErrorCode::InvalidArgument},
      {"empty product id", {.customerId = "c1", .items = {line("p7", 1, 5), line("", 1, 5)}}, ErrorCode::NotFound},
      {"amount not a number",
       {.customerId = "c1", .amount = std::numeric_limits<double>::quiet_NaN()},
       ErrorCode::InvalidArgument},
      {"infinite line quantity",
       {.customerId = "c1", .items = {line("p7", std::numeric_limits<double>::infinity(), 5)}},
       ErrorCode::InvalidArgument},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      repo.addTransaction(c.entry);
      ADD_FAILURE() << "expected a failure";
    } catch (const DatabaseException& e) {
      EXPECT_EQ(e.code(), c.code);
    }
    EXPECT_DOUBLE_EQ(balance("c1"), 40.0);
    EXPECT_DOUBLE_EQ(stock("p7"), 7.0);
    EXPECT_FALSE(productRef("gone").get().exists());
    // The collection-group read spans every customer, so no entry was left anywhere.
    EXPECT_TRUE(db->collectionGroup("transactions").get().empty());
    EXPECT_TRUE(notifications().empty());
  }
}

TEST_F(LedgerPostingTest, ReRunRebuildsLowStockAndReusesTheEntryId) {
  // Another device sells Un while the first attempt is in flight: the first attempt saw 7 → 5
  // (low), the re-run sees 20 → 18, which is not low.
  int attempts = 0;
  // The hook runs before each commit attempt. Changing p7 on attempt 1 forces a second attempt,
  // and the highest attempt number seen is kept.
  db->setBeforeTransactionCommitHook([&](int attempt) {
    attempts = std::max(attempts, attempt);
    if (attempt == 1) productRef("p7").update({{"stock", 20.0}});
  });
  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt, .items = {line("p7", 2, 1)}});
  // The hook is cleared so later writes commit on their first attempt.
  db->setBeforeTransactionCommitHook({});

  EXPECT_EQ(attempts, 2);
  EXPECT_DOUBLE_EQ(stock("p7"), 18.0);
  // 40 + 2 × 1 = 42; the re-run does not add the amount twice.
  EXPECT_DOUBLE_EQ(balance("c1"), 42.0) << "the balance is applied once";
  EXPECT_TRUE(notificationsOf(NotificationKind::lowStock).empty()) << "the first attempt's list was dropped";
  const DocumentSnapshot e = onlyEntry("c1");
  const auto debt = notificationsOf(NotificationKind::debt);
  ASSERT_EQ(debt.size(), 1u);
  EXPECT_EQ(debt[0].relatedId, "c1|" + e.id());

  // And the other way round: the re-run finds the stock fallen to 6 and raises exactly one.
  db->setBeforeTransactionCommitHook([&](int attempt) {
    // The first attempt saw 100 → 99. The re-run sees 6 → 5, which is low.
    if (attempt == 1) productRef("p100").update({{"stock", 6.0}});
  });
  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt, .items = {line("p100", 1, 1)}});
  db->setBeforeTransactionCommitHook({});
  EXPECT_DOUBLE_EQ(stock("p100"), 5.0);
  EXPECT_EQ(lowStockBodies(), QSet<QString>{"p100:Kalem stoğu kritik seviyeye düştü"});
}

TEST_F(LedgerPostingTest, EditByLinesAndByAmount) {
  putProduct("p50", "Pil", 50);
  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt, .items = {line("p50", 10, 10)}});
  const QString id = onlyEntry("c1").id();
  const Timestamp posted = *onlyEntry("c1").getTimestamp("date");
  // 10 × 10 = 100 posted on top of 40; stock 50 − 10 = 40.
  ASSERT_DOUBLE_EQ(balance("c1"), 140.0);
  ASSERT_DOUBLE_EQ(stock("p50"), 40.0);
  clock->advanceSecs(60);

  // Editing to 8 lines changes the balance by the difference (140 − 20 = 120) and returns 2 to
  // stock.
  repo.updateTransaction({.customerId = "c1", .transactionId = id, .items = {line("p50", 8, 10)}});
  EXPECT_DOUBLE_EQ(onlyEntry("c1").getDouble("amount"), 80.0);
  EXPECT_DOUBLE_EQ(balance("c1"), 120.0);
  EXPECT_DOUBLE_EQ(stock("p50"), 42.0);

  // Giving an amount without lines clears the items. All 8 lines go back to stock, and the balance
  // moves from 120 to 130.
  repo.updateTransaction({.customerId = "c1", .transactionId = id, .amount = 90.0, .note = "düzeltme"});
  const DocumentSnapshot e = onlyEntry("c1");
  EXPECT_DOUBLE_EQ(e.getDouble("amount"), 90.0);
  EXPECT_TRUE(e.getArray("items").empty());
  EXPECT_EQ(e.getString("note"), "düzeltme");
  EXPECT_EQ(*e.getTimestamp("date"), posted) << "an edit keeps the posting date";
  EXPECT_EQ(e.getString("type"), "debt");
  EXPECT_DOUBLE_EQ(balance("c1"), 130.0);
  EXPECT_DOUBLE_EQ(stock("p50"), 50.0) << "every old line goes back to stock";
  EXPECT_TRUE(notificationsOf(NotificationKind::lowStock).empty());
}

TEST_F(LedgerPostingTest, EditChangesPaymentMethodOnlyOnCollections) {
  repo.addTransaction({.customerId = "c1", .type = TransactionType::payment, .amount = 30.0});
  const QString paymentId = onlyEntry("c1").id();
  repo.updateTransaction({.customerId = "c1", .transactionId = paymentId, .amount = 25.0, .paymentMethod = PaymentMethod::transfer});
  EXPECT_EQ(onlyEntry("c1").getString("paymentMethod"), "transfer");
  // 40 − 30 = 10, then the corrected 25 gives 15.
  EXPECT_DOUBLE_EQ(balance("c1"), 15.0) << "a collection stays a collection";

  putCustomer("c2", "B", 0);
  repo.addTransaction({.customerId = "c2", .type = TransactionType::debt, .amount = 10.0});
  repo.updateTransaction({.customerId = "c2", .transactionId = onlyEntry("c2").id(), .amount = 12.0,
                          .paymentMethod = PaymentMethod::card});
  // A payment method given while editing a debt is not stored.
  EXPECT_FALSE(onlyEntry("c2").contains("paymentMethod"));
}

TEST_F(LedgerPostingTest, EditOfAMissingEntryWritesNothing) {
  try {
    repo.updateTransaction({.customerId = "c1", .transactionId = "gone", .items = {line("p7", 3, 1)}});
    ADD_FAILURE() << "expected not-found";
  } catch (const DatabaseException& e) {
    EXPECT_EQ(e.code(), ErrorCode::NotFound);
  }
  EXPECT_DOUBLE_EQ(balance("c1"), 40.0);
  EXPECT_DOUBLE_EQ(stock("p7"), 7.0);
  // A failed edit must not create the entry it looked for.
  EXPECT_FALSE(entries("c1").doc("gone").get().exists());
  EXPECT_THROW(repo.updateTransaction({.customerId = "c1", .transactionId = "a/b", .amount = 1.0}), DatabaseException);
}

TEST_F(LedgerPostingTest, TrashAndRestoreRoundTrip) {
  repo.addTransaction({.customerId = "c1", .type = TransactionType::payment, .amount = 30.0, .createdByName = "Ayşe"});
  const DocumentSnapshot posted = onlyEntry("c1");
  ASSERT_DOUBLE_EQ(balance("c1"), 10.0);
  // Advancing the clock shows the trash time is taken at deletion, not at posting.
  clock->advanceSecs(3600);

  repo.deleteTransaction("c1", posted.id());
  EXPECT_DOUBLE_EQ(balance("c1"), 40.0);
  EXPECT_TRUE(entries("c1").get().empty());
  const DocumentSnapshot trashed = trash("c1").doc(posted.id()).get();
  ASSERT_TRUE(trashed.exists());
  EXPECT_EQ(trashed.getTimestamp("deletedAt")->micros, clock->nowMicros());
  MapValue withoutDeletedAt = trashed.data();
  withoutDeletedAt.remove("deletedAt");
  EXPECT_EQ(withoutDeletedAt, posted.data()) << "every stored field is kept";

  clock->advanceSecs(3600);
  // Restore answers true when it moved an entry. The balance goes back down by 30.
  EXPECT_TRUE(repo.restoreTransaction("c1", posted.id()));
  EXPECT_DOUBLE_EQ(balance("c1"), 10.0);
  EXPECT_TRUE(trash("c1").get().empty());
  const DocumentSnapshot restored = onlyEntry("c1");
  EXPECT_EQ(restored.id(), posted.id());
  EXPECT_EQ(restored.data(), posted.data()) << "same date, author, uid; no deletedAt";
  EXPECT_TRUE(notificationsOf(NotificationKind::lowStock).empty());

  // Moving what is no longer there does nothing, and tells that it did nothing.
  EXPECT_FALSE(repo.restoreTransaction("c1", posted.id()));
  EXPECT_NO_THROW(repo.deleteTransaction("c1", "never-was"));
  EXPECT_DOUBLE_EQ(balance("c1"), 10.0);
}

TEST_F(LedgerPostingTest, StockThroughTrashRestoreAndMissingProducts) {
  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt,
                       .items = {line("p7", 2, 1), line("p7", 3, 1), line("svc", 4, 1), line("p100", 1, 1)}});
  const QString id = onlyEntry("c1").id();
  ASSERT_DOUBLE_EQ(stock("p7"), 2.0);

  // Trashing returns every line's quantity except the service's: p7 gets 5 back, p100 gets 1.
  repo.deleteTransaction("c1", id);
  EXPECT_DOUBLE_EQ(stock("p7"), 7.0);
  EXPECT_DOUBLE_EQ(stock("svc"), 3.0);
  EXPECT_DOUBLE_EQ(stock("p100"), 100.0);

  // Restoring lowers again, with no low-stock notice even though 7 → 2 crosses the level.
  const auto lowBefore = notificationsOf(NotificationKind::lowStock).size();
  repo.restoreTransaction("c1", id);
  EXPECT_DOUBLE_EQ(stock("p7"), 2.0);
  EXPECT_DOUBLE_EQ(stock("svc"), 3.0);
  EXPECT_EQ(notificationsOf(NotificationKind::lowStock).size(), lowBefore);

  // A product deleted meanwhile is skipped; the balance and the other products still move.
  productRef("p100").remove();
  repo.deleteTransaction("c1", id);
  EXPECT_DOUBLE_EQ(balance("c1"), 40.0);
  EXPECT_DOUBLE_EQ(stock("p7"), 7.0);
  EXPECT_FALSE(productRef("p100").get().exists());
  repo.restoreTransaction("c1", id);
  EXPECT_FALSE(productRef("p100").get().exists());
  EXPECT_DOUBLE_EQ(stock("p7"), 2.0);

  // Editing skips it too, and leaves services alone.
  repo.updateTransaction({.customerId = "c1", .transactionId = id, .items = {line("p7", 1, 1), line("svc", 9, 1)}});
  EXPECT_DOUBLE_EQ(stock("p7"), 6.0);
  EXPECT_DOUBLE_EQ(stock("svc"), 3.0);
  EXPECT_FALSE(productRef("p100").get().exists());
}

TEST_F(LedgerPostingTest, ABalanceOrStockThatWouldNotBeFiniteIsRefusedAndNothingWritten) {
  // Each write would push a value past the largest double. 1.7e308 + 1e308 overflows the balance,
  // and −1.7e308 − 1e308 overflows the stock. Trashing "pay" adds the payment back; restoring
  // "debt" adds it again. Both overflow the balance.
  const double huge = 1e308;
  putCustomer("big", "Büyük", 1.7e308);
  putProduct("deep", "Borç", -1.7e308);
  entries("big").doc("pay").set({{"type", "payment"}, {"amount", huge}, {"uid", kBusiness}, {"date", Timestamp{1}}});
  trash("big").doc("debt").set({{"type", "debt"}, {"amount", huge}, {"uid", kBusiness}, {"date", Timestamp{1}},
                                {"deletedAt", Timestamp{2}}});
  entries("big").doc("small").set({{"type", "debt"}, {"amount", 1.0}, {"uid", kBusiness}, {"date", Timestamp{1}}});
  struct Case {
    const char* name;
    std::function<void()> write;
  };
  const std::vector<Case> cases = {
      {"posting", [&] { repo.addTransaction({.customerId = "big", .type = TransactionType::debt, .amount = huge}); }},
      {"posting a line", [&] { repo.addTransaction({.customerId = "c1", .items = {line("deep", huge, 0)}}); }},
      {"edit", [&] { repo.updateTransaction({.customerId = "big", .transactionId = "small", .amount = huge}); }},
      {"edit of lines", [&] { repo.updateTransaction({.customerId = "big", .transactionId = "small", .items = {line("deep", huge, 0)}}); }},
      {"trash", [&] { repo.deleteTransaction("big", "pay"); }},
      {"restore", [&] { repo.restoreTransaction("big", "debt"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.write();
      ADD_FAILURE() << "expected a failure";
    } catch (const DatabaseException& e) {
      EXPECT_EQ(e.code(), ErrorCode::InvalidArgument);
      // The store's own refusal, or the bound every record is written within (the forms' words).
      EXPECT_TRUE(e.message().contains("geçersiz") || e.message().startsWith("Geçerli")) << e.message().toStdString();
    }
    // After every refused write, all seeded documents keep their values.
    EXPECT_EQ(balance("big"), 1.7e308);
    EXPECT_EQ(balance("c1"), 40.0);
    EXPECT_EQ(stock("deep"), -1.7e308);
    EXPECT_TRUE(entries("big").doc("pay").get().exists());
    EXPECT_TRUE(trash("big").doc("debt").get().exists());
    EXPECT_EQ(entries("big").doc("small").get().getDouble("amount"), 1.0);
    EXPECT_TRUE(entries("c1").get().empty());
  }
}

TEST_F(LedgerPostingTest, AServiceFlagThatIsNotABooleanReadsAsNotAService) {
  int i = 0;
  // A string, a number and an array all count as not a service, so stock moves through each step.
  // 10 − 2 = 8; editing to 3 gives 7; trashing gives 10; restoring gives 7.
  for (const Value& flag : {Value("true"), Value(1), Value(ArrayValue{true})}) {
    SCOPED_TRACE(flag.debugString().toStdString());
    const QString customer = "k" + QString::number(i), product = "odd" + QString::number(i++);
    putCustomer(customer, "Müşteri", 0.0);
    productRef(product).set({{"name", "Tuhaf"}, {"stock", 10.0}, {"isService", flag}});
    repo.addTransaction({.customerId = customer, .type = TransactionType::debt, .items = {line(product, 2, 1)}});
    const QString id = onlyEntry(customer).id();
    EXPECT_DOUBLE_EQ(stock(product), 8.0);
    repo.updateTransaction({.customerId = customer, .transactionId = id, .items = {line(product, 3, 1)}});
    EXPECT_DOUBLE_EQ(stock(product), 7.0);
    repo.deleteTransaction(customer, id);
    EXPECT_DOUBLE_EQ(stock(product), 10.0);
    repo.restoreTransaction(customer, id);
    EXPECT_DOUBLE_EQ(stock(product), 7.0);
  }
}

TEST_F(LedgerPostingTest, StoredLinesWithIdsThatNameNoDocumentAreSkipped) {
  // Old data may hold ids the store would refuse as paths; such an entry must still move.
  entries("c1").doc("old").set({{"type", "debt"}, {"amount", 12.0}, {"uid", kBusiness},
                                {"date", Timestamp{clock->nowMicros()}},
                                {"items", ArrayValue{line("a/b", 1, 12).toMap(), line("p7", 1, 0).toMap()}}});
  // The "a/b" line is skipped, p7's line returns 1 (7 → 8), and 40 − 12 = 28.
  repo.deleteTransaction("c1", "old");
  EXPECT_DOUBLE_EQ(balance("c1"), 28.0);
  EXPECT_DOUBLE_EQ(stock("p7"), 8.0);
  EXPECT_TRUE(trash("c1").doc("old").get().exists());
}

TEST_F(LedgerPostingTest, PurgeOfTrashedEntries) {
  for (const auto& [id, daysAgo] : std::vector<std::pair<QString, int>>{{"eight", 8}, {"six", 6}, {"now", 0}})
    trash("c1").doc(id).set({{"type", "debt"}, {"amount", 1.0}, {"deletedAt", Timestamp{clock->nowMicros() - daysAgo * 86'400'000'000LL}}});
  // Exactly seven days old with no amount: this row probes the boundary.
  trash("c1").doc("exact").set({{"type", "debt"}, {"deletedAt", Timestamp{clock->nowMicros() - 7 * 86'400'000'000LL}}});
  auto ids = [&] {
    QStringList out;
    for (const auto& d : trash("c1").get()) out << d.id();
    out.sort();
    return out;
  };
  // A retention of zero or less days purges nothing.
  for (const int days : {0, -1, -365}) {
    repo.purgeExpiredTrash("c1", days);
    EXPECT_EQ(ids().size(), 4) << "a retention of " << days << " days purges nothing";
  }
  repo.purgeExpiredTrash("c1", 7);
  // Only the entry older than 7 days goes; one at exactly 7 days stays, so the comparison is
  // strict.
  EXPECT_EQ(ids(), QStringList({"exact", "now", "six"}));
  repo.purgeExpiredTrash("c1", 30);
  EXPECT_EQ(ids(), QStringList({"exact", "now", "six"}));
  // The largest retention also purges nothing, without the day count overflowing.
  repo.purgeExpiredTrash("c1", std::numeric_limits<int>::max());
  EXPECT_EQ(ids().size(), 3);

  repo.permanentlyDeleteFromTrash("c1", "six");
  EXPECT_EQ(ids(), QStringList({"exact", "now"}));
  EXPECT_DOUBLE_EQ(balance("c1"), 40.0) << "the trash holds no effect to undo";
}

TEST_F(LedgerPostingTest, FetchTransaction) {
  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt, .amount = 10.0});
  const QString id = onlyEntry("c1").id();
  const auto t = repo.fetchTransaction("c1", id);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->id, id);
  EXPECT_EQ(t->customerId, "c1");
  EXPECT_DOUBLE_EQ(t->amount, 10.0);
  EXPECT_FALSE(repo.fetchTransaction("c1", "nope").has_value());
  // The halves of a related id come from a stored text: bad ones fail the call cleanly.
  for (const auto& [customer, entry] : std::vector<std::pair<QString, QString>>{{"", id}, {"c1", ""}, {"c1/x", id}, {"c1", ".."}}) {
    try {
      repo.fetchTransaction(customer, entry);
      ADD_FAILURE() << customer.toStdString() << "|" << entry.toStdString();
    } catch (const DatabaseException& e) {
      EXPECT_EQ(e.code(), ErrorCode::InvalidArgument);
    }
  }
}

TEST_F(LedgerPostingTest, WatchesOfOneCustomerAndOfTheWholeBusiness) {
  putCustomer("c2", "Zeynep", 0);
  auto all = repo.watchAllTransactions();
  auto mine = repo.watchTransactions("c1");
  auto myTrash = repo.watchTrash("c1");
  // Each watch first delivers an empty list before any entries exist.
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return all->get().hasData() && mine->get().hasData() && myTrash->get().hasData(); }));
  EXPECT_TRUE(all->get().value().isEmpty());

  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt, .amount = 1.0});
  clock->advanceSecs(10);
  repo.addTransaction({.customerId = "c2", .type = TransactionType::debt, .amount = 2.0});
  clock->advanceSecs(10);
  repo.addTransaction({.customerId = "c1", .type = TransactionType::payment, .amount = 3.0});
  // Another business's entry in the same collection group stays out.
  db->doc("businesses/999999/customers/x/transactions/t").set({{"uid", "999999"}, {"date", Timestamp{clock->nowMicros()}}});

  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return all->get().value().size() == 3 && mine->get().value().size() == 2; }));
  const auto& list = all->get().value();
  // The feed is newest first: the c1 collection posted last, then c2's debt, then c1's first debt.
  EXPECT_EQ(list[0].amount, 3.0);
  EXPECT_EQ(list[1].customerId, "c2");
  EXPECT_EQ(list[2].customerId, "c1");
  EXPECT_EQ(mine->get().value()[0].type, TransactionType::payment);

  const QString first = list[2].id;
  repo.deleteTransaction("c1", first);
  // c2's customer document is removed, yet its entry must still be counted in the feed.
  customerRef("c2").remove();  // a deleted customer's entries stay in the feed
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return myTrash->get().value().size() == 1 && all->get().value().size() == 2; }));
  EXPECT_EQ(myTrash->get().value()[0].id, first);
  EXPECT_TRUE(myTrash->get().value()[0].deletedAt.has_value());
  EXPECT_EQ(all->get().value()[1].customerId, "c2");
}

// The whole business's first list (mapped on several threads, the customer's id from a table
// per thread, local times worked out ahead) holds what each entry reads alone: the same entries
// in the same order, the same local dates and the same totals, around both of a year's changes
// of clocks too.
TEST_F(LedgerPostingTest, AllEntriesMapAsEachEntryReadsAlone) {
  const zentrova::testing::ScopedLocalZone zone("Europe/Berlin");
  // The spring and autumn clock changes in the chosen zone fall at 01:00 UTC on these dates.
  const qint64 spring = QDateTime(QDate(2025, 3, 30), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
  const qint64 autumn = QDateTime(QDate(2025, 10, 26), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
  std::vector<qint64> instants;
  for (const qint64 change : {spring, autumn})
    for (const qint64 d : {-3'600'000LL, -1'800'001LL, -1LL, 0LL, 1LL, 1'800'000LL, 3'599'999LL, 3'600'000LL, 7'200'000LL})
      instants.push_back(change + d);
  // The filler starts one millisecond before midnight on New Year's Eve in the chosen zone. It
  // steps 97 minutes and 13.777 seconds per index, so it crosses day and month edges at varied
  // times.
  const qint64 from = QDateTime(QDate(2024, 12, 31), QTime(22, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch();
  // The count is 900 past `SnapshotListMapper`'s `kParallelFrom`, so the list takes the
  // several-thread path.
  constexpr int kEntries = static_cast<int>(SnapshotListMapper<LedgerTransaction>::kParallelFrom) + 900;
  while (static_cast<int>(instants.size()) < kEntries)
    instants.push_back(from + static_cast<qint64>(instants.size()) * (97 * 60'000 + 13'777));
  // Two entries share one millisecond but belong to different customers (40 % 307 and the last
  // index differ).
  instants.push_back(instants[40]);  // one millisecond, two customers

  WriteBatch batch = db->batch();
  for (std::size_t i = 0; i < instants.size(); ++i) {
    const QString customer = QStringLiteral("m%1").arg(i % 307);
    MapValue doc{{"type", i % 3 == 0 ? "payment" : "debt"},
                 {"amount", 1.0 + static_cast<double>(i % 1000) / 100.0},
                 {"date", Timestamp{instants[i] * 1000 + static_cast<std::int64_t>(i % 1000)}},
                 {"uid", kBusiness},
                 {"customerName", QStringLiteral("Müşteri %1").arg(i % 307)}};
    if (i % 5 == 0) doc.set("dueDate", Timestamp{(instants[i] + 30LL * 86'400'000) * 1000});
    if (i % 3 == 0) doc.set("paymentMethod", i % 2 ? "card" : "cash");
    if (i % 7 == 0) doc.set("note", QStringLiteral("not %1").arg(i));
    if (i % 11 == 0) doc.set("items", ArrayValue{Value(line("p6", 1.5, 4).toMap()), Value(line("p7", 2, 3.25).toMap())});
    if (i % 13 == 0) doc.set("createdByName", "Kasiyer");
    batch.set(entries(customer).doc(QStringLiteral("t%1").arg(i)), doc);
    // Seeding is split into batches of at most 2000 writes.
    if (batch.size() >= 2000) {
      batch.commit();
      batch = db->batch();
    }
  }
  // A document from another business in the same collection group must be left out, which the size
  // check below shows.
  batch.set(db->doc("businesses/999999/customers/x/transactions/t"), MapValue{{"uid", "999999"}, {"date", Timestamp{spring * 1000}}});
  batch.commit();

  const QuerySnapshot snap = repo.allTransactionsQuery().get();
  ASSERT_EQ(snap.size(), instants.size());
  const LedgerTransactionList mapped = repo.mapAllTransactions(snap);
  ASSERT_EQ(static_cast<std::size_t>(mapped.size()), snap.size());
  double mappedTotal = 0.0, aloneTotal = 0.0;
  for (std::size_t i = 0; i < snap.size(); ++i) {
    const LedgerTransaction alone = LedgerTransaction::fromDocument(snap.docs()[i], clock->now());
    const LedgerTransaction& t = mapped[static_cast<qsizetype>(i)];
    ASSERT_EQ(t, alone) << i;
    // The local time of the instant written, worked out here on its own.
    const qint64 written = instants[static_cast<std::size_t>(t.id.view().mid(1).toInt())];
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(written, Qt::UTC).toLocalTime();
    ASSERT_EQ(t.date.timeSpec(), Qt::LocalTime) << i;
    ASSERT_EQ(t.date.date(), local.date()) << i;
    ASSERT_EQ(t.date.time(), local.time()) << i;
    mappedTotal += t.signedAmount();
    aloneTotal += alone.signedAmount();
  }
  // The sums run in the same order over equal values, so they match exactly.
  EXPECT_EQ(mappedTotal, aloneTotal);

  // The live list's first result is the same list.
  auto all = repo.watchAllTransactions();
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return all->get().hasValue(); }));
  const LedgerTransactionList& live = all->get().value();
  ASSERT_EQ(live.size(), mapped.size());
  for (qsizetype i = 0; i < live.size(); ++i) ASSERT_EQ(live[i], mapped[i]) << i;
}

TEST(ResolveActorName, StaffProfileThenMemberDocument) {
  zentrova::testing::TempDir dir;
  auto db = Database::openEmbedded(dir.path(), std::make_shared<ManualClock>());
  db->doc("businesses/123456/members/owner").set({{"name", "Mehmet Usta"}});
  db->doc("businesses/123456/members/nameless").set({{"name", ""}});
  db->doc("businesses/123456/members/numeric").set({{"name", 42}});
  struct Case {
    const char* name;
    ActorSession session;
    std::optional<QString> expected;
  };
  const std::vector<Case> cases = {
      {"staff profile", {QString("Ayşe"), QString("123456"), QString("owner")}, QString("Ayşe")},
      {"staff profile without a name", {QString(""), QString("123456"), QString("owner")}, std::nullopt},
      {"owner's member name", {std::nullopt, QString("123456"), QString("owner")}, QString("Mehmet Usta")},
      {"empty member name", {std::nullopt, QString("123456"), QString("nameless")}, std::nullopt},
      {"name of another type", {std::nullopt, QString("123456"), QString("numeric")}, std::nullopt},
      {"no member document", {std::nullopt, QString("123456"), QString("ghost")}, std::nullopt},
      {"no business yet", {std::nullopt, std::nullopt, QString("owner")}, std::nullopt},
      {"nobody signed in", {std::nullopt, QString("123456"), std::nullopt}, std::nullopt},
      {"a bad id is a failed read", {std::nullopt, QString("12/34"), QString("owner")}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(resolveActorName(*db, c.session), c.expected) << c.name;
}

}  // namespace

namespace {

// What a write through `repository` answers: "" when it went through, else the store's code.
QString refusal(const std::function<void()>& write) {
  try {
    write();
  } catch (const DatabaseException& e) {
    // The codes compared are strings, so a successful write answers the empty string.
    return e.code();
  }
  return {};
}

}  // namespace

// A staff member without "payments" takes, corrects and trashes no collection through the
// embedded store, whichever screen asks; debts stay theirs. The repository follows the member
// signed in on the device, and the owner (nobody signed in as staff) may do everything.
TEST_F(LedgerPostingTest, CollectionsAreWrittenOnlyWithThePaymentsPermission) {
  // 40 − 30 = 10, then the debt takes it to 15.
  repo.addTransaction({.customerId = "c1", .type = TransactionType::payment, .amount = 30.0});
  const QString payment = onlyEntry("c1").id();
  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt, .amount = 5.0});
  QString debt;
  for (const auto& d : entries("c1").get())
    if (d.id() != payment) debt = d.id();
  ASSERT_DOUBLE_EQ(balance("c1"), 15.0);

  ActiveStaffProfile member;
  member.name = "Ayşe";
  member.permissions = {{"customers", true}, {"debts", true}, {"payments", false}};
  // The providers read this live profile each time they hand out a repository.
  auto staff = state::Live<std::optional<ActiveStaffProfile>>::create(member);
  CustomerProviders providers(*db, kBusiness, clock, staff);
  // This copy is taken while "payments" is false and keeps that member.
  const CustomerRepository asMember = providers.customerRepositoryProvider();

  const QString denied = ErrorCode::PermissionDenied;
  // Trashing, posting and editing a collection are each refused.
  EXPECT_EQ(refusal([&] { asMember.deleteTransaction("c1", payment); }), denied);
  EXPECT_EQ(refusal([&] { asMember.addTransaction({.customerId = "c1", .type = TransactionType::payment, .amount = 1.0}); }),
            denied);
  EXPECT_EQ(refusal([&] { asMember.updateTransaction({.customerId = "c1", .transactionId = payment, .amount = 1.0}); }),
            denied);
  EXPECT_DOUBLE_EQ(balance("c1"), 15.0) << "nothing written";
  EXPECT_EQ(entries("c1").get().size(), 2u);

  // A debt may be trashed and restored without the payments permission.
  EXPECT_EQ(refusal([&] { asMember.deleteTransaction("c1", debt); }), "");
  EXPECT_EQ(refusal([&] { asMember.restoreTransaction("c1", debt); }), "");
  repo.deleteTransaction("c1", payment);  // the owner's repository
  EXPECT_EQ(refusal([&] { asMember.restoreTransaction("c1", payment); }), denied);
  // The owner trashing the 30 collection raises the balance from 15 to 45.
  EXPECT_DOUBLE_EQ(balance("c1"), 45.0);

  // Granted meanwhile: the repository taken from now on writes collections.
  member.permissions["payments"] = true;
  staff->set(member);
  // The update may reach the providers later, so a fresh repository is taken on each try until the
  // restore goes through.
  ASSERT_TRUE(zentrova::testing::waitUntil([&] {
    return refusal([&] { providers.customerRepositoryProvider().restoreTransaction("c1", payment); }).isEmpty();
  }));
  // Restoring the collection brings 45 back to 15.
  EXPECT_DOUBLE_EQ(balance("c1"), 15.0);
  EXPECT_EQ(refusal([&] { asMember.deleteTransaction("c1", payment); }), denied) << "a copy keeps its member";
  // No staff profile means the owner, who may trash collections again.
  staff->set(std::nullopt);
  ASSERT_TRUE(zentrova::testing::waitUntil([&] {
    return refusal([&] { providers.customerRepositoryProvider().deleteTransaction("c1", payment); }).isEmpty();
  }));
  // Trashing the 30 collection again raises the balance back to 45.
  EXPECT_DOUBLE_EQ(balance("c1"), 45.0);
}
