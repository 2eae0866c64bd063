#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "features/customers/data/models/customer.h"
#include "features/customers/data/models/ledger_transaction.h"

namespace zentrova {

// The figures the customer, credit-feed, collections, dashboard and notification screens show.
// Each is a pure function of its lists and `now` (the device's local time, read once per
// computation). "All entries" are every entry of the business, trashed customers' included;
// "customers" are the active customers only. Sums run from 0 in list order, unrounded.

struct TodayTransactionsSummary {
  double total = 0.0;  // debts and collections added together, without sign
  int count = 0;
  friend bool operator==(const TodayTransactionsSummary&, const TodayTransactionsSummary&) = default;
};

struct UpcomingDueEntry {
  Customer customer;  // an active customer with a positive balance
  QDateTime dueDate;
  friend bool operator==(const UpcomingDueEntry&, const UpcomingDueEntry&) = default;
};

using CustomerDateMap = QHash<QString, QDateTime>;

// The customers with a debt dated in the month of `now`.
QSet<QString> customersBoughtThisMonth(const QList<LedgerTransaction>& all, const QDateTime& now);
// Per customer, the latest date of any of its entries.
CustomerDateMap customerLastTransactionDates(const QList<LedgerTransaction>& all);
// Per customer, the earliest due date among its debts. It stays while that debt exists, however
// much the customer has paid since.
CustomerDateMap customerDueDates(const QList<LedgerTransaction>& all);
// Overdue: a positive balance and a due date before `now` (a date due today, stored as the
// start of the day, is already overdue).
int overdueCustomerCount(const QList<Customer>& customers, const CustomerDateMap& dueDates, const QDateTime& now);
double overdueAmount(const QList<Customer>& customers, const CustomerDateMap& dueDates, const QDateTime& now);
// The collections dated on the day of `now`.
double todayCollections(const QList<LedgerTransaction>& all, const QDateTime& now);
TodayTransactionsSummary todayTransactionsSummary(const QList<LedgerTransaction>& all, const QDateTime& now);
QHash<QString, int> customerTransactionCounts(const QList<LedgerTransaction>& all);
// Every active customer owing money that has a due date, earliest first; past dates included.
QList<UpcomingDueEntry> upcomingDueEntries(const QList<Customer>& customers, const CustomerDateMap& dueDates);
// The active customers owing money, largest balance first.
QList<Customer> topDebtors(const QList<Customer>& customers);
// The collections dated in the month of `now`.
double thisMonthCollections(const QList<LedgerTransaction>& all, const QDateTime& now);

}  // namespace zentrova
