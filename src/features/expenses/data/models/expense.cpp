/*
 * Maps expense categories to their stored names and Turkish labels, and builds an Expense from a
 * stored document. fromStorage looks a stored name up among kExpenseCategories through
 * storageName, so the two lookups stay in step. fromDocument reads each field through the record
 * readers, passing the document path for errors. It rounds the amount and gives a missing date the
 * caller's `now`.
 */
#include "features/expenses/data/models/expense.h"

#include "core/data/record_limits.h"
#include "features/customers/data/models/record_reads.h"

namespace zentrova {

namespace rr = recordread;

QString storageName(ExpenseCategory category) {
  switch (category) {
    case ExpenseCategory::rent: return QStringLiteral("rent");
    case ExpenseCategory::utilities: return QStringLiteral("utilities");
    case ExpenseCategory::salary: return QStringLiteral("salary");
    case ExpenseCategory::supplies: return QStringLiteral("supplies");
    case ExpenseCategory::tax: return QStringLiteral("tax");
    case ExpenseCategory::maintenance: return QStringLiteral("maintenance");
    case ExpenseCategory::other: return QStringLiteral("other");
  }
  // Reached only for a value outside the listed enumerators; it falls back to the same name
  // fromStorage falls back to.
  return QStringLiteral("other");
}

QString label(ExpenseCategory category) {
  switch (category) {
    case ExpenseCategory::rent: return QStringLiteral("Kira");
    case ExpenseCategory::utilities: return QStringLiteral("Fatura");
    case ExpenseCategory::salary: return QStringLiteral("Maaş");
    case ExpenseCategory::supplies: return QStringLiteral("Tedarik / Stok Alımı");
    case ExpenseCategory::tax: return QStringLiteral("Vergi / SGK");
    case ExpenseCategory::maintenance: return QStringLiteral("Bakım / Onarım");
    case ExpenseCategory::other: return QStringLiteral("Diğer");
  }
  // Reached only for a value outside the listed enumerators.
  return QStringLiteral("Diğer");
}

// A linear scan over the seven stored names. Only an exact match counts, so a difference in case
// or a surrounding space yields other.
ExpenseCategory ExpenseCategoryX::fromStorage(const std::optional<QString>& stored) {
  if (!stored) return ExpenseCategory::other;
  for (const ExpenseCategory c : kExpenseCategories)
    if (*stored == storageName(c)) return c;
  return ExpenseCategory::other;
}

Expense Expense::fromDocument(const docstore::DocumentSnapshot& doc, const QDateTime& now) {
  const docstore::MapValue m = doc.copyData();  // a record keeps its own copy: the store keeps none
  const QString& at = doc.path();
  Expense e;
  e.id = doc.id();
  // Rounded on read with the same rounding that writes use.
  e.amount = limits::roundToKurus(rr::number(m, QStringLiteral("amount"), at));
  e.category = ExpenseCategoryX::fromStorage(rr::optString(m, QStringLiteral("category"), at));
  // updateExpense passes the opened date as `now`, so a stored document without a date compares
  // equal to the opened one.
  e.date = rr::optDateTime(m, QStringLiteral("date"), at).value_or(now);
  e.payee = rr::optString(m, QStringLiteral("payee"), at);
  e.note = rr::optString(m, QStringLiteral("note"), at);
  // createdAt is read (so a damaged one fails like any other field) but not kept.
  rr::optTimestamp(m, QStringLiteral("createdAt"), at);
  return e;
}

}  // namespace zentrova
