#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "features/customers/application/stream_provider.h"
#include "features/customers/data/models/ledger_transaction.h"
#include "features/products/application/product_figures.h"
#include "features/products/data/barcode_catalog_repository.h"
#include "features/products/data/barcode_lookup_service.h"
#include "features/products/data/product_repository.h"

namespace zentrova {

// The lists the per-product sales figures count: every ledger entry and every sale of the
// business (the stream providers of customers and sales, which outlive a business change).
// Asked for on the figures' first use, so nothing is loaded before a screen needs it.
struct ProductSalesSources {
  std::function<state::LivePtr<state::AsyncValue<LedgerTransactionList>>()> allTransactions;
  std::function<state::LivePtr<state::AsyncValue<SaleList>>()> sales;
};

// The product providers of one application: the repository of the current business, the
// live product list and product trash, the shared barcode catalogue and the public lookup. setBusinessId() rebuilds the
// repository and re-subscribes the lists; they keep the previous business's list until the new one arrives. GUI thread
// only.
class ProductProviders {
 public:
  ProductProviders(docstore::Database& db, const std::optional<QString>& businessId,
                   ProductSalesSources salesSources = {}, BarcodeLookupHosts lookupHosts = {});
  ~ProductProviders();
  ProductProviders(const ProductProviders&) = delete;
  ProductProviders& operator=(const ProductProviders&) = delete;

  void setBusinessId(const std::optional<QString>& businessId);

  const ProductRepository& productRepositoryProvider() const { return repository_; }
  state::LivePtr<state::AsyncValue<ProductList>> productsStreamProvider();
  state::LivePtr<state::AsyncValue<ProductList>> productTrashStreamProvider();
  // Recomputed, once per event-loop turn, when either source list changes; a list not yet
  // delivered counts as empty, a failed one keeps its last data.
  state::LivePtr<ProductSalesStats> productSalesStatsProvider();
  // The catalogue belongs to no business: it does not change with the business.
  const BarcodeCatalogRepository& barcodeCatalogRepositoryProvider() const { return catalog_; }
  BarcodeLookupService& barcodeLookupServiceProvider() { return lookup_; }

 private:
  docstore::Database& db_;
  ProductRepository repository_;
  BarcodeCatalogRepository catalog_;
  BarcodeLookupService lookup_;
  ProductSalesSources salesSources_;
  std::unique_ptr<StreamProvider<ProductList>> products_, trash_;
  state::LivePtr<ProductSalesStats> salesStats_;
};

}  // namespace zentrova
