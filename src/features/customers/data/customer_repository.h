#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/data/bulk_add.h"
#include "core/data/payment_method.h"
#include "core/data/staff_access.h"
#include "features/customers/data/models/customer.h"
#include "features/customers/data/models/ledger_transaction.h"
#include "platform/docstore/docstore.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

// What a new customer is added with. Only `name` is required.
struct NewCustomer {
  QString name{};
  std::optional<QString> phone{};
  std::optional<QString> note{};
  CustomerType customerType = CustomerType::individual;
  std::optional<QString> whatsapp{}, taxId{}, email{};
  std::optional<QDateTime> birthDate{};
  QStringList tags{};
  std::optional<QString> address{}, province{}, district{}, neighborhood{}, postalCode{};
  bool deliverySameAsBilling = true;
  std::optional<QString> deliveryAddress{}, deliveryProvince{}, deliveryDistrict{}, deliveryNeighborhood{}, deliveryPostalCode{};
  std::optional<QString> workPhone{};
  std::optional<double> creditLimit{}, discountRate{};
  std::optional<int> defaultDueDays{};
  std::optional<QString> taxOffice{}, mersisNo{}, authorizedPerson{}, iban{}, referralSource{};
  std::optional<CustomerRiskLevel> riskLevel{};
  std::optional<PreferredContactMethod> preferredContactMethod{};
};

// The fields an edit changes: only those given are written, so an edit can replace a stored
// value but never remove it (an empty text is a value and is written).
struct CustomerChanges {
  std::optional<QString> name{};
  std::optional<QString> phone{};
  std::optional<QString> note{};
  std::optional<CustomerType> customerType{};
  std::optional<QString> whatsapp{}, taxId{}, email{};
  std::optional<QDateTime> birthDate{};
  std::optional<QString> address{}, province{}, district{}, neighborhood{}, postalCode{};
  std::optional<bool> deliverySameAsBilling{};
  std::optional<QString> deliveryAddress{}, deliveryProvince{}, deliveryDistrict{}, deliveryNeighborhood{}, deliveryPostalCode{};
  std::optional<QString> workPhone{};
  std::optional<double> creditLimit{}, discountRate{};
  std::optional<int> defaultDueDays{};
  std::optional<QString> taxOffice{}, mersisNo{}, authorizedPerson{}, iban{}, referralSource{};
  std::optional<CustomerRiskLevel> riskLevel{};
  std::optional<PreferredContactMethod> preferredContactMethod{};
  // Without a method: remove the stored one instead of leaving it.
  bool clearPreferredContactMethod = false;
};

// A new ledger entry. With `items` the amount is the sum of their totals and `amount` is
// ignored; without them `amount` is required.
struct NewLedgerEntry {
  QString customerId{};
  TransactionType type = TransactionType::debt;
  std::optional<double> amount{};
  QList<TransactionItem> items{};
  std::optional<QString> note{};
  std::optional<QDateTime> dueDate{};
  std::optional<PaymentMethod> paymentMethod{};  // collections only; none means cash
  std::optional<QString> createdByName{};
};

// An edit of an entry in place; it keeps the entry's type, date, customer name and author.
// Its lines replace the old ones (none given: the entry is edited by amount and loses them).
struct LedgerEntryEdit {
  QString customerId{};
  QString transactionId{};
  std::optional<double> amount{};
  QList<TransactionItem> items{};
  std::optional<QString> note{};
  std::optional<QDateTime> dueDate{};            // none removes the due date
  std::optional<PaymentMethod> paymentMethod{};  // changed on collections only
  // The entry as the editor showed it: the edit is refused (StaleRecordError) when the stored
  // one differs, or is gone.
  std::optional<LedgerTransaction> opened{};
};

template <typename T>
using LiveAsync = state::LivePtr<state::AsyncValue<T>>;

// A phone as an import compares it: a Turkish number as its ten national digits, however it is
// written ("+90 532 123 45 67", "90 532 1234567", "0532-123 45 67", "(532) 123 45 67" are
// 5321234567); any other number as its digits ("+49 30 123456" and "0049 30 123456" alike). A
// phone without a digit is its text, trimmed; none is "".
QString phoneMatchKey(const std::optional<QString>& phone);

// Which rows of an import are already in the shop or earlier in the file: a customer of the same
// name (blanks collapsed, as stored) and phone (phoneMatchKey; none matches none). The note is no
// part of it: it changes with the days. See ImportKeys.
class CustomerImportMatcher {
 public:
  void addStored(const Customer& customer);
  // Why the row is skipped; none when it is to be added, and it then stands for the later rows
  // alike. Meant for rows the store takes.
  std::optional<QString> skipReason(const NewCustomer& row);
  // A row that was to be added but was not written stands for nothing after all.
  void forget(const NewCustomer& row);

 private:
  ImportKeys keys_;
};

// The one gateway to a business's customers and their ledgers. A value object: the database
// handle and the business id, fixed for its life. Every id that reaches a document path goes
// through the store's path check, so a bad id fails the call (invalid-argument) before
// anything is read or written. Failures of the store reach the caller unchanged.
class CustomerRepository {
 public:
  // No business id yet (or an empty one): the repository works for "anonymous".
  CustomerRepository(docstore::Database& db, const std::optional<QString>& businessId);

  const QString& businessId() const { return businessId_; }
  docstore::Database& database() const { return *db_; }
  // Who writes through this repository (and its copies made from now on): a staff member's
  // permissions, none for the owner. Collections are taken, corrected, moved to and from the
  // trash only with "payments".
  void setStaffPermissions(std::optional<PermissionMap> staff) { staff_ = std::move(staff); }

