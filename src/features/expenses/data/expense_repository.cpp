/*
 * Reads and writes a business's expenses in the document store. Every add and update goes through
 * expenseFields, which rounds, checks and shapes the five user values. Add, update and delete each
 * first call requireBusinessForWrite. watchExpenses maps each live query snapshot into an
 * ExpenseList through a shared mapper. An update given the opened expense compares it with the
 * stored one inside a transaction before it writes.
 */
#include "features/expenses/data/expense_repository.h"

#include <algorithm>
#include <memory>

#include "core/data/business_scope.h"
#include "core/data/record_limits.h"
#include "core/data/stale_record.h"
#include "features/customers/data/snapshot_list_mapper.h"
#include "platform/state/live_docstore.h"

namespace zentrova {

using namespace docstore;

namespace {

// The expense sheet's rules, whoever writes: an amount above 0 and within the bounds of every
// amount (a NaN, a negative or a huge one would spoil every report's sum), one of the
// categories, a date (an unset one would store a meaningless time), bounded plain texts.
MapValue expenseFields(const ExpenseInput& e) {
  // The check sees the rounded amount, so the value that is checked is the same value that is
  // stored.
  const double amount = limits::roundToKurus(e.amount);
  limits::requirePositiveAmount(amount, limits::kInvalidExpenseAmountMessage);
  // Refuses any category value outside the seven listed, such as one cast from an out-of-range
  // integer.
  if (std::find(kExpenseCategories.begin(), kExpenseCategories.end(), e.category) == kExpenseCategories.end())
    throw DatabaseException(ErrorCode::InvalidArgument, limits::kInvalidCategoryMessage);
  if (!e.date.isValid()) throw DatabaseException(ErrorCode::InvalidArgument, limits::kInvalidDateMessage);
  // An absent payee or note is written as a default Value() rather than left out, so an update
  // also replaces an earlier text.
  const auto payee = limits::requireLine(e.payee, QStringLiteral("Kime Ödendi"), limits::kMaxNameLength);
  const auto note = limits::requireNote(e.note);
  return MapValue{{"amount", amount},
                  {"category", storageName(e.category)},
                  {"date", Timestamp::fromDateTime(e.date)},
                  {"payee", payee ? Value(*payee) : Value()},
                  {"note", note ? Value(*note) : Value()}};
}

}  // namespace

ExpenseRepository::ExpenseRepository(Database& db, const std::optional<QString>& businessId)
    : db_(&db), businessId_(businessIdOrAnonymous(businessId)) {}

CollectionReference ExpenseRepository::expenses() const {
  return businessDocument(*db_, businessId_).collection(QStringLiteral("expenses"));
}

state::LivePtr<state::AsyncValue<ExpenseList>> ExpenseRepository::watchExpenses() const {
  const Database* db = db_;
  // The mapper is shared into the snapshot callback so it lives as long as the live query. A
  // document without a date falls back to the store clock's time at mapping.
  auto mapper = std::make_shared<SnapshotListMapper<Expense>>(
      [db](const DocumentSnapshot& doc) { return Expense::fromDocument(doc, db->clock().now()); });
  return state::liveQuery<ExpenseList>(expenses().orderBy(QStringLiteral("date"), true),
                                          [mapper](const QuerySnapshot& snap) { return mapper->map(snap); });
}

QString ExpenseRepository::addExpense(const ExpenseInput& e) const {
  requireBusinessForWrite(businessId_);
  MapValue data = expenseFields(e);
  // createdAt is set only here, on add, from the server's time. expenseFields never writes it, so
  // updates keep it.
  data.set(QStringLiteral("createdAt"), FieldValue::serverTimestamp());
  return expenses().add(data).id();
}

void ExpenseRepository::updateExpense(const QString& id, const ExpenseInput& e,
                                      const std::optional<Expense>& opened) const {
  requireBusinessForWrite(businessId_);
  const docstore::DocumentReference ref = expenses().doc(id);
  const docstore::MapValue fields = expenseFields(e);
  // Without an opened copy, the update is written directly and any failure of the store reaches
  // the caller.
  if (!opened) return ref.update(fields);
  db_->runTransaction([&](docstore::Transaction& tx) {
    const docstore::DocumentSnapshot snap = tx.get(ref);
    // The stored document is read with the opened date as its fallback, so a missing date compares
    // equal instead of taking a new `now`. A document that no longer exists skips the check and is
    // left to tx.update.
    if (snap.exists()) requireAsOpened(Expense::fromDocument(snap, opened->date) == *opened);
    tx.update(ref, fields);
  });
}

std::optional<Expense> ExpenseRepository::fetchExpense(const QString& id) const {
  const docstore::DocumentSnapshot snap = expenses().doc(id).get();
  if (!snap.exists()) return std::nullopt;
  // A missing date falls back to the store clock's current time.
  return Expense::fromDocument(snap, db_->clock().now());
}

void ExpenseRepository::deleteExpense(const QString& id) const {
  requireBusinessForWrite(businessId_);
  expenses().doc(id).remove();
}

}  // namespace zentrova
