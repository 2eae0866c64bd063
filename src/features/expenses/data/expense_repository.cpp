#include "features/expenses/data/expense_repository.h"

#include <cmath>
#include <memory>

#include "core/data/business_scope.h"
#include "core/data/record_limits.h"
#include "features/customers/data/snapshot_list_mapper.h"
#include "platform/state/live_docstore.h"

namespace zentrova {

using namespace docstore;

namespace {

MapValue expenseFields(const ExpenseInput& e) {
  // A NaN or infinite amount would spoil every report's sum; an unset date would store a
  // meaningless time (and an expense the dated list cannot place).
  if (!std::isfinite(e.amount)) throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Tutar geçersiz"));
  if (!e.date.isValid()) throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Tarih belirtilmedi"));
  return MapValue{{"amount", limits::roundToKurus(e.amount)},
                  {"category", storageName(e.category)},
                  {"date", Timestamp::fromDateTime(e.date)},
                  {"payee", e.payee ? Value(*e.payee) : Value()},
                  {"note", e.note ? Value(*e.note) : Value()}};
}

}  // namespace

ExpenseRepository::ExpenseRepository(Database& db, const std::optional<QString>& businessId)
    : db_(&db), businessId_(businessIdOrAnonymous(businessId)) {}

CollectionReference ExpenseRepository::expenses() const {
  return businessDocument(*db_, businessId_).collection(QStringLiteral("expenses"));
}

state::LivePtr<state::AsyncValue<ExpenseList>> ExpenseRepository::watchExpenses() const {
  const Database* db = db_;
  auto mapper = std::make_shared<SnapshotListMapper<Expense>>(
      [db](const DocumentSnapshot& doc) { return Expense::fromDocument(doc, db->clock().now()); });
  return state::liveQuery<ExpenseList>(expenses().orderBy(QStringLiteral("date"), true),
                                          [mapper](const QuerySnapshot& snap) { return mapper->map(snap); });
}

QString ExpenseRepository::addExpense(const ExpenseInput& e) const {
  requireBusinessForWrite(businessId_);
  MapValue data = expenseFields(e);
  data.set(QStringLiteral("createdAt"), FieldValue::serverTimestamp());
  return expenses().add(data).id();
}

void ExpenseRepository::updateExpense(const QString& id, const ExpenseInput& e) const {
  requireBusinessForWrite(businessId_);
  expenses().doc(id).update(expenseFields(e));
}

void ExpenseRepository::deleteExpense(const QString& id) const {
  requireBusinessForWrite(businessId_);
  expenses().doc(id).remove();
}

}  // namespace zentrova
