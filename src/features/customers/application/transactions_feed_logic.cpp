#include "features/customers/application/transactions_feed_logic.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <unordered_set>

#include "core/text/text_fold.h"

namespace zentrova {

namespace {

constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// The date filter as a half-open window of instants.
std::pair<qint64, qint64> feedWindow(TransactionDateFilter filter, const std::optional<CustomerDayRange>& range,
                                     const DayWindows& w) {
  switch (filter) {
    case TransactionDateFilter::all: return {kMin, kMax};
    case TransactionDateFilter::today: return {w.todayStart, w.tomorrowStart};
    case TransactionDateFilter::week: return {w.weekStart, kMax};
    case TransactionDateFilter::month: return {w.monthStart, w.nextMonthStart};
    case TransactionDateFilter::custom:
      if (!range) return {kMin, kMax};
      // Up to 23:59:59.000 of the last day: a later fraction of that second is outside.
      return {range->start.startOfDay().toMSecsSinceEpoch(),
              range->end.startOfDay().toMSecsSinceEpoch() + 86'399'000 + 1};
  }
  return {kMin, kMax};
}

bool dueMatches(qint64 due, TransactionDueStatus status, const DayWindows& w) {
  if (status == TransactionDueStatus::all) return true;
  if (due == LedgerInstants::kNoDue) return status == TransactionDueStatus::noDueDate;
  switch (status) {
    case TransactionDueStatus::notYetDue: return due >= w.tomorrowStart;
    case TransactionDueStatus::dueToday: return due >= w.todayStart && due < w.tomorrowStart;
    case TransactionDueStatus::overdue: return due < w.todayStart;
    default: return false;
  }
}

}  // namespace

LedgerRows filterFeed(const LedgerTransactionList& all, const QString& query, const TransactionsFeedFilterState& f,
                      const QDateTime& now, LedgerInstants* instants) {
  LedgerInstants local;
  LedgerInstants& times = instants ? *instants : local;
  const DayWindows w(now);
  const auto [lo, hi] = feedWindow(f.dateFilter, f.customDateRange, w);
  // Dates are read (once per chunk, kept) only when a window, a due state or the due order needs them.
  const bool needTimes = lo != kMin || hi != kMax || f.dueStatus != TransactionDueStatus::all ||
                         f.sortOption == TransactionSortOption::mostOverdue;
  const FoldedQuery search(query);
  // A customer's name repeats on each of its entries: fold and test each name once.
  QHash<QString, bool> matched;
  const auto nameMatches = [&](const QString& name) {
    const auto it = matched.constFind(name);
    if (it != matched.constEnd()) return *it;
    const bool m = search.matches(name);
    matched.insert(name, m);
    return m;
  };
  std::vector<const LedgerTransaction*> rows;
  for (const auto& chunk : all.chunks()) {
    const std::vector<LedgerInstants::Times>* t = needTimes ? &times.of(chunk) : nullptr;
    for (qsizetype i = 0; i < chunk->size(); ++i) {
      const LedgerTransaction& e = (*chunk)[i];
      if (f.typeFilter == TransactionTypeFilter::debt && !e.isDebt()) continue;
      if (f.typeFilter == TransactionTypeFilter::payment && e.isDebt()) continue;
      if (t) {
        const LedgerInstants::Times& ti = (*t)[static_cast<std::size_t>(i)];
        if (ti.date < lo || ti.date >= hi) continue;
        if (!dueMatches(ti.due, f.dueStatus, w)) continue;
      }
      if (f.customerId && e.customerId != *f.customerId) continue;
      if (f.minAmount && e.amount < *f.minAmount) continue;
      if (f.maxAmount && e.amount > *f.maxAmount) continue;
      if (f.paymentMethod && e.paymentMethod != f.paymentMethod) continue;
      if (f.performedBy && e.createdByName != f.performedBy) continue;
      if (!search.isEmpty() && !nameMatches(e.customerName.value_or(QString()))) continue;
      rows.push_back(&e);
    }
  }
  times.update(all);
  return LedgerRows(all, std::move(rows));
}

LedgerRows sortFeed(const LedgerRows& rows, TransactionSortOption option, const LedgerInstants* instants) {
  struct Keyed {
    qint64 key;
    double amount;
    const LedgerTransaction* entry;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(rows.pointers().size());
  // Rows keep the live list's order, newest first: the date orders need no date read.
  if (option == TransactionSortOption::newest) return rows;
  if (option == TransactionSortOption::oldest) {
    std::vector<const LedgerTransaction*> out(rows.pointers().rbegin(), rows.pointers().rend());
    return LedgerRows(rows.source(), std::move(out));
  }
  const bool byAmount = option == TransactionSortOption::amountHigh || option == TransactionSortOption::amountLow;
  for (const LedgerTransaction* e : rows.pointers()) {
    qint64 key = 0;
    if (!byAmount) {
      const LedgerInstants::Times t = instants ? instants->timesOf(*e) : LedgerInstants::read(*e);
      key = option == TransactionSortOption::mostOverdue ? (t.due == LedgerInstants::kNoDue ? kMax : t.due) : t.date;
    }
    keyed.push_back({key, e->amount, e});
  }
  switch (option) {
    case TransactionSortOption::newest:
    case TransactionSortOption::oldest:
    case TransactionSortOption::mostOverdue:
      std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
      break;
    case TransactionSortOption::amountHigh:
      std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.amount > b.amount; });
      break;
    case TransactionSortOption::amountLow:
      std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.amount < b.amount; });
      break;
  }
  std::vector<const LedgerTransaction*> out;
  out.reserve(keyed.size());
  for (const Keyed& k : keyed) out.push_back(k.entry);
  return LedgerRows(rows.source(), std::move(out));
}

