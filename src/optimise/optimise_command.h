// The OPTI command: options, checks, the choice of method, the preparation,
// one method, and the report of the solution.
#pragma once

#include <cstdint>

#include "base/word.h"

namespace qor {

struct Session;

void Optimise(Session& s);

}  // namespace qor
