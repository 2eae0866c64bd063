#pragma once

#include <QList>
#include <functional>
#include <optional>

#include "features/customers/data/customer_repository.h"

class QWidget;

namespace zentrova {

// The picker of several customers: a tracked sheet at 75 % of the window's height (40–92 %),
// a search over the names, a button that ticks or unticks every listed customer, and the
// live customer list as a checkable list view. `done` gets the ticked customers of the list
// at "Onayla" (in its order), or none when the sheet is closed otherwise.
void showCustomerMultiSelectSheet(QWidget* from, LiveAsync<CustomerList> customers, const QList<Customer>& initial,
                                  std::function<void(std::optional<QList<Customer>>)> done);

}  // namespace zentrova
