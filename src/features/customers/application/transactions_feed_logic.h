#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "features/customers/application/customer_figures.h"
#include "features/customers/application/ledger_rows.h"
#include "features/customers/application/transactions_feed_filter_state.h"
#include "features/customers/data/models/customer.h"

namespace zentrova {

// The credit feed's rules: pure functions of the live lists and `now` (local time).

// The entries of `all` that pass type, date, due status, customer, amount (bounds inclusive),
// method (none stored: no method), author and search (the customer name as typed, lower-cased
// without Turkish rules), in the list's order.
// The date test: `today` is the calendar day of `now`; `week` has no upper bound; `custom`
// ends at 23:59:59 (whole seconds) of its last day; no range lets everything pass. The due
// test is by calendar day: an entry without a due date passes `all` and `noDueDate` only.
LedgerRows filterFeed(const LedgerTransactionList& all, const QString& query, const TransactionsFeedFilterState& filter,
                      const QDateTime& now, LedgerInstants* instants = nullptr);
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
