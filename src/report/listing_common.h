// What the two problem listings (PRIN PROB and PRIN INPU) share: their
// option words and the walk over them, the look-up of a project by name, and
// the counts of the tables they walk, cut to the tables' bounds so that no
// stored count can make a listing read outside them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/session.h"
#include "base/word.h"
#include "problem/problem_data.h"

namespace qor {

inline constexpr Word kListAll("ALL");
inline constexpr Word kListAlternatives("ALTS");
inline constexpr Word kListPenaltyTable("PTAB");
inline constexpr Word kListSummary("SUMM");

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

// What each listing lists at the options of its command line.
struct ListingSteps {
  // The command's words and options, for the diagnostics: "PRIN INPU",
  // "ALL, ALTS, PTAB or SUMM".
  const char* command;
  const char* options;
  // SUMM, and the command without options.
  void (*summary)(Session& s);
  // The checks that every option but SUMM needs; false (with the error
  // reported) when the command must end.
  bool (*ready)(Session& s);
  // ALL before a project is named: project p, one that has alternatives.
  void (*wholeProject)(Session& s, int p);
  // The option after the name of project p (the workspace project): ALL,
  // ALTS, PTAB or the name of one of its alternatives, token i of the line.
  void (*projectOption)(Session& s, int p, const Word& word, int i);
};

// What error 2.2 of a listing says of token i, no alternative of project p:
// "X is not an alternative of project R1 (its alternatives: A, B and DONT)".
std::string NotAlternativeText(const Session& s, int p, int i);

// Starts a listing command: no project is named yet.
inline void BeginListing(Session& s) {
  s.listingMode = ListingMode::kExpectProject;
  s.listingProject = 0;
}

// Walks the options of the command line in order, as BeginListing leaves
// the session. A number ends the command (error 0.3); a name that is no
// project with alternatives is reported and the word after it passed over;
// a project named last, which lists nothing, is warned of.
void WalkListingOptions(Session& s, const ListingSteps& steps);

}  // namespace qor
