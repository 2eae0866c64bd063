#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <set>

#include "core/data/payment_method.h"
#include "features/sales/data/models/sale.h"

namespace zentrova {

enum class SaleDateFilter { all, today, yesterday, week, month, custom };
enum class SaleSortOption { newest, oldest, amountHigh, amountLow };

inline constexpr std::array<SaleDateFilter, 6> kSaleDateFilters = {
    SaleDateFilter::all,  SaleDateFilter::today, SaleDateFilter::yesterday,
    SaleDateFilter::week, SaleDateFilter::month, SaleDateFilter::custom};
inline constexpr std::array<SaleSortOption, 4> kSaleSortOptions = {
    SaleSortOption::newest, SaleSortOption::oldest, SaleSortOption::amountHigh, SaleSortOption::amountLow};
inline constexpr std::array<SaleStatus, 4> kSaleStatuses = {SaleStatus::completed, SaleStatus::partiallyReturned,
                                                            SaleStatus::returned, SaleStatus::cancelled};

// "Tümü", "Bugün", "Dün", "Bu Hafta", "Bu Ay", "Özel Tarih Aralığı".
QString label(SaleDateFilter filter);
// "En Yeni", "En Eski", "En Yüksek Tutar", "En Düşük Tutar".
QString label(SaleSortOption option);
// "SaleDateFilter.week", "SaleSortOption.amountHigh" …
QString toString(SaleDateFilter filter);
QString toString(SaleSortOption option);

// Calendar days, both ends included.
struct SaleDayRange {
  QDate start;
  QDate end;
  friend bool operator==(const SaleDayRange&, const SaleDayRange&) = default;
};

struct SalesFilterChip;

// The sales list's filter and order. Immutable by habit: every change is a `copyWith`.
struct SalesFilterState {
  std::optional<PaymentMethod> paymentMethod;
  SaleDateFilter dateFilter = SaleDateFilter::all;
  std::optional<SaleDayRange> customDateRange;
  std::set<SaleStatus> statuses;  // empty: any
  std::optional<QString> productId;
  std::optional<QString> productName;  // shown only
  std::optional<QString> category;
  std::optional<double> minAmount;
  std::optional<double> maxAmount;
  std::optional<QString> cashierName;
  SaleSortOption sortOption = SaleSortOption::newest;

  struct Changes {
    std::optional<PaymentMethod> paymentMethod{};
    std::optional<SaleDateFilter> dateFilter{};
    std::optional<SaleDayRange> customDateRange{};
    std::optional<std::set<SaleStatus>> statuses{};
    std::optional<QString> productId{};
    std::optional<QString> productName{};
    std::optional<QString> category{};
    std::optional<double> minAmount{};
    std::optional<double> maxAmount{};
    std::optional<QString> cashierName{};
    std::optional<SaleSortOption> sortOption{};
    bool clearPaymentMethod = false;
    bool clearCustomDateRange = false;
    bool clearStatuses = false;
    bool clearProduct = false;  // id and name
    bool clearCategory = false;
    bool clearAmount = false;  // both bounds
    bool clearCashierName = false;
  };

  // A field not given keeps its value; a clear flag wins over the field's argument.
  SalesFilterState copyWith(const Changes& changes) const;

  // No filter and the newest first; the custom range and the product's name are not looked at.
  bool isEmpty() const;
  // 0 to 8; both amount bounds together count once.
  int activeCount() const;
  // Date, statuses, payment, product, category, amount, cashier, sort — each present only when
  // set; each reset gives this state without it.
  QList<SalesFilterChip> activeChips() const;

  static const SalesFilterState& defaults();

  friend bool operator==(const SalesFilterState&, const SalesFilterState&) = default;
};

struct SalesFilterChip {
  QString label;
  std::function<SalesFilterState()> reset;
};

// The statuses behind the panel's quick chips "İadeler" and "İptaller".
const std::set<SaleStatus>& returnStatuses();
const std::set<SaleStatus>& cancelStatuses();
// The statuses after a quick chip: cleared when they already are the chip's set, else the
// chip's set in place of whatever was chosen.
std::set<SaleStatus> toggledStatuses(const std::set<SaleStatus>& current, const std::set<SaleStatus>& chip);

}  // namespace zentrova
