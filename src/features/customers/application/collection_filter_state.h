#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/utils/payment_method.h"
#include "features/customers/application/customer_filter_state.h"
#include "features/customers/application/filter_chip.h"

namespace zentrova {

enum class CollectionDateFilter { all, today, week, month, custom };
enum class CollectionSortOption { newest, oldest, amountHigh, amountLow };

// "Tümü", "Bugün", "Bu Hafta", "Bu Ay", "Özel Tarih Aralığı".
QString label(CollectionDateFilter filter);
// "En Yeni", "En Eski", "En Yüksek Tutar", "En Düşük Tutar".
QString label(CollectionSortOption option);

struct CollectionFilterState;
using CollectionFilterChip = FilterChip<CollectionFilterState>;

// The collections screen's filter and order. Immutable by habit: every change is a `copyWith`.
struct CollectionFilterState {
  std::optional<PaymentMethod> paymentMethod;
  CollectionDateFilter dateFilter = CollectionDateFilter::all;
  std::optional<CustomerDayRange> customDateRange;  // the days of `custom`, both included
  std::optional<QString> customerId;
  std::optional<QString> customerName;  // shown for `customerId`
  std::optional<double> minAmount;      // both bounds inclusive
  std::optional<double> maxAmount;
  std::optional<QString> performedBy;
  CollectionSortOption sortOption = CollectionSortOption::newest;

  struct Changes {
    std::optional<PaymentMethod> paymentMethod;
    std::optional<CollectionDateFilter> dateFilter;
    std::optional<CustomerDayRange> customDateRange;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    std::optional<double> minAmount;
    std::optional<double> maxAmount;
    std::optional<QString> performedBy;
    std::optional<CollectionSortOption> sortOption;
    bool clearPaymentMethod = false;
    bool clearCustomDateRange = false;
    bool clearCustomer = false;  // id and name
    bool clearAmount = false;    // both bounds
    bool clearPerformedBy = false;
  };

  // A field not given keeps its value; a clear flag wins over the field's argument.
  CollectionFilterState copyWith(const Changes& changes) const;

  // No method, customer, bound or performer, date `all` and order `newest` (the range and
  // the customer's name are not looked at).
  bool isEmpty() const;
  // 0 to 6; both bounds together count once.
  int activeCount() const;
  QList<CollectionFilterChip> activeChips() const;

  static const CollectionFilterState& defaults();

  friend bool operator==(const CollectionFilterState&, const CollectionFilterState&) = default;
};

// "dd.MM.yyyy - dd.MM.yyyy" for a range chip.
QString dayRangeLabel(const CustomerDayRange& range);

}  // namespace zentrova
