/*
 * Maps each expense category to the colour and glyph used by its tiles and sheet chips, with one
 * switch case per category.
 */
#include "features/expenses/presentation/widgets/expense_category_style.h"

namespace zentrova {

ExpenseCategoryStyle expenseCategoryStyle(ExpenseCategory category) {
  switch (category) {
    case ExpenseCategory::rent: return {QColor(0x3F, 0x51, 0xB5), Glyph::HomeWork};
    case ExpenseCategory::utilities: return {QColor(0xFF, 0xC1, 0x07), Glyph::Bolt};
    case ExpenseCategory::salary: return {QColor(0x00, 0x96, 0x88), Glyph::Badge};
    case ExpenseCategory::supplies: return {QColor(0xFF, 0x57, 0x22), Glyph::LocalShipping};
    case ExpenseCategory::tax: return {QColor(0x9C, 0x27, 0xB0), Glyph::AccountBalance};
    case ExpenseCategory::maintenance: return {QColor(0x60, 0x7D, 0x8B), Glyph::Build};
    case ExpenseCategory::other: return {QColor(0x9E, 0x9E, 0x9E), Glyph::Category};
  }
  // This is reached only for a value that matches no case, such as a cast integer, and it falls
  // back to the "other" style.
  return {QColor(0x9E, 0x9E, 0x9E), Glyph::Category};
}

}  // namespace zentrova
