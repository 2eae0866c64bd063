/*
 * Gives the Turkish labels and enum-name strings for expense date filters and sort options, and
 * the operations of ExpenseFilterState. copyWith applies a Changes set to a copy; isEmpty and
 * activeCount read the state; activeChips builds one removable chip per active filter group. Each
 * chip's reset holds a copy of the state taken when the chips were built. So reset returns that
 * snapshot minus the chip's group, not whatever the state is when the chip is tapped.
 */
#include "features/expenses/application/expense_filter_state.h"

#include "core/text/formatters.h"
#include "core/text/quantity_format.h"

namespace zentrova {

QString label(ExpenseDateFilter filter) {
  switch (filter) {
    case ExpenseDateFilter::all: return QStringLiteral("Tümü");
    case ExpenseDateFilter::today: return QStringLiteral("Bugün");
    case ExpenseDateFilter::week: return QStringLiteral("Bu Hafta");
    case ExpenseDateFilter::month: return QStringLiteral("Bu Ay");
    case ExpenseDateFilter::custom: return QStringLiteral("Özel Tarih Aralığı");
  }
  // A value outside the enumerators, such as a cast integer, gets an empty string.
  return {};
}

QString label(ExpenseSortOption option) {
  switch (option) {
    case ExpenseSortOption::newest: return QStringLiteral("En Yeni");
    case ExpenseSortOption::oldest: return QStringLiteral("En Eski");
    case ExpenseSortOption::amountHigh: return QStringLiteral("En Yüksek Tutar");
    case ExpenseSortOption::amountLow: return QStringLiteral("En Düşük Tutar");
  }
  return {};
}

QString toString(ExpenseDateFilter filter) {
  switch (filter) {
    case ExpenseDateFilter::all: return QStringLiteral("ExpenseDateFilter.all");
    case ExpenseDateFilter::today: return QStringLiteral("ExpenseDateFilter.today");
    case ExpenseDateFilter::week: return QStringLiteral("ExpenseDateFilter.week");
    case ExpenseDateFilter::month: return QStringLiteral("ExpenseDateFilter.month");
    case ExpenseDateFilter::custom: return QStringLiteral("ExpenseDateFilter.custom");
  }
  return {};
}

QString toString(ExpenseSortOption option) {
  switch (option) {
    case ExpenseSortOption::newest: return QStringLiteral("ExpenseSortOption.newest");
    case ExpenseSortOption::oldest: return QStringLiteral("ExpenseSortOption.oldest");
    case ExpenseSortOption::amountHigh: return QStringLiteral("ExpenseSortOption.amountHigh");
    case ExpenseSortOption::amountLow: return QStringLiteral("ExpenseSortOption.amountLow");
  }
  return {};
}

ExpenseFilterState ExpenseFilterState::copyWith(const Changes& c) const {
  ExpenseFilterState s = *this;
  if (c.dateFilter) s.dateFilter = *c.dateFilter;
  // Each clear flag is tested first, so it wins even when the matching field is also given.
  if (c.clearCustomDateRange) s.customDateRange.reset();
  else if (c.customDateRange) s.customDateRange = c.customDateRange;
  if (c.clearCategories) s.categories.clear();
  else if (c.categories) s.categories = *c.categories;
  if (c.clearAmount) {
    s.minAmount.reset();
    s.maxAmount.reset();
  } else {
    // The two bounds are set independently; an absent one keeps its old value.
    if (c.minAmount) s.minAmount = c.minAmount;
    if (c.maxAmount) s.maxAmount = c.maxAmount;
  }
  if (c.sortOption) s.sortOption = *c.sortOption;
  return s;
}

bool ExpenseFilterState::isEmpty() const {
  // customDateRange is not checked, and a sort other than newest alone makes the state non-empty.
  return dateFilter == ExpenseDateFilter::all && categories.empty() && !minAmount && !maxAmount &&
         sortOption == ExpenseSortOption::newest;
}

int ExpenseFilterState::activeCount() const {
  // For example, today plus only a minimum plus oldest counts 3.
  return int(dateFilter != ExpenseDateFilter::all) + int(!categories.empty()) +
         int(minAmount.has_value() || maxAmount.has_value()) + int(sortOption != ExpenseSortOption::newest);
}

QList<ExpenseFilterChip> ExpenseFilterState::activeChips() const {
  QList<ExpenseFilterChip> chips;
  // The state is copied so the reset closures never hold `this`.
  const ExpenseFilterState self = *this;
  auto with = [self](Changes c) { return [self, c] { return self.copyWith(c); }; };
  if (dateFilter != ExpenseDateFilter::all) {
    // A custom filter with no range falls back to the plain label.
    const QString text = dateFilter == ExpenseDateFilter::custom && customDateRange
                             ? Formatters::dateOnly(customDateRange->start) + QStringLiteral(" - ") +
                                   Formatters::dateOnly(customDateRange->end)
                             : label(dateFilter);
    Changes c;
    c.dateFilter = ExpenseDateFilter::all;
    // Resetting the date also drops the custom range, so a stale range is not left behind.
    c.clearCustomDateRange = true;
    chips.append({text, with(c)});
  }
  if (!categories.empty()) {
    // Three categories read as Formatters::count(3) followed by " kategori".
    const QString text = categories.size() == 1 ? label(*categories.begin())
                                                : Formatters::count(categories.size()) + QStringLiteral(" kategori");
    Changes c;
    c.clearCategories = true;
    chips.append({text, with(c)});
  }
  if (minAmount || maxAmount) {
    // A missing bound leaves its side as a bare "₺"; for example, only a minimum gives "Tutar:
    // <min>₺ - ₺".
    const QString text = QStringLiteral("Tutar: ") + (minAmount ? wholeNumberText(*minAmount) : QString()) +
                         QStringLiteral("₺ - ") + (maxAmount ? wholeNumberText(*maxAmount) : QString()) +
                         QStringLiteral("₺");
    Changes c;
    c.clearAmount = true;
    chips.append({text, with(c)});
  }
  if (sortOption != ExpenseSortOption::newest) {
    Changes c;
    c.sortOption = ExpenseSortOption::newest;
    chips.append({QStringLiteral("Sıralama: ") + label(sortOption), with(c)});
  }
  return chips;
}

const ExpenseFilterState& ExpenseFilterState::defaults() {
  // Built once, on first call, and shared by every caller.
  static const ExpenseFilterState state;
  return state;
}

}  // namespace zentrova
