#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "core/utils/payment_method.h"
#include "features/customers/application/customer_filter_state.h"
#include "features/customers/application/filter_chip.h"

namespace zentrova {

enum class TransactionTypeFilter { all, debt, payment };
enum class TransactionDateFilter { all, today, week, month, custom };
enum class TransactionDueStatus { all, notYetDue, dueToday, overdue, noDueDate };
enum class TransactionSortOption { newest, oldest, amountHigh, amountLow, mostOverdue };

// "Tümü", "Borç", "Tahsilat".
QString label(TransactionTypeFilter filter);
// "Tümü", "Bugün", "Bu Hafta", "Bu Ay", "Özel Tarih Aralığı".
QString label(TransactionDateFilter filter);
// "Tümü", "Vadesi Gelmedi", "Bugün Doluyor", "Vadesi Geçti", "Vade Belirtilmemiş".
QString label(TransactionDueStatus status);
// "En Yeni", "En Eski", "En Yüksek Tutar", "En Düşük Tutar", "Vadesi En Çok Geçen".
QString label(TransactionSortOption option);

struct TransactionsFeedFilterState;
using TransactionsFeedFilterChip = FilterChip<TransactionsFeedFilterState>;

// The credit feed's filter and order.
struct TransactionsFeedFilterState {
  TransactionTypeFilter typeFilter = TransactionTypeFilter::all;
  TransactionDateFilter dateFilter = TransactionDateFilter::all;
  std::optional<CustomerDayRange> customDateRange;  // the days of `custom`, both included
  TransactionDueStatus dueStatus = TransactionDueStatus::all;
  std::optional<QString> customerId;
  std::optional<QString> customerName;
  std::optional<double> minAmount;
  std::optional<double> maxAmount;
  std::optional<PaymentMethod> paymentMethod;
  std::optional<QString> performedBy;
  TransactionSortOption sortOption = TransactionSortOption::newest;

  struct Changes {
    std::optional<TransactionTypeFilter> typeFilter;
    std::optional<TransactionDateFilter> dateFilter;
    std::optional<CustomerDayRange> customDateRange;
    std::optional<TransactionDueStatus> dueStatus;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    std::optional<double> minAmount;
    std::optional<double> maxAmount;
    std::optional<PaymentMethod> paymentMethod;
    std::optional<QString> performedBy;
    std::optional<TransactionSortOption> sortOption;
    bool clearCustomDateRange = false;
    bool clearCustomer = false;  // id and name
    bool clearMinAmount = false;
    bool clearMaxAmount = false;
    bool clearPaymentMethod = false;
    bool clearPerformedBy = false;
  };

  TransactionsFeedFilterState copyWith(const Changes& changes) const;

  bool isEmpty() const;
  // 0 to 8; both bounds together count once.
  int activeCount() const;
  QList<TransactionsFeedFilterChip> activeChips() const;

  static const TransactionsFeedFilterState& defaults();

  friend bool operator==(const TransactionsFeedFilterState&, const TransactionsFeedFilterState&) = default;
};

}  // namespace zentrova
