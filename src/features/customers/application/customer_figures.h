#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "features/customers/data/models/customer.h"
#include "features/customers/data/chunk_instants.h"
#include "features/customers/data/models/ledger_transaction.h"

namespace zentrova {

// The figures the customer, credit-feed, collections, dashboard and notification screens show.
// Each is a pure function of its lists and `now` (the device's local time, read once per
// computation). "All entries" are every entry of the business, trashed customers' included;
// "customers" are the active customers only. Entry dates are local date-times. Sums run from
// 0 in list order, unrounded.

struct TodayTransactionsSummary {
  double total = 0.0;  // debts and collections added together, without sign
  int count = 0;
  friend bool operator==(const TodayTransactionsSummary&, const TodayTransactionsSummary&) = default;
};


// An ordered selection of customers from one customers list. It holds the list, so the
// customers it points to live as long as it does, and copying it copies no customer: the
// debtor lists are rebuilt on every change of any customer, and copying thousands of
// customer records each time would cost more than everything else together.
template <typename Item>
class CustomerSelection {
 public:
  CustomerSelection() = default;
  CustomerSelection(CustomerList source, std::vector<Item> items)
      : source_(std::move(source)), items_(std::make_shared<const std::vector<Item>>(std::move(items))) {}

  qsizetype size() const { return items_ ? static_cast<qsizetype>(items_->size()) : 0; }
  bool isEmpty() const { return size() == 0; }
  const Item& operator[](qsizetype i) const { return (*items_)[static_cast<std::size_t>(i)]; }
  auto begin() const { return items().begin(); }
  auto end() const { return items().end(); }

  // The same customers (by value) in the same order.
  friend bool operator==(const CustomerSelection& a, const CustomerSelection& b) {
    return a.items_ == b.items_ || std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  const std::vector<Item>& items() const {
    static const std::vector<Item> none;
    return items_ ? *items_ : none;
  }
  CustomerList source_;
  std::shared_ptr<const std::vector<Item>> items_;
};

struct UpcomingDueEntry {
  const Customer* customer = nullptr;  // an active customer with a positive balance
  QDateTime dueDate;
  friend bool operator==(const UpcomingDueEntry& a, const UpcomingDueEntry& b) {
    return a.dueDate == b.dueDate && (a.customer == b.customer || *a.customer == *b.customer);
  }
};
struct DebtorRef {
  const Customer* customer = nullptr;
  const Customer& operator*() const { return *customer; }
  const Customer* operator->() const { return customer; }
  friend bool operator==(const DebtorRef& a, const DebtorRef& b) {
    return a.customer == b.customer || *a.customer == *b.customer;
  }
};
using UpcomingDueEntries = CustomerSelection<UpcomingDueEntry>;
using Debtors = CustomerSelection<DebtorRef>;
using CustomerDateMap = QHash<QString, QDateTime>;

// Every figure that comes from the entries alone, made in one walk over them. The single
// functions below each give one of its fields; the providers share one walk per change.
struct LedgerFigures {
  QSet<QString> customersBoughtThisMonth;
  CustomerDateMap customerLastTransactionDates;
  CustomerDateMap customerDueDates;
  double todayCollections = 0.0;
  TodayTransactionsSummary todayTransactionsSummary;
  QHash<QString, int> customerTransactionCounts;
  double thisMonthCollections = 0.0;
  // How many entries these figures walked; -1 before the first walk has finished.
  qsizetype walkedEntries = -1;
};
LedgerFigures ledgerFigures(const LedgerTransactionList& all, const QDateTime& now);

// The entry figures read from the stored entries before the whole list has loaded (the
// embedded store's file, read beside its cache), equal to those over every entry, and every
// customer with an entry in the order of their newest entries in the list: the credit feed's
// wide rows before the entries arrive.
struct EarlyLedger {
  LedgerFigures figures;
  std::vector<QString> customersByNewest;
  // Per customer there, the date of its first entry in the list's order (the latest date
  // unless its entries without a time read as later).
  std::vector<QDateTime> firstDates;
};

// `ledgerFigures` for a live list: reading an entry's local date and the instants of its dates
// is what a walk pays most for, so each chunk is read once into compact rows, kept by the
// chunk, and every change walks the rows in list order with the same rules. After one new
// entry among 100,000 only its chunk is read again; the result equals `ledgerFigures`.
class LedgerFiguresCalculator {
 public:
  LedgerFigures compute(const LedgerTransactionList& all, const QDateTime& now);

