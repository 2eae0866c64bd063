/*
 * Checks that repositories given no business id work under "anonymous", that each listed write is
 * refused with a "failed-precondition" database error, and that nothing, not even a notification,
 * ends up under the anonymous business.
 */
#include <gtest/gtest.h>

#include "core/notifications/notification_writer.h"
#include "features/customers/data/customer_repository.h"
#include "features/expenses/data/expense_repository.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// Until a business is known the repositories carry "anonymous": reads find nothing, and no
// write may land in a record every signed-out device would share.
TEST(NoBusinessTest, WritesAreRefusedAndNothingReachesTheAnonymousRecord) {
  // A fresh embedded store in a temporary directory, so the emptiness checks below see only what
  // this test wrote.
  TempDir dir;
  auto db = docstore::Database::openEmbedded(dir.path(), std::make_shared<ManualClock>());
  CustomerRepository customers(*db, std::nullopt);
  ExpenseRepository expenses(*db, std::nullopt);
  EXPECT_EQ(customers.businessId(), "anonymous");

  // Returns the code of the database error a write throws, or "<written>" if it returns normally,
  // so a write that goes through fails the comparison.
  auto refusedCode = [](const std::function<void()>& write) {
    try {
      write();
    } catch (const docstore::DatabaseException& e) {
      return e.code();
    }
    return QStringLiteral("<written>");
  };
  const std::vector<std::pair<const char*, std::function<void()>>> writes = {
      {"addCustomer", [&] { customers.addCustomer(NewCustomer{.name = "Ali"}); }},
      {"addTransaction", [&] { customers.addTransaction(NewLedgerEntry{.customerId = "c1", .amount = 10.0}); }},
      {"deleteCustomer", [&] { customers.deleteCustomer("c1"); }},
      {"purgeExpiredCustomerTrash", [&] { customers.purgeExpiredCustomerTrash(7); }},
      {"addExpense", [&] { expenses.addExpense(ExpenseInput{}); }},
  };
  // Each write is checked on its own, and its name labels any failure.
  for (const auto& [name, write] : writes) EXPECT_EQ(refusedCode(write), "failed-precondition") << name;

  // Unlike the repository writes, this call must return without throwing, yet leave the
  // notifications collection empty.
  writeBusinessNotification(*db, "anonymous", {"debt", "Yeni Veresiye", "", std::nullopt});
  for (const char* coll : {"customers", "expenses", "notifications", "settings"})
    EXPECT_TRUE(db->collection(QStringLiteral("businesses/anonymous/") + coll).get().empty()) << coll;
}

}  // namespace
}  // namespace zentrova::testing
