/*
 * Gives the sales filter its Turkish labels and enum names and applies partial changes through
 * copyWith. It also counts and lists the active filters as chips, each carrying a reset that
 * rebuilds this state without that filter, and holds the status sets the quick chips toggle.
 */
#include "features/sales/application/sales_filter_state.h"

#include "core/text/formatters.h"
#include "core/text/quantity_format.h"

namespace zentrova {

QString label(SaleDateFilter filter) {
  switch (filter) {
    case SaleDateFilter::all: return QStringLiteral("Tümü");
    case SaleDateFilter::today: return QStringLiteral("Bugün");
    case SaleDateFilter::yesterday: return QStringLiteral("Dün");
    case SaleDateFilter::week: return QStringLiteral("Bu Hafta");
    case SaleDateFilter::month: return QStringLiteral("Bu Ay");
    case SaleDateFilter::custom: return QStringLiteral("Özel Tarih Aralığı");
  }
  // Reached only for a value outside the enum, which gets an empty label.
  return {};
}

QString label(SaleSortOption option) {
  switch (option) {
    case SaleSortOption::newest: return QStringLiteral("En Yeni");
    case SaleSortOption::oldest: return QStringLiteral("En Eski");
    case SaleSortOption::amountHigh: return QStringLiteral("En Yüksek Tutar");
    case SaleSortOption::amountLow: return QStringLiteral("En Düşük Tutar");
  }
  return {};
}

QString toString(SaleDateFilter filter) {
  // Indexed by the enum's value, so this order must follow the declaration of SaleDateFilter.
  static const char* const names[] = {"all", "today", "yesterday", "week", "month", "custom"};
  return QStringLiteral("SaleDateFilter.") + QLatin1String(names[int(filter)]);
}

QString toString(SaleSortOption option) {
  // Indexed the same way, so the order must follow SaleSortOption's declaration.
  static const char* const names[] = {"newest", "oldest", "amountHigh", "amountLow"};
  return QStringLiteral("SaleSortOption.") + QLatin1String(names[int(option)]);
}

SalesFilterState SalesFilterState::copyWith(const Changes& c) const {
  SalesFilterState s = *this;
  // Works for any optional field: the field is reset on the flag, and assigned only when the
  // change holds a value.
  auto apply = [](auto& field, const auto& value, bool clear) {
    if (clear) field.reset();
    else if (value) field = value;
  };
  apply(s.paymentMethod, c.paymentMethod, c.clearPaymentMethod);
  // dateFilter is not optional, so it has no clear flag; a chip resets it by passing all.
  if (c.dateFilter) s.dateFilter = *c.dateFilter;
  apply(s.customDateRange, c.customDateRange, c.clearCustomDateRange);
  if (c.clearStatuses) s.statuses.clear();
  else if (c.statuses) s.statuses = *c.statuses;
  apply(s.productId, c.productId, c.clearProduct);
  // clearProduct drops the shown name along with the id.
  apply(s.productName, c.productName, c.clearProduct);
  apply(s.category, c.category, c.clearCategory);
  apply(s.minAmount, c.minAmount, c.clearAmount);
  apply(s.maxAmount, c.maxAmount, c.clearAmount);
  apply(s.cashierName, c.cashierName, c.clearCashierName);
  if (c.sortOption) s.sortOption = *c.sortOption;
  return s;
}

bool SalesFilterState::isEmpty() const { return activeCount() == 0; }

int SalesFilterState::activeCount() const {
  // Each term is 0 or 1, so a state with a date filter, a payment method and both amount bounds
  // counts 3.
  return int(dateFilter != SaleDateFilter::all) + int(paymentMethod.has_value()) + int(!statuses.empty()) +
         int(productId.has_value()) + int(category.has_value()) + int(minAmount.has_value() || maxAmount.has_value()) +
         int(sortOption != SaleSortOption::newest) + int(cashierName.has_value());
}

QList<SalesFilterChip> SalesFilterState::activeChips() const {
  QList<SalesFilterChip> chips;
  // The chips capture a copy, so each chip's reset still works after this state is gone.
  const SalesFilterState self = *this;
  auto add = [&chips, self](const QString& text, Changes c) {
    chips.append({text, [self, c] { return self.copyWith(c); }});
  };
  if (dateFilter != SaleDateFilter::all) {
    // A custom filter that has a range shows its two dates joined by " - "; a custom filter
    // without a range shows its label.
    const QString text = dateFilter == SaleDateFilter::custom && customDateRange
                             ? Formatters::dateOnly(customDateRange->start) + QStringLiteral(" - ") +
                                   Formatters::dateOnly(customDateRange->end)
                             : label(dateFilter);
    // Clearing the date also drops the custom range, so no range is left behind once the filter is
    // back to all.
    add(text, {.dateFilter = SaleDateFilter::all, .clearCustomDateRange = true});
  }
  if (!statuses.empty())
    add(QStringLiteral("Durum: ") + (statuses.size() == 1 ? label(*statuses.begin())
                                                           : Formatters::count(statuses.size()) + QStringLiteral(" durum")),
        {.clearStatuses = true});
  if (paymentMethod) add(QStringLiteral("Ödeme: ") + label(*paymentMethod), {.clearPaymentMethod = true});
  if (productId) add(QStringLiteral("Ürün: ") + productName.value_or(QString()), {.clearProduct = true});
  if (category) add(QStringLiteral("Kategori: ") + *category, {.clearCategory = true});
  if (minAmount || maxAmount)
    add(QStringLiteral("Tutar: ") + (minAmount ? wholeNumberText(*minAmount) : QString()) + QStringLiteral("₺ - ") +
            (maxAmount ? wholeNumberText(*maxAmount) : QString()) + QStringLiteral("₺"),
        {.clearAmount = true});
  if (cashierName) add(QStringLiteral("Kasiyer: ") + *cashierName, {.clearCashierName = true});
  if (sortOption != SaleSortOption::newest)
    add(QStringLiteral("Sıralama: ") + label(sortOption), {.sortOption = SaleSortOption::newest});
  return chips;
}

const SalesFilterState& SalesFilterState::defaults() {
  // Default-constructed: all dates, no filters, newest first.
  static const SalesFilterState state;
  return state;
}

const std::set<SaleStatus>& returnStatuses() {
  static const std::set<SaleStatus> set{SaleStatus::returned, SaleStatus::partiallyReturned};
  return set;
}

const std::set<SaleStatus>& cancelStatuses() {
  static const std::set<SaleStatus> set{SaleStatus::cancelled};
  return set;
}

std::set<SaleStatus> toggledStatuses(const std::set<SaleStatus>& current, const std::set<SaleStatus>& chip) {
  // For example, current {cancelled} with the cancel chip gives {}, while current {returned} with
  // the cancel chip gives {cancelled}.
  return current == chip ? std::set<SaleStatus>{} : chip;
}

}  // namespace zentrova
