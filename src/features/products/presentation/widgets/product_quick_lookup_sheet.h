#pragma once

#include <QString>
#include <optional>

#include "features/products/data/models/product.h"
#include "features/products/presentation/product_screen_services.h"

class QWidget;

namespace zentrova {

class ModalSheet;

// What a scanned code is: the product found for it, with its price and stock, and "Düzenle";
// or "Bu barkod kayıtlı değil" with "Yeni Ürün Ekle" for the code. Reads and writes nothing.
ModalSheet* showProductQuickLookupSheet(QWidget* context, const ProductScreenServices& services, const QString& code,
                                        const std::optional<Product>& product);

}  // namespace zentrova
