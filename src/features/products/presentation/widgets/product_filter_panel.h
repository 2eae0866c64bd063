#pragma once

#include <QStringList>
#include <functional>
#include <optional>

#include "features/products/application/product_filter_state.h"

class QWidget;

namespace zentrova {

class RightFilterPanel;

// Opens the product filter panel over `context`'s window on a working copy of `current`.
// `onResult` hears the copy when the user applies, and nothing when the panel is closed any
// other way. `categories` and `suppliers` give the chips of their sections (none: no section).
RightFilterPanel* showProductFilterPanel(QWidget* context, const QStringList& categories,
                                         const ProductFilterState& current, const QStringList& suppliers,
                                         std::function<void(std::optional<ProductFilterState>)> onResult);

}  // namespace zentrova
