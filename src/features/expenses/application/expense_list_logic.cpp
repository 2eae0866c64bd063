/*
 * Turns an expense list into the rows and figures the list screen shows, and checks amounts the
 * user types. filterExpenses resolves the filter's date choice against `now` once into a
 * DateWindow and folds the query and every category label once. It then tests each expense by
 * date, then by category and amount bounds, then by text, and stable-sorts the pointers that pass.
 * expenseFigures sums the whole list without any filter, and the remaining functions check or
 * bound what the user enters.
 */
#include "features/expenses/application/expense_list_logic.h"

#include <algorithm>
#include <array>

#include "core/data/record_limits.h"
#include "core/text/number_input.h"
#include "core/text/text_fold.h"

namespace zentrova {

namespace {

// The date choice resolved to concrete bounds. Which fields are set depends on `kind`: `from` for
// today and week, `from` and `until` for custom, `year` and `month` for month, and none for all.
struct DateWindow {
  ExpenseDateFilter kind = ExpenseDateFilter::all;
  QDateTime from;   // inclusive
  QDateTime until;  // exclusive (custom only)
  int year = 0;
  int month = 0;
};

DateWindow dateWindow(const ExpenseFilterState& filter, const QDateTime& now) {
  const QDateTime local = now.toLocalTime();
  // Midnight at the start of the local day. The today window starts here and has no upper bound,
  // so an expense dated later also passes.
  const QDateTime today = local.date().startOfDay();
  DateWindow w;
  w.kind = filter.dateFilter;
  switch (filter.dateFilter) {
    case ExpenseDateFilter::all: break;
    case ExpenseDateFilter::today: w.from = today; break;
    case ExpenseDateFilter::week:
      // dayOfWeek runs from 1 for Monday to 7 for Sunday, so adding 1 - dayOfWeek steps back to
      // Monday. On a Thursday (4) this adds -3 days.
      w.from = local.date().addDays(1 - local.date().dayOfWeek()).startOfDay();
      break;
    case ExpenseDateFilter::month:
      // Month is matched by calendar year and month, not by a time range (see matchesDate).
      w.year = local.date().year();
      w.month = local.date().month();
      break;
    case ExpenseDateFilter::custom:
      // A custom choice without a range behaves as all, so matchesDate never compares against
      // unset bounds.
      if (!filter.customDateRange) {
        w.kind = ExpenseDateFilter::all;
      } else {
        w.from = filter.customDateRange->start.startOfDay();
        // The chosen end day is included: the bound is the start of the next day and matchesDate
        // compares with <. A range of 1 to 3 March admits everything before 4 March 00:00.
        w.until = filter.customDateRange->end.addDays(1).startOfDay();
      }
      break;
  }
  return w;
}

bool matchesDate(const QDateTime& date, const DateWindow& w) {
  switch (w.kind) {
    case ExpenseDateFilter::all: return true;
    case ExpenseDateFilter::today:
    case ExpenseDateFilter::week: return date >= w.from;
    case ExpenseDateFilter::month: {
      // The date is taken in local time, the zone the window's year and month came from.
      const QDate d = date.toLocalTime().date();
      return d.year() == w.year && d.month() == w.month;
    }
    case ExpenseDateFilter::custom: return date >= w.from && date < w.until;
  }
  // Reached only for a kind outside the enum's listed values.
  return true;
}

// Applies the category set and the inclusive amount bounds. An empty set or an unset bound imposes
// nothing.
bool matchesRest(const Expense& e, const ExpenseFilterState& f) {
  if (!f.categories.empty() && !f.categories.count(e.category)) return false;
  if (f.minAmount && e.amount < *f.minAmount) return false;
  if (f.maxAmount && e.amount > *f.maxAmount) return false;
  return true;
}

}  // namespace

std::vector<const Expense*> filterExpenses(const ExpenseList& list, const ExpenseFilterState& filter,
                                           const QString& query, const QDateTime& now) {
  const DateWindow window = dateWindow(filter, now);
  const FoldedQuery folded(query);
  // Labels are folded once per call and indexed by the category's enum value, rather than once per
  // expense.
  std::array<QString, kExpenseCategories.size()> labels;
  for (ExpenseCategory c : kExpenseCategories) labels[static_cast<std::size_t>(c)] = foldForSearch(label(c));

  std::vector<const Expense*> out;
  // Reserved for the case where every expense passes.
  out.reserve(static_cast<std::size_t>(list.size()));
  for (const Expense& e : list) {
    if (!matchesDate(e.date, window) || !matchesRest(e, filter)) continue;
    // With a non-empty query, an expense must match at least one of its category label, payee or
    // note. The label is already folded, so it goes through matchesFolded, while payee and note go
    // through matches. A missing payee or note counts as no match.
    if (!folded.isEmpty() && !folded.matchesFolded(labels[static_cast<std::size_t>(e.category)]) &&
        !(e.payee && folded.matches(*e.payee)) && !(e.note && folded.matches(*e.note)))
      continue;
    out.push_back(&e);
  }

  // All four sorts are stable, so expenses with equal dates or amounts keep the order they had in
  // the list.
  auto byDate = [](const Expense* a, const Expense* b) { return a->date < b->date; };
  switch (filter.sortOption) {
    case ExpenseSortOption::newest:
      // Newest first is byDate with its arguments swapped.
      std::stable_sort(out.begin(), out.end(), [&](auto* a, auto* b) { return byDate(b, a); });
      break;
    case ExpenseSortOption::oldest: std::stable_sort(out.begin(), out.end(), byDate); break;
    case ExpenseSortOption::amountHigh:
      std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->amount > b->amount; });
      break;
    case ExpenseSortOption::amountLow:
      std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->amount < b->amount; });
      break;
  }
  return out;
}

ExpenseFigures expenseFigures(const ExpenseList& list, const QDateTime& now) {
  const QDate today = now.toLocalTime().date();
  ExpenseFigures f;
  for (const Expense& e : list) {
    f.total += e.amount;
    ++f.count;
    const QDate d = e.date.toLocalTime().date();
    if (d.year() == today.year() && d.month() == today.month()) {
      f.monthTotal += e.amount;
      ++f.monthCount;
    }
  }
  return f;
}

ExpenseAmountCheck checkExpenseAmount(const QString& text) {
  if (text.trimmed().isEmpty()) return {std::nullopt, QStringLiteral("Tutar gerekli")};
  const AmountInput amount = parseAmountInput(text);
  if (!amount.isValid())
    // The parser's own words where it has them for the form ("12,345": too many decimals).
    return {std::nullopt, amount.error == kNumberFormMessage || amount.error == kAmountDecimalsMessage
                              ? amount.error
                              : limits::kInvalidExpenseAmountMessage};
  return {amount.value, {}};
}

std::optional<double> parseFilterAmount(const QString& text) { return parseDecimalInput(text); }

std::pair<QDate, QDate> expenseDatePickerBounds(const QDateTime& now) {
  const QDate today = now.toLocalTime().date();
  return {today.addDays(-3650), today.addDays(1)};
}

}  // namespace zentrova
