#pragma once

#include <QString>
#include <functional>

namespace zentrova {

// One active filter of a list screen: its label and the filter state without it.
template <typename State>
struct FilterChip {
  QString label;
  std::function<State()> reset;
};

}  // namespace zentrova
