#pragma once

#include <QList>
#include <functional>
#include <optional>

#include "features/customers/data/customer_repository.h"

class QWidget;

namespace zentrova {

class ModalSheet;

// Chooses one customer of the live list: a tracked sheet at 70 % of the window's height
// (dragged between 40 and 90 %) with a search over the names. `chosen` hears the tapped
// customer, or none when the sheet is closed without a choice.
ModalSheet* showCustomerPickerSheet(QWidget* from, LiveAsync<CustomerList> customers,
                                    std::function<void(const std::optional<Customer>&)> chosen);

// The same picker for several customers: a tracked sheet at 75 % of the window's height
// (40–92 %), a button that ticks or unticks every listed customer, and the list with ticks.
// `done` gets the ticked customers of the list at "Onayla" (in its order), or none when the
// sheet is closed otherwise.
void showCustomerMultiSelectSheet(QWidget* from, LiveAsync<CustomerList> customers, const QList<Customer>& initial,
                                  std::function<void(std::optional<QList<Customer>>)> done);

}  // namespace zentrova
