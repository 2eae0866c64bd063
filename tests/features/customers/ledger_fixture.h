/*
 * Base fixture for ledger tests. It opens an embedded docstore in a temporary directory with a
 * manual clock fixed at one instant, and a `CustomerRepository` for one business. Helpers build
 * paths under `businesses/<id>`, seed customers and products, read balances and stock back, and
 * list notifications. The members initialise in declaration order, which the code relies on: the
 * directory and clock exist before the database, and the database exists before the repository
 * that holds a reference to it. Destruction runs in reverse, so the repository goes first.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <memory>
#include <vector>

#include "core/notifications/app_notification.h"
#include "features/customers/data/customer_repository.h"
#include "platform/clock/clock.h"
#include "platform/docstore/docstore.h"
#include "test_support.h"

namespace zentrova::testing {

// A business "123456" on a real store in a temporary directory, with a settable clock and
// helpers that write and read its documents directly.
class LedgerFixture : public ::testing::Test {
 protected:
  static inline const QString kBusiness = QStringLiteral("123456");

  TempDir dir;
  // A fixed clock lets stored timestamps be compared exactly against `clock->nowMicros()`.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
  // Uses `dir` and `clock`, which are declared above, so both already exist.
  std::unique_ptr<docstore::Database> db = docstore::Database::openEmbedded(dir.path(), clock);
  CustomerRepository repo{*db, kBusiness};

  QString business() const { return QStringLiteral("businesses/") + kBusiness; }
  docstore::DocumentReference customerRef(const QString& id) { return db->doc(business() + "/customers/" + id); }
  docstore::DocumentReference productRef(const QString& id) { return db->doc(business() + "/products/" + id); }
  docstore::CollectionReference entries(const QString& customerId) {
    return db->collection(business() + "/customers/" + customerId + "/transactions");
  }
  docstore::CollectionReference trash(const QString& customerId) {
    return db->collection(business() + "/customers/" + customerId + "/trash");
  }

  void putCustomer(const QString& id, const QString& name, double balance) {
    customerRef(id).set({{"name", name}, {"balance", balance}});
  }
  void putProduct(const QString& id, const QString& name, double stock, bool service = false) {
    // Every seeded product uses unit "adet". The `service` flag decides whether its stock moves on
    // posting.
    productRef(id).set({{"name", name}, {"stock", stock}, {"isService", service}, {"unit", "adet"}});
  }
  double balance(const QString& id) { return customerRef(id).get().getDouble("balance"); }
  double stock(const QString& id) { return productRef(id).get().getDouble("stock"); }

  // The business's notifications, oldest first (ids are random, so order by creation time).
  std::vector<AppNotification> notifications() {
    std::vector<AppNotification> out;
    for (const auto& d : db->collection(business() + "/notifications").orderBy("createdAt").get())
      out.push_back(AppNotification::fromDocument(d, clock->now()));
    return out;
  }
  std::vector<AppNotification> notificationsOf(NotificationKind kind) {
    std::vector<AppNotification> out;
    for (auto& n : notifications())
      if (n.kind == kind) out.push_back(n);
    return out;
  }

  // The only entry of a customer (fails the test when there is not exactly one).
  docstore::DocumentSnapshot onlyEntry(const QString& customerId) {
    const auto docs = entries(customerId).get();
    EXPECT_EQ(docs.size(), 1u);
    // After the count mismatch is recorded, an empty list returns an empty snapshot so callers
    // keep going. With several documents, the first is returned.
    return docs.empty() ? docstore::DocumentSnapshot() : docs[0];
  }

  static TransactionItem line(const QString& productId, double quantity, double unitPrice, const QString& name = "Ürün") {
    // Every line uses unit "adet" and the same last field. Amounts in the tests come out as
    // quantity × unit price.
    return TransactionItem{productId, name, quantity, QStringLiteral("adet"), unitPrice, 20.0};
  }
};

}  // namespace zentrova::testing
