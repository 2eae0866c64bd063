#pragma once

#include <cstdint>

namespace zentrova::limits {

// An amount in whole kuruş, rounded as roundToKurus rounds it (0 for a value that is not
// finite): for sums and comparisons of amounts that must come out exact, such as what is left
// of a sale after its returns or the figures over many sales.
std::int64_t kurusOf(double v);
// Whole kuruş as lira: the very double a stored amount of that many kuruş reads as.
inline double liraOf(std::int64_t kurus) { return static_cast<double>(kurus) / 100.0; }

}  // namespace zentrova::limits
