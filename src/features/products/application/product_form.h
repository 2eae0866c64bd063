#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "features/products/data/barcode_catalog_repository.h"
#include "features/products/data/models/product.h"
#include "features/products/data/product_repository.h"

namespace zentrova {

// The units the product sheet offers, in order; a catalogue unit counts only when it is one.
const QStringList& productUnits();

// The texts and choices of the product sheet.
struct ProductForm {
  QString name;
  QString price;
  QString stock;
  QString costPrice;
  QString barcode;
  QString category;
  QString supplier;
  QString vatRate;
  QString unit = QStringLiteral("adet");
  bool isService = false;
  std::optional<QDate> expiryDate;

  // A new item (its barcode `initialBarcode`), or the stored product shown for editing
  // (numbers in their shortest form with a point: 10 → "10.0").
  static ProductForm forNew(const std::optional<QString>& initialBarcode = std::nullopt);
  static ProductForm forExisting(const Product& product, const std::optional<QString>& initialBarcode = std::nullopt);

  friend bool operator==(const ProductForm&, const ProductForm&) = default;
};

// The message under each field that fails ("" when it passes). Hidden fields (a service's
// stock and purchase price) are not checked. Every number goes through the strict reader:
// "1.234,56", "nan" and "1e400" do not read.
struct ProductFormErrors {
  QString name;
  QString price;
  QString stock;
  QString costPrice;
  QString vatRate;
  bool isEmpty() const {
    return name.isEmpty() && price.isEmpty() && stock.isEmpty() && costPrice.isEmpty() && vatRate.isEmpty();
  }
};
ProductFormErrors validateProductForm(const ProductForm& form);

// What a valid form adds.
NewProduct newProductFrom(const ProductForm& form);
// What a valid form changes of the product it was opened on (`opened`: the form as it was
// filled then). The stock is sent only when its text changed, or 0 when the item became a
// service; otherwise the stored stock stays, so a sale made meanwhile is not overwritten.
ProductUpdate productUpdateFrom(const ProductForm& form, const ProductForm& opened, const Product& existing);

// What a catalogue or database answer fills into the sheet: nothing when the name already
// holds text; else the name, the unit when it is one of the sheet's, and the category when
// there is one and the field is blank.
struct ProductPrefill {
  std::optional<QString> name;
  std::optional<QString> unit;
  std::optional<QString> category;
};
ProductPrefill prefillFrom(const BarcodeCatalogEntry& entry, const QString& currentName, const QString& currentCategory);

}  // namespace zentrova
