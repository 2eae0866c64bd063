/*
 * Works out the figures drawn from the ledger entries and the figures over customers' balances and
 * due dates. `ledgerFigures` walks every entry once: it numbers customers in first-seen order,
 * keeps per-customer state and adds each entry to the business totals.
 * `LedgerFiguresCalculator::compute` gives the same figures from per-chunk rows that it caches by
 * chunk address, and it patches its previous result's maps only where a customer's figures
 * changed. Each single-figure function runs a full `ledgerFigures` walk and returns one field.
 */
#include "features/customers/application/customer_figures.h"
#include "platform/clock/local_time.h"

#include <algorithm>
#include <vector>

namespace zentrova {

namespace {

// Same calendar day / month in local time. Entry dates are local date-times, so their date
// parts need no conversion.
struct Period {
  // The defaults 0 and -1 make an empty month range, so when `now` is invalid no date falls in the
  // month.
  QDate day;
  qint64 monthFirst = 0, monthLast = -1;  // julian days
  bool sameDay(QDate d) const { return d == day; }
  bool sameMonth(QDate d) const {
    const qint64 jd = d.toJulianDay();
    return jd >= monthFirst && jd <= monthLast;
  }
};

// Converts `now` to local time, the time the entry dates use. The last day of the month is the
// next month's first day minus one: a 30-day month that starts at Julian day J runs from J to
// J+29.
Period periodOf(const QDateTime& now) {
  Period p{now.toLocalTime().date()};
  if (p.day.isValid()) {
    const QDate first(p.day.year(), p.day.month(), 1);
    p.monthFirst = first.toJulianDay();
    p.monthLast = first.addMonths(1).toJulianDay() - 1;
  }
  return p;
}

// Numbers the customers of a walk over the entries, by their ids' handles (equal ids share one).
class CustomerSlots {
 public:
  // An unseen id gets a slot equal to the number of ids so far. Callers grow their per-slot
  // vectors when the slot returned equals their size.
  int slot(docstore::DocId id) {
    auto it = byId_.constFind(id);
    if (it == byId_.cend()) {
      it = byId_.insert(id, static_cast<int>(ids_.size()));
      ids_.push_back(id);
    }
    return *it;
  }
  std::size_t size() const { return ids_.size(); }
  docstore::DocId id(std::size_t slot) const { return ids_[slot]; }

 private:
  QHash<docstore::DocId, int> byId_;
  std::vector<docstore::DocId> ids_;
};

// `!(balance > 0)` also rejects a NaN balance. A customer with no due date is never overdue, and
// the due date must be strictly before `now`.
bool isOverdue(const Customer& c, const CustomerDateMap& dueDates, const QDateTime& now) {
  if (!(c.balance > 0)) return false;
  const auto it = dueDates.constFind(c.id);
  return it != dueDates.cend() && *it < now;
}

// What one entry adds to the business's own figures: collections today and this month, and
// today's entries.
inline void countForBusiness(LedgerFigures& f, const LedgerTransaction& t, bool debt, bool sameDay, bool sameMonth) {
  // Only non-debt entries count as collections, while today's summary adds every entry, debts
  // included. Callers pass sameMonth as true whenever sameDay is true, so a collection made today
  // also counts for the month.
  if (!debt) {
    if (sameDay) f.todayCollections += t.amount;
    if (sameMonth) f.thisMonthCollections += t.amount;
  }
  if (sameDay) {
    f.todayTransactionsSummary.total += t.amount;
    ++f.todayTransactionsSummary.count;
  }
}

}  // namespace

LedgerFigures ledgerFigures(const LedgerTransactionList& all, const QDateTime& now) {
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
    // A new customer's slot is exactly per.size(), so one emplace keeps `per` in step with the
    // slots.
    if (s == per.size()) per.emplace_back();
    PerCustomer& c = per[s];
    // A later entry replaces the last date only when strictly later; an earlier due date
    // replaces the due date only when strictly earlier.
    if (c.count++ == 0 || t.date > c.last) c.last = t.date;
    const QDate day = t.date.date();
    const bool sameDay = p.sameDay(day);
    // A same-day date is always in the month, so the month range is only checked otherwise.
    const bool sameMonth = sameDay || p.sameMonth(day);
    if (t.isDebt()) {
      // Only debts set the due date and the bought flag, and a debt without a due date leaves
      // `c.due` unchanged.
      if (t.dueDate && (!c.due.isValid() || *t.dueDate < c.due)) c.due = *t.dueDate;
      if (sameMonth) c.bought = true;
    }
    countForBusiness(f, t, t.isDebt(), sameDay, sameMonth);
  }
  // Every customer met gets a count and a last date. Only customers with a due date or a debt this
  // month enter the other two collections.
  f.customerLastTransactionDates.reserve(static_cast<qsizetype>(per.size()));
  f.customerDueDates.reserve(static_cast<qsizetype>(per.size()));
  f.customerTransactionCounts.reserve(static_cast<qsizetype>(per.size()));
  for (std::size_t s = 0; s < per.size(); ++s) {
    const QString id = slots.id(s);
    f.customerLastTransactionDates.insert(id, per[s].last);
    f.customerTransactionCounts.insert(id, per[s].count);
    if (per[s].due.isValid()) f.customerDueDates.insert(id, per[s].due);
    if (per[s].bought && !id.isEmpty()) f.customersBoughtThisMonth.insert(id);
  }
  return f;
}

