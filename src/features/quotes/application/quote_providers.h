#pragma once

#include <map>
#include <memory>
#include <optional>

#include "features/customers/application/stream_provider.h"
#include "features/quotes/data/quote_repository.h"

namespace zentrova {

// The quotation repository of the current business, the live quotation list and trash, and one
// live quotation per id (built on first use). setBusinessId() rebuilds the repository and
// re-subscribes every stream. GUI thread only.
class QuoteProviders {
 public:
  QuoteProviders(docstore::Database& db, const std::optional<QString>& businessId);
  ~QuoteProviders();
  QuoteProviders(const QuoteProviders&) = delete;
  QuoteProviders& operator=(const QuoteProviders&) = delete;

  void setBusinessId(const std::optional<QString>& businessId);

  const QuoteRepository& quoteRepositoryProvider() const { return repository_; }
  state::LivePtr<state::AsyncValue<QuotationList>> quotesStreamProvider();
  state::LivePtr<state::AsyncValue<std::optional<Quotation>>> quoteStreamProvider(const QString& id);
  state::LivePtr<state::AsyncValue<QuotationList>> quoteTrashStreamProvider();

 private:
  docstore::Database& db_;
  QuoteRepository repository_;
  std::unique_ptr<StreamProvider<QuotationList>> quotes_, trash_;
  std::map<QString, std::unique_ptr<StreamProvider<std::optional<Quotation>>>> quote_;
};

}  // namespace zentrova
