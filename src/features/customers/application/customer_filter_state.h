#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "features/customers/data/models/customer_risk_level.h"

namespace zentrova {

enum class VadeFilter { all, overdue, upcoming, none };

// "Tümü", "Vadesi Geçmiş", "Vadesi Yaklaşan (7 gün)", "Vadesi Yok".
QString label(VadeFilter filter);
// "VadeFilter.all" …
QString toString(VadeFilter filter);

// Calendar days, both ends included; the whole last day counts.
struct CustomerDayRange {
  QDate start;
  QDate end;
  friend bool operator==(const CustomerDayRange&, const CustomerDayRange&) = default;
};

struct CustomerFilterChip;

// The customer list's filter. Immutable by habit: every change is a `copyWith`.
struct CustomerFilterState {
  QList<CustomerRiskLevel> riskLevels;  // insertion-ordered, no repeats
  VadeFilter vadeFilter = VadeFilter::all;
  std::optional<double> minBalance;
  std::optional<double> maxBalance;
  std::optional<CustomerDayRange> createdRange;
  std::optional<CustomerDayRange> lastTxRange;
  QStringList tags;  // insertion-ordered, no repeats, compared exactly
  std::optional<QString> group;
  bool onlyWithDebt = false;
  bool onlyNoDebt = false;
  bool onlyRisky = false;
  bool onlyBoughtThisMonth = false;

  struct Changes {
    std::optional<QList<CustomerRiskLevel>> riskLevels;
    std::optional<VadeFilter> vadeFilter;
    std::optional<double> minBalance;
    std::optional<double> maxBalance;
    std::optional<CustomerDayRange> createdRange;
    std::optional<CustomerDayRange> lastTxRange;
    std::optional<QStringList> tags;
    std::optional<QString> group;
    std::optional<bool> onlyWithDebt;
    std::optional<bool> onlyNoDebt;
    std::optional<bool> onlyRisky;
    std::optional<bool> onlyBoughtThisMonth;
    bool clearRiskLevels = false;
    bool clearBalance = false;
    bool clearCreatedRange = false;
    bool clearLastTxRange = false;
    bool clearTags = false;
    bool clearGroup = false;
  };

  // A field not given keeps its value; a clear flag wins over the field's argument.
  CustomerFilterState copyWith(const Changes& changes) const;

  bool isEmpty() const;
  // 0 to 11; both balance bounds together count once.
  int activeCount() const;
  // One chip per active filter, in a fixed order; each reset gives this state without it.
  QList<CustomerFilterChip> activeChips() const;

  static const CustomerFilterState& empty();

  friend bool operator==(const CustomerFilterState&, const CustomerFilterState&) = default;
};

struct CustomerFilterChip {
  QString label;
  std::function<CustomerFilterState()> reset;
};

}  // namespace zentrova
