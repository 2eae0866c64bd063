#pragma once

#include <QList>
#include <optional>

#include "features/customers/application/stream_provider.h"
#include "features/expenses/data/expense_repository.h"

namespace zentrova {

// The expense repository of the current business and the live list of its expenses.
// setBusinessId() rebuilds the repository and re-subscribes the list. GUI thread only.
class ExpenseProviders {
 public:
  ExpenseProviders(docstore::Database& db, const std::optional<QString>& businessId);

  void setBusinessId(const std::optional<QString>& businessId);

  const ExpenseRepository& expenseRepositoryProvider() const { return repository_; }
  state::LivePtr<state::AsyncValue<ExpenseList>> expensesStreamProvider();

 private:
  docstore::Database& db_;
  ExpenseRepository repository_;
  std::unique_ptr<StreamProvider<ExpenseList>> expenses_;
};

}  // namespace zentrova
