#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/data/payment_method.h"
#include "core/text/quantity_format.h"
#include "features/customers/application/customer_filter_state.h"
#include "features/customers/application/filter_chip.h"

namespace zentrova {

// "dd.MM.yyyy - dd.MM.yyyy" for a range chip.
QString dayRangeLabel(const CustomerDayRange& range);

// How a ledger list words its chips.
struct LedgerChipWording {
  bool amountPrefixed;       // "Tutar: 100₺ - 500₺" rather than "100₺ - 500₺"
  QString performerPrefix;   // before the author's name
  bool methodBeforeCustomer; // the method's chip right after the date's
};

// The filters every ledger list has: a date window (a custom range for `custom`), the payment
// method, a customer, amount bounds, the author and the order. `State` derives from it and
// has `copyWith(Changes)`; `DateFilter` has `all` and `custom`, `SortOption` has `newest`.
template <typename State, typename DateFilter, typename SortOption>
struct LedgerFilterFields {
  DateFilter dateFilter = DateFilter::all;
  std::optional<CustomerDayRange> customDateRange;  // the days of `custom`, both included
  std::optional<PaymentMethod> paymentMethod;
  std::optional<QString> customerId;
  std::optional<QString> customerName;  // shown for `customerId`
  std::optional<double> minAmount;      // both bounds inclusive
  std::optional<double> maxAmount;
  std::optional<QString> performedBy;
  SortOption sortOption = SortOption::newest;

  // A field not given keeps its value; a clear flag wins over the field's argument.
  struct Changes {
    std::optional<DateFilter> dateFilter;
    bool clearCustomDateRange = false;
    std::optional<CustomerDayRange> customDateRange;
    bool clearPaymentMethod = false;
    std::optional<PaymentMethod> paymentMethod;
    bool clearCustomer = false;  // id and name
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    bool clearAmount = false;  // both bounds
    bool clearMinAmount = false;
    bool clearMaxAmount = false;
    std::optional<double> minAmount;
    std::optional<double> maxAmount;
    bool clearPerformedBy = false;
    std::optional<QString> performedBy;
    std::optional<SortOption> sortOption;
  };

  friend bool operator==(const LedgerFilterFields&, const LedgerFilterFields&) = default;

 protected:
  template <typename T>
  static void take(std::optional<T>& field, bool clear, const std::optional<T>& value) {
    if (clear) field.reset();
    else if (value) field = value;
  }

  void applyCommon(const Changes& c) {
    if (c.dateFilter) dateFilter = *c.dateFilter;
    take(customDateRange, c.clearCustomDateRange, c.customDateRange);
    take(paymentMethod, c.clearPaymentMethod, c.paymentMethod);
    take(customerId, c.clearCustomer, c.customerId);
    take(customerName, c.clearCustomer, c.customerName);
    take(minAmount, c.clearAmount || c.clearMinAmount, c.minAmount);
    take(maxAmount, c.clearAmount || c.clearMaxAmount, c.maxAmount);
    take(performedBy, c.clearPerformedBy, c.performedBy);
    if (c.sortOption) sortOption = *c.sortOption;
  }

  // No method, customer, bound or author, every date and the newest first (the range and
  // the customer's name are not looked at).
  bool commonEmpty() const {
    return !paymentMethod && !customerId && !minAmount && !maxAmount && !performedBy && dateFilter == DateFilter::all &&
           sortOption == SortOption::newest;
  }
  // Both bounds together count once.
  int commonCount() const {
    return int(customerId.has_value()) + int(dateFilter != DateFilter::all) + int(paymentMethod.has_value()) +
           int(minAmount.has_value() || maxAmount.has_value()) + int(sortOption != SortOption::newest) +
           int(performedBy.has_value());
  }

  using Chips = QList<FilterChip<State>>;

  // A chip whose removal hands the state with `set` applied to its changes.
  template <typename Set>
  FilterChip<State> chip(const QString& label, Set set) const {
    const State self = static_cast<const State&>(*this);
    return {label, [self, set] {
              typename State::Changes c;
              set(c);
              return self.copyWith(c);
            }};
  }

  // The common chips in the list's order; `afterDate` adds the list's own after the date's.
  Chips commonChips(const LedgerChipWording& wording, const std::function<void(Chips&)>& afterDate) const {
    using StateChanges = typename State::Changes;
    Chips chips;
    if (dateFilter != DateFilter::all) {
      const bool ranged = dateFilter == DateFilter::custom && customDateRange;
      chips.append(chip(ranged ? dayRangeLabel(*customDateRange) : label(dateFilter), [](StateChanges& c) {
        c.dateFilter = DateFilter::all;
        c.clearCustomDateRange = true;
      }));
    }
    if (afterDate) afterDate(chips);
    const auto method = [&] {
      if (paymentMethod)
        chips.append(chip(QStringLiteral("Ödeme: ") + label(*paymentMethod), [](StateChanges& c) { c.clearPaymentMethod = true; }));
    };
    if (wording.methodBeforeCustomer) method();
    if (customerId)
      chips.append(chip(customerName.value_or(QStringLiteral("Müşteri")), [](StateChanges& c) { c.clearCustomer = true; }));
    if (minAmount || maxAmount) chips.append(chip(amountText(wording.amountPrefixed), [](StateChanges& c) { c.clearAmount = true; }));
    if (!wording.methodBeforeCustomer) method();
    if (performedBy)
      chips.append(chip(wording.performerPrefix + *performedBy, [](StateChanges& c) { c.clearPerformedBy = true; }));
    if (sortOption != SortOption::newest)
      chips.append(chip(QStringLiteral("Sıralama: ") + label(sortOption),
                        [](StateChanges& c) { c.sortOption = SortOption::newest; }));
    return chips;
  }

 private:
  QString amountText(bool prefixed) const {
    const auto bound = [](const std::optional<double>& b) { return b ? wholeNumberText(*b) : QString(); };
    if (prefixed)
      return QStringLiteral("Tutar: ") + bound(minAmount) + QStringLiteral("₺ - ") + bound(maxAmount) + QStringLiteral("₺");
    const auto withSign = [&](const std::optional<double>& b) { return b ? bound(b) + QStringLiteral("₺") : QString(); };
    return withSign(minAmount) + QStringLiteral(" - ") + withSign(maxAmount);
  }
};

}  // namespace zentrova
