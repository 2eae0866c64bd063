#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "core/data/compact_optional.h"
#include "platform/docstore/snapshot.h"

namespace zentrova {

enum class ExpenseCategory : std::uint8_t { rent, utilities, salary, supplies, tax, maintenance, other };

inline constexpr std::array<ExpenseCategory, 7> kExpenseCategories = {
    ExpenseCategory::rent,     ExpenseCategory::utilities,   ExpenseCategory::salary, ExpenseCategory::supplies,
    ExpenseCategory::tax,      ExpenseCategory::maintenance, ExpenseCategory::other};

// "rent", "utilities", … — the value's own name.
QString storageName(ExpenseCategory category);
// "Kira", "Fatura", "Maaş", "Tedarik / Stok Alımı", "Vergi / SGK", "Bakım / Onarım", "Diğer".
QString label(ExpenseCategory category);

namespace ExpenseCategoryX {
// Exact stored names; anything else, nothing included, is `other`.
ExpenseCategory fromStorage(const std::optional<QString>& stored);
}  // namespace ExpenseCategoryX

// An expense of the business: businesses/{businessId}/expenses/{id}. No balance, no stock,
// no trash: a deleted expense is gone.
struct Expense {
  QString id;
  double amount = 0.0;
  ExpenseCategory category = ExpenseCategory::other;
  QDateTime date;  // the day the user chose, local time
  OptionalText payee;
  OptionalText note;

  // Missing fields take their fallbacks (a missing date reads as `now`); a field of another
  // type throws RecordFormatError.
  static Expense fromDocument(const docstore::DocumentSnapshot& doc, const QDateTime& now);

  friend bool operator==(const Expense&, const Expense&) = default;
};

}  // namespace zentrova
