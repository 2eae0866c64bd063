/*
 * Filters, sums and exports the collections (the entries that are not debts) of a ledger list.
 * filterCollections walks the list once through forEachCollectionInWindow, applies the screen's
 * filters and search, then orders what is left. collectionFigures uses the same walk with only the
 * date filter. The results are LedgerRows holding pointers into `all`, which collectionMethodSums
 * and collectionsCsv then read. An optional LedgerInstants cache carries the entries' instants
 * from one call to the next.
 */
#include "features/customers/application/collections_logic.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/text/csv_writer.h"
#include "core/text/formatters.h"
#include "core/text/text_fold.h"
#include "core/text/text_memo.h"

namespace zentrova {

namespace {

// These extremes mark an open side of the window, so "no date limit" needs no separate flag.
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// The date filter as a half-open window of instants.
std::pair<qint64, qint64> dateWindow(CollectionDateFilter filter, const std::optional<CustomerDayRange>& range,
                                     const QDateTime& now) {
  if (filter == CollectionDateFilter::all || (filter == CollectionDateFilter::custom && !range)) return {kMin, kMax};
  // The custom range runs from the start of its first day to the start of the day after its last,
  // so the last day counts. A range from the 1st to the 3rd yields [1st 00:00, 4th 00:00).
  if (filter == CollectionDateFilter::custom)
    return {range->start.startOfDay().toMSecsSinceEpoch(), range->end.addDays(1).startOfDay().toMSecsSinceEpoch()};
  const DayWindows w(now);
  switch (filter) {
    // Today and the week have no upper bound, so entries dated after now pass too; only the month
    // is closed, at the start of the next month.
    case CollectionDateFilter::today: return {w.todayStart, kMax};
    case CollectionDateFilter::week: return {w.weekStart, kMax};
    case CollectionDateFilter::month: return {w.monthStart, w.nextMonthStart};
    default: return {kMin, kMax};
  }
}

// Walks the collections of `all` that pass the date window, with their dates' instants
// (read only when the window or `needDates` asks for them, else 0).
template <typename Visit>
void forEachCollectionInWindow(const LedgerTransactionList& all, std::pair<qint64, qint64> window, bool needDates,
                               LedgerInstants* instants, Visit visit) {
  LedgerInstants local;
  LedgerInstants& times = instants ? *instants : local;
  // With no limit on either side and no dates wanted, the instants are never read. Each entry then
  // gets 0, which lies inside the full window.
  const bool everyDate = window.first == kMin && window.second == kMax;
  for (const auto& chunk : all.chunks()) {
    const ChunkInstants* t = everyDate && !needDates ? nullptr : &times.of(chunk);
    for (qsizetype i = 0; i < chunk->size(); ++i) {
      const LedgerTransaction& e = (*chunk)[i];
      if (e.isDebt()) continue;
      const qint64 d = t ? t->ms(static_cast<std::size_t>(i)) : 0;
      if (d < window.first || d >= window.second) continue;
      visit(e, d);
    }
  }
  // Only a cache the caller passed in is updated; the local one ends with the call.
  if (instants) instants->update(all);
}

}  // namespace

LedgerRows collectionRows(const LedgerTransactionList& all) {
  std::vector<const LedgerTransaction*> rows;
  for (const LedgerTransaction& e : all)
    if (!e.isDebt()) rows.push_back(&e);
  return LedgerRows(all, std::move(rows));
}

LedgerRows filterCollections(const LedgerTransactionList& all, const CustomerList& customers, const QString& query,
                             const CollectionFilterState& f, const QDateTime& now, LedgerInstants* instants) {
  const FoldedQuery search(query);
  // A name and a customer id repeat over a customer's collections: each distinct one is folded
  // and tested once per walk (a note is mostly its entry's own), and the phones are looked up
  // only for an entry whose name and note do not match.
  TextMemo<bool> names, phoneOf;
  QHash<QString, QString> phones;
  bool phonesRead = false;
  const auto phoneMatches = [&](const QString& customerId) {
    return phoneOf.get(customerId, [&] {
      // std::exchange sets the flag and returns its old value, so the phone table is built at most
      // once, on the first phone lookup. Customers with no phone or an empty one are left out of
      // the table, so their entries never match by phone.
      if (!std::exchange(phonesRead, true)) {
        phones.reserve(customers.size());
        for (const Customer& c : customers)
          if (c.phone && !c.phone->isEmpty()) phones.insert(c.id, *c.phone);
      }
      const auto found = phones.constFind(customerId);
      return found != phones.cend() && search.matches(*found);
    });
  };
  const auto nameMatches = [&](const QString& name) { return names.get(name, [&] { return search.matches(name); }); };
  // The list comes newest first: the date orders keep it or turn it round, without reading
  // a date.
  const bool byDate = f.sortOption == CollectionSortOption::newest || f.sortOption == CollectionSortOption::oldest;
  struct Keyed {
    double key;
    const LedgerTransaction* entry;
  };
  std::vector<Keyed> shown;
  forEachCollectionInWindow(all, dateWindow(f.dateFilter, f.customDateRange, now), false, instants,
                            [&](const LedgerTransaction& e, qint64) {
    // Because optionals are compared, an entry with no stored method matches no chosen method,
    // cash included.
    if (f.paymentMethod && e.paymentMethod != f.paymentMethod) return;
    if (f.customerId && e.customerId != *f.customerId) return;
    if (f.minAmount && e.amount < *f.minAmount) return;
    if (f.maxAmount && e.amount > *f.maxAmount) return;
    if (f.performedBy && e.createdByName != f.performedBy) return;
    // The tests run from cheapest to costliest: the memoised name first, then the note, then the
    // phone table built on demand.
    if (!search.isEmpty() && !nameMatches(e.customerName.value_or(QString())) &&
        !search.matches(e.note.value_or(QString())) && !phoneMatches(e.customerId))
      return;
    // The date orders need no key, so 0 goes in; the amount orders use the amount as the key.
    shown.push_back({byDate ? 0.0 : e.amount, &e});
  });
  switch (f.sortOption) {
    case CollectionSortOption::newest: break;
    case CollectionSortOption::oldest: std::reverse(shown.begin(), shown.end()); break;
    case CollectionSortOption::amountHigh:
      std::sort(shown.begin(), shown.end(), [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
      break;
    case CollectionSortOption::amountLow:
      std::sort(shown.begin(), shown.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
      break;
  }
  std::vector<const LedgerTransaction*> rows;
  rows.reserve(shown.size());
  for (const Keyed& k : shown) rows.push_back(k.entry);
  return LedgerRows(all, std::move(rows));
}

CollectionFigures collectionFigures(const LedgerTransactionList& all, const CollectionFilterState& filter,
                                    const QDateTime& now, LedgerInstants* instants) {
  CollectionFigures f;
  forEachCollectionInWindow(all, dateWindow(filter.dateFilter, filter.customDateRange, now), false, instants,
                            [&](const LedgerTransaction& e, qint64) {
                              f.total += e.amount;
                              ++f.count;
                            });
  // A total of 300 over 4 collections gives an average of 75; with no collections the average is 0
  // and no division takes place.
  f.average = f.count > 0 ? f.total / f.count : 0.0;
  return f;
}

std::vector<PaymentMethod> CollectionMethodSums::chartOrder() const {
  std::vector<PaymentMethod> order;
  for (PaymentMethod m : kPaymentMethods)
    if (of(m) > 0) order.push_back(m);
  // A method whose sum is 0 never appears, and the stable sort keeps equal sums in their
  // kPaymentMethods order.
  std::stable_sort(order.begin(), order.end(), [this](PaymentMethod a, PaymentMethod b) { return of(a) > of(b); });
  return order;
}

CollectionMethodSums collectionMethodSums(const LedgerRows& shown) {
  CollectionMethodSums s;
  // Each entry is added at the index of its shown method, so an entry without a stored method adds
  // to cash.
  shown.forEach([&](const LedgerTransaction* e) { s.sums[static_cast<std::size_t>(shownMethod(*e))] += e->amount; });
  for (double v : s.sums) s.total += v;
  return s;
}

QByteArray collectionsCsv(const LedgerRows& shown) {
  CsvWriter csv;
  csv.row({QStringLiteral("Tarih"), QStringLiteral("Müşteri"), QStringLiteral("Ödeme Tipi"), QStringLiteral("Açıklama"),
           QStringLiteral("Tutar")});
  shown.forEach([&](const LedgerTransaction* e) {
    QString note = e->note.value_or(QString());
    // Semicolons become commas and line feeds become spaces, so neither is left in the note's
    // cell.
    note.replace(u';', u',');
    note.replace(u'\n', u' ');
    // Dates are written in local time, whatever zone the stored value carries.
    csv.dateTime(e->date.toLocalTime())
        .text(e->customerName.value_or(QString()))
        .text(label(shownMethod(*e)))
        .text(note)
        .number(e->amount, 2)
        .endRow();
  });
  return csv.bytes();
}

QString collectionsCsvFileName(const QDateTime& localNow) {
  return QStringLiteral("tahsilatlar_") + csvTimestamp(localNow) + QStringLiteral(".csv");
}

}  // namespace zentrova
