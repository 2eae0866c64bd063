#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "features/customers/application/customer_figures.h"
#include "features/dashboard/application/dashboard_figures.h"

class QObject;

namespace zentrova {

namespace docstore {
class StoredRow;
}

// The entry figures the dashboard's first paint needs, before the whole business's entries
// have loaded: the walk's figures and, of the ledger's, the sums of today and this month and
// each customer's earliest due date (the rest stay empty). Equal to the same figures over
// every entry.
struct QuickEntryFigures {
  DashboardEntryFigures entries;
  LedgerFigures ledger;
};

// Picks, from the stored form alone, the entries of one business those figures read: those
// dated since `from`, those whose date is not a time (the list places them last and the
// rules decide), and every debt with a due date (the earliest of each customer's decides
// whether it is overdue). Entries without a date are not in the list at all, so none here.
// Not thread-safe: one scan's visitor.
class QuickEntrySelection {
 public:
  QuickEntrySelection(QString businessId, std::int64_t fromMicros) : businessId_(std::move(businessId)), from_(fromMicros) {}
  void visit(const docstore::StoredRow& row);
  // The picked entries as records, newest first; throws as the list's mapping does on a
  // damaged entry.
  LedgerTransactionList take(const QDateTime& now);
  // The earliest due dates of the older debts, which are not read as records, into `dueDates`
  // (the figures of what `take` gave).
  void foldDueDates(CustomerDateMap& dueDates) const;

 private:
  QString businessId_;
  std::int64_t from_;
  struct Picked {
    std::int64_t dateMicros;
    bool timed;
    docstore::DocumentSnapshot doc;
  };
  std::vector<Picked> picked_;
  std::optional<Picked> newestOlder_;
  std::unordered_map<std::string, std::int64_t> earliestDue_;  // by the entries' collection
  std::pair<const std::string, std::int64_t>* lastDue_ = nullptr;
};

// The first instant whose entries the figures of `now` can count: a day before the earlier of
// the first of last month and the first of the seven days (any earlier entry is read only
// for its due date).
std::int64_t quickEntryWindowStart(const QDateTime& now);

QuickEntryFigures quickEntryFigures(const LedgerTransactionList& picked, const QDateTime& now);

// Reads the figures of `businessId` at `now` from the embedded store's `file` on a worker;
// `done` runs on `context`'s thread with them, or with none when the file could not be read
// or an entry is damaged (the figures then wait for the whole list, which says why).
void readQuickEntryFigures(const QString& file, const QString& businessId, const QDateTime& now, QObject* context,
                           std::function<void(std::optional<QuickEntryFigures>)> done);

}  // namespace zentrova
