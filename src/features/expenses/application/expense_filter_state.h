#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <set>

#include "features/expenses/data/models/expense.h"

namespace zentrova {

enum class ExpenseDateFilter { all, today, week, month, custom };
enum class ExpenseSortOption { newest, oldest, amountHigh, amountLow };

inline constexpr std::array<ExpenseDateFilter, 5> kExpenseDateFilters = {
    ExpenseDateFilter::all, ExpenseDateFilter::today, ExpenseDateFilter::week, ExpenseDateFilter::month,
    ExpenseDateFilter::custom};
inline constexpr std::array<ExpenseSortOption, 4> kExpenseSortOptions = {
    ExpenseSortOption::newest, ExpenseSortOption::oldest, ExpenseSortOption::amountHigh, ExpenseSortOption::amountLow};

// "Tümü", "Bugün", "Bu Hafta", "Bu Ay", "Özel Tarih Aralığı".
QString label(ExpenseDateFilter filter);
// "En Yeni", "En Eski", "En Yüksek Tutar", "En Düşük Tutar".
QString label(ExpenseSortOption option);
// "ExpenseDateFilter.week", "ExpenseSortOption.amountHigh" …
QString toString(ExpenseDateFilter filter);
QString toString(ExpenseSortOption option);

// Calendar days, both ends included; the whole last day counts.
struct ExpenseDayRange {
  QDate start;
  QDate end;
  friend bool operator==(const ExpenseDayRange&, const ExpenseDayRange&) = default;
};

struct ExpenseFilterChip;

// The expense list's filter and order. Immutable by habit: every change is a `copyWith`.
struct ExpenseFilterState {
  ExpenseDateFilter dateFilter = ExpenseDateFilter::all;
  std::optional<ExpenseDayRange> customDateRange;
  std::set<ExpenseCategory> categories;  // empty: any
  std::optional<double> minAmount;
  std::optional<double> maxAmount;
  ExpenseSortOption sortOption = ExpenseSortOption::newest;

  struct Changes {
    std::optional<ExpenseDateFilter> dateFilter;
    std::optional<ExpenseDayRange> customDateRange;
    std::optional<std::set<ExpenseCategory>> categories;
    std::optional<double> minAmount;
    std::optional<double> maxAmount;
    std::optional<ExpenseSortOption> sortOption;
    bool clearCustomDateRange = false;
    bool clearCategories = false;
    bool clearAmount = false;  // both bounds
  };

  // A field not given keeps its value; a clear flag wins over the field's argument.
  ExpenseFilterState copyWith(const Changes& changes) const;

  // No filter and the newest first; the custom range alone is not looked at.
  bool isEmpty() const;
  // 0 to 4; both amount bounds together count once.
  int activeCount() const;
  // Date, categories, amount, sort — each present only when set; each reset gives this
  // state without it.
  QList<ExpenseFilterChip> activeChips() const;

  static const ExpenseFilterState& defaults();

  friend bool operator==(const ExpenseFilterState&, const ExpenseFilterState&) = default;
};

struct ExpenseFilterChip {
  QString label;
  std::function<ExpenseFilterState()> reset;
};

}  // namespace zentrova
