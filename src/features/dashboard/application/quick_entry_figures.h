#pragma once

#include <QDateTime>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "features/customers/application/customer_figures.h"
#include "platform/docstore/snapshot.h"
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
  // The list's newest five entries, when the picked ones hold them for certain.
  std::optional<LedgerTransactionList> newest;
  // The ledger figures above with every customer's count and latest date, and the customers
  // in the order of their newest entries: what the customers' providers show until the walk.
  std::shared_ptr<const EarlyLedger> early;
};

// Picks, from the stored form alone, the entries of one business those figures read: those
// dated since `from`, those whose date is not a time (the list places them last and the
// rules decide), and every debt with a due date (the earliest of each customer's decides
// whether it is overdue). Entries without a date are not in the list at all, so none here.
// The picked ones are read as records as they are met (throwing as the list's mapping does on
// a damaged entry). Of every entry it counts its customer's entries and keeps the newest
// time, which give each customer's count, latest date and place in the list's order without
// reading the entry. Not thread-safe: one lane of a scan; the lanes are merged at its end.
class QuickEntrySelection {
 public:
  QuickEntrySelection(QString businessId, std::int64_t fromMicros, QDateTime now)
      : businessId_(std::move(businessId)), from_(fromMicros), now_(std::move(now)) {}
  void visit(const docstore::StoredRow& row);
  // What the lanes of one scan picked, as records in the list's order: newest first, equal
  // dates by path from the last (so each sum adds in the walk's order). `leadingInWindow`, if
  // given, gets how many of the first are dated since the window's start: those are the
  // whole list's first ones too.
  static LedgerTransactionList take(std::vector<QuickEntrySelection>& lanes, std::size_t* leadingInWindow = nullptr);
  // The earliest due dates of the older debts the lanes kept, which are not read as records,
  // into `dueDates` (the figures of what `take` gave).
  static void foldDueDates(const std::vector<QuickEntrySelection>& lanes, CustomerDateMap& dueDates);
  // Each customer's count of entries and latest date into `early.figures`, and the customers
  // in the order of their first entries in the list with those entries' dates. `picked` is
  // what `take` gave: every entry without a time is there as a record.
  static void foldCustomers(const std::vector<QuickEntrySelection>& lanes, const LedgerTransactionList& picked,
                            EarlyLedger& early);

 private:
  void pick(std::int64_t micros, bool timed, const docstore::StoredRow& row);

  QString businessId_;
  std::int64_t from_;
  QDateTime now_;
  // Picked entries stay where they were read until the lanes are put in order.
  struct Key {
    std::int64_t dateMicros;
    bool timed;
  };
  std::vector<Key> keys_;
  std::deque<docstore::DocumentSnapshot> docs_;  // for their paths, which order equal dates
  std::deque<LedgerTransaction> entries_;
  struct Older {
    std::int64_t dateMicros;
    docstore::DocumentSnapshot doc;
  };
  std::optional<Older> newestOlder_;
  std::unordered_map<std::string, std::int64_t> earliestDue_;  // by the entries' collection
  std::pair<const std::string, std::int64_t>* lastDue_ = nullptr;
  struct PerCustomer {
    int count = 0;
    bool timed = false;  // an entry dated with a time: the newest of them leads
    std::int64_t newestMicros = 0;
  };
  std::unordered_map<std::string, PerCustomer> customers_;  // by the entries' collection
  std::pair<const std::string, PerCustomer>* lastCustomer_ = nullptr;
};

// The first instant whose entries the figures of `now` can count: a day before the earlier of
// the first of last month and the first of the seven days (any earlier entry is read only
// for its due date).
std::int64_t quickEntryWindowStart(const QDateTime& now);

// `leadingInWindow` as `take` gave it: the newest entries are kept when it covers them.
QuickEntryFigures quickEntryFigures(const LedgerTransactionList& picked, const QDateTime& now,
                                    std::size_t leadingInWindow = 0);

// How many of the list's newest entries the dashboard shows.
inline constexpr std::size_t kNewestEntryCount = 5;

// Reads the figures of `businessId` at `now` from the embedded store's `file` on a worker;
// `done` runs on `context`'s thread with them, or with none when the file could not be read
// or an entry is damaged (the figures then wait for the whole list, which says why).
void readQuickEntryFigures(const QString& file, const QString& businessId, const QDateTime& now, QObject* context,
                           std::function<void(std::optional<QuickEntryFigures>)> done);

}  // namespace zentrova
