#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "features/expenses/application/expense_filter_state.h"
#include "features/expenses/data/expense_repository.h"

namespace zentrova {

// The expenses of `list` that pass `filter` and contain `query` (lower-cased, not trimmed, taken
// literally) in the payee, the note or the category label, in the filter's order. The pointers
// point into `list`, which must outlive them.
std::vector<const Expense*> filterExpenses(const ExpenseList& list, const ExpenseFilterState& filter,
                                           const QString& query, const QDateTime& now);

// This month's and all-time sums and counts; neither looks at a filter.
struct ExpenseFigures {
  double monthTotal = 0.0;
  int monthCount = 0;
  double total = 0.0;
  int count = 0;
  friend bool operator==(const ExpenseFigures&, const ExpenseFigures&) = default;
};
ExpenseFigures expenseFigures(const ExpenseList& list, const QDateTime& now);

// The amount typed into the expense sheet: "Tutar gerekli" when blank, the amount parser's
// kNumberFormMessage or kAmountDecimalsMessage ("12,345") where they apply, "Geçersiz tutar" when
// it does not read as a number above 0 (and at most kMaxAmountInput); a decimal comma is read.
struct ExpenseAmountCheck {
  std::optional<double> value;
  QString error;
};
ExpenseAmountCheck checkExpenseAmount(const QString& text);

// A bound typed into the filter panel; none when blank or not a number.
std::optional<double> parseFilterAmount(const QString& text);

// The days the expense date picker offers around `now` (local): 3650 days back to tomorrow.
std::pair<QDate, QDate> expenseDatePickerBounds(const QDateTime& now);

}  // namespace zentrova
