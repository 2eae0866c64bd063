#pragma once

#include <QStringList>
#include <functional>
#include <optional>

#include "features/customers/application/collection_filter_state.h"
#include "features/customers/application/transactions_feed_filter_state.h"
#include "features/customers/data/customer_repository.h"

class QWidget;

namespace zentrova {

class RightFilterPanel;

// The collections screen's filter panel over a working copy of `current`: quick dates, date,
// method, customer (through the picker), amount bounds, author and order. `onResult` hears
// the applied state, or none when the panel is closed any other way.
RightFilterPanel* showLedgerFilterPanel(QWidget* context, const CollectionFilterState& current,
                                            const QStringList& performers, LiveAsync<CustomerList> customers,
                                            std::function<void(std::optional<CollectionFilterState>)> onResult);

// The credit feed's filter panel: type and due quick chips, date, due status, customer,
// amount bounds, method, author and order.
RightFilterPanel* showLedgerFilterPanel(QWidget* context, const TransactionsFeedFilterState& current,
                                                  const QStringList& performers, LiveAsync<CustomerList> customers,
                                                  std::function<void(std::optional<TransactionsFeedFilterState>)> onResult);

}  // namespace zentrova
