#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "features/customers/data/models/customer.h"
#include "features/customers/data/models/ledger_transaction.h"
#include "features/customers/data/record_list.h"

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

struct UpcomingDueEntry {
  Customer customer;  // an active customer with a positive balance
  QDateTime dueDate;
  friend bool operator==(const UpcomingDueEntry&, const UpcomingDueEntry&) = default;
};

using Entries = RecordList<LedgerTransaction>;
using Customers = RecordList<Customer>;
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
  friend bool operator==(const LedgerFigures&, const LedgerFigures&) = default;
};
LedgerFigures ledgerFigures(const Entries& all, const QDateTime& now);

// The customers with a debt dated in the month of `now`.
QSet<QString> customersBoughtThisMonth(const Entries& all, const QDateTime& now);
// Per customer, the latest date of any of its entries.
CustomerDateMap customerLastTransactionDates(const Entries& all);
// Per customer, the earliest due date among its debts. It stays while that debt exists, however
// much the customer has paid since.
CustomerDateMap customerDueDates(const Entries& all);
// Overdue: a positive balance and a due date before `now` (a date due today, stored as the
// start of the day, is already overdue).
int overdueCustomerCount(const Customers& customers, const CustomerDateMap& dueDates, const QDateTime& now);
double overdueAmount(const Customers& customers, const CustomerDateMap& dueDates, const QDateTime& now);
// The collections dated on the day of `now`.
double todayCollections(const Entries& all, const QDateTime& now);
TodayTransactionsSummary todayTransactionsSummary(const Entries& all, const QDateTime& now);
QHash<QString, int> customerTransactionCounts(const Entries& all);
// Every active customer owing money that has a due date, earliest first; past dates included.
QList<UpcomingDueEntry> upcomingDueEntries(const Customers& customers, const CustomerDateMap& dueDates);
// The active customers owing money, largest balance first.
QList<Customer> topDebtors(const Customers& customers);
// The collections dated in the month of `now`.
double thisMonthCollections(const Entries& all, const QDateTime& now);

}  // namespace zentrova
