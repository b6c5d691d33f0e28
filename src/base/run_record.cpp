/*
 * Derives a problem origin from a source position and collects distinct origins, first seen first,
 * up to a limit.
 */
#include "base/run_record.h"

#include <algorithm>

namespace qor {

ProblemOrigin OriginOf(const SourcePosition& position) {
  if (position.source.empty() || position.source == "<stdin>") return ProblemOrigin();
  return ProblemOrigin{ProblemOrigin::Kind::kCommandFile, position.source};
}

void NoteProblemOrigin(RunRecord* record, const ProblemOrigin& origin) {
  std::vector<ProblemOrigin>& origins = record->origins;
  if (std::find(origins.begin(), origins.end(), origin) != origins.end()) return;
  // Tested after the duplicate search, so repeating a held origin leaves moreOrigins alone; a
  // fifth distinct one sets it.
  if (origins.size() == RunRecord::kMostOrigins) {
    record->moreOrigins = true;
    return;
  }
  origins.push_back(origin);
}

}  // namespace qor
