// What one optimisation works with: the settings read from the OPTI options
// and the candidate tables that the preparation builds and the methods read.
// Everything here lives from one OPTI to the next.
#pragma once

#include <cstdint>
#include <optional>

#include "base/table.h"
#include "optimise/recovery_file.h"
#include "problem/problem_data.h"

namespace qor {

// Combined resource-period index i = (r - 1) * periodCount + t, 1..24.
inline constexpr int kMaxBudgets = kMaxResources * kMaxPeriods;

struct OptimiserState {
  // Settings (incrementCount keeps its value from one OPTI to the next).
  std::int32_t incrementCount = 0;
  std::int32_t methodState = 0;   // 1 auto, 2 heuristic by keyword, 3 enumeration, 4 auto heuristic
  std::int32_t recoveryMode = 0;  // 1 on, 0 off
  float combinationCount = 0.0f;
  // Seconds the exact search of TOTE may run ("TIME n"); 0 = until proved.
  float timeLimitSeconds = 0.0f;
  // Most threads an optimisation may run on ("CORE n", 1..256; kept from one
  // OPTI to the next); 0 = every core the process may use.
  std::int32_t threadLimit = 0;
  std::int32_t optimisationFailed = 0;
  // The fingerprint of the checkpoint that the last total enumeration wrote
  // when it stopped before its end (Ctrl-C, TIME) and said it kept; nullopt
  // when it ended, kept none, or none has run. Lives for the whole run: its
  // end keeps the recovery file while the file still holds that checkpoint.
  std::optional<CheckpointFingerprint> stoppedCheckpoint;

  // Candidate tables.
  std::int32_t candidateCount = 0;
  Table1<std::int32_t, kMaxProjects> candidateProject;
  Table1<std::int32_t, kMaxProjects> candidateAlternatives;
  // (k, a, i): i = 0 is the NPV, i = 1..24 the use at combined index i.
  // Stored as [k][a][i] with i fastest, so one alternative's figures are
  // contiguous for the methods' inner loops.
  float candidateTable[kMaxProjects][kMaxAlternatives][kMaxBudgets + 1] = {};
  Table1<float, kMaxBudgets> slack;
  Table1<float, kMaxBudgets> lowestUseSum;

  float& Candidate(int k, int a, int i) {
    CheckCandidateIndex(k, a, i);
    return candidateTable[k - 1][a - 1][i];
  }
  float Candidate(int k, int a, int i) const {
    CheckCandidateIndex(k, a, i);
    return candidateTable[k - 1][a - 1][i];
  }

 private:
  static void CheckCandidateIndex(int k, int a, int i) {
    if (k < 1 || k > kMaxProjects) ThrowIndexError("candidate", k, kMaxProjects);
    if (a < 1 || a > kMaxAlternatives) ThrowIndexError("alternative", a, kMaxAlternatives);
    if (i < 0 || i > kMaxBudgets) ThrowIndexError("budget", i, kMaxBudgets);
  }
};

}  // namespace qor
