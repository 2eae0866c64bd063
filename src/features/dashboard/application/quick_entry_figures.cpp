#include "features/dashboard/application/quick_entry_figures.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <string_view>

#include "platform/clock/local_time.h"
#include "platform/diagnostics/startup_trace.h"
#include "platform/docstore/group_scan.h"
#include "platform/docstore/path.h"

namespace zentrova {

using docstore::Value;

void QuickEntrySelection::visit(const docstore::StoredRow& row) {
  Value v;
  // The list's filter: the business id, equal as a text.
  if (!row.field("uid", v) || !v.isString() || v.toString() != businessId_) return;
  // The list's order leaves out entries without a date.
  if (!row.field("date", v)) return;
  const bool timed = v.type() == Value::Type::Timestamp;
  const std::int64_t micros = timed ? v.toTimestamp().micros : 0;
  // The file gives a collection's entries together: one lookup per customer.
  if (!lastCustomer_ || lastCustomer_->first != row.parent())
    lastCustomer_ = &*customers_.try_emplace(std::string(row.parent())).first;
  PerCustomer& c = lastCustomer_->second;
  ++c.count;
  if (timed && (!c.timed || micros > c.newestMicros)) {
    c.timed = true;
    c.newestMicros = micros;
  }
  if (!timed || micros >= from_) {
    pick(micros, timed, row);
    return;
  }
  // The newest older entry stays: the walk stops at it, before the entries whose date is no time.
  if (!newestOlder_ || micros > newestOlder_->dateMicros) newestOlder_ = Older{micros, row.snapshot()};
  // Older: only a debt's due date counts. A plain one is folded here without reading the
  // entry as a record; one of another type is read, so the read fails and the figures wait
  // for the list, which leaves that entry out.
  if (!row.field("dueDate", v) || v.isNull()) return;
  Value type;
  const bool hasType = row.field("type", type);
  if (hasType && !type.isString()) {
    pick(micros, timed, row);
    return;
  }
  // Only a stored "payment" is a collection; anything else reads as a debt.
  if (hasType && type.toString() == QLatin1String("payment")) return;
  if (v.type() != Value::Type::Timestamp) {
    pick(micros, timed, row);
    return;
  }
  const std::int64_t due = v.toTimestamp().micros;
  // The file gives a collection's entries together: one lookup per customer.
  if (!lastDue_ || lastDue_->first != row.parent())
    lastDue_ = &*earliestDue_.try_emplace(std::string(row.parent()), due).first;
  if (due < lastDue_->second) lastDue_->second = due;
}

void QuickEntrySelection::pick(std::int64_t micros, bool timed, const docstore::StoredRow& row) {
  docs_.push_back(row.snapshot());
  entries_.push_back(LedgerTransaction::fromDocument(docs_.back(), now_));
  keys_.push_back({micros, timed});
}

LedgerTransactionList QuickEntrySelection::take(std::vector<QuickEntrySelection>& lanes, std::size_t* leadingInWindow) {
  // The newest older entry of them all: the walk stops at it.
  QuickEntrySelection* older = nullptr;
  for (QuickEntrySelection& l : lanes) {
    if (!l.newestOlder_) continue;
    const Older& o = *l.newestOlder_;
    if (!older || o.dateMicros > older->newestOlder_->dateMicros ||
        (o.dateMicros == older->newestOlder_->dateMicros &&
         docstore::comparePaths(o.doc.path(), older->newestOlder_->doc.path()) > 0))
      older = &l;
  }
  if (older) {
    Older o = *std::exchange(older->newestOlder_, std::nullopt);
    older->docs_.push_back(o.doc);
    older->entries_.push_back(LedgerTransaction::fromDocument(o.doc, older->now_));
    older->keys_.push_back({o.dateMicros, true});
  }
  // Sorted by reference: the records themselves move once, into the list.
  struct Ref {
    std::int64_t dateMicros;
    bool timed;
    std::uint32_t lane, index;
  };
  std::vector<Ref> order;
  for (std::size_t l = 0; l < lanes.size(); ++l)
    for (std::size_t i = 0; i < lanes[l].keys_.size(); ++i)
      order.push_back({lanes[l].keys_[i].dateMicros, lanes[l].keys_[i].timed, static_cast<std::uint32_t>(l),
                       static_cast<std::uint32_t>(i)});
  // A date that is no time sorts below every time.
  std::sort(order.begin(), order.end(), [&lanes](const Ref& a, const Ref& b) {
    if (a.timed != b.timed) return a.timed;
    if (a.dateMicros != b.dateMicros) return a.dateMicros > b.dateMicros;
    return docstore::comparePaths(lanes[a.lane].docs_[a.index].path(), lanes[b.lane].docs_[b.index].path()) > 0;
  });
  if (leadingInWindow) {
    *leadingInWindow = 0;
    for (const Ref& r : order) {
      if (!r.timed || r.dateMicros < lanes[r.lane].from_) break;
      ++*leadingInWindow;
    }
  }
  QList<LedgerTransaction> out;
  out.reserve(static_cast<qsizetype>(order.size()));
  for (const Ref& r : order) out.append(std::move(lanes[r.lane].entries_[r.index]));
  // What is left of the lanes (the documents, moved-from records) is freed with them, after
  // the figures are on their way.
  return LedgerTransactionList(std::move(out));
}

void QuickEntrySelection::foldDueDates(const std::vector<QuickEntrySelection>& lanes, CustomerDateMap& dueDates) {
  // A customer's entries may have been read by several lanes: the earliest first, then one
  // local time each.
  std::unordered_map<std::string_view, std::int64_t> earliest;
  earliest.reserve(lanes.empty() ? 0 : lanes.front().earliestDue_.size() * 2);
  for (const QuickEntrySelection& l : lanes)
    for (const auto& [parent, micros] : l.earliestDue_) {
      const auto [it, added] = earliest.try_emplace(parent, micros);
      if (!added && micros < it->second) it->second = micros;
    }
  for (const auto& [parent, micros] : earliest) {
    // …/{customerId}/transactions
    const QString path = QString::fromUtf8(parent.data(), static_cast<qsizetype>(parent.size())) + QStringLiteral("/x");
    const QString id = LedgerTransaction::parentDocumentId(path).toString();
    const QDateTime due = localDateTime(micros);
    const auto it = dueDates.find(id);
    if (it == dueDates.end())
      dueDates.insert(id, due);
    else if (due < *it)
      *it = due;
  }
}

void QuickEntrySelection::foldCustomers(const std::vector<QuickEntrySelection>& lanes, const LedgerTransactionList& picked,
                                        EarlyLedger& early) {
  LedgerFigures& figures = early.figures;
  std::vector<QString>& order = early.customersByNewest;
  struct Merged {
    std::string_view parent;
    PerCustomer figures;
    QString path;
    QString id;
  };
  std::unordered_map<std::string_view, std::size_t> at;
  std::vector<Merged> merged;
  for (const QuickEntrySelection& l : lanes)
    for (const auto& [parent, c] : l.customers_) {
      const auto [it, added] = at.try_emplace(parent, merged.size());
      if (added) {
        merged.push_back({parent, c, {}, {}});
        continue;
      }
      PerCustomer& m = merged[it->second].figures;
      m.count += c.count;
      if (c.timed && (!m.timed || c.newestMicros > m.newestMicros)) {
        m.timed = true;
        m.newestMicros = c.newestMicros;
      }
    }
  QHash<QString, std::size_t> byId;
  byId.reserve(static_cast<qsizetype>(merged.size()));
  for (std::size_t i = 0; i < merged.size(); ++i) {
    // …/{customerId}/transactions
    merged[i].path = QString::fromUtf8(merged[i].parent.data(), static_cast<qsizetype>(merged[i].parent.size()));
    merged[i].id = LedgerTransaction::parentDocumentId(merged[i].path + QStringLiteral("/x")).toString();
    byId.insert(merged[i].id, i);
  }
  // The list's order: times first, newest first, equal ones (and those without a time) by path
  // from the last; a customer's newest entry decides its place.
  std::vector<std::size_t> ranked(merged.size());
  for (std::size_t i = 0; i < ranked.size(); ++i) ranked[i] = i;
  std::sort(ranked.begin(), ranked.end(), [&merged](std::size_t a, std::size_t b) {
    const Merged& x = merged[a];
    const Merged& y = merged[b];
    if (x.figures.timed != y.figures.timed) return x.figures.timed;
    if (x.figures.timed && x.figures.newestMicros != y.figures.newestMicros)
      return x.figures.newestMicros > y.figures.newestMicros;
    return docstore::comparePaths(x.path, y.path) > 0;
  });
  // The first entry of each customer in the list: its newest time, or (none timed) its first
  // record among the picked, which hold every entry without a time in the list's order.
  std::vector<QDateTime> first(merged.size());
  for (std::size_t i = 0; i < merged.size(); ++i)
    if (merged[i].figures.timed) first[i] = localDateTime(merged[i].figures.newestMicros);
  // The latest date is the latest of every entry's, those read as now included.
  std::vector<QDateTime> latest = first;
  for (const LedgerTransaction& t : picked) {
    const auto it = byId.constFind(t.customerId);
    if (it == byId.constEnd()) continue;
    if (!first[*it].isValid()) first[*it] = t.date;
    if (!latest[*it].isValid() || t.date > latest[*it]) latest[*it] = t.date;
  }
  order.clear();
  order.reserve(ranked.size());
  early.firstDates.clear();
  early.firstDates.reserve(ranked.size());
  figures.customerTransactionCounts.clear();
  figures.customerTransactionCounts.reserve(static_cast<qsizetype>(merged.size()));
  figures.customerLastTransactionDates.clear();
  figures.customerLastTransactionDates.reserve(static_cast<qsizetype>(merged.size()));
  for (std::size_t i : ranked) {
    const Merged& m = merged[i];
    order.push_back(m.id);
    early.firstDates.push_back(first[i]);
    figures.customerTransactionCounts.insert(m.id, m.figures.count);
    figures.customerLastTransactionDates.insert(m.id, latest[i]);
  }
}

std::int64_t quickEntryWindowStart(const QDateTime& now) {
  const QDate today = now.date();
  const QDate lastMonth = QDate(today.year(), today.month(), 1).addMonths(-1);
  const QDate from = std::min(lastMonth, today.addDays(-6)).addDays(-1);
  return QDateTime(from, QTime(0, 0)).toMSecsSinceEpoch() * 1000;
}

QuickEntryFigures quickEntryFigures(const LedgerTransactionList& picked, const QDateTime& now,
                                    std::size_t leadingInWindow) {
  QuickEntryFigures f;
  // Every entry since the window's start is picked: a head of them is the list's own head.
  if (leadingInWindow >= kNewestEntryCount) {
    QList<LedgerTransaction> newest;
    for (const LedgerTransaction& t : picked) {
      if (newest.size() == qsizetype(kNewestEntryCount)) break;
      newest.append(t);
    }
    f.newest = LedgerTransactionList(std::move(newest));
  }
  f.entries = dashboardEntryFigures(picked, now, true);
  f.ledger = ledgerFigures(picked, now);
  // Only the sums and due dates above are whole; what counts every entry comes from every
  // entry's stored form (QuickEntrySelection::foldCustomers).
  f.ledger.customerLastTransactionDates.clear();
  f.ledger.customerTransactionCounts.clear();
  return f;
}

void readQuickEntryFigures(const QString& file, const QString& businessId, const QDateTime& now, QObject* context,
                           std::function<void(std::optional<QuickEntryFigures>)> done) {
  // Reading the picked entries as records is most of the work: a few lanes share it while the
  // scanning thread reads the file.
  static constexpr int kLanes = 3;
  auto lanes = std::make_shared<std::vector<QuickEntrySelection>>();
  for (int i = 0; i < kLanes; ++i) lanes->emplace_back(businessId, quickEntryWindowStart(now), now);
  auto figures = std::make_shared<std::optional<QuickEntryFigures>>();
  diagnostics::traceMark("quick entries asked");
  docstore::scanGroupInBackground(
      file, QStringLiteral("transactions"), kLanes,
      [lanes](const docstore::StoredRow& row, int lane) { (*lanes)[static_cast<std::size_t>(lane)].visit(row); },
      [lanes, figures, now, picked = std::make_shared<LedgerTransactionList>()] {
        diagnostics::traceMark("quick entries read");
        // Kept until the scan lets go of this, after it has handed the figures on.
        std::size_t leading = 0;
        *picked = QuickEntrySelection::take(*lanes, &leading);
        QuickEntryFigures f = quickEntryFigures(*picked, now, leading);
        QuickEntrySelection::foldDueDates(*lanes, f.ledger.customerDueDates);
        auto early = std::make_shared<EarlyLedger>();
        early->figures = f.ledger;
        QuickEntrySelection::foldCustomers(*lanes, *picked, *early);
        f.early = std::move(early);
        *figures = std::move(f);
        diagnostics::traceMark("quick entries walked");
      },
      context,
      [figures, done = std::move(done)](bool ok) {
        diagnostics::traceMark("quick entries delivered");
        done(ok ? std::move(*figures) : std::nullopt);
      });
}

}  // namespace zentrova
