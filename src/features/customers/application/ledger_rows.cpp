/*
 * Keeps, per chunk of a live ledger list, each entry's instants and the chunk's author names, and
 * derives local date windows and sorted author lists for the list screens. LedgerInstants::of
 * reads a chunk's table on first request. update then keeps only the chunks still in the list and
 * rebuilds an index of spans sorted by address. timesOf searches that index, and falls back to
 * read for entries outside it. AuthorNames::of caches names per chunk the same way, so only chunks
 * it has not seen are walked.
 */
#include "features/customers/application/ledger_rows.h"

#include <QSet>
#include <algorithm>

#include "core/text/name_collation.h"
#include "platform/clock/local_time.h"

namespace zentrova {

const ChunkInstants& LedgerInstants::of(const LedgerTransactionList::ChunkPtr& chunk) {
  auto it = chunks_.find(chunk.get());
  // Cached also holds the chunk pointer, so the chunk stays alive while its table is in the map
  // and its address cannot pass to another chunk.
  if (it == chunks_.end()) it = chunks_.emplace(chunk.get(), Cached{chunk, entryInstants(chunk)}).first;
  return *it->second.times;
}

LedgerInstants::Times LedgerInstants::read(const LedgerTransaction& t) {
  return {t.date.toMSecsSinceEpoch(), t.dueDate ? t.dueDate->toMSecsSinceEpoch() : kNoDue};
}

void LedgerInstants::update(const LedgerTransactionList& list) {
  std::unordered_map<const void*, Cached> next;
  spans_.clear();
  for (const auto& c : list.chunks()) {
    auto it = chunks_.find(c.get());
    if (it == chunks_.end()) continue;  // not needed so far: read when first asked for
    auto& kept = next.emplace(c.get(), std::move(it->second)).first->second;
    // A span is the chunk's entry storage from begin to end, together with the table read for it.
    // timesOf maps an entry's address back into it.
    spans_.push_back({c->constData(), c->constData() + c->size(), kept.times.get()});
  }
  chunks_ = std::move(next);
  // std::less<> gives a total order on pointers into unrelated arrays, which raw < does not
  // guarantee. The upper_bound in timesOf relies on this order.
  std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) { return std::less<>()(a.begin, b.begin); });
}

LedgerInstants::Times LedgerInstants::timesOf(const LedgerTransaction& e) const {
  const LedgerTransaction* p = &e;
  auto it = std::upper_bound(spans_.begin(), spans_.end(), p,
                             [](const LedgerTransaction* x, const Span& s) { return std::less<>()(x, s.begin); });
  if (it != spans_.begin()) {
    --it;
    if (!std::less<>()(p, it->begin) && std::less<>()(p, it->end)) {
      // The offset from the chunk's first entry is the entry's index in the table. For example, an
      // entry 3 slots past begin reads ms(3) and due(3).
      const auto i = static_cast<std::size_t>(p - it->begin);
      return {it->times->ms(i), it->times->due(i)};
    }
  }
  return read(e);
}

DayWindows::DayWindows(const QDateTime& now) {
  // Converting to local time first makes every bound a local calendar boundary, whatever zone
  // `now` carries.
  const QDateTime local = now.toLocalTime();
  const QDate today = local.date();
  const QDateTime midnight = today.startOfDay();
  todayStart = midnight.toMSecsSinceEpoch();
  // Calendar days: a day of a clock change lasts 23 or 25 hours.
  tomorrowStart = today.addDays(1).startOfDay().toMSecsSinceEpoch();
  // dayOfWeek runs from 1 for Monday to 7 for Sunday. On a Wednesday (3) this goes back 2 days, to
  // Monday.
  weekStart = today.addDays(1 - today.dayOfWeek()).startOfDay().toMSecsSinceEpoch();
  // Month bounds come from calendar dates, so months of 28 to 31 days need no arithmetic.
  const QDate first(today.year(), today.month(), 1);
  monthStart = first.startOfDay().toMSecsSinceEpoch();
  nextMonthStart = first.addMonths(1).startOfDay().toMSecsSinceEpoch();
}

namespace {

template <typename Range>
QStringList namesOf(const Range& entries) {
  QSet<QString> names;
  for (const auto& e : entries) {
    const LedgerTransaction& t = *e;
    // Absent and empty names are skipped, and the set drops duplicates before sorting.
    if (t.createdByName && !t.createdByName->isEmpty()) names.insert(*t.createdByName);
  }
  std::vector<QString> list(names.begin(), names.end());
  sortByName(list, [](const QString& s) { return s; });
  return QStringList(list.begin(), list.end());
}

// Lets namesOf dereference entry addresses the way it dereferences the pointers of listed().
struct Deref {
  const LedgerTransaction* t;
  const LedgerTransaction& operator*() const { return *t; }
};

}  // namespace

QStringList performerNames(const LedgerRows& rows) {
  // A whole selection has no row list, so the source list is walked instead.
  if (rows.isWhole()) return performerNames(rows.source());
  return namesOf(rows.listed());
}

QStringList performerNames(const LedgerTransactionList& entries) {
  std::vector<Deref> all;
  all.reserve(static_cast<std::size_t>(entries.size()));
  for (const LedgerTransaction& t : entries) all.push_back({&t});
  return namesOf(all);
}

QStringList AuthorNames::of(const LedgerTransactionList& all) {
  std::unordered_map<const void*, Cached> next;
  QSet<QString> names;
  for (const auto& chunk : all.chunks()) {
    auto it = chunks_.find(chunk.get());
    if (it == chunks_.end()) {
      QSet<QString> own;
      for (const LedgerTransaction& t : *chunk)
        if ((!paymentsOnly_ || !t.isDebt()) && t.createdByName && !t.createdByName->isEmpty()) own.insert(*t.createdByName);
      it = chunks_.emplace(chunk.get(), Cached{chunk, QStringList(own.begin(), own.end())}).first;
    }
    for (const QString& n : it->second.names) names.insert(n);
    // Only the chunks of the current list are carried into next, so the map drops every chunk the
    // list no longer holds.
    next.emplace(chunk.get(), it->second);
  }
  chunks_ = std::move(next);
  std::vector<QString> list(names.begin(), names.end());
  sortByName(list, [](const QString& s) { return s; });
  return QStringList(list.begin(), list.end());
}

}  // namespace zentrova
