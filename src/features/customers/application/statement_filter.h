#pragma once

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "core/text/text_fold.h"
#include "features/customers/data/models/ledger_transaction.h"

namespace zentrova {

// The statement's filters: which kind of entry, which dates, and a search text.
enum class StatementTypeFilter { all, debt, payment };
enum class StatementDateFilter { all, today, week, month, overdue, custom };

// "Tümü", "Borç", "Tahsilat" / "Tümü", "Bugün", "Bu Hafta", "Bu Ay", "Vadesi Geçenler",
// "Özel Tarih Aralığı".
QString label(StatementTypeFilter filter);
QString label(StatementDateFilter filter);

struct StatementDayRange {
  QDate start;
  QDate end;  // both days included
  friend bool operator==(const StatementDayRange&, const StatementDayRange&) = default;
};

struct StatementFilter {
  StatementTypeFilter type = StatementTypeFilter::all;
  StatementDateFilter date = StatementDateFilter::all;
  std::optional<StatementDayRange> range;  // used by `custom`
  QString search;                          // trimmed before use

  // A type or date other than "all", or a search text that is not blank.
  bool hasActiveFilter() const;
};

// The date test, local time, against `now`:
// today: same calendar day; week: not before Monday 00:00 of this week (no upper bound);
// month: same year and month; overdue: a debt whose due date lies before now; custom: the
// entry's calendar day within the range (both ends), every entry without a range.
bool matchesStatementDate(const LedgerTransaction& entry, StatementDateFilter filter,
                          const std::optional<StatementDayRange>& range, const QDateTime& now);

// The search test: the query (already trimmed and folded) in the note, in the amount as the
// currency form writes it, or in "veresiye borç" / "ödeme".
bool matchesStatementSearch(const LedgerTransaction& entry, const FoldedQuery& query);

// The entries to show, in the list's order: not hidden, then type, date and search tests.
std::vector<const LedgerTransaction*> filterStatement(const LedgerTransactionList& entries,
                                                      const StatementFilter& filter,
                                                      const QSet<QString>& hiddenIds, const QDateTime& now);

// A debt with a due date before `now` (a collection never is).
bool isOverdue(const LedgerTransaction& entry, const QDateTime& now);

}  // namespace zentrova
