#pragma once

#include <optional>

#include "features/customers/data/models/customer.h"
#include "features/customers/presentation/customer_screen_services.h"

class QWidget;

namespace zentrova {

class ModalSheet;

// From this window width the sheet lays its paired fields side by side.
inline constexpr int kCustomerSheetWideFrom = 480;

// The labels of the name and tax fields, which follow the customer's type.
QString customerNameLabel(CustomerType type);
QString customerTaxIdLabel(CustomerType type);

// The sheet that adds a customer (no `existing`) or edits every stored detail of one, over
// five tabs. "Kaydet" checks the name, closes the sheet and writes in the background.
ModalSheet* showAddCustomerSheet(QWidget* context, const CustomerScreenServices& services,
                                 const std::optional<Customer>& existing = std::nullopt);

// The sheet's height as a share of a window `h` pixels high: 0.9 h kept within 480 and h − 32;
// h − 32 when the window is too low for 480.
struct SheetHeightShare {
  qreal fraction, min, max;
};
SheetHeightShare customerSheetHeight(int windowHeight);
// `preferred` of a window `h` pixels high kept within `lowestPx` and h − 32; h − 32 when the
// window is too low for `lowestPx`.
SheetHeightShare sheetHeightShare(int windowHeight, qreal preferred, int lowestPx);

}  // namespace zentrova
