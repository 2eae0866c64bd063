#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "features/customers/application/ledger_filter_fields.h"

namespace zentrova {

enum class CollectionDateFilter { all, today, week, month, custom };
enum class CollectionSortOption { newest, oldest, amountHigh, amountLow };

// "Tümü", "Bugün", "Bu Hafta", "Bu Ay", "Özel Tarih Aralığı".
QString label(CollectionDateFilter filter);
// "En Yeni", "En Eski", "En Yüksek Tutar", "En Düşük Tutar".
QString label(CollectionSortOption option);

// The collections screen's filter and order. Immutable by habit: every change is a `copyWith`.
struct CollectionFilterState
    : LedgerFilterFields<CollectionFilterState, CollectionDateFilter, CollectionSortOption> {
  CollectionFilterState copyWith(const Changes& changes) const;

  bool isEmpty() const { return commonEmpty(); }
  // 0 to 6; both bounds together count once.
  int activeCount() const { return commonCount(); }
  QList<FilterChip<CollectionFilterState>> activeChips() const;

  static const CollectionFilterState& defaults();

  friend bool operator==(const CollectionFilterState&, const CollectionFilterState&) = default;
};

}  // namespace zentrova
