#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "features/products/data/models/product.h"

class QWidget;

namespace zentrova {

class ModalSheet;
class ProductProviders;

// What tells the product pickers apart: their texts, the kind they list and the optional
// create button. Private to the products feature's pickers.
struct ProductPickerSetup {
  QString objectName;  // prefix of the children's object names
  QString title;
  QString searchHint;
  QString emptyText;    // nothing of the kind exists
  QString noMatchText;  // the search removed everything
  // Only services (true) or only goods (false), with their category in the rows and no
  // low-stock colours; none lists everything.
  std::optional<bool> services;
  QString createLabel;
  // Runs on the create button (shown only when set), with the sheet's content.
  std::function<void(QWidget* content)> create;
  qreal heightFraction = 0.7;
  qreal maxHeightFraction = 0.9;
};

ModalSheet* openProductPickerSheet(QWidget* context, ProductProviders& providers, ProductPickerSetup setup,
                                   std::function<void(std::optional<Product>)> done);

}  // namespace zentrova
