#include "optimise/optimise_command.h"

#include "interpreter/session.h"

namespace qor {

// Not built yet.
void Optimise(Session&) {}

}  // namespace qor
