// How many threads an optimisation runs on.
#pragma once

#include <cstdint>

namespace qor {

// The cores this process may run on (its CPU affinity mask, else what the
// hardware reports; at least 1).
int UsableCores();

// limit 0: UsableCores(); otherwise the smaller of limit and UsableCores(),
// since more threads than cores only take turns.
int OptimiserThreads(std::int32_t limit);

}  // namespace qor
