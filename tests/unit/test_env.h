// The Env of the unit tests: everything in memory, with the faults a test
// can inject (see base/memory_env.h).
#pragma once

#include "base/memory_env.h"

namespace qor {

using TestEnv = MemoryEnv;

}  // namespace qor
