// What the reports tell of the run beside its figures: where the problem
// came from and how its last optimisation went. The HTML report names both
// in its title and its status, TIDY in its run table. Kept small: a few
// names and the record of one OPTI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/env.h"

namespace qor {

// One input that gave the problem commands or projects.
struct ProblemOrigin {
  enum class Kind : std::int32_t {
    kTyped,        // standard input
    kCommandFile,  // READ INPU, or PMS_IN.TXT of a batch run
    kNetworkFile,  // NETW
    kResultsFile,  // RXL
  };
  Kind kind = Kind::kTyped;
  std::string name;  // the file's name; empty for kTyped

  bool operator==(const ProblemOrigin&) const = default;
};

// The last OPTI that reached a method, and so changed the Solution.
struct OptimisationRecord {
  // Counts such OPTIs from 1; 0 before the first. A record made for one
  // solution (the explanation) names it by this number.
  std::int32_t serial = 0;
  CalendarTime at;  // when it ran, by the Env's clock
  // Empty when it chose a programme; otherwise why it did not, as the
  // numbered error says it: "(4.2) RESOURCES REQUIRED ...".
  std::string failure;
  bool enumerationStopped = false;  // the total enumeration ended before its last combination
  // The projects whose predetermined choice held for it, ascending.
  std::vector<std::int32_t> fixedProjects;
};

struct RunRecord {
  static constexpr std::size_t kMostOrigins = 4;
  // In the order first seen; inputs beyond kMostOrigins set moreOrigins.
  std::vector<ProblemOrigin> origins;
  bool moreOrigins = false;
  OptimisationRecord optimisation;
};

// The input of a command line read at position: typed for standard input,
// the command file otherwise.
ProblemOrigin OriginOf(const SourcePosition& position);

// Adds origin unless the record holds it already.
void NoteProblemOrigin(RunRecord* record, const ProblemOrigin& origin);

}  // namespace qor
