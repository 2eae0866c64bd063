#include "features/customers/application/customer_figures.h"

#include <algorithm>
#include <vector>

namespace zentrova {

namespace {

// Same calendar day / month in local time. Entry dates are local date-times, so their date
// parts need no conversion.
struct Period {
  QDate day;
  bool sameDay(QDate d) const { return d == day; }
  bool sameMonth(QDate d) const { return d.year() == day.year() && d.month() == day.month(); }
};

Period periodOf(const QDateTime& now) { return Period{now.toLocalTime().date()}; }

// Numbers the customers of a walk over the entries. Entries of one customer usually share
// one copy of its id (the ledger stream does that), so the copy's address finds the slot
// without reading the text; equal ids in different copies still meet in one slot.
class CustomerSlots {
 public:
  int slot(const QString& id) {
    const void* key = id.constData();
    if (const auto it = byAddress_.constFind(key); it != byAddress_.cend()) return *it;
    auto it = byId_.constFind(id);
    if (it == byId_.cend()) {
      it = byId_.insert(id, static_cast<int>(ids_.size()));
      ids_.push_back(id);
    }
    byAddress_.insert(key, *it);
    return *it;
  }
  std::size_t size() const { return ids_.size(); }
  const QString& id(std::size_t slot) const { return ids_[slot]; }

 private:
  QHash<const void*, int> byAddress_;
  QHash<QString, int> byId_;
  std::vector<QString> ids_;
};

bool isOverdue(const Customer& c, const CustomerDateMap& dueDates, const QDateTime& now) {
  if (!(c.balance > 0)) return false;
  const auto it = dueDates.constFind(c.id);
  return it != dueDates.cend() && *it < now;
}

}  // namespace

LedgerFigures ledgerFigures(const Entries& all, const QDateTime& now) {
  const Period p = periodOf(now);
  struct PerCustomer {
    int count = 0;
    QDateTime last;
    QDateTime due;  // invalid: no debt with a due date yet
    bool bought = false;
  };
  CustomerSlots slots;
  std::vector<PerCustomer> per;
  LedgerFigures f;
  for (const LedgerTransaction& t : all) {
    const auto s = static_cast<std::size_t>(slots.slot(t.customerId));
    if (s == per.size()) per.emplace_back();
    PerCustomer& c = per[s];
    // A later entry replaces the last date only when strictly later; an earlier due date
    // replaces the due date only when strictly earlier.
    if (c.count++ == 0 || t.date > c.last) c.last = t.date;
    const QDate day = t.date.date();
    const bool sameDay = p.sameDay(day);
    const bool sameMonth = sameDay || p.sameMonth(day);
    if (t.isDebt()) {
      if (t.dueDate && (!c.due.isValid() || *t.dueDate < c.due)) c.due = *t.dueDate;
      if (sameMonth) c.bought = true;
    } else {
      if (sameDay) f.todayCollections += t.amount;
      if (sameMonth) f.thisMonthCollections += t.amount;
    }
    if (sameDay) {
      f.todayTransactionsSummary.total += t.amount;
      ++f.todayTransactionsSummary.count;
    }
  }
  f.customerLastTransactionDates.reserve(static_cast<qsizetype>(per.size()));
  f.customerTransactionCounts.reserve(static_cast<qsizetype>(per.size()));
  for (std::size_t s = 0; s < per.size(); ++s) {
    const QString& id = slots.id(s);
    f.customerLastTransactionDates.insert(id, per[s].last);
    f.customerTransactionCounts.insert(id, per[s].count);
    if (per[s].due.isValid()) f.customerDueDates.insert(id, per[s].due);
    if (per[s].bought && !id.isEmpty()) f.customersBoughtThisMonth.insert(id);
  }
  return f;
}

QSet<QString> customersBoughtThisMonth(const Entries& all, const QDateTime& now) {
  return ledgerFigures(all, now).customersBoughtThisMonth;
}

CustomerDateMap customerLastTransactionDates(const Entries& all) {
  return ledgerFigures(all, QDateTime()).customerLastTransactionDates;
}

CustomerDateMap customerDueDates(const Entries& all) { return ledgerFigures(all, QDateTime()).customerDueDates; }

int overdueCustomerCount(const Customers& customers, const CustomerDateMap& dueDates, const QDateTime& now) {
  int n = 0;
  for (const Customer& c : customers)
    if (isOverdue(c, dueDates, now)) ++n;
  return n;
}

double overdueAmount(const Customers& customers, const CustomerDateMap& dueDates, const QDateTime& now) {
  double sum = 0.0;
  for (const Customer& c : customers)
    if (isOverdue(c, dueDates, now)) sum += c.balance;
  return sum;
}

double todayCollections(const Entries& all, const QDateTime& now) { return ledgerFigures(all, now).todayCollections; }

TodayTransactionsSummary todayTransactionsSummary(const Entries& all, const QDateTime& now) {
  return ledgerFigures(all, now).todayTransactionsSummary;
}

QHash<QString, int> customerTransactionCounts(const Entries& all) {
  return ledgerFigures(all, QDateTime()).customerTransactionCounts;
}

QList<UpcomingDueEntry> upcomingDueEntries(const Customers& customers, const CustomerDateMap& dueDates) {
  // Sorted by pointer first, so that each customer record is copied once, not moved about.
  std::vector<std::pair<const Customer*, QDateTime>> due;
  for (const Customer& c : customers) {
    if (!(c.balance > 0)) continue;
    const auto it = dueDates.constFind(c.id);
    if (it != dueDates.cend()) due.emplace_back(&c, *it);
  }
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  QList<UpcomingDueEntry> out;
  out.reserve(static_cast<qsizetype>(due.size()));
  for (const auto& [c, date] : due) out.append(UpcomingDueEntry{*c, date});
  return out;
}

QList<Customer> topDebtors(const Customers& customers) {
  std::vector<const Customer*> debtors;
  for (const Customer& c : customers)
    if (c.balance > 0) debtors.push_back(&c);
  std::sort(debtors.begin(), debtors.end(), [](const Customer* a, const Customer* b) { return a->balance > b->balance; });
  QList<Customer> out;
  out.reserve(static_cast<qsizetype>(debtors.size()));
  for (const Customer* c : debtors) out.append(*c);
  return out;
}

double thisMonthCollections(const Entries& all, const QDateTime& now) { return ledgerFigures(all, now).thisMonthCollections; }

}  // namespace zentrova
