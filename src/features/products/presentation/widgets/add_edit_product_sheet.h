#pragma once

#include <QString>
#include <optional>

#include "features/products/data/models/product.h"
#include "features/products/presentation/product_screen_services.h"

class QWidget;

namespace zentrova {

class ModalSheet;

// Adds a product or service ("Yeni Ürün" / "Yeni Hizmet") or edits `existing`. A new item
// opened with `initialBarcode` (and every scan) looks the code up: the business's own products
// first (a hit offers to edit that product instead), then the shared catalogue, then the public
// product databases; their name fills a still blank name field. A valid save closes the sheet
// at once and writes in the background. An edit sends the stock only when its text changed (or
// the item became a service), so a sale made meanwhile keeps its effect.
ModalSheet* showAddEditProductSheet(QWidget* context, const ProductScreenServices& services,
                                    const std::optional<Product>& existing = std::nullopt,
                                    const std::optional<QString>& initialBarcode = std::nullopt);

}  // namespace zentrova
