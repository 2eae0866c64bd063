/*
 * Keeps one repository for the current business and builds the stream providers for the quotation
 * list, the trash and each quotation id on first request. Every binding reads repository_ through
 * this, so replacing the repository and rebinding moves each existing stream to the new business.
 */
#include "features/quotes/application/quote_providers.h"

namespace zentrova {

QuoteProviders::QuoteProviders(docstore::Database& db, const std::optional<QString>& businessId)
    : db_(db), repository_(db, businessId) {}

QuoteProviders::~QuoteProviders() = default;

void QuoteProviders::setBusinessId(const std::optional<QString>& businessId) {
  const QuoteRepository next(db_, businessId);
  // Comparing ids first means a call with the same business leaves every existing subscription as
  // it is.
  if (next.businessId() == repository_.businessId()) return;
  repository_ = next;
  if (quotes_) quotes_->bind([this] { return repository_.watchQuotes(); });
  if (trash_) trash_->bind([this] { return repository_.watchTrashedQuotes(); });
  // The init-capture copies the key, because each lambda lives on after this loop ends.
  for (auto& [id, slot] : quote_) slot->bind([this, id = id] { return repository_.watchQuote(id); });
}

state::LivePtr<state::AsyncValue<QuotationList>> QuoteProviders::quotesStreamProvider() {
  if (!quotes_) {
    quotes_ = std::make_unique<StreamProvider<QuotationList>>();
    quotes_->bind([this] { return repository_.watchQuotes(); });
  }
  return quotes_->live();
}

state::LivePtr<state::AsyncValue<std::optional<Quotation>>> QuoteProviders::quoteStreamProvider(const QString& id) {
  auto& slot = quote_[id];
  if (!slot) {
    slot = std::make_unique<StreamProvider<std::optional<Quotation>>>();
    slot->bind([this, id] { return repository_.watchQuote(id); });
  }
  return slot->live();
}

state::LivePtr<state::AsyncValue<QuotationList>> QuoteProviders::quoteTrashStreamProvider() {
  if (!trash_) {
    trash_ = std::make_unique<StreamProvider<QuotationList>>();
    trash_->bind([this] { return repository_.watchTrashedQuotes(); });
  }
  return trash_->live();
}

}  // namespace zentrova
