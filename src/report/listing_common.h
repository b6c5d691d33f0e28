// What the two problem listings (PRIN PROB and PRIN INPU) share: their
// option words, the look-up of a project by name, and the counts of the
// tables they walk, cut to the tables' bounds so that no stored count can
// make a listing read outside them.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/session.h"
#include "base/word.h"
#include "problem/problem_data.h"

namespace qor {

inline constexpr Word kListAll("ALL");
inline constexpr Word kListAlternatives("ALTS");
inline constexpr Word kListPenaltyTable("PTAB");
inline constexpr Word kListSummary("SUMM");

// Listing modes: 1 = a project name, ALL or SUMM is expected next; 2 = a
// project has been named and one of its alternatives (or ALL, ALTS, PTAB) is
// expected next.
inline constexpr std::int32_t kExpectProject = 1;
inline constexpr std::int32_t kExpectAlternative = 2;

inline int ListedProjects(const Session& s) {
  return std::clamp<int>(s.problem.directory.projectCount, 0, kMaxProjects);
}
inline int ListedAlternatives(const Session& s, int p) {
  return std::clamp<int>(s.problem.directory.alternativeCount(p), 0, kMaxAlternatives);
}
inline int ListedResources(const Session& s) {
  return std::clamp<int>(s.problem.definition.resourceCount, 0, kMaxResources);
}
inline int ListedPeriods(const Session& s) {
  return std::clamp<int>(s.problem.definition.periodCount, 0, kMaxPeriods);
}

// The first project named word; 0 when there is none.
inline int FindListedProject(const Session& s, const Word& word) {
  for (int p = 1; p <= ListedProjects(s); ++p) {
    if (s.problem.directory.projectName(p) == word) return p;
  }
  return 0;
}

// The option tokens of the command line, cut to the token table.
inline int FirstOption(const Session& s) { return std::max<int>(s.tokens.firstArgument, 1); }
inline int LastOption(const Session& s) {
  return std::min<int>(s.tokens.tokenCount, kMaxTokens);
}

}  // namespace qor