// The slots come from the calculator's `index_` and `ids_`, which last across calls, so rows
// cached earlier keep valid slot numbers. Slot 5 as a debt packs to 5 << 1 | 1 = 11.
std::shared_ptr<const LedgerFiguresCalculator::Rows> LedgerFiguresCalculator::read(
    const LedgerTransactionList::ChunkPtr& chunk) {
  auto out = std::make_shared<Rows>();
  out->times = entryInstants(chunk);
  out->customers.reserve(static_cast<std::size_t>(chunk->size()));
  for (const LedgerTransaction& t : *chunk) {
    auto it = index_.constFind(t.customerId);
    if (it == index_.cend()) {
      it = index_.insert(t.customerId, static_cast<int>(ids_.size()));
      ids_.push_back(t.customerId);
    }
    out->customers.push_back(static_cast<qint32>(*it) << 1 | (t.isDebt() ? 1 : 0));
  }
  return out;
}

// Reuses the rows of each chunk whose address is still in the list and reads only new chunks.
// Chunks that are gone drop out when `chunks_` is replaced. If any chunk's instants are not exact,
// it clears `last_` and falls back to `ledgerFigures`, so the next exact call builds its maps
// fresh.
LedgerFigures LedgerFiguresCalculator::compute(const LedgerTransactionList& all, const QDateTime& now) {
  std::vector<std::shared_ptr<const Rows>> parts;
  parts.reserve(all.chunks().size());
  std::unordered_map<const void*, Cached> next;
  bool exact = true;
  for (const auto& chunk : all.chunks()) {
    const auto it = chunks_.find(chunk.get());
    auto rows = it != chunks_.end() ? it->second.rows : read(chunk);
    exact = exact && rows->times->exact();
    // The cache entry owns the chunk as well as its rows, so the address used as the key stays
    // held while it is cached.
    next.emplace(chunk.get(), Cached{chunk, rows});
    parts.push_back(std::move(rows));
  }
  chunks_ = std::move(next);
  if (!exact) {
    last_.reset();
    return ledgerFigures(all, now);
  }

  // The walk of ledgerFigures over the rows; the dates themselves are read from the chunks
  // only for the winners.
  const Period p = periodOf(now);
  const qint64 today = p.day.toJulianDay();
  struct PerCustomer {
    int count = 0;
    const LedgerTransaction* last = nullptr;
    qint64 lastMs = 0;
    const LedgerTransaction* due = nullptr;
    qint64 dueMs = 0;
    bool bought = false;
  };
  // Sized for every id ever slotted, so customers whose entries are all gone keep a count of 0.
  // `seen` gathers the slots met in this walk, in first-seen order.
  std::vector<PerCustomer> per(ids_.size());
  std::vector<int> seen;
  LedgerFigures f;
  for (std::size_t c = 0; c < parts.size(); ++c) {
    const QList<LedgerTransaction>& chunk = *all.chunks()[c];
    const ChunkInstants& times = *parts[c]->times;
    const std::vector<qint32>& rows = parts[c]->customers;
    const std::vector<quint32>& dueRows = times.dueRows();
    std::size_t nextDue = 0;  // the first of dueRows not passed yet
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto customer = static_cast<std::size_t>(rows[i] >> 1);
      const bool debt = (rows[i] & 1) != 0;
      const qint64 dateMs = times.ms(i);
      // `dueRows` is consumed in step with i, so it must list row indices in ascending order. A
      // row has a due date only when it is the next unconsumed index.
      const bool hasDue = nextDue < dueRows.size() && dueRows[nextDue] == i;
      const qint64 dueMs = hasDue ? times.dueMs(nextDue++) : 0;
      const qint64 day = times.day(i);
      PerCustomer& pc = per[customer];
      if (pc.count == 0) seen.push_back(static_cast<int>(customer));
      // Keeps a pointer and the instant, so the entry's QDateTime is read from the chunk only when
      // a map needs it.
      if (pc.count++ == 0 || dateMs > pc.lastMs) {
        pc.last = &chunk[static_cast<qsizetype>(i)];
        pc.lastMs = dateMs;
      }
      const bool sameDay = day == today;
      const bool sameMonth = sameDay || (day >= p.monthFirst && day <= p.monthLast);
      // An entry outside the month adds nothing to the business totals. Beyond the count and last
      // date, only a debt with a due date changes per-customer state, so all other rows skip
      // reading the entry.
      if (!sameMonth && !(debt && hasDue)) continue;
      const LedgerTransaction& t = chunk[static_cast<qsizetype>(i)];
      if (debt) {
        if (hasDue && (!pc.due || dueMs < pc.dueMs)) {
          pc.due = &t;
          pc.dueMs = dueMs;
        }
        if (sameMonth) pc.bought = true;
      }
      countForBusiness(f, t, debt, sameDay, sameMonth);
    }
  }
  // On the first call, or after a fallback, the maps are built fresh from the customers seen.
  if (!last_) {
    const auto n = static_cast<qsizetype>(seen.size());
    f.customerLastTransactionDates.reserve(n);
    f.customerDueDates.reserve(n);
    f.customerTransactionCounts.reserve(n);
    for (const int s : seen) {
      const PerCustomer& pc = per[static_cast<std::size_t>(s)];
      const QString id = ids_[static_cast<std::size_t>(s)];
      f.customerLastTransactionDates.insert(id, pc.last->date);
      f.customerTransactionCounts.insert(id, pc.count);
      if (pc.due) f.customerDueDates.insert(id, *pc.due->dueDate);
      if (pc.bought && !id.isEmpty()) f.customersBoughtThisMonth.insert(id);
    }
  } else {
    // The last maps, shared until a customer's figure differs.
    f.customerLastTransactionDates = last_->customerLastTransactionDates;
    f.customerDueDates = last_->customerDueDates;
    f.customerTransactionCounts = last_->customerTransactionCounts;
    f.customersBoughtThisMonth = last_->customersBoughtThisMonth;
    // `ids_` may have grown since the previous result. New slots start zeroed, so customers new to
    // this call count as having had no entries before.
    previous_.resize(ids_.size());
    for (std::size_t s = 0; s < per.size(); ++s) {
      const PerCustomer& pc = per[s];
      const Slot& was = previous_[s];
      const QString id = ids_[s];
      // A count that falls to 0 means all of the customer's entries are gone. The due date and
      // bought flag are then dropped by the checks below.
      if (pc.count != was.count) {
        if (pc.count == 0) {
          f.customerTransactionCounts.remove(id);
          f.customerLastTransactionDates.remove(id);
        } else {
          f.customerTransactionCounts.insert(id, pc.count);
        }
      }
      // Compares instants, so the map changes only for a new customer or when the latest entry's
      // time moved.
      if (pc.count > 0 && (was.count == 0 || pc.lastMs != was.lastMs))
        f.customerLastTransactionDates.insert(id, pc.last->date);
      if (pc.due ? !was.hasDue || pc.dueMs != was.dueMs : was.hasDue) {
        if (pc.due)
          f.customerDueDates.insert(id, *pc.due->dueDate);
        else
          f.customerDueDates.remove(id);
      }
      if (pc.bought != was.bought && !id.isEmpty()) {
        if (pc.bought)
          f.customersBoughtThisMonth.insert(id);
        else
          f.customersBoughtThisMonth.remove(id);
      }
    }
  }
  // Saves this result per slot for the next call, and slots not seen in this walk reset to no
  // entries.
  previous_.assign(per.size(), Slot{});
  for (const int s : seen) {
    const PerCustomer& pc = per[static_cast<std::size_t>(s)];
    previous_[static_cast<std::size_t>(s)] = {pc.lastMs, pc.dueMs, pc.count, pc.due != nullptr, pc.bought};
  }
  last_ = f;
  return f;
}

