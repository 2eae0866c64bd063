#pragma once

#include <QColor>

#include "core/kit/icons.h"
#include "features/expenses/data/models/expense.h"

namespace zentrova {

// The one table of the categories' colours and icons (tiles, sheet chips).
struct ExpenseCategoryStyle {
  QColor color;
  Glyph icon;
};

ExpenseCategoryStyle expenseCategoryStyle(ExpenseCategory category);

}  // namespace zentrova
