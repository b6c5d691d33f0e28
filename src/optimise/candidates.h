// Candidate preparation: evaluates the alternatives that take part, records
// the projects whose choice is fixed, builds the candidate tables and makes
// the two feasibility checks.
//
// A predetermined choice that names no alternative of its project (possible
// after an import replaced the projects) counts as no choice; the user is
// told, and nothing beyond the project's alternatives is read.
#pragma once

#include <cstdint>

#include "base/word.h"

namespace qor {

struct Session;

// Sets optimisationFailed to 1 when a check fails (errors 4.1, 4.2), else 0.
void PrepareCandidates(Session& s);

}  // namespace qor
