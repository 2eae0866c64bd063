#include "features/customers/application/collection_filter_state.h"

#include "core/utils/quantity_format.h"

namespace zentrova {

QString label(CollectionDateFilter filter) {
  switch (filter) {
    case CollectionDateFilter::all: return QStringLiteral("Tümü");
    case CollectionDateFilter::today: return QStringLiteral("Bugün");
    case CollectionDateFilter::week: return QStringLiteral("Bu Hafta");
    case CollectionDateFilter::month: return QStringLiteral("Bu Ay");
    case CollectionDateFilter::custom: return QStringLiteral("Özel Tarih Aralığı");
  }
  return {};
}

QString label(CollectionSortOption option) {
  switch (option) {
    case CollectionSortOption::newest: return QStringLiteral("En Yeni");
    case CollectionSortOption::oldest: return QStringLiteral("En Eski");
    case CollectionSortOption::amountHigh: return QStringLiteral("En Yüksek Tutar");
    case CollectionSortOption::amountLow: return QStringLiteral("En Düşük Tutar");
  }
  return {};
}

QString dayRangeLabel(const CustomerDayRange& range) {
  const QString format = QStringLiteral("dd.MM.yyyy");
  return range.start.toString(format) + QStringLiteral(" - ") + range.end.toString(format);
}

CollectionFilterState CollectionFilterState::copyWith(const Changes& c) const {
  CollectionFilterState s = *this;
  if (c.clearPaymentMethod) s.paymentMethod.reset();
  else if (c.paymentMethod) s.paymentMethod = c.paymentMethod;
  if (c.dateFilter) s.dateFilter = *c.dateFilter;
  if (c.clearCustomDateRange) s.customDateRange.reset();
  else if (c.customDateRange) s.customDateRange = c.customDateRange;
  if (c.clearCustomer) {
    s.customerId.reset();
    s.customerName.reset();
  } else {
    if (c.customerId) s.customerId = c.customerId;
    if (c.customerName) s.customerName = c.customerName;
  }
  if (c.clearAmount) {
    s.minAmount.reset();
    s.maxAmount.reset();
  } else {
    if (c.minAmount) s.minAmount = c.minAmount;
    if (c.maxAmount) s.maxAmount = c.maxAmount;
  }
  if (c.clearPerformedBy) s.performedBy.reset();
  else if (c.performedBy) s.performedBy = c.performedBy;
  if (c.sortOption) s.sortOption = *c.sortOption;
  return s;
}

bool CollectionFilterState::isEmpty() const {
  return !paymentMethod && !customerId && !minAmount && !maxAmount && !performedBy &&
         dateFilter == CollectionDateFilter::all && sortOption == CollectionSortOption::newest;
}

int CollectionFilterState::activeCount() const {
  return int(customerId.has_value()) + int(dateFilter != CollectionDateFilter::all) + int(paymentMethod.has_value()) +
         int(minAmount.has_value() || maxAmount.has_value()) + int(sortOption != CollectionSortOption::newest) +
         int(performedBy.has_value());
}

QList<CollectionFilterChip> CollectionFilterState::activeChips() const {
  QList<CollectionFilterChip> chips;
  const CollectionFilterState self = *this;
  auto with = [self](void (*set)(Changes&)) {
    return [self, set] {
      Changes c;
      set(c);
      return self.copyWith(c);
    };
  };
  if (dateFilter != CollectionDateFilter::all) {
    const QString text = dateFilter == CollectionDateFilter::custom && customDateRange ? dayRangeLabel(*customDateRange)
                                                                                       : label(dateFilter);
    chips.append({text, with([](Changes& c) {
                    c.dateFilter = CollectionDateFilter::all;
                    c.clearCustomDateRange = true;
                  })});
  }
  if (paymentMethod)
    chips.append({QStringLiteral("Ödeme: ") + label(*paymentMethod), with([](Changes& c) { c.clearPaymentMethod = true; })});
  if (customerId)
    chips.append({customerName.value_or(QStringLiteral("Müşteri")), with([](Changes& c) { c.clearCustomer = true; })});
  if (minAmount || maxAmount) {
    const QString text = QStringLiteral("Tutar: ") + (minAmount ? wholeNumberText(*minAmount) : QString()) +
                         QStringLiteral("₺ - ") + (maxAmount ? wholeNumberText(*maxAmount) : QString()) +
                         QStringLiteral("₺");
    chips.append({text, with([](Changes& c) { c.clearAmount = true; })});
  }
  if (performedBy)
    chips.append({QStringLiteral("Personel: ") + *performedBy, with([](Changes& c) { c.clearPerformedBy = true; })});
  if (sortOption != CollectionSortOption::newest)
    chips.append({QStringLiteral("Sıralama: ") + label(sortOption),
                  with([](Changes& c) { c.sortOption = CollectionSortOption::newest; })});
  return chips;
}

const CollectionFilterState& CollectionFilterState::defaults() {
  static const CollectionFilterState state;
  return state;
}

}  // namespace zentrova
