#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "features/customers/data/record_list.h"
#include "features/expenses/data/models/expense.h"
#include "platform/docstore/docstore.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

using ExpenseList = RecordList<Expense>;

// What an expense is added or edited with; every value is written as given, none as null.
struct ExpenseInput {
  double amount = 0.0;
  ExpenseCategory category = ExpenseCategory::other;
  QDateTime date{};
  std::optional<QString> payee{};
  std::optional<QString> note{};
};

// The business's expenses: businesses/{businessId}/expenses. A value object; failures of the
// store reach the caller unchanged, an id that is not a valid document id included.
class ExpenseRepository {
 public:
  ExpenseRepository(docstore::Database& db, const std::optional<QString>& businessId);

  const QString& businessId() const { return businessId_; }

  // The expenses ordered by date, newest first (a document without `date` is left out).
  state::LivePtr<state::AsyncValue<ExpenseList>> watchExpenses() const;
  // Returns the new document id.
  QString addExpense(const ExpenseInput& expense) const;
  // Replaces the five values; fails (not-found) for a missing expense.
  // With `opened` (the expense as the editor showed it) it writes only while the stored one
  // still is that one: else StaleRecordError.
  void updateExpense(const QString& id, const ExpenseInput& expense,
                     const std::optional<Expense>& opened = std::nullopt) const;
  void deleteExpense(const QString& id) const;
  // One read; none when the expense does not exist.
  std::optional<Expense> fetchExpense(const QString& id) const;

 private:
  docstore::CollectionReference expenses() const;

  docstore::Database* db_;
  QString businessId_;
};

}  // namespace zentrova
