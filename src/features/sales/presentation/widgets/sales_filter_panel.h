#pragma once

#include <QStringList>
#include <functional>
#include <optional>

#include "features/sales/application/sales_filter_state.h"

class QWidget;

namespace zentrova {

class ProductProviders;
class RightFilterPanel;

// The sales list's filter panel ("Filtrele") over `context`'s window, on a draft of
// `initial`: quick chips, dates, payment, status, a product from the picker, the categories
// and cashiers given (none: their section is left out), an amount range and the order. `done`
// hears the applied state, or none when the panel is closed without applying. The amount
// fields are read only when applying: a field without a number gives no bound.
RightFilterPanel* showSalesFilterPanel(QWidget* context, ProductProviders& products, const QStringList& cashierNames,
                                       const QStringList& categories, const SalesFilterState& initial,
                                       std::function<void(std::optional<SalesFilterState>)> done);

}  // namespace zentrova
