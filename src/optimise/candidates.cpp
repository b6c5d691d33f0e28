#include "optimise/candidates.h"

#include "interpreter/session.h"

namespace qor {

// Not built yet.
void PrepareCandidates(Session&) {}

}  // namespace qor
