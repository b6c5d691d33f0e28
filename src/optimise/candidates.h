// Candidate preparation: evaluates the alternatives that take part, records
// the projects whose choice is fixed, builds the candidate tables and makes
// the two feasibility checks.
#pragma once

#include <cstdint>

#include "interpreter/word.h"

namespace qor {

struct Session;

void PrepareCandidates(Session& s);

}  // namespace qor