QSet<QString> customersBoughtThisMonth(const LedgerTransactionList& all, const QDateTime& now) {
  return ledgerFigures(all, now).customersBoughtThisMonth;
}

CustomerDateMap customerLastTransactionDates(const LedgerTransactionList& all) {
  // A null `now` is enough here, because the last dates do not depend on the day or the month.
  return ledgerFigures(all, QDateTime()).customerLastTransactionDates;
}

CustomerDateMap customerDueDates(const LedgerTransactionList& all) { return ledgerFigures(all, QDateTime()).customerDueDates; }

int overdueCustomerCount(const CustomerList& customers, const CustomerDateMap& dueDates, const QDateTime& now) {
  int n = 0;
  for (const Customer& c : customers)
    if (isOverdue(c, dueDates, now)) ++n;
  return n;
}

double overdueAmount(const CustomerList& customers, const CustomerDateMap& dueDates, const QDateTime& now) {
  double sum = 0.0;
  for (const Customer& c : customers)
    if (isOverdue(c, dueDates, now)) sum += c.balance;
  return sum;
}

double todayCollections(const LedgerTransactionList& all, const QDateTime& now) { return ledgerFigures(all, now).todayCollections; }

TodayTransactionsSummary todayTransactionsSummary(const LedgerTransactionList& all, const QDateTime& now) {
  return ledgerFigures(all, now).todayTransactionsSummary;
}

