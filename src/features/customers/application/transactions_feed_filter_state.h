#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "features/customers/application/ledger_filter_fields.h"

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

// The credit feed's filter and order: the ledger filters, the entry's kind and its due status.
struct TransactionsFeedFilterState
    : LedgerFilterFields<TransactionsFeedFilterState, TransactionDateFilter, TransactionSortOption> {
  TransactionTypeFilter typeFilter = TransactionTypeFilter::all;
  TransactionDueStatus dueStatus = TransactionDueStatus::all;

  struct Changes : LedgerFilterFields::Changes {
    std::optional<TransactionTypeFilter> typeFilter;
    std::optional<TransactionDueStatus> dueStatus;
  };

  TransactionsFeedFilterState copyWith(const Changes& changes) const;

  bool isEmpty() const;
  // 0 to 8; both bounds together count once.
  int activeCount() const;
  QList<FilterChip<TransactionsFeedFilterState>> activeChips() const;

  static const TransactionsFeedFilterState& defaults();

  friend bool operator==(const TransactionsFeedFilterState&, const TransactionsFeedFilterState&) = default;
};

}  // namespace zentrova
