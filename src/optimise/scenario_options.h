// The option words that SWEE and EXPL share with OPTI: TOTE and VELK (the
// method, SWEE only), NORE (accepted; these commands keep no checkpoint),
// TIME n (seconds for each exact search) and CORE n (the most threads, for
// this command only). RECO and the number of increments are OPTI's alone.
#pragma once

#include <cstdint>

namespace qor {

struct Session;

struct ScenarioSettings {
  std::int32_t methodState = 1;   // as OPTI's: 1 automatic, 2 VELK, 3 TOTE
  double timeLimitSeconds = 0.0;  // 0: until proved
  std::int32_t threadLimit = 0;   // 0: the session's (OPTI CORE n)
};

// Reads the options from token `from` on; reports error 0.4 and returns
// false at the first one that is not understood.
bool ReadScenarioOptions(Session& s, int from, bool methodWords, ScenarioSettings* settings);

// Checks the problem as OPTI does and resolves the method (error 4.3 as
// OPTI's); false after an error. Leaves the optimiser's settings alone.
bool ResolveScenarioMethod(Session& s, ScenarioSettings* settings);

// The threads the command runs on: its CORE n, else the session's cap.
int ScenarioThreads(const Session& s, const ScenarioSettings& settings);

}  // namespace qor
