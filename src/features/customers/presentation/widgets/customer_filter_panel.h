#pragma once

#include <QStringList>
#include <functional>
#include <optional>

#include "features/customers/application/customer_filter_state.h"
#include "features/customers/data/models/customer.h"

class QWidget;

namespace zentrova {

class RightFilterPanel;

// Opens the customer filter panel over `context`'s window on a working copy of `current`.
// `onResult` hears the copy when the user applies, and nothing when the panel is closed any
// other way. `customers` gives the tag chips; `groups` the group chips.
RightFilterPanel* showCustomerFilterPanel(QWidget* context, const CustomerList& customers,
                                          const CustomerFilterState& current, const QStringList& groups,
                                          std::function<void(std::optional<CustomerFilterState>)> onResult);

}  // namespace zentrova
