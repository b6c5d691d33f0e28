// The option words that SWEE and EXPL share with OPTI: TOTE and VELK (the
// method), NORE (accepted; these commands keep no checkpoint), TIME n
// (seconds for each search) and CORE n (the most threads, for this command
// only). RECO and the number of increments are OPTI's alone. Unlike OPTI's,
// their method is the exact one unless VELK is given, and every search
// stops after its time limit, 10 seconds unless TIME says otherwise: each
// of their many solves says whether it was proved, and none runs on
// without end.
#pragma once

#include <cstdint>

namespace qor {

struct Session;

inline constexpr double kDefaultScenarioSeconds = 10.0;

struct ScenarioSettings {
  std::int32_t methodState = 3;   // as OPTI's: 2 VELK, 3 TOTE
  double timeLimitSeconds = kDefaultScenarioSeconds;
  std::int32_t threadLimit = 0;   // 0: the session's (OPTI CORE n)
};

// Reads the options from token `from` on; reports error 0.4 and returns
// false at the first one that is not understood.
bool ReadScenarioOptions(Session& s, int from, ScenarioSettings* settings);

// Checks the problem as OPTI does and resolves the method (error 4.3 as
// OPTI's); false after an error. Leaves the optimiser's settings alone.
bool ResolveScenarioMethod(Session& s, ScenarioSettings* settings);

// The threads the command runs on: its CORE n, else the session's cap.
int ScenarioThreads(Session& s, const ScenarioSettings& settings);

}  // namespace qor
