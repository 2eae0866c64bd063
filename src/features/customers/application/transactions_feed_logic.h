#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "features/customers/application/customer_figures.h"
#include "features/customers/application/ledger_rows.h"
#include "features/customers/application/transactions_feed_filter_state.h"
#include "features/customers/data/models/customer.h"
#include "core/text/text_memo.h"

namespace zentrova {

// The credit feed's rules: pure functions of the live lists and `now` (local time).

// The entries of `all` that pass type, date, due status, customer, amount (bounds inclusive),
// method (none stored: no method), author and search (the customer name as typed, lower-cased
// without Turkish rules), in the list's order.
// The date test: `today` is the calendar day of `now`; `week` has no upper bound; `custom`
// ends at 23:59:59 (whole seconds) of its last day; no range lets everything pass. The due
// test is by calendar day: an entry without a due date passes `all` and `noDueDate` only.
class DebtorCollector;
// With `debtors`, each row kept is also handed to it as it is met: the wide table's rows come
// out of the same walk, while each entry is still in the cache.
LedgerRows filterFeed(const LedgerTransactionList& all, const QString& query, const TransactionsFeedFilterState& filter,
                      const QDateTime& now, LedgerInstants* instants = nullptr, DebtorCollector* debtors = nullptr);
// The rows (in the live list's order, newest first, as filterFeed gives them) in the order
// asked; `mostOverdue` puts entries without a due date last.
LedgerRows sortFeed(const LedgerRows& rows, TransactionSortOption option, const LedgerInstants* instants = nullptr);

// One customer of the wide table and the latest date among its shown entries.
struct DebtorRow {
  const Customer* customer = nullptr;
  QDateTime lastDate;
  const Customer& operator*() const { return *customer; }
  const Customer* operator->() const { return customer; }
  friend bool operator==(const DebtorRow& a, const DebtorRow& b) {
    return a.lastDate == b.lastDate && (a.customer == b.customer || *a.customer == *b.customer);
  }
};
using DebtorRows = CustomerSelection<DebtorRow>;

// One row per active customer with a shown entry (entries of trashed or unknown customers
// are left out), ordered by the feed's option with per-customer keys: the latest shown date,
// the balance, or the customer's earliest due date (none last). `shown` points into the live
// list, which comes newest first.
DebtorRows debtorRows(const LedgerRows& shown, const CustomerList& customers, const CustomerDateMap& dueDates,
                      TransactionSortOption sort);

// The wide table's rows before the entries have loaded: those debtorRows gives over every entry
// with nothing filtered and the newest first, from the early figures (each customer's place
// and first date in the list's order) and the customers.
DebtorRows earlyDebtorRows(const CustomerList& customers, const EarlyLedger& early);

// Where each entry's customer stands in the customer list, per chunk of the live list of
// entries, kept across walks as LedgerInstants keeps the dates: a keystroke's walk reads one
// number per entry and hashes no customer id. A chunk is worked out when first walked; a
// customer list with other ids in its places (not merely new balances) starts afresh. Used by
// one walk at a time.
class CustomerPlaces {
 public:
  static constexpr quint32 kNone = 0xFFFFFFFFu;  // no customer in the list (or no id)

  // Follows `customers`, which the places then point into.
  void follow(const CustomerList& customers);
  const CustomerList& customers() const { return customers_; }
  // Customers with distinct ids in the list.
  qsizetype distinctCount();
  // The places of one chunk's entries, in its order.
  const std::vector<quint32>& of(const LedgerTransactionList::ChunkPtr& chunk);
  // The place of one id (the last customer of the list with it).
  quint32 placeOf(const QString& customerId);
  // Forgets the chunks `list` no longer holds and the ids' table until a chunk needs it again.
  void update(const LedgerTransactionList& list);

 private:
  const QHash<QString, quint32>& byId();

  CustomerList customers_;
  std::optional<QHash<QString, quint32>> byId_;
  qsizetype distinct_ = -1;
  std::unordered_map<const void*, std::pair<LedgerTransactionList::ChunkPtr, std::vector<quint32>>> chunks_;
};

// debtorRows built from entries handed over one by one in the live list's order (newest
// first): a customer's first entry is its latest shown one. With `places` kept by the caller
// (and `customers` its list), the places of entries walked before are not looked up again.
class DebtorCollector {
 public:
  DebtorCollector(const CustomerList& customers, const CustomerDateMap& dueDates, TransactionSortOption sort,
                  CustomerPlaces* places = nullptr);
  // The places of a chunk's entries, for take().
  const std::vector<quint32>& placesOf(const LedgerTransactionList::ChunkPtr& chunk) { return places_->of(chunk); }
  void take(const LedgerTransaction& entry, quint32 place);
  void take(const LedgerTransaction& entry) { take(entry, places_->placeOf(entry.customerId)); }
  // Every customer has its row: nothing later adds one.
  bool complete() const { return withRow_ == customerCount_; }
  // The rows in the order asked; the collector is then empty.
  DebtorRows finish();
  // The walk has ended over `all`: the places forget what it no longer holds.
  void walked(const LedgerTransactionList& all) { places_->update(all); }

 private:
  struct Keyed {
    DebtorRow row;
    qint64 due;
  };
  std::optional<CustomerPlaces> own_;
  CustomerPlaces* places_;
  const CustomerDateMap& dueDates_;
  TransactionSortOption sort_;
  std::vector<bool> seen_;  // per place
  std::vector<Keyed> rows_;
  qsizetype customerCount_ = 0, withRow_ = 0;
};

// The wide figures that come from the balances.
struct FeedBalanceFigures {
  double debtTotal = 0.0;  // balances above 0
  int debtors = 0;
  double creditTotal = 0.0;  // absolute balances below 0
  int creditors = 0;
  friend bool operator==(const FeedBalanceFigures&, const FeedBalanceFigures&) = default;
};
FeedBalanceFigures feedBalanceFigures(const CustomerList& customers);

// What the side panel's three cards show.
struct DebtSidePanel {
  double total = 0.0;                        // every debtor's balance
  std::vector<const Customer*> distribution;  // the first five debtors
  std::vector<const Customer*> top;           // the first three
  std::vector<UpcomingDueEntry> upcoming;     // the first two dues
  int upcomingCount = 0;
  // "Tümü (14)", empty without dues.
  QString upcomingLink() const;
};
DebtSidePanel debtSidePanel(const Debtors& debtors, const UpcomingDueEntries& upcoming);

}  // namespace zentrova
