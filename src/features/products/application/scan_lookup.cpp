/*
 * Resolves a scanned code to a product. findProductByBarcode searches the product and trash lists
 * in memory. productScanLookup waits for the current live lists, then runs that search on a worker
 * and reports back through the caller's callback.
 */
#include "features/products/application/scan_lookup.h"

#include <QStringList>

#include "core/services/off_thread.h"
#include "core/text/barcode_code.h"
#include "features/products/application/product_providers.h"
#include "platform/state/first_value.h"

namespace zentrova {

std::optional<Product> findProductByBarcode(const ProductList& products, const ProductList& trashed,
                                            const QString& code) {
  // Every product without a barcode would match an empty one.
  if (code.isEmpty()) return std::nullopt;
  // The code as given is tried first, then each alternative form not already listed.
  QStringList forms{code};
  for (const QString& f : barcodeLookupForms(code))
    if (!forms.contains(f)) forms << f;
  for (const QString& form : forms) {
    const Product* first = nullptr;
    for (const ProductList* list : {&products, &trashed})
      for (const Product& p : *list)
        if (p.barcode == form && (!first || p.id < first->id)) first = &p;
    // The first form with any match decides, even if a later form would match a lower id.
    if (first) return *first;
  }
  return std::nullopt;
}

ScanLookup productScanLookup(ProductProviders& providers) {
  using state::AsyncValue;
  auto products = providers.productsStreamProvider();
  auto trashed = providers.productTrashStreamProvider();
  return [products, trashed](const QString& code, QObject* context,
                             std::function<void(const ScanLookupAnswer&)> answer) {
    state::firstValue<ProductList>(products, context, [trashed, code, context, answer](const AsyncValue<ProductList>& live) {
      // firstValue hears nothing once `context` has gone, so it is alive here.
      state::firstValue<ProductList>(trashed, context, [live, code, context, answer](const AsyncValue<ProductList>& gone) {
        // A list with no data yet, or one whose load failed, makes the lookup fail rather than
        // report no product.
        if (!live.hasValue() || !gone.hasValue()) {
          answer({std::nullopt, true});
          return;
        }
        runOffGuiThread<std::optional<Product>>(
            context, [active = live.value(), inTrash = gone.value(), code] { return findProductByBarcode(active, inTrash, code); },
            [answer](std::optional<std::optional<Product>> found) {
              // An empty outer optional means the worker gave no result, which is reported as a
              // failure. An empty inner optional is a plain miss.
              answer(found ? ScanLookupAnswer{*found, false} : ScanLookupAnswer{std::nullopt, true});
            });
      });
    });
  };
}

}  // namespace zentrova
