/*
 * Holds one sale repository per business and a live sales list made on first request. A business
 * change swaps the repository and rebinds the list, whose callback reads repository_ through this.
 */
#include "features/sales/application/sale_providers.h"

namespace zentrova {

SaleProviders::SaleProviders(docstore::Database& db, const std::optional<QString>& businessId)
    : db_(db), repository_(db, businessId) {}

SaleProviders::~SaleProviders() = default;

void SaleProviders::setBusinessId(const std::optional<QString>& businessId) {
  const SaleRepository next(db_, businessId);
  // For the same business id, nothing is rebuilt or rebound.
  if (next.businessId() == repository_.businessId()) return;
  repository_ = next;
  if (sales_) sales_->bind([this] { return repository_.watchSales(); });
}

state::LivePtr<state::AsyncValue<SaleList>> SaleProviders::salesStreamProvider() {
  if (!sales_) {
    sales_ = std::make_unique<StreamProvider<SaleList>>();
    sales_->bind([this] { return repository_.watchSales(); });
  }
  return sales_->live();
}

}  // namespace zentrova
