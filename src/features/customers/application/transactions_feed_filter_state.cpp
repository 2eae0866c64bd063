/*
 * Gives the transactions feed's filter state its labels, changes, counts and removable chips, on
 * top of the shared ledger fields. copyWith applies the common changes first, then the feed's own
 * type and due status. isEmpty and activeCount add those two to the common tests. activeChips puts
 * the type chip first and the due status chip right after the date chip.
 */
#include "features/customers/application/transactions_feed_filter_state.h"

#include "core/text/quantity_format.h"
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
  // mostOverdue is worded here. Every other option goes to the collections label through a cast,
  // which needs matching enumerator values.
  if (option == TransactionSortOption::mostOverdue) return QStringLiteral("Vadesi En Çok Geçen");
  return label(static_cast<CollectionSortOption>(option));
}

TransactionsFeedFilterState TransactionsFeedFilterState::copyWith(const Changes& c) const {
  // Works on a copy, so the state it is called on stays unchanged. A chip's reset builds on the
  // state it captured in the same way.
  TransactionsFeedFilterState s = *this;
  s.applyCommon(c);
  if (c.typeFilter) s.typeFilter = *c.typeFilter;
  if (c.dueStatus) s.dueStatus = *c.dueStatus;
  return s;
}

bool TransactionsFeedFilterState::isEmpty() const {
  return typeFilter == TransactionTypeFilter::all && dueStatus == TransactionDueStatus::all && commonEmpty();
}

int TransactionsFeedFilterState::activeCount() const {
  // Each of the feed's own filters adds 1 to the common count. For example, a type, a due status
  // and both amount bounds give 3.
  return int(typeFilter != TransactionTypeFilter::all) + int(dueStatus != TransactionDueStatus::all) + commonCount();
}

QList<FilterChip<TransactionsFeedFilterState>> TransactionsFeedFilterState::activeChips() const {
  Chips chips;
  if (typeFilter != TransactionTypeFilter::all)
    chips.append(chip(QStringLiteral("Tür: ") + label(typeFilter), [](Changes& c) { c.typeFilter = TransactionTypeFilter::all; }));
  // This wording shows the amount without a prefix and the author after "Yapan: ". The payment
  // method's chip comes after the customer and amount chips.
  chips += commonChips({false, QStringLiteral("Yapan: "), false}, [this](Chips& more) {
    if (dueStatus != TransactionDueStatus::all)
      more.append(chip(QStringLiteral("Vade: ") + label(dueStatus), [](Changes& c) { c.dueStatus = TransactionDueStatus::all; }));
  });
  return chips;
}

const TransactionsFeedFilterState& TransactionsFeedFilterState::defaults() {
  // Built once, on first call, and returned by reference each time.
  static const TransactionsFeedFilterState state;
  return state;
}

}  // namespace zentrova
