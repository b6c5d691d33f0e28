#include "optimise/enumeration.h"

#include "interpreter/session.h"

namespace qor {

// Not built yet.
void EnumerateSelections(Session&) {}

}  // namespace qor
