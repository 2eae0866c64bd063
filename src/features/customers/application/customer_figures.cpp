#include "features/customers/application/customer_figures.h"

#include <algorithm>

namespace zentrova {

namespace {

// Same calendar day / month in local time. Entry dates are local date-times, so their date
// parts need no conversion.
struct Period {
  QDate day;
  bool sameDay(const QDateTime& t) const { return t.date() == day; }
  bool sameMonth(const QDateTime& t) const {
    const QDate d = t.date();
    return d.year() == day.year() && d.month() == day.month();
  }
};

Period periodOf(const QDateTime& now) { return Period{now.toLocalTime().date()}; }

bool isOverdue(const Customer& c, const CustomerDateMap& dueDates, const QDateTime& now) {
  if (!(c.balance > 0)) return false;
  const auto it = dueDates.constFind(c.id);
  return it != dueDates.cend() && *it < now;
}

}  // namespace

QSet<QString> customersBoughtThisMonth(const QList<LedgerTransaction>& all, const QDateTime& now) {
  const Period p = periodOf(now);
  QSet<QString> ids;
  for (const LedgerTransaction& t : all)
    if (t.isDebt() && !t.customerId.isEmpty() && p.sameMonth(t.date)) ids.insert(t.customerId);
  return ids;
}

CustomerDateMap customerLastTransactionDates(const QList<LedgerTransaction>& all) {
  CustomerDateMap last;
  for (const LedgerTransaction& t : all) {
    auto it = last.find(t.customerId);
    if (it == last.end())
      last.insert(t.customerId, t.date);
    else if (t.date > *it)
      *it = t.date;
  }
  return last;
}

CustomerDateMap customerDueDates(const QList<LedgerTransaction>& all) {
  CustomerDateMap due;
  for (const LedgerTransaction& t : all) {
    if (!t.isDebt() || !t.dueDate) continue;
    auto it = due.find(t.customerId);
    if (it == due.end())
      due.insert(t.customerId, *t.dueDate);
    else if (*t.dueDate < *it)
      *it = *t.dueDate;
  }
  return due;
}

int overdueCustomerCount(const QList<Customer>& customers, const CustomerDateMap& dueDates, const QDateTime& now) {
  int n = 0;
  for (const Customer& c : customers)
    if (isOverdue(c, dueDates, now)) ++n;
  return n;
}

double overdueAmount(const QList<Customer>& customers, const CustomerDateMap& dueDates, const QDateTime& now) {
  double sum = 0.0;
  for (const Customer& c : customers)
    if (isOverdue(c, dueDates, now)) sum += c.balance;
  return sum;
}

double todayCollections(const QList<LedgerTransaction>& all, const QDateTime& now) {
  const Period p = periodOf(now);
  double sum = 0.0;
  for (const LedgerTransaction& t : all)
    if (!t.isDebt() && p.sameDay(t.date)) sum += t.amount;
  return sum;
}

TodayTransactionsSummary todayTransactionsSummary(const QList<LedgerTransaction>& all, const QDateTime& now) {
  const Period p = periodOf(now);
  TodayTransactionsSummary s;
  for (const LedgerTransaction& t : all)
    if (p.sameDay(t.date)) {
      s.total += t.amount;
      ++s.count;
    }
  return s;
}

QHash<QString, int> customerTransactionCounts(const QList<LedgerTransaction>& all) {
  QHash<QString, int> counts;
  for (const LedgerTransaction& t : all) ++counts[t.customerId];
  return counts;
}

QList<UpcomingDueEntry> upcomingDueEntries(const QList<Customer>& customers, const CustomerDateMap& dueDates) {
  QList<UpcomingDueEntry> out;
  for (const Customer& c : customers) {
    if (!(c.balance > 0)) continue;
    const auto it = dueDates.constFind(c.id);
    if (it != dueDates.cend()) out.append(UpcomingDueEntry{c, *it});
  }
  std::sort(out.begin(), out.end(), [](const UpcomingDueEntry& a, const UpcomingDueEntry& b) { return a.dueDate < b.dueDate; });
  return out;
}

QList<Customer> topDebtors(const QList<Customer>& customers) {
  QList<Customer> out;
  for (const Customer& c : customers)
    if (c.balance > 0) out.append(c);
  std::sort(out.begin(), out.end(), [](const Customer& a, const Customer& b) { return a.balance > b.balance; });
  return out;
}

double thisMonthCollections(const QList<LedgerTransaction>& all, const QDateTime& now) {
  const Period p = periodOf(now);
  double sum = 0.0;
  for (const LedgerTransaction& t : all)
    if (!t.isDebt() && p.sameMonth(t.date)) sum += t.amount;
  return sum;
}

}  // namespace zentrova
