/*
 * Filters and orders the credit feed's entries and builds the wide table's per-customer rows.
 * filterFeed walks the live list chunk by chunk, reading dates through LedgerInstants only when a
 * filter or the due order needs them. In the same walk it can hand each kept row to a
 * DebtorCollector. The collector finds customers through CustomerPlaces, which caches each chunk's
 * customer indexes across walks and drops chunks the list no longer holds once the walk ends.
 * sortFeed then reorders the kept rows, and the remaining helpers total balances and fill the side
 * panel.
 */
#include "features/customers/application/transactions_feed_logic.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <unordered_set>

#include "core/text/text_fold.h"
#include "core/text/text_memo.h"

namespace zentrova {

namespace {

// Unbounded ends of a window; kMax also serves as the due key of entries without a due date, so
// they sort last.
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// The date filter as a half-open window of instants.
std::pair<qint64, qint64> feedWindow(TransactionDateFilter filter, const std::optional<CustomerDayRange>& range,
                                     const DayWindows& w) {
  // Every window is tested as lo <= date < hi; `week` reaches to kMax, so future-dated entries
  // pass it.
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
  // Reached only for a value outside the enum; it lets everything pass.
  return {kMin, kMax};
}

// Compares the due instant with today's bounds. For example, a due at 10:00 today is dueToday, one
// at 23:00 yesterday is overdue, and one at 00:00 tomorrow is notYetDue.
bool dueMatches(qint64 due, TransactionDueStatus status, const DayWindows& w) {
  if (status == TransactionDueStatus::all) return true;
  if (due == LedgerInstants::kNoDue) return status == TransactionDueStatus::noDueDate;
  switch (status) {
    case TransactionDueStatus::notYetDue: return due >= w.tomorrowStart;
    case TransactionDueStatus::dueToday: return due >= w.todayStart && due < w.tomorrowStart;
    case TransactionDueStatus::overdue: return due < w.todayStart;
    // Covers noDueDate for an entry that has a due date, which fails.
    default: return false;
  }
}

}  // namespace

// Each row kept is a pointer into a chunk of `all`, and the rows keep the chunks' order. Without
// `instants`, dates are read into `local` and dropped on return.
LedgerRows filterFeed(const LedgerTransactionList& all, const QString& query, const TransactionsFeedFilterState& f,
                      const QDateTime& now, LedgerInstants* instants, DebtorCollector* debtors) {
  LedgerInstants local;
  LedgerInstants& times = instants ? *instants : local;
  const DayWindows w(now);
  const auto [lo, hi] = feedWindow(f.dateFilter, f.customDateRange, w);
  // Dates are read (once per chunk, kept) only when a window, a due state or the due order needs them.
  const bool needTimes = lo != kMin || hi != kMax || f.dueStatus != TransactionDueStatus::all ||
                         f.sortOption == TransactionSortOption::mostOverdue;
  const FoldedQuery search(query);
  // A customer's name repeats on each of its entries: fold and test each name once.
  TextMemo<bool> matched;
  const auto nameMatches = [&](const QString& name) { return matched.get(name, [&] { return search.matches(name); }); };
  std::vector<const LedgerTransaction*> rows;
  for (const auto& chunk : all.chunks()) {
    // With no window, due filter or due order, t stays null and the date and due tests below are
    // skipped.
    const ChunkInstants* t = needTimes ? &times.of(chunk) : nullptr;
    std::size_t nextDue = 0;  // the first of the table's due rows not passed yet
    const std::vector<quint32>* places = debtors ? &debtors->placesOf(chunk) : nullptr;
    for (qsizetype i = 0; i < chunk->size(); ++i) {
      const LedgerTransaction& e = (*chunk)[i];
      // dueRows lists ascending indexes, so nextDue is a merge cursor. It must advance before any
      // `continue`, or it falls behind. For example, with dueRows {1,4}, row 1 takes dueMs(0),
      // rows 2 and 3 get kNoDue, and row 4 takes dueMs(1).
      qint64 due = LedgerInstants::kNoDue;
      if (t && nextDue < t->dueRows().size() && t->dueRows()[nextDue] == static_cast<quint32>(i))
        due = t->dueMs(nextDue++);
      if (f.typeFilter == TransactionTypeFilter::debt && !e.isDebt()) continue;
      if (f.typeFilter == TransactionTypeFilter::payment && e.isDebt()) continue;
      if (t) {
        const qint64 date = t->ms(static_cast<std::size_t>(i));
        if (date < lo || date >= hi) continue;
        if (!dueMatches(due, f.dueStatus, w)) continue;
      }
      if (f.customerId && e.customerId != *f.customerId) continue;
      if (f.minAmount && e.amount < *f.minAmount) continue;
      if (f.maxAmount && e.amount > *f.maxAmount) continue;
      if (f.paymentMethod && e.paymentMethod != f.paymentMethod) continue;
      if (f.performedBy && e.createdByName != f.performedBy) continue;
      // An entry without a customer name is tested as an empty name.
      if (!search.isEmpty() && !nameMatches(e.customerName.value_or(QString()))) continue;
      rows.push_back(&e);
      // places is indexed like the chunk, so entry i's customer place is places[i].
      if (places) debtors->take(e, (*places)[static_cast<std::size_t>(i)]);
    }
  }
  // Runs after the walk, with the whole list, even when no chunk was read.
  times.update(all);
  if (debtors) debtors->walked(all);
  // Each entry is pushed at most once, so equal counts mean every entry passed. The whole-list
  // form lets debtorRows walk the source directly.
  if (rows.size() == static_cast<std::size_t>(all.size())) return LedgerRows::whole(all);
  return LedgerRows(all, std::move(rows));
}

LedgerRows sortFeed(const LedgerRows& rows, TransactionSortOption option, const LedgerInstants* instants) {
  struct Keyed {
    qint64 key;
    double amount;
    const LedgerTransaction* entry;
  };
  // Rows keep the live list's order, newest first: the date orders need no date read.
  if (option == TransactionSortOption::newest) return rows;
  if (option == TransactionSortOption::oldest) {
    std::vector<const LedgerTransaction*> out = rows.pointerList();
    std::reverse(out.begin(), out.end());
    return LedgerRows(rows.source(), std::move(out));
  }
  std::vector<Keyed> keyed;
  keyed.reserve(static_cast<std::size_t>(rows.size()));
  const bool byAmount = option == TransactionSortOption::amountHigh || option == TransactionSortOption::amountLow;
  rows.forEach([&](const LedgerTransaction* e) {
    qint64 key = 0;
    if (!byAmount) {
      // Dates come from the cached tables when given, otherwise from the entry itself.
      const LedgerInstants::Times t = instants ? instants->timesOf(*e) : LedgerInstants::read(*e);
      // The earliest due comes first, and entries without one get kMax. For example, a due three
      // days ago sorts before one due yesterday.
      key = option == TransactionSortOption::mostOverdue ? (t.due == LedgerInstants::kNoDue ? kMax : t.due) : t.date;
    }
    keyed.push_back({key, e->amount, e});
  });
  switch (option) {
    // newest and oldest return above; they are listed so the switch names every option. std::sort
    // does not keep list order among equal keys.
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

// Same size with identical chunks means identical ids with no walk. Otherwise ids are compared
// place by place. Matching ids keep the cached places and table; any difference clears them.
void CustomerPlaces::follow(const CustomerList& customers) {
  // New balances keep every customer in its place; other ids in the places start afresh.
  bool same = customers.size() == customers_.size();
  if (same && customers.chunks() != customers_.chunks())
    same = std::equal(customers.begin(), customers.end(), customers_.begin(),
                      [](const Customer& a, const Customer& b) { return a.id == b.id; });
  if (!same) {
    chunks_.clear();
    byId_.reset();
    distinct_ = -1;
  }
  // Assigned even when unchanged, so customers() gives the new balances.
  customers_ = customers;
}

// Built lazily. QHash::insert overwrites, so a repeated id maps to its last place. For example,
// five customers with two sharing an id give a distinct_ of 4.
const QHash<QString, quint32>& CustomerPlaces::byId() {
  if (!byId_) {
    byId_.emplace();
    byId_->reserve(customers_.size());
    quint32 place = 0;
    for (const Customer& c : customers_) byId_->insert(c.id, place++);  // the last with an id is its customer
    distinct_ = byId_->size();
  }
  return *byId_;
}

qsizetype CustomerPlaces::distinctCount() {
  // A negative value means unknown, and building the table sets it.
  if (distinct_ < 0) byId();
  return distinct_;
}

quint32 CustomerPlaces::placeOf(const QString& customerId) {
  // An empty id maps to kNone without touching the table.
  if (customerId.isEmpty()) return kNone;
  const QHash<QString, quint32>& ids = byId();
  const auto it = ids.constFind(customerId);
  return it == ids.constEnd() ? kNone : *it;
}

// Keyed by the chunk's address. The stored ChunkPtr keeps the chunk alive, so the address cannot
// be reused by another chunk while the entry exists.
const std::vector<quint32>& CustomerPlaces::of(const LedgerTransactionList::ChunkPtr& chunk) {
  auto it = chunks_.find(chunk.get());
  if (it != chunks_.end()) return it->second.second;
  std::vector<quint32> places;
  places.reserve(static_cast<std::size_t>(chunk->size()));
  // An entry's customer id is one shared text per customer: the last one's place serves the
  // next entries of that customer without a lookup.
  const QChar* lastAt = nullptr;
  qsizetype lastSize = -1;
  quint32 last = kNone;
  for (const LedgerTransaction& e : *chunk) {
    // Same data pointer and size means the same shared text. Equal text at another address only
    // costs one more lookup.
    if (e.customerId.constData() != lastAt || e.customerId.size() != lastSize) {
      lastAt = e.customerId.constData();
      lastSize = e.customerId.size();
      last = placeOf(e.customerId);
    }
    places.push_back(last);
  }
  // Held with its chunk, so the address stays that chunk's.
  return chunks_.emplace(chunk.get(), std::make_pair(chunk, std::move(places))).first->second.second;
}

// Frees the id table between walks. distinct_ is kept, since the customers are unchanged.
void CustomerPlaces::update(const LedgerTransactionList& list) {
  std::unordered_set<const void*> held;
  for (const auto& c : list.chunks()) held.insert(c.get());
  std::erase_if(chunks_, [&](const auto& kept) { return !held.count(kept.first); });
  // Rebuilt when a new chunk needs it: a keystroke's walk finds every chunk kept.
  byId_.reset();
}

// places_ may point into this object's own_. Places range over customers.size(), which sizes
// seen_.
DebtorCollector::DebtorCollector(const CustomerList& customers, const CustomerDateMap& dueDates,
                                 TransactionSortOption sort, CustomerPlaces* places)
    : places_(places ? places : &own_.emplace()), dueDates_(dueDates), sort_(sort) {
  places_->follow(customers);
  customerCount_ = places_->distinctCount();
  seen_.assign(static_cast<std::size_t>(customers.size()), false);
}

void DebtorCollector::take(const LedgerTransaction& e, quint32 place) {
  // The first entry met per customer is kept. In newest-first order, that is its latest shown
  // entry.
  if (place == CustomerPlaces::kNone || complete() || seen_[place]) return;
  seen_[place] = true;
  const Customer* c = &places_->customers().at(place);
  // Only the due order reads the due dates (a local-time conversion each).
  qint64 dueKey = kMax;
  if (sort_ == TransactionSortOption::mostOverdue)
    if (const auto due = dueDates_.constFind(c->id); due != dueDates_.constEnd()) dueKey = due->toMSecsSinceEpoch();
  rows_.push_back({{c, e.date}, dueKey});
  // Reaches customerCount_ once each distinct customer has a row, so complete() ends the walk
  // early.
  ++withRow_;
}

// newest keeps walk order and oldest reverses it. The amount orders sort by the current balance,
// and mostOverdue sorts by the customer's due date, with none at kMax and therefore last.
DebtorRows DebtorCollector::finish() {
  switch (sort_) {
    case TransactionSortOption::newest: break;
    case TransactionSortOption::oldest: std::reverse(rows_.begin(), rows_.end()); break;
    case TransactionSortOption::amountHigh:
      std::sort(rows_.begin(), rows_.end(), [](const Keyed& a, const Keyed& b) { return a.row->balance > b.row->balance; });
      break;
    case TransactionSortOption::amountLow:
      std::sort(rows_.begin(), rows_.end(), [](const Keyed& a, const Keyed& b) { return a.row->balance < b.row->balance; });
      break;
    case TransactionSortOption::mostOverdue:
      std::sort(rows_.begin(), rows_.end(), [](const Keyed& a, const Keyed& b) { return a.due < b.due; });
      break;
  }
  std::vector<DebtorRow> out;
  out.reserve(rows_.size());
  for (const Keyed& k : rows_) out.push_back(k.row);
  rows_.clear();
  return DebtorRows(places_->customers(), std::move(out));
}

// Takes one of three paths: the whole list, listed rows still in list order, or reordered rows.
DebtorRows debtorRows(const LedgerRows& shown, const CustomerList& customers, const CustomerDateMap& dueDates,
                      TransactionSortOption sort) {
  DebtorCollector collector(customers, dueDates, sort);
  if (shown.isWhole()) {
    for (const LedgerTransaction& e : shown.source()) {
      collector.take(e);
      if (collector.complete()) break;
    }
    return collector.finish();
  }
  const std::vector<const LedgerTransaction*>& ptrs = shown.listed();
  // Rows not yet reordered keep the live list's order: walk them, no set of shown entries needed.
  std::size_t j = 0;
  // j counts pointers met in source order, so j reaches ptrs.size() only when ptrs is an ordered
  // subsequence. For example, source a b c with ptrs {c, a} gives j = 1, so the set path runs.
  if (!ptrs.empty())
    for (const LedgerTransaction& e : shown.source())
      if (j < ptrs.size() && &e == ptrs[j]) ++j;
  if (j == ptrs.size()) {
    for (const LedgerTransaction* e : ptrs) {
      collector.take(*e);
      if (collector.complete()) break;
    }
  } else {
    // Walking the source keeps newest-first order, so take() still sees each customer's latest
    // entry first.
    std::unordered_set<const LedgerTransaction*> isShown(ptrs.begin(), ptrs.end());
    for (const LedgerTransaction& e : shown.source()) {
      if (!isShown.count(&e)) continue;
      collector.take(e);
      if (collector.complete()) break;
    }
  }
  return collector.finish();
}

// The places are local and rebuilt on each call. A missing first date gives an invalid QDateTime.
DebtorRows earlyDebtorRows(const CustomerList& customers, const EarlyLedger& early) {
  CustomerPlaces places;
  places.follow(customers);
  std::vector<DebtorRow> rows;
  rows.reserve(early.customersByNewest.size());
  for (std::size_t i = 0; i < early.customersByNewest.size(); ++i) {
    const quint32 place = places.placeOf(early.customersByNewest[i]);
    if (place == CustomerPlaces::kNone) continue;  // trashed or unknown
    rows.push_back({&customers.at(place), i < early.firstDates.size() ? early.firstDates[i] : QDateTime()});
  }
  return DebtorRows(customers, std::move(rows));
}

// A zero balance counts in neither group. For example, balances 100, -40 and 0 give debtTotal 100,
// debtors 1, creditTotal 40 and creditors 1.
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

// The total sums every debtor, while the lists take the first entries in the given order.
// upcomingCount is the full count, not the two shown.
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
