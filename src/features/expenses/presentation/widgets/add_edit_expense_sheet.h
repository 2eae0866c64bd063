#pragma once

#include <optional>

#include "features/expenses/data/models/expense.h"

class QWidget;

namespace zentrova {

class ModalSheet;
struct ExpenseScreenServices;

// Records a new expense ("Yeni Gider") or changes `existing` ("Gideri Düzenle"): amount,
// category, date, payee and note. A valid save closes the sheet at once and writes in the
// background under "Gider kaydedilemedi" / "Gider güncellenemedi"; a second save of the same
// sheet writes nothing. An edit stores a cleared payee or note as "", a new expense leaves it
// out. A new expense keeps the time of day it was opened at until a day is picked.
ModalSheet* showAddEditExpenseSheet(QWidget* context, const ExpenseScreenServices& services,
                                    std::optional<Expense> existing = std::nullopt);

}  // namespace zentrova
