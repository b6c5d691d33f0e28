#include "optimise/enumeration.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "interpreter/channels.h"
#include "interpreter/output.h"
#include "interpreter/session.h"
#include "optimise/enumeration_core.h"
#include "optimise/recovery_file.h"
#include "problem/project_store.h"

namespace qor {
namespace {

const Layout kRecovered(R"t((3(' ','RECOVERY FROM DATA POINT = ',I10,/,/)))t");
const Layout kChecked(R"t((' ','DATA POINTS CHECKED = ',I11,' OUT OF ',F15.0,/))t");
const Layout kNoCheckpoint(
    R"t((' ','*** NO VALID RECOVERY CHECKPOINT: ENUMERATION STARTS FROM THE BEGINNING ***',/))t");
const Layout kCheckpointLost(R"t((' ','*** RECOVERY CHECKPOINT COULD NOT BE WRITTEN ***'))t");
const Layout kTooManyCandidates(
    R"t((' ','***',I3,' CANDIDATE PROJECTS: TOTAL ENUMERATION TAKES AT MOST 20 ***',/,' ','*** NO OPTIMIZATION WILL BE DONE ***',/))t");

// The counts are 32-bit where the user or the file sees them; a run long
// enough to pass that shows the largest count.
std::int32_t Shown(std::int64_t count) {
  return count > std::numeric_limits<std::int32_t>::max()
             ? std::numeric_limits<std::int32_t>::max()
             : static_cast<std::int32_t>(count);
}

Checkpoint ToCheckpoint(const EnumerationProgress& p) {
  Checkpoint c;
  c.dataPointCount = Shown(p.dataPointCount);
  c.bestNpv = p.bestNpv;
  for (int k = 0; k < kCheckpointCandidates; ++k) {
    c.bestPosition[k] = p.bestPosition[k];
    c.position[k] = p.position[k];
  }
  return c;
}

struct CheckpointContext {
  Session* s;
  bool failed = false;
};

void SaveCheckpoint(void* context, const EnumerationProgress& p) {
  auto* c = static_cast<CheckpointContext*>(context);
  File* file = c->s->channels.GetFile(kRecoveryChannel);
  if ((file == nullptr || !WriteCheckpoint(*file, ToCheckpoint(p))) && !c->failed) {
    c->failed = true;  // said once; the enumeration itself goes on
    Write(*c->s, kTerminal, kCheckpointLost);
  }
}

}  // namespace

void EnumerateSelections(Session& s) {
  OptimiserState& o = s.optimiser;
  if (o.candidateCount == 0) return;
  if (o.candidateCount > kMaxEnumerationLevels) {
    Write(s, kTerminal, kTooManyCandidates, {o.candidateCount});
    o.optimisationFailed = 1;
    return;
  }
  const ProblemDefinition& d = s.problem.definition;
  const int budgets = d.resourceCount * d.periodCount;
  // About 33 KB: kept off the stack.
  auto tables = std::make_unique<EnumerationTables>();
  BuildEnumerationTables(o, budgets, tables.get());

  EnumerationProgress progress = FreshProgress(*tables);
  if (o.recoveryMode == 1) {
    File* file = s.channels.GetFile(kRecoveryChannel);
    std::optional<Checkpoint> c;
    if (file != nullptr) c = ReadCheckpoint(*file);
    EnumerationProgress stored;
    if (c) {
      stored.dataPointCount = c->dataPointCount;
      stored.bestNpv = c->bestNpv;
      for (int k = 0; k < kCheckpointCandidates; ++k) {
        stored.bestPosition[k] = c->bestPosition[k];
        stored.position[k] = c->position[k];
      }
    }
    if (c && ProgressFits(*tables, stored)) {
      progress = stored;
      const std::int32_t count = c->dataPointCount;
      Write(s, kTerminal, kRecovered, {count, count, count});
    } else {
      Write(s, kTerminal, kNoCheckpoint);
    }
  }

  CheckpointContext context{&s};
  RunEnumeration(*tables, &progress, o.recoveryMode != 0 ? kCheckpointInterval : 0,
                 &SaveCheckpoint, &context);

  // No fitting combination leaves every candidate without an alternative.
  if (progress.bestPosition[0] != 0) {
    for (int k = 1; k <= o.candidateCount; ++k)
      RecordChoice(s, o.candidateProject(k), progress.bestPosition[k - 1]);
  }
  Write(s, kTerminal, kChecked, {Shown(progress.dataPointCount), o.combinationCount});
}

}  // namespace qor
