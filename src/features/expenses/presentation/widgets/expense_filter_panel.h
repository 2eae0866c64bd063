#pragma once

#include <functional>
#include <optional>

#include "features/expenses/application/expense_filter_state.h"

class QWidget;

namespace zentrova {

class RightFilterPanel;

// The expense list's filter panel ("Filtrele") over `context`'s window, on a draft of
// `initial`. `done` hears the applied state, or none when the panel is closed without
// applying. The amount fields are read only when applying: a field without a number gives
// no bound.
RightFilterPanel* showExpenseFilterPanel(QWidget* context, const ExpenseFilterState& initial,
                                         std::function<void(std::optional<ExpenseFilterState>)> done);

}  // namespace zentrova
