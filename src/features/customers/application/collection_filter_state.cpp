/*
 * Turkish captions for the collection filter enums, and the filter state's thin wrappers over the
 * shared ledger-filter base.
 */
#include "features/customers/application/collection_filter_state.h"

#include "core/text/quantity_format.h"

namespace zentrova {

QString label(CollectionDateFilter filter) {
  switch (filter) {
    case CollectionDateFilter::all: return QStringLiteral("Tümü");
    case CollectionDateFilter::today: return QStringLiteral("Bugün");
    case CollectionDateFilter::week: return QStringLiteral("Bu Hafta");
    case CollectionDateFilter::month: return QStringLiteral("Bu Ay");
    case CollectionDateFilter::custom: return QStringLiteral("Özel Tarih Aralığı");
  }
  // Only a value outside the enumeration reaches this line, and it gets an empty caption.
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
  // Both days print with a two-digit day and month and a four-digit year, joined by a dash with a
  // space on each side.
  return range.start.toString(format) + QStringLiteral(" - ") + range.end.toString(format);
}

CollectionFilterState CollectionFilterState::copyWith(const Changes& c) const {
  // The receiver is left untouched; every change lands on the copy.
  CollectionFilterState s = *this;
  s.applyCommon(c);
  return s;
}

QList<FilterChip<CollectionFilterState>> CollectionFilterState::activeChips() const {
  return commonChips({true, QStringLiteral("Personel: "), true}, {});
}

const CollectionFilterState& CollectionFilterState::defaults() {
  // The function-local static is built once, on first use, from the member defaults, and every
  // caller shares it.
  static const CollectionFilterState state;
  return state;
}

}  // namespace zentrova