DebtorRows debtorRows(const LedgerRows& shown, const CustomerList& customers, const CustomerDateMap& dueDates,
                      TransactionSortOption sort) {
  // Per customer id: the customer (null for one not in the list) and whether it has its row.
  struct Slot {
    const Customer* customer = nullptr;
    bool seen = false;
  };
  QHash<QString, Slot> byId;
  byId.reserve(customers.size());
  for (const Customer& c : customers) byId.insert(c.id, {&c, false});
  const qsizetype customerCount = byId.size();
  struct Keyed {
    DebtorRow row;
    qint64 due;
  };
  std::vector<Keyed> rows;
  qsizetype withRow = 0;
  // The live list comes newest first, so a customer's first shown entry in it is its latest:
  // no date is read.
  const auto take = [&](const LedgerTransaction& e) {
    if (e.customerId.isEmpty()) return;
    Slot& slot = byId[e.customerId];
    if (slot.seen) return;
    slot.seen = true;
    const Customer* c = slot.customer;
    if (!c) return;
    // Only the due order reads the due dates (a local-time conversion each).
    qint64 dueKey = kMax;
    if (sort == TransactionSortOption::mostOverdue)
      if (const auto due = dueDates.constFind(c->id); due != dueDates.constEnd()) dueKey = due->toMSecsSinceEpoch();
    rows.push_back({{c, e.date}, dueKey});
    ++withRow;
  };
  const std::vector<const LedgerTransaction*>& ptrs = shown.pointers();
  // Rows not yet reordered keep the live list's order: walk them, no set of shown entries needed.
  std::size_t j = 0;
  if (!ptrs.empty())
    for (const LedgerTransaction& e : shown.source())
      if (j < ptrs.size() && &e == ptrs[j]) ++j;
  if (j == ptrs.size()) {
    for (const LedgerTransaction* e : ptrs) {
      take(*e);
      if (withRow == customerCount) break;  // every customer has its row
    }
  } else {
    std::unordered_set<const LedgerTransaction*> isShown(ptrs.begin(), ptrs.end());
    for (const LedgerTransaction& e : shown.source()) {
      if (!isShown.count(&e)) continue;
      take(e);
      if (withRow == customerCount) break;
    }
  }
  switch (sort) {
    case TransactionSortOption::newest: break;
    case TransactionSortOption::oldest: std::reverse(rows.begin(), rows.end()); break;
    case TransactionSortOption::amountHigh:
      std::sort(rows.begin(), rows.end(), [](const Keyed& a, const Keyed& b) { return a.row->balance > b.row->balance; });
      break;
    case TransactionSortOption::amountLow:
      std::sort(rows.begin(), rows.end(), [](const Keyed& a, const Keyed& b) { return a.row->balance < b.row->balance; });
      break;
    case TransactionSortOption::mostOverdue:
      std::sort(rows.begin(), rows.end(), [](const Keyed& a, const Keyed& b) { return a.due < b.due; });
      break;
  }
  std::vector<DebtorRow> out;
  out.reserve(rows.size());
  for (const Keyed& k : rows) out.push_back(k.row);
  return DebtorRows(customers, std::move(out));
}

FeedBalanceFigures feedBalanceFigures(const CustomerList& customers) {
  FeedBalanceFigures f;
  for (const Customer& c : customers) {
    if (c.balance > 0) {
      f.debtTotal += c.balance;
      ++f.debtors;
    } else if (c.balance < 0) {
      f.creditTotal += -c.balance;
      ++f.creditors;
    }
  }
  return f;
}

QString DebtSidePanel::upcomingLink() const {
  return upcomingCount > 0 ? QStringLiteral("Tümü (%1)").arg(upcomingCount) : QString();
}

DebtSidePanel debtSidePanel(const Debtors& debtors, const UpcomingDueEntries& upcoming) {
  DebtSidePanel p;
  for (qsizetype i = 0; i < debtors.size(); ++i) {
    const Customer* c = debtors[i].customer;
    p.total += c->balance;
    if (i < 5) p.distribution.push_back(c);
    if (i < 3) p.top.push_back(c);
  }
  for (qsizetype i = 0; i < upcoming.size() && i < 2; ++i) p.upcoming.push_back(upcoming[i]);
  p.upcomingCount = int(upcoming.size());
  return p;
}

}  // namespace zentrova
