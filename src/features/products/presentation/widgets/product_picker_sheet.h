#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "core/text/text_fold.h"
#include "features/products/data/models/product.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QWidget;

namespace zentrova {

class ModalSheet;
class ProductProviders;

// The products a picker shows for `query` (as typed, not trimmed): every product for an empty
// one, else those whose name contains it, both lower-cased; the list's order is kept.
std::vector<const Product*> filterProductsByName(const ProductList& products, const QString& query);

// A good (not a service) with stock 5 or less, zero and below included.
bool isLowStock(const Product& product);

// Lets the user choose one product or service of the business: a tracked sheet of 70 % of the
// window's height (dragged between 40 % and 90 %) with a search over names and the live list.
// `done` hears the chosen product as the list held it, or none when the sheet closes without
// a choice. Throws, opening nothing, without a context.
ModalSheet* showProductPickerSheet(QWidget* context, ProductProviders& providers,
                                   std::function<void(std::optional<Product>)> done);

}  // namespace zentrova
