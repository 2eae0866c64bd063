/*
 * Owns one application's product data sources and hands them out lazily. These are the current
 * business's repository, the live product and trash lists, sales statistics derived from ledger
 * entries and sales, and the barcode catalogue and lookup service. Stream providers are created on
 * first request and rebound when the business changes, so existing subscribers keep their LivePtr
 * across the switch.
 */
#include "features/products/application/product_providers.h"

#include "platform/state/background_derived.h"

namespace zentrova {

ProductProviders::ProductProviders(docstore::Database& db, const std::optional<QString>& businessId,
                                   ProductSalesSources salesSources, BarcodeLookupHosts lookupHosts)
    : db_(db),
      repository_(db, businessId),
      catalog_(db),
      lookup_(std::move(lookupHosts)),
      salesSources_(std::move(salesSources)) {}

ProductProviders::~ProductProviders() = default;

void ProductProviders::setBusinessId(const std::optional<QString>& businessId) {
  const ProductRepository next(db_, businessId);
  // Switching to the business already in use does nothing, so the lists are not re-subscribed.
  if (next.businessId() == repository_.businessId()) return;
  repository_ = next;
  // Only providers already created are rebound. The lambdas read repository_ when called, so they
  // pick up the new repository.
  if (products_) products_->bind([this] { return repository_.watchProducts(); });
  if (trash_) trash_->bind([this] { return repository_.watchTrashedProducts(); });
}

state::LivePtr<state::AsyncValue<ProductList>> ProductProviders::productsStreamProvider() {
  if (!products_) {
    products_ = std::make_unique<StreamProvider<ProductList>>();
    products_->bind([this] { return repository_.watchProducts(); });
  }
  return products_->live();
}

state::LivePtr<state::AsyncValue<ProductList>> ProductProviders::productTrashStreamProvider() {
  if (!trash_) {
    trash_ = std::make_unique<StreamProvider<ProductList>>();
    trash_->bind([this] { return repository_.watchTrashedProducts(); });
  }
  return trash_->live();
}

state::LivePtr<ProductSalesStats> ProductProviders::productSalesStatsProvider() {
  if (!salesStats_) {
    using state::AsyncValue;
    // A missing source is replaced by a live value holding an empty AsyncValue, which dataOrEmpty
    // turns into an empty list.
    auto entries = salesSources_.allTransactions
                       ? salesSources_.allTransactions()
                       : state::Live<AsyncValue<LedgerTransactionList>>::create(AsyncValue<LedgerTransactionList>());
    auto sales =
        salesSources_.sales ? salesSources_.sales() : state::Live<AsyncValue<SaleList>>::create(AsyncValue<SaleList>());
    auto calculator = std::make_shared<ProductSalesStatsCalculator>();
    salesStats_ = state::deriveInBackground(
        [calculator](const AsyncValue<LedgerTransactionList>& e, const AsyncValue<SaleList>& s) {
          // The task captures copies of both lists and the shared calculator, so it reads nothing
          // of this object while it runs.
          return [calculator, entries = dataOrEmpty(e), sales = dataOrEmpty(s)] { return calculator->compute(entries, sales); };
        },
        [](const AsyncValue<LedgerTransactionList>& e, const AsyncValue<SaleList>& s) {
          // This test is handed to deriveInBackground. It becomes true once the two lists together
          // reach kWalkOffThreadFrom items.
          return dataOrEmpty(e).size() + dataOrEmpty(s).size() >= state::kWalkOffThreadFrom;
        },
        entries, sales);
  }
  return salesStats_;
}

}  // namespace zentrova
