#pragma once

#include <memory>
#include <optional>

#include "features/customers/application/stream_provider.h"
#include "features/sales/data/sale_repository.h"

namespace zentrova {

// The sale repository of the current business and the live list of its sales. setBusinessId()
// rebuilds the repository and re-subscribes the list. GUI thread only.
class SaleProviders {
 public:
  SaleProviders(docstore::Database& db, const std::optional<QString>& businessId);
  ~SaleProviders();
  SaleProviders(const SaleProviders&) = delete;
  SaleProviders& operator=(const SaleProviders&) = delete;

  void setBusinessId(const std::optional<QString>& businessId);

  const SaleRepository& saleRepositoryProvider() const { return repository_; }
  state::LivePtr<state::AsyncValue<SaleList>> salesStreamProvider();

 private:
  docstore::Database& db_;
  SaleRepository repository_;
  std::unique_ptr<StreamProvider<SaleList>> sales_;
};

}  // namespace zentrova