  // --- customers ---
  // The active customers ordered by name (a document without `name` is left out).
  LiveAsync<CustomerList> watchCustomers() const;
  // The one customer; none while its document does not exist.
  LiveAsync<std::optional<Customer>> watchCustomer(const QString& id) const;
  // The customers in the trash, the latest `deletedAt` first.
  LiveAsync<CustomerList> watchTrashedCustomers() const;

  // Takes the next account code in a transaction of its own, adds the customer, then a
  // "newCustomer" notification. Returns the new document id.
  QString addCustomer(const NewCustomer& customer) const;
  // Every stored customer, the trash included, in a matcher.
  CustomerImportMatcher importMatcher() const;
  // Adds the rows in order, up to kBulkAddBatchSize in one transaction that takes their
  // consecutive account codes. A row `matcher` finds already there is skipped and counted (an
  // import that adds in several calls passes one matcher to all). A batch that fails writes
  // nothing and is written again row by row, so the counts are exact. No notification per row:
  // see notifyImported.
  BulkAddResult addCustomers(const QList<NewCustomer>& customers, CustomerImportMatcher& matcher) const;
  BulkAddResult addCustomers(const QList<NewCustomer>& customers) const;
  // One "newCustomer" notification telling of `count` customers imported; none for 0.
  void notifyImported(int count) const;
  // Writes `tags` and every change given; fails (not-found) for a missing customer. With
  // `opened` (the customer as the editor showed it) it writes only while the stored customer
  // still is that one, its balance aside (the ledger moves it): else StaleRecordError.
  void updateCustomer(const QString& id, const QStringList& tags, const CustomerChanges& changes = {},
                      const std::optional<Customer>& opened = std::nullopt) const;
  // Writes `change` of the customer's stored tags, read inside the write's transaction, so a
  // bulk change keeps what another writer did to them meanwhile. Fails (not-found) for a
  // missing customer.
  void changeTags(const QString& id, const std::function<QStringList(const QStringList& stored)>& change) const;
  void setRiskLevel(const QString& id, CustomerRiskLevel level) const;
  // Moves the customer to the trash; its ledger stays where it is.
  void deleteCustomer(const QString& id) const;
  void restoreCustomer(const QString& id) const;
  void permanentlyDeleteCustomer(const QString& id) const;
  // Deletes in one batch every customer trashed more than `days` × 24 hours ago. A retention
  // below one day deletes nothing.
  void purgeExpiredCustomerTrash(int days) const;

  // --- ledger ---
  // Posts the entry, the balance and the stock in one transaction; then the "debt" or
  // "payment" notification and one "lowStock" notification per product that fell to 5 or less.
  void addTransaction(const NewLedgerEntry& entry) const;
  // Rewrites an entry in one transaction; fails (not-found) for a missing entry, writing nothing.
  void updateTransaction(const LedgerEntryEdit& edit) const;
  // Moves an entry to the customer's trash, undoing its balance and stock; a missing entry
  // is left alone.
  void deleteTransaction(const QString& customerId, const QString& transactionId) const;
  // Brings an entry back from the trash under its id and posting date. False when the trash
  // no longer holds it (restored or purged meanwhile): nothing is written then.
  bool restoreTransaction(const QString& customerId, const QString& transactionId) const;
  // Deletes a trash document; its effect was undone when it went to the trash.
  void permanentlyDeleteFromTrash(const QString& customerId, const QString& transactionId) const;
  // Deletes in one batch the customer's entries trashed more than `days` × 24 hours ago. A
  // retention below one day deletes nothing.
  void purgeExpiredTrash(const QString& customerId, int days) const;
  // One read; none when the entry does not exist.
  std::optional<LedgerTransaction> fetchTransaction(const QString& customerId, const QString& transactionId) const;

  // The customer's entries, newest first.
  LiveAsync<LedgerTransactionList> watchTransactions(const QString& customerId) const;
  // The customer's trashed entries, latest deletion first.
  LiveAsync<LedgerTransactionList> watchTrash(const QString& customerId) const;
  // Every entry of the business, newest first, including those of trashed or deleted customers.
  LiveAsync<LedgerTransactionList> watchAllTransactions() const;
  // One result of the whole business's entries mapped as watchAllTransactions() maps its first
  // list (on several threads when it is large), for the benchmark and the test that compare it.
  LedgerTransactionList mapAllTransactions(const docstore::QuerySnapshot& snap) const;
  docstore::Query allTransactionsQuery() const;

  docstore::CollectionReference customersCollection() const;
  docstore::CollectionReference productsCollection() const;

 private:
  QString nextAccountCode() const;
  docstore::DocumentReference customerDoc(const QString& id) const;
  LiveAsync<LedgerTransactionList> watchLedger(const docstore::Query& query,
                                                  const std::optional<QString>& customerId) const;

  void requirePayments() const;

  docstore::Database* db_;
  QString businessId_;
  std::optional<PermissionMap> staff_;
};

// The time before which trashed records are purged under a retention of `days`; none when
// nothing may be purged (a retention below one day).
std::optional<docstore::Timestamp> trashPurgeLimit(const Clock& clock, int days);

// Why a customer would be refused when written at `now` (the same checks as every write), or none.
std::optional<QString> customerRefusal(const NewCustomer& customer, const QDateTime& now);


// "MST-" and the number padded to five digits: 1 → MST-00001, 123456 → MST-123456.
QString formatAccountCode(std::int64_t number);

}  // namespace zentrova
