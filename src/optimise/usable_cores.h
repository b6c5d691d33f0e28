// How many threads an optimisation runs on.
#pragma once

#include <cstdint>

namespace qor {

class Env;

// limit 0: the cores the Env says this process may run on; otherwise the
// smaller of limit and those, since more threads than cores only take
// turns.
int OptimiserThreads(Env& env, std::int32_t limit);

}  // namespace qor
