// The fingerprint that binds a checkpoint of the total enumeration to its
// problem: a 128-bit hash (XXH3) of everything that decides the search, so
// that a checkpoint is resumed only by the problem it was made for.
//
// It covers the candidates (project numbers, alternative counts, and the NPV
// and use of every alternative at every budget in use, as their exact float
// bits), the slacks, the predetermined choices of every project, the number
// of budgets, and the method with its options (method state, recovery
// mode). Table entries beyond those in use are left out: they may hold
// anything and decide nothing. Any change to what goes in changes the
// fingerprint, so a checkpoint of an older build's problem counts as one of
// other data.
#pragma once

#include "optimise/recovery_file.h"

namespace qor {

struct OptimiserState;
struct ProjectDirectory;

// REQUIRES: 0 <= o.candidateCount <= kMaxProjects, 0 <= budgets <= kMaxBudgets.
CheckpointFingerprint SearchFingerprint(const OptimiserState& o, int budgets,
                                        const ProjectDirectory& dir);

}  // namespace qor
