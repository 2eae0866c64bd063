#pragma once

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

}  // namespace zentrova
