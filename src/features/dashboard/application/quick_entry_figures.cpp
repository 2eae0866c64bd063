#include "features/dashboard/application/quick_entry_figures.h"

#include <algorithm>
#include <memory>

#include "platform/clock/local_time.h"
#include "platform/docstore/group_scan.h"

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
  if (!timed || micros >= from_) {
    picked_.push_back({micros, timed, row.snapshot()});
    return;
  }
  // The newest older entry stays: the walk stops at it, before the entries whose date is no time.
  if (!newestOlder_ || micros > newestOlder_->dateMicros) newestOlder_ = Picked{micros, true, row.snapshot()};
  // Older: only a debt's due date counts. A plain one is folded here without reading the
  // entry as a record; one of another type is read, so it fails as the list's reading does.
  if (!row.field("dueDate", v) || v.isNull()) return;
  Value type;
  const bool hasType = row.field("type", type);
  if (hasType && !type.isString()) {
    picked_.push_back({micros, timed, row.snapshot()});
    return;
  }
  // Only a stored "payment" is a collection; anything else reads as a debt.
  if (hasType && type.toString() == QLatin1String("payment")) return;
  if (v.type() != Value::Type::Timestamp) {
    picked_.push_back({micros, timed, row.snapshot()});
    return;
  }
  const std::int64_t due = v.toTimestamp().micros;
  // The file gives a collection's entries together: one lookup per customer.
  if (!lastDue_ || lastDue_->first != row.parent())
    lastDue_ = &*earliestDue_.try_emplace(std::string(row.parent()), due).first;
  if (due < lastDue_->second) lastDue_->second = due;
}

LedgerTransactionList QuickEntrySelection::take(const QDateTime& now) {
  if (newestOlder_) picked_.push_back(*std::exchange(newestOlder_, std::nullopt));
  // Newest first as the list orders them; a date that is no time sorts below every time.
  std::stable_sort(picked_.begin(), picked_.end(), [](const Picked& a, const Picked& b) {
    if (a.timed != b.timed) return a.timed;
    return a.dateMicros > b.dateMicros;
  });
  QList<LedgerTransaction> out;
  out.reserve(static_cast<qsizetype>(picked_.size()));
  for (const Picked& p : picked_) out.append(LedgerTransaction::fromDocument(p.doc, now));
  std::vector<Picked>().swap(picked_);
  return LedgerTransactionList(std::move(out));
}

void QuickEntrySelection::foldDueDates(CustomerDateMap& dueDates) const {
  for (const auto& [parent, micros] : earliestDue_) {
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

std::int64_t quickEntryWindowStart(const QDateTime& now) {
  const QDate today = now.date();
  const QDate lastMonth = QDate(today.year(), today.month(), 1).addMonths(-1);
  const QDate from = std::min(lastMonth, today.addDays(-6)).addDays(-1);
  return QDateTime(from, QTime(0, 0)).toMSecsSinceEpoch() * 1000;
}

QuickEntryFigures quickEntryFigures(const LedgerTransactionList& picked, const QDateTime& now) {
  QuickEntryFigures f;
  f.entries = dashboardEntryFigures(picked, now, true);
  f.ledger = ledgerFigures(picked, now);
  // Only the sums and due dates above are whole; what counts every entry is left out.
  f.ledger.customerLastTransactionDates.clear();
  f.ledger.customerTransactionCounts.clear();
  return f;
}

void readQuickEntryFigures(const QString& file, const QString& businessId, const QDateTime& now, QObject* context,
                           std::function<void(std::optional<QuickEntryFigures>)> done) {
  auto selection = std::make_shared<QuickEntrySelection>(businessId, quickEntryWindowStart(now));
  auto figures = std::make_shared<std::optional<QuickEntryFigures>>();
  docstore::scanGroupInBackground(
      file, QStringLiteral("transactions"), [selection](const docstore::StoredRow& row) { selection->visit(row); },
      // Mapped and walked on the scanning thread: a debt with a due date is a third of all entries.
      [selection, figures, now] {
        QuickEntryFigures f = quickEntryFigures(selection->take(now), now);
        selection->foldDueDates(f.ledger.customerDueDates);
        *figures = std::move(f);
      },
      context,
      [figures, done = std::move(done)](bool ok) { done(ok ? std::move(*figures) : std::nullopt); });
}

}  // namespace zentrova
