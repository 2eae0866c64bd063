#include "features/customers/application/transactions_feed_filter_state.h"

#include "core/utils/quantity_format.h"
#include "features/customers/application/collection_filter_state.h"

namespace zentrova {

QString label(TransactionTypeFilter filter) {
  switch (filter) {
    case TransactionTypeFilter::all: return QStringLiteral("Tümü");
    case TransactionTypeFilter::debt: return QStringLiteral("Borç");
    case TransactionTypeFilter::payment: return QStringLiteral("Tahsilat");
  }
  return {};
}

QString label(TransactionDateFilter filter) {
  // The same five windows as the collections screen, under the same names.
  return label(static_cast<CollectionDateFilter>(filter));
}

QString label(TransactionDueStatus status) {
  switch (status) {
    case TransactionDueStatus::all: return QStringLiteral("Tümü");
    case TransactionDueStatus::notYetDue: return QStringLiteral("Vadesi Gelmedi");
    case TransactionDueStatus::dueToday: return QStringLiteral("Bugün Doluyor");
    case TransactionDueStatus::overdue: return QStringLiteral("Vadesi Geçti");
    case TransactionDueStatus::noDueDate: return QStringLiteral("Vade Belirtilmemiş");
  }
  return {};
}

QString label(TransactionSortOption option) {
  if (option == TransactionSortOption::mostOverdue) return QStringLiteral("Vadesi En Çok Geçen");
  return label(static_cast<CollectionSortOption>(option));
}

TransactionsFeedFilterState TransactionsFeedFilterState::copyWith(const Changes& c) const {
  TransactionsFeedFilterState s = *this;
  if (c.typeFilter) s.typeFilter = *c.typeFilter;
  if (c.dateFilter) s.dateFilter = *c.dateFilter;
  if (c.clearCustomDateRange) s.customDateRange.reset();
  else if (c.customDateRange) s.customDateRange = c.customDateRange;
  if (c.dueStatus) s.dueStatus = *c.dueStatus;
  if (c.clearCustomer) {
    s.customerId.reset();
    s.customerName.reset();
  } else {
    if (c.customerId) s.customerId = c.customerId;
    if (c.customerName) s.customerName = c.customerName;
  }
  if (c.clearMinAmount) s.minAmount.reset();
  else if (c.minAmount) s.minAmount = c.minAmount;
  if (c.clearMaxAmount) s.maxAmount.reset();
  else if (c.maxAmount) s.maxAmount = c.maxAmount;
  if (c.clearPaymentMethod) s.paymentMethod.reset();
  else if (c.paymentMethod) s.paymentMethod = c.paymentMethod;
  if (c.clearPerformedBy) s.performedBy.reset();
  else if (c.performedBy) s.performedBy = c.performedBy;
  if (c.sortOption) s.sortOption = *c.sortOption;
  return s;
}

bool TransactionsFeedFilterState::isEmpty() const {
  return typeFilter == TransactionTypeFilter::all && dateFilter == TransactionDateFilter::all &&
         dueStatus == TransactionDueStatus::all && !customerId && !minAmount && !maxAmount && !paymentMethod &&
         !performedBy && sortOption == TransactionSortOption::newest;
}

int TransactionsFeedFilterState::activeCount() const {
  return int(typeFilter != TransactionTypeFilter::all) + int(dateFilter != TransactionDateFilter::all) +
         int(dueStatus != TransactionDueStatus::all) + int(customerId.has_value()) +
         int(minAmount.has_value() || maxAmount.has_value()) + int(paymentMethod.has_value()) +
         int(performedBy.has_value()) + int(sortOption != TransactionSortOption::newest);
}

QList<TransactionsFeedFilterChip> TransactionsFeedFilterState::activeChips() const {
  QList<TransactionsFeedFilterChip> chips;
  const TransactionsFeedFilterState self = *this;
  auto with = [self](void (*set)(Changes&)) {
    return [self, set] {
      Changes c;
      set(c);
      return self.copyWith(c);
    };
  };
  if (typeFilter != TransactionTypeFilter::all)
    chips.append({QStringLiteral("Tür: ") + label(typeFilter),
                  with([](Changes& c) { c.typeFilter = TransactionTypeFilter::all; })});
  if (dateFilter != TransactionDateFilter::all) {
    const QString text = dateFilter == TransactionDateFilter::custom && customDateRange
                             ? dayRangeLabel(*customDateRange)
                             : label(dateFilter);
    chips.append({text, with([](Changes& c) {
                    c.dateFilter = TransactionDateFilter::all;
                    c.clearCustomDateRange = true;
                  })});
  }
  if (dueStatus != TransactionDueStatus::all)
    chips.append({QStringLiteral("Vade: ") + label(dueStatus),
                  with([](Changes& c) { c.dueStatus = TransactionDueStatus::all; })});
  if (customerId)
    chips.append({customerName.value_or(QStringLiteral("Müşteri")), with([](Changes& c) { c.clearCustomer = true; })});
  if (minAmount || maxAmount) {
    const QString text = (minAmount ? wholeNumberText(*minAmount) + QStringLiteral("₺") : QString()) +
                         QStringLiteral(" - ") + (maxAmount ? wholeNumberText(*maxAmount) + QStringLiteral("₺") : QString());
    chips.append({text, with([](Changes& c) {
                    c.clearMinAmount = true;
                    c.clearMaxAmount = true;
                  })});
  }
  if (paymentMethod)
    chips.append({QStringLiteral("Ödeme: ") + label(*paymentMethod), with([](Changes& c) { c.clearPaymentMethod = true; })});
  if (performedBy)
    chips.append({QStringLiteral("Yapan: ") + *performedBy, with([](Changes& c) { c.clearPerformedBy = true; })});
  if (sortOption != TransactionSortOption::newest)
    chips.append({QStringLiteral("Sıralama: ") + label(sortOption),
                  with([](Changes& c) { c.sortOption = TransactionSortOption::newest; })});
  return chips;
}

const TransactionsFeedFilterState& TransactionsFeedFilterState::defaults() {
  static const TransactionsFeedFilterState state;
  return state;
}

}  // namespace zentrova
