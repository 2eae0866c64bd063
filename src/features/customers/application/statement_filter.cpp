/*
 * Implements the statement screen's filtering: labels for the type and date choices, the per-entry
 * date and search tests, and filterStatement. filterStatement walks the list once and keeps
 * pointers to the entries that pass. For each entry it tests the hidden ids first, then type, date
 * and search, in that order. The search query is trimmed and folded once, before the walk. The
 * pointers point into `entries`.
 */
#include "features/customers/application/statement_filter.h"

#include "core/text/formatters.h"

namespace zentrova {

QString label(StatementTypeFilter filter) {
  switch (filter) {
    case StatementTypeFilter::all: return QStringLiteral("Tümü");
    case StatementTypeFilter::debt: return QStringLiteral("Borç");
    case StatementTypeFilter::payment: return QStringLiteral("Tahsilat");
  }
  // Reached only by a value outside the enum; it gives an empty label.
  return {};
}

QString label(StatementDateFilter filter) {
  switch (filter) {
    case StatementDateFilter::all: return QStringLiteral("Tümü");
    case StatementDateFilter::today: return QStringLiteral("Bugün");
    case StatementDateFilter::week: return QStringLiteral("Bu Hafta");
    case StatementDateFilter::month: return QStringLiteral("Bu Ay");
    case StatementDateFilter::overdue: return QStringLiteral("Vadesi Geçenler");
    case StatementDateFilter::custom: return QStringLiteral("Özel Tarih Aralığı");
  }
  return {};
}

bool StatementFilter::hasActiveFilter() const {
  // A search of only spaces does not count as a filter, which agrees with the trim in
  // filterStatement.
  return type != StatementTypeFilter::all || date != StatementDateFilter::all || !search.trimmed().isEmpty();
}

bool isOverdue(const LedgerTransaction& entry, const QDateTime& now) {
  // The test is strict: a due date equal to now is not yet overdue.
  return entry.isDebt() && entry.dueDate && *entry.dueDate < now;
}

bool matchesStatementDate(const LedgerTransaction& entry, StatementDateFilter filter,
                          const std::optional<StatementDayRange>& range, const QDateTime& now) {
  // Both sides go to local time, so today and month compare local calendar days.
  const QDateTime date = entry.date.toLocalTime();
  const QDateTime local = now.toLocalTime();
  switch (filter) {
    case StatementDateFilter::all: return true;
    case StatementDateFilter::today: return date.date() == local.date();
    case StatementDateFilter::week: {
      const QDateTime weekStart = local.date().addDays(1 - local.date().dayOfWeek()).startOfDay();
      // With no upper bound, entries dated later this week or after it also pass.
      return date >= weekStart;
    }
    case StatementDateFilter::month:
      return date.date().year() == local.date().year() && date.date().month() == local.date().month();
    case StatementDateFilter::overdue: return isOverdue(entry, now);
    case StatementDateFilter::custom: {
      // custom without a range lets every entry through rather than none.
      if (!range) return true;
      const QDate day = date.date();
      return day >= range->start && day <= range->end;
    }
  }
  return true;
}

bool matchesStatementSearch(const LedgerTransaction& entry, const FoldedQuery& query) {
  if (query.isEmpty()) return true;
  if (entry.note && query.matches(*entry.note)) return true;
  // The query is matched against the formatter's currency text of the amount, not against the raw
  // number.
  if (query.matches(Formatters::currency(entry.amount))) return true;
  static const QString debtWords = QStringLiteral("veresiye borç");
  static const QString paymentWords = QStringLiteral("ödeme");
  // The kind words are tested with contains on query.text(). For example, "borç" finds debts and
  // "ödeme" finds payments.
  return (entry.isDebt() ? debtWords : paymentWords).contains(query.text());
}

std::vector<const LedgerTransaction*> filterStatement(const LedgerTransactionList& entries,
                                                      const StatementFilter& filter,
                                                      const QSet<QString>& hiddenIds, const QDateTime& now) {
  std::vector<const LedgerTransaction*> shown;
  // Room is reserved for every entry, so the vector never reallocates even when all entries pass.
  shown.reserve(static_cast<std::size_t>(entries.size()));
  const FoldedQuery query(filter.search.trimmed());
  for (const LedgerTransaction& entry : entries) {
    // The isEmpty check skips the lookup of the id when nothing is hidden.
    if (!hiddenIds.isEmpty() && hiddenIds.contains(entry.id)) continue;
    if (filter.type == StatementTypeFilter::debt && !entry.isDebt()) continue;
    if (filter.type == StatementTypeFilter::payment && entry.isDebt()) continue;
    if (!matchesStatementDate(entry, filter.date, filter.range, now)) continue;
    if (!matchesStatementSearch(entry, query)) continue;
    shown.push_back(&entry);
  }
  return shown;
}

}  // namespace zentrova
