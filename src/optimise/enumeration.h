// Total enumeration of the candidates' combinations, with recovery
// checkpoints in the recovery file.
#pragma once

#include <cstdint>

#include "interpreter/word.h"

namespace qor {

struct Session;

void EnumerateSelections(Session& s);

}  // namespace qor
