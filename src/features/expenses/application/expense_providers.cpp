/*
 * Holds the current business's repository and creates the live expense stream lazily, on first
 * request. Changing business swaps the repository and, if the stream already exists, rebinds it to
 * the new repository's query.
 */
#include "features/expenses/application/expense_providers.h"

namespace zentrova {

ExpenseProviders::ExpenseProviders(docstore::Database& db, const std::optional<QString>& businessId)
    : db_(db), repository_(db, businessId) {}

void ExpenseProviders::setBusinessId(const std::optional<QString>& businessId) {
  const ExpenseRepository next(db_, businessId);
  // The ids are compared after the repository has normalised them, so an id that resolves to the
  // same business keeps the stream as it is.
  if (next.businessId() == repository_.businessId()) return;
  repository_ = next;
  if (expenses_) expenses_->bind([this] { return repository_.watchExpenses(); });
}

state::LivePtr<state::AsyncValue<ExpenseList>> ExpenseProviders::expensesStreamProvider() {
  if (!expenses_) {
    expenses_ = std::make_unique<StreamProvider<ExpenseList>>();
    expenses_->bind([this] { return repository_.watchExpenses(); });
  }
  return expenses_->live();
}

}  // namespace zentrova