  // Per entry of a chunk: its customer's index (shifted left by one) with the debt flag in
  // the lowest bit; dates, days and due dates come from the chunk's shared instants.
  struct Rows {
    std::shared_ptr<const ChunkInstants> times;
    std::vector<qint32> customers;
  };

 private:
  struct Cached {
    std::shared_ptr<const void> chunk;
    std::shared_ptr<const Rows> rows;
  };
  std::shared_ptr<const Rows> read(const LedgerTransactionList::ChunkPtr& chunk);

  // What the last result held per customer slot, so the next one patches only the customers
  // whose figures changed into the last result's maps: an unchanged map stays the same shared
  // copy (compared in constant time by the providers), a changed one is copied, not rebuilt.
  struct Slot {  // 24 bytes: one per customer
    qint64 lastMs = 0;
    qint64 dueMs = 0;
    int count = 0;
    bool hasDue = false;
    bool bought = false;
  };
  std::vector<Slot> previous_;
  std::optional<LedgerFigures> last_;

  QHash<docstore::DocId, int> index_;  // by handle: equal ids share one
  std::vector<docstore::DocId> ids_;
  std::unordered_map<const void*, Cached> chunks_;
};

// The customers with a debt dated in the month of `now`.
QSet<QString> customersBoughtThisMonth(const LedgerTransactionList& all, const QDateTime& now);
// Per customer, the latest date of any of its entries.
CustomerDateMap customerLastTransactionDates(const LedgerTransactionList& all);
// Per customer, the earliest due date among its debts. It stays while that debt exists, however
// much the customer has paid since.
CustomerDateMap customerDueDates(const LedgerTransactionList& all);
// Overdue: a positive balance and a due date before `now` (a date due today, stored as the
// start of the day, is already overdue).
int overdueCustomerCount(const CustomerList& customers, const CustomerDateMap& dueDates, const QDateTime& now);
double overdueAmount(const CustomerList& customers, const CustomerDateMap& dueDates, const QDateTime& now);
// The collections dated on the day of `now`.
double todayCollections(const LedgerTransactionList& all, const QDateTime& now);
TodayTransactionsSummary todayTransactionsSummary(const LedgerTransactionList& all, const QDateTime& now);
QHash<QString, int> customerTransactionCounts(const LedgerTransactionList& all);
// Every active customer owing money that has a due date, earliest first; past dates included.
UpcomingDueEntries upcomingDueEntries(const CustomerList& customers, const CustomerDateMap& dueDates);
// The active customers owing money, largest balance first.
Debtors topDebtors(const CustomerList& customers);
// The figures over the customers' balances and due dates, one walk for all four: a shop's
// fifty thousand customers are walked on a pool thread, not once per figure on the GUI thread.
struct DebtFigures {
  int overdueCount = 0;
  double overdueAmount = 0.0;
  UpcomingDueEntries upcoming;
  Debtors top;
  // Worked out from the arrived customers and the walked entries (the provider sets it):
  // until then the figures above are not yet true.
  bool walked = false;
  friend bool operator==(const DebtFigures&, const DebtFigures&) = default;
};
DebtFigures debtFigures(const CustomerList& customers, const CustomerDateMap& dueDates, const QDateTime& now);
// The collections dated in the month of `now`.
double thisMonthCollections(const LedgerTransactionList& all, const QDateTime& now);

}  // namespace zentrova
