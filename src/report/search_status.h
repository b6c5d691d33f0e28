// The line that says how the exact search of the last optimisation ended:
// the programme proved the best, or the search stopped with how far below
// the best possible the programme may be. The solution report shows it
// after the network NPV, the two exports after their totals, each in its
// own cell layout but in the same words, which stand side by side here so
// that the three cannot drift apart.
//
// The enumeration and the heuristic leave no status in the Solution, and
// then nothing at all is written: their reports and exports stay as they
// were.
#pragma once

#include "problem/problem_data.h"

namespace qor {

struct Session;

enum class StatusStyle {
  kReport,  // a report line: carriage-control blank, then the words
  kCsv,     // one quoted cell
  kTabbed,  // one cell, without quotes
};

inline bool HasSearchStatus(const Solution& sol) {
  return sol.status.outcome != SearchOutcome::kNone;
}

// Writes the one record of the status to channel; no empty line before or
// after it. REQUIRES: status.outcome != kNone.
void WriteSearchStatus(Session& s, int channel, StatusStyle style, const MethodStatus& status);

}  // namespace qor
