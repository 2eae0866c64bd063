/*
 * Provides the Turkish labels and debug names of the due-date filter, along with the customer
 * filter's copy, count and chip logic. `copyWith` builds a changed copy from a `Changes` bundle.
 * `activeCount` and `activeChips` read the same set of active filters, and each chip's reset goes
 * back through `copyWith` with one change.
 */
#include "features/customers/application/customer_filter_state.h"

#include "core/text/quantity_format.h"

namespace zentrova {

QString label(VadeFilter filter) {
  switch (filter) {
    case VadeFilter::all: return QStringLiteral("Tümü");
    case VadeFilter::overdue: return QStringLiteral("Vadesi Geçmiş");
    case VadeFilter::upcoming: return QStringLiteral("Vadesi Yaklaşan (7 gün)");
    case VadeFilter::none: return QStringLiteral("Vadesi Yok");
  }
  // Reached only for a value outside the four enumerators, and returns an empty string.
  return {};
}

QString toString(VadeFilter filter) {
  switch (filter) {
    case VadeFilter::all: return QStringLiteral("VadeFilter.all");
    case VadeFilter::overdue: return QStringLiteral("VadeFilter.overdue");
    case VadeFilter::upcoming: return QStringLiteral("VadeFilter.upcoming");
    case VadeFilter::none: return QStringLiteral("VadeFilter.none");
  }
  return {};
}

// Starts from a copy of this state. A field can only become absent through its clear flag, because
// an unset optional in `Changes` means "keep".
CustomerFilterState CustomerFilterState::copyWith(const Changes& c) const {
  CustomerFilterState s = *this;
  if (c.clearRiskLevels) s.riskLevels.clear();
  else if (c.riskLevels) s.riskLevels = *c.riskLevels;
  if (c.vadeFilter) s.vadeFilter = *c.vadeFilter;
  if (c.clearBalance) {
    s.minBalance.reset();
    s.maxBalance.reset();
  } else {
    // Each bound is replaced on its own, so giving only a new minimum keeps the old maximum.
    if (c.minBalance) s.minBalance = c.minBalance;
    if (c.maxBalance) s.maxBalance = c.maxBalance;
  }
  if (c.clearCreatedRange) s.createdRange.reset();
  else if (c.createdRange) s.createdRange = c.createdRange;
  if (c.clearLastTxRange) s.lastTxRange.reset();
  else if (c.lastTxRange) s.lastTxRange = c.lastTxRange;
  if (c.clearTags) s.tags.clear();
  else if (c.tags) s.tags = *c.tags;
  if (c.clearGroup) s.group.reset();
  else if (c.group) s.group = c.group;
  if (c.onlyWithDebt) s.onlyWithDebt = *c.onlyWithDebt;
  if (c.onlyNoDebt) s.onlyNoDebt = *c.onlyNoDebt;
  if (c.onlyRisky) s.onlyRisky = *c.onlyRisky;
  if (c.onlyBoughtThisMonth) s.onlyBoughtThisMonth = *c.onlyBoughtThisMonth;
  return s;
}

bool CustomerFilterState::isEmpty() const { return activeCount() == 0; }

// Counts filters, not values: three risk levels add one. onlyWithDebt and onlyNoDebt count
// separately even when both are set.
int CustomerFilterState::activeCount() const {
  return int(!riskLevels.isEmpty()) + int(vadeFilter != VadeFilter::all) +
         int(minBalance.has_value() || maxBalance.has_value()) + int(createdRange.has_value()) +
         int(lastTxRange.has_value()) + int(!tags.isEmpty()) + int(group.has_value()) + int(onlyWithDebt) +
         int(onlyNoDebt) + int(onlyRisky) + int(onlyBoughtThisMonth);
}

QList<CustomerFilterChip> CustomerFilterState::activeChips() const {
  QList<CustomerFilterChip> chips;
  // Each reset captures this copy, so it still works after this object is gone.
  const CustomerFilterState self = *this;
  // A reset that applies one change to this state.
  auto with = [self](void (*set)(Changes&)) {
    return [self, set] {
      Changes c;
      set(c);
      return self.copyWith(c);
    };
  };
  if (!riskLevels.isEmpty()) {
    QStringList labels;
    for (auto level : riskLevels) labels << label(level);
    chips.append({QStringLiteral("Risk Durumu: ") + labels.join(QStringLiteral(", ")), with([](Changes& c) { c.clearRiskLevels = true; })});
  }
  if (vadeFilter != VadeFilter::all)
    chips.append({QStringLiteral("Vade: ") + label(vadeFilter), with([](Changes& c) { c.vadeFilter = VadeFilter::all; })});
  if (minBalance || maxBalance) {
    // A missing bound leaves its side empty, so a minimum on its own ends in "₺ - ₺".
    const QString text = QStringLiteral("Bakiye: ") + (minBalance ? wholeNumberText(*minBalance) : QString()) +
                         QStringLiteral("₺ - ") + (maxBalance ? wholeNumberText(*maxBalance) : QString()) +
                         QStringLiteral("₺");
    chips.append({text, with([](Changes& c) { c.clearBalance = true; })});
  }
  if (createdRange) chips.append({QStringLiteral("Kayıt Tarihi seçili"), with([](Changes& c) { c.clearCreatedRange = true; })});
  if (lastTxRange) chips.append({QStringLiteral("Son İşlem Tarihi seçili"), with([](Changes& c) { c.clearLastTxRange = true; })});
  if (!tags.isEmpty())
    chips.append({QStringLiteral("Etiket: ") + tags.join(QStringLiteral(", ")), with([](Changes& c) { c.clearTags = true; })});
  if (group) chips.append({QStringLiteral("Grup: ") + *group, with([](Changes& c) { c.clearGroup = true; })});
  if (onlyWithDebt) chips.append({QStringLiteral("Borcu Olanlar"), with([](Changes& c) { c.onlyWithDebt = false; })});
  if (onlyNoDebt) chips.append({QStringLiteral("Borcu Olmayanlar"), with([](Changes& c) { c.onlyNoDebt = false; })});
  if (onlyRisky) chips.append({QStringLiteral("Riskli Müşteriler"), with([](Changes& c) { c.onlyRisky = false; })});
  if (onlyBoughtThisMonth)
    chips.append({QStringLiteral("Bu Ay Alışveriş Yapanlar"), with([](Changes& c) { c.onlyBoughtThisMonth = false; })});
  return chips;
}

// Built once on first use and returned by reference, with every field at its default.
const CustomerFilterState& CustomerFilterState::empty() {
  static const CustomerFilterState state;
  return state;
}

}  // namespace zentrova
