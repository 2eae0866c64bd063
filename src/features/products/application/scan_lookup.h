#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "features/products/data/models/product.h"

class QObject;

namespace zentrova {

class ProductProviders;

// What a lookup of one code found: the product, none when no product has the code, or a
// failure (`failed`, and no product).
struct ScanLookupAnswer {
  std::optional<Product> product;
  bool failed = false;
};

// Turns a scanned or typed code into the business's product without making the caller wait:
// `answer` hears the result once, on the GUI thread, normally on a later turn, and never
// after `context` has gone. May throw (a failure).
using ScanLookup = std::function<void(const QString& code, QObject* context,
                                      std::function<void(const ScanLookupAnswer&)> answer)>;

// The product with this code among `products` and `trashed`, as the repository's
// findByBarcode answers it: the code as given, then its other EAN-13 / UPC-A form; of several,
// the one with the lowest id; a trashed product counts. Pure: any thread.
std::optional<Product> findProductByBarcode(const ProductList& products, const ProductList& trashed,
                                            const QString& code);

// The scanners' lookup: the live product lists (with the trash) as they stand when the code
// comes, searched on a pooled worker. The store is the GUI thread's and, on a shop server, a
// query of it is a round trip; the lists are already here. A list that has failed to load
// fails the lookup.
ScanLookup productScanLookup(ProductProviders& providers);

}  // namespace zentrova
