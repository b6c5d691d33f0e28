// Total enumeration of the candidates' combinations, with recovery
// checkpoints in the recovery file (see enumeration_core.h for the visit and
// recovery_file.h for the checkpoint).
#pragma once

#include <cstdint>

#include "base/word.h"

namespace qor {

struct Session;

inline constexpr std::int64_t kCheckpointInterval = 1000000;

// Chooses the best fitting combination and records it, then writes the
// "DATA POINTS CHECKED" line. With recoveryMode 1 it resumes from the
// checkpoint in the recovery file and writes a new one every 1,000,000
// fitting combinations. With more than 20 candidates it refuses, says so
// and sets optimisationFailed: the Solution stays as the preparation left it.
// When no combination fits, no candidate gets an alternative.
//
// Ctrl-C, a signal that ends the run, or timeLimitSeconds (when above 0)
// stop it before its end: it says why, records the best of the combinations
// checked so far, and with recoveryMode 1 writes the checkpoint of where it
// stopped and sets stoppedCheckpoint to its fingerprint (any other run of
// it clears that).
void EnumerateSelections(Session& s);

}  // namespace qor
