/*
 * Turns the option words of a command into a ScenarioSettings, then into a method that can run and
 * a thread count. Reading touches only the caller's settings, while the later steps also look at
 * the session, whose optimiser fields supply the thread limit that the settings leave at 0.
 * Reading comes before resolving, since resolving overwrites the method asked for with the one
 * that will run.
 */
#include "optimise/scenario_options.h"

#include "base/command_line.h"
#include "base/errors.h"
#include "base/session.h"
#include "base/token_phrases.h"
#include "optimise/optimise_command.h"
#include "optimise/optimiser_state.h"
#include "optimise/usable_cores.h"
#include "problem/problem_data.h"

namespace qor {
namespace {

constexpr float kMostThreads = 256.0f;

}  // namespace

bool ReadScenarioOptions(Session& s, int from, ScenarioSettings* settings) {
  const TokenList& t = s.tokens;
  for (int k = from; k >= 1 && k <= t.tokenCount; ++k) {
    const Word word = t.IsNumber(k) ? Word() : t.WordAt(k);
    const bool numberFollows = k + 1 <= t.tokenCount && t.IsNumber(k + 1);
    if (word == Word("TIME") && numberFollows && t.Number(k + 1) > 0.0f) {
      // Stepping k consumes the number as well, so the loop goes on at the word after it.
      settings->timeLimitSeconds = t.Number(++k);
    } else if (word == Word("CORE") && numberFollows) {
      const float n = t.Number(++k);
      // The range test comes first so that the cast to int sees only values it can hold; a NaN
      // fails it too. 2.5 is in range but casts to 2, which differs, so it is refused.
      if (!(n >= 1.0f && n <= kMostThreads) || static_cast<float>(static_cast<int>(n)) != n)
        return ReportError(
                   s, 0, 4,
                   "CORE takes a whole number of threads from 1 to 256; not " + TypedToken(s, k)),
               false;
      settings->threadLimit = static_cast<std::int32_t>(n);
    } else if (word == Word("TOTE")) {
      settings->methodState = 3;
    } else if (word == Word("VELK")) {
      settings->methodState = 2;
    } else if (word != Word("NORE") || t.IsNumber(k)) {
      std::string what =
          TypedToken(s, k) + " is not an option here: TOTE, VELK, NORE, TIME n or CORE n";
      if (word == Word("TIME")) what = "TIME takes a number of seconds above 0";
      if (word == Word("CORE")) what = "CORE takes a whole number of threads from 1 to 256";
      if (word == Word("TIME") || word == Word("CORE")) {
        // CORE gets here only without a number after it, but TIME may have one that is not above
        // 0, as in TIME 0, and the message then shows that token.
        what += k + 1 <= t.tokenCount ? "; not " + TypedToken(s, k + 1)
                                      : std::string(", and none follows it");
      }
      return ReportError(s, 0, 4, what), false;
    }
  }
  return true;
}

bool ResolveScenarioMethod(Session& s, ScenarioSettings* settings) {
  if (!OptimisationProblemComplete(s)) return false;
  const std::int32_t increments = s.optimiser.incrementCount != 0 ? s.optimiser.incrementCount : 10;
  float combinations = 0.0f;
  const std::int32_t method =
      ResolvedMethodState(s.problem, settings->methodState, increments, &combinations);
  if (method == 0) return ReportError(s, 4, 3, HeuristicLimitText(s.problem, increments)), false;
  settings->methodState = method;
  return true;
}

int ScenarioThreads(Session& s, const ScenarioSettings& settings) {
  return OptimiserThreads(s.channels.env(),
                          settings.threadLimit != 0 ? settings.threadLimit : s.optimiser.threadLimit);
}

}  // namespace qor
