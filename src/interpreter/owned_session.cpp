#include "interpreter/owned_session.h"

#include "interpreter/command_table.h"
#include "optimise/optimiser_state.h"
#include "problem/problem_data.h"

namespace qor {
namespace {

// Made before the Session that refers to them, destroyed after it.
struct SessionParts {
  ProblemData problemData;
  OptimiserState optimiserState;
};

class OwnedSession final : private SessionParts, public Session {
 public:
  explicit OwnedSession(Env& env) : Session(env, problemData, optimiserState) {
    commandFirstWord = InitialCommandWords();
  }
};

}  // namespace

std::unique_ptr<Session> NewSession(Env& env) { return std::make_unique<OwnedSession>(env); }

}  // namespace qor
