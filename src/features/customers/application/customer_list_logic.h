#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/lists/list_page_state.h"
#include "features/customers/application/customer_figures.h"
#include "features/customers/application/customer_filter_state.h"
#include "features/customers/data/models/customer.h"

namespace zentrova {

// The customer list's rows: pointers into the customers list they keep alive, in its order.
using CustomerRows = CustomerSelection<DebtorRef>;

// The first tag exactly as stored, or "Genel".
QString groupOf(const Customer& customer);
// The groups of all customers, without repeats, sorted by code units.
QStringList customerGroups(const CustomerList& customers);
// Every tag of all customers, compared exactly, sorted by code units.
QStringList customerTags(const CustomerList& customers);

// The customers that pass the search (name or account code, trimmed, lower-cased without
// Turkish rules) and every filter, in list order. Ledger figures that are still loading come
// as empty maps: then no customer has a due date or a latest entry.
CustomerRows applyCustomerFilters(const CustomerList& customers, const QSet<QString>& boughtThisMonth,
                                  const CustomerDateMap& dueDates, const CustomerDateMap& lastDates,
                                  const QString& query, const CustomerFilterState& filter, const QDateTime& now);

// The four cards above the list, over all active customers.
struct CustomerListFigures {
  double totalReceivable = 0.0;  // the sum of all balances
  int customerCount = 0;
  int owingCount = 0;  // those whose balance is above 0: the ones the receivable comes from
  double todayCollections = 0.0;
  int newThisMonth = 0;  // created in the month of `now`, local time
  friend bool operator==(const CustomerListFigures&, const CustomerListFigures&) = default;
};
CustomerListFigures customerListFigures(const CustomerList& customers, double todayCollections, const QDateTime& now);

// Paging of the wide table: the list screens' one rule.
using CustomerPage = ListPage;
inline CustomerPage customerPage(int filteredCount, int pageSize, int storedPage) {
  return listPage(filteredCount, pageSize, storedPage);
}

// The tags after a bulk change: matched case-blind (plain mapping), an added form replaces an
// older spelling in its place, new ones go last, removals come after additions.
QStringList mergeTags(const QStringList& tags, const QStringList& add, const QStringList& remove);

// The active customers whose id is selected, in list order; ids that have left are skipped.
CustomerRows selectedCustomers(const CustomerList& customers, const QSet<QString>& selectedIds);

// The list export: BOM, ";" separated, LF, one row per customer. Texts go through CsvWriter
// (quoted and neutralised where needed); the note also loses its ";" and line breaks.
QByteArray customersCsv(const CustomerRows& customers);
// "musteriler_" + the local time stamp + ".csv".
QString customersCsvFileName(const QDateTime& localNow);

}  // namespace zentrova
