#pragma once

#include <optional>

#include "core/kit/compact_range_calendar.h"
#include "features/customers/application/customer_filter_state.h"

namespace zentrova {

// A filter's day range as the filter panels' range field shows it, and the field's back.
inline std::optional<DateRange> dayRangeField(const std::optional<CustomerDayRange>& r) {
  if (!r) return std::nullopt;
  return DateRange{r->start, r->end};
}
inline std::optional<CustomerDayRange> dayRangeOf(const std::optional<DateRange>& r) {
  if (!r) return std::nullopt;
  return CustomerDayRange{r->start, r->end};
}

}  // namespace zentrova
