#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "features/products/data/models/product.h"
#include "features/products/data/product_repository.h"

class QWidget;

namespace zentrova {

class MessengerKey;
class ModalSheet;
class ProductProviders;

// The products of one kind (services or goods) whose name contains `query` (as typed), both
// lower-cased, in the list's order.
std::vector<const Product*> filterCatalogItems(const ProductList& products, bool services, const QString& query);

// A catalogue row's second line: a good's stock, unit and " stokta", then " • " and its
// category; a service's category, else "Hizmet".
QString catalogItemSubtitle(const Product& product);

// The units the quick-create dialog offers, "adet" first.
const QStringList& quickCreateUnits();

// The texts of the quick-create dialog, as typed, and what they become.
struct QuickCreateForm {
  QString name;
  QString price;
  QString stock;  // not asked for a service
  QString unit = QStringLiteral("adet");
  QString category;
};
// The messages under the fields ("Ad gerekli", "Geçersiz fiyat", "Geçersiz stok"), empty when
// a field is fine. A blank price or stock is fine; a given one must read as a number of 0 or more.
QString checkQuickCreateName(const QString& text);
QString checkQuickCreateNumber(const QString& text, const QString& message);
// A price also in whole kuruş ("Fiyata en fazla 2 ondalık yazın").
QString checkQuickCreatePrice(const QString& text);
// The product to add: trimmed texts, blank numbers 0, a service's stock 0, no category when blank.
NewProduct quickCreateProduct(const QuickCreateForm& form, bool services);

// Lets the user choose one service (`services`) or one good of the business, or create one on
// the spot: a tracked sheet of 75 % of the window's height (dragged between 40 % and 92 %) with
// a search over names, the create button and the live list of that kind. `done` hears the
// chosen product as the list held it, the created one (its id and the values typed), or none
// when the sheet closes without either. A failed create keeps the sheet open and shows
// "Ürün oluşturulamadı: " and the error on `messenger`.
ModalSheet* showCatalogItemPickerSheet(QWidget* context, ProductProviders& providers, bool services,
                                       const MessengerKey& messenger,
                                       std::function<void(std::optional<Product>)> done);

}  // namespace zentrova
