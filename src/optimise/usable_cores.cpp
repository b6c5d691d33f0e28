/*
 * Turns a thread limit into a count of at least one; zero or negative means unlimited.
 */
#include "optimise/usable_cores.h"

#include <algorithm>

#include "base/env.h"

namespace qor {

int OptimiserThreads(Env& env, std::int32_t limit) {
  const int cores = std::max(env.UsableCores(), 1);
  return limit > 0 ? std::min<int>(limit, cores) : cores;
}

}  // namespace qor