QHash<QString, int> customerTransactionCounts(const LedgerTransactionList& all) {
  return ledgerFigures(all, QDateTime()).customerTransactionCounts;
}

// Keeps customers with a positive balance and a due date, earliest due date first. std::sort is
// not stable, so customers with equal due dates come in no fixed order. The entries point at
// elements of `customers`, which is passed to the selection with them.
UpcomingDueEntries upcomingDueEntries(const CustomerList& customers, const CustomerDateMap& dueDates) {
  std::vector<UpcomingDueEntry> due;
  for (const Customer& c : customers) {
    if (!(c.balance > 0)) continue;
    const auto it = dueDates.constFind(c.id);
    if (it != dueDates.cend()) due.push_back({&c, *it});
  }
  std::sort(due.begin(), due.end(), [](const UpcomingDueEntry& a, const UpcomingDueEntry& b) { return a.dueDate < b.dueDate; });
  return UpcomingDueEntries(customers, std::move(due));
}

// Largest balance first. Equal balances come in no fixed order.
Debtors topDebtors(const CustomerList& customers) {
  std::vector<DebtorRef> debtors;
  for (const Customer& c : customers)
    if (c.balance > 0) debtors.push_back({&c});
  std::sort(debtors.begin(), debtors.end(), [](const DebtorRef& a, const DebtorRef& b) { return a->balance > b->balance; });
  return Debtors(customers, std::move(debtors));
}

// Fills each of the four figures with its own function over the same lists, and leaves `walked`
// false.
DebtFigures debtFigures(const CustomerList& customers, const CustomerDateMap& dueDates, const QDateTime& now) {
  DebtFigures f;
  f.overdueCount = overdueCustomerCount(customers, dueDates, now);
  f.overdueAmount = overdueAmount(customers, dueDates, now);
  f.upcoming = upcomingDueEntries(customers, dueDates);
  f.top = topDebtors(customers);
  return f;
}

double thisMonthCollections(const LedgerTransactionList& all, const QDateTime& now) { return ledgerFigures(all, now).thisMonthCollections; }

}  // namespace zentrova
