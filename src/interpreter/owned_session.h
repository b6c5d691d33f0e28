// A session together with what it refers to: the problem data and the
// optimiser's tables, owned here at the top of the program, where every
// layer's types are known. Everything else takes the Session.
#pragma once

#include <memory>

#include "base/session.h"
#include "optimise/optimiser_state.h"
#include "problem/problem_data.h"

namespace qor {

class Env;

// About 1 MB: made on the heap. The session's command words start as the
// command table has them.
std::unique_ptr<Session> NewSession(Env& env);

}  // namespace qor
