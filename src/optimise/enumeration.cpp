#include "optimise/enumeration.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "base/channels.h"
#include "base/output.h"
#include "base/session.h"
#include "optimise/checkpoint_fingerprint.h"
#include "optimise/enumeration_closing_line.h"
#include "optimise/enumeration_core.h"
#include "optimise/enumeration_method.h"
#include "optimise/enumeration_parallel.h"
#include "optimise/enumeration_progress.h"
#include "optimise/optimiser_state.h"
#include "optimise/recovery_file.h"
#include "optimise/usable_cores.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"

namespace qor {
namespace {

const Layout kRecovered(R"t((3(' ','RECOVERY FROM DATA POINT = ',I10,/,/)))t");
const Layout kNoCheckpoint(
    R"t((' ','*** NO VALID RECOVERY CHECKPOINT: ENUMERATION STARTS FROM THE BEGINNING ***',/))t");
const Layout kOtherDataCheckpoint(
    R"t((' ','*** RECOVERY CHECKPOINT BELONGS TO OTHER DATA: ENUMERATION STARTS FROM THE BEGINNING ***',/))t");
const Layout kCheckpointLost(R"t((' ','*** RECOVERY CHECKPOINT COULD NOT BE WRITTEN ***'))t");
const Layout kStopped(
    R"t((' ','ENUMERATION STOPPED BEFORE ITS END: THE BEST OF THE COMBINATIONS CHECKED SO FAR IS REPORTED',/))t");
const Layout kTimeLimitStopped(
    R"t((' ','ENUMERATION STOPPED AT ITS TIME LIMIT: THE BEST OF THE COMBINATIONS CHECKED SO FAR IS REPORTED',/))t");
const Layout kCheckpointKept(
    R"t((' ','THE RECOVERY CHECKPOINT IS KEPT: OPTI WITH RECO RESUMES FROM HERE',/))t");
const Layout kTooManyCandidates(
    R"t((' ','***',I3,' CANDIDATE PROJECTS: TOTAL ENUMERATION TAKES AT MOST 20 ***',/,' ','*** NO OPTIMIZATION WILL BE DONE ***',/))t");

// The count is 32-bit in the recovery file; a run long enough to pass that
// stores the largest count (the closing line shows the whole count).
std::int32_t Shown(std::int64_t count) {
  return count > std::numeric_limits<std::int32_t>::max()
             ? std::numeric_limits<std::int32_t>::max()
             : static_cast<std::int32_t>(count);
}

Checkpoint ToCheckpoint(const EnumerationProgress& p, const CheckpointFingerprint& fingerprint) {
  Checkpoint c;
  c.dataPointCount = Shown(p.dataPointCount);
  c.bestNpv = p.bestNpv;
  for (int k = 0; k < kCheckpointCandidates; ++k) {
    c.bestPosition[k] = p.bestPosition[k];
    c.position[k] = p.position[k];
  }
  c.fingerprint = fingerprint;
  return c;
}

// Each checkpoint write waits for the disk twice, and a fast run falls due
// every few milliseconds; so a checkpoint is taken only once 99 times the
// cost of the last one (finding it and writing it) has passed since it
// ended, which keeps checkpoints within 1 % of the run. The ones passed
// over are each superseded by a later one.
struct CheckpointContext {
  Session* s = nullptr;
  const SteadyClock* clock = nullptr;  // the Env's
  CheckpointFingerprint fingerprint;  // of the problem being searched
  bool failed = false;
  // In seconds on the clock: no checkpoint before allowed; asked is when
  // the one being written was agreed to.
  double allowed = -std::numeric_limits<double>::infinity();
  std::optional<double> asked;
};

bool CheckpointWanted(void* context) {
  auto* c = static_cast<CheckpointContext*>(context);
  const double now = c->clock->Seconds();
  if (now < c->allowed) return false;
  c->asked = now;
  return true;
}

void SaveCheckpoint(void* context, const EnumerationProgress& p) {
  auto* c = static_cast<CheckpointContext*>(context);
  const double start = c->asked.has_value() ? *c->asked : c->clock->Seconds();
  c->asked.reset();
  File* file = c->s->channels.GetFile(kRecoveryChannel);
  if ((file == nullptr || !WriteCheckpoint(*file, ToCheckpoint(p, c->fingerprint))) &&
      !c->failed) {
    c->failed = true;  // said once; the enumeration itself goes on
    Write(*c->s, kTerminal, kCheckpointLost);
  }
  const double end = c->clock->Seconds();
  c->allowed = end + 99 * (end - start);
}

// The watch's look, on the calling thread, redraws the progress line
// before the run control's stop and time limit are looked at.
void UpdateLine(void* context, const std::int32_t* position) {
  static_cast<ProgressLine*>(context)->Update(position);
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
  const CheckpointFingerprint fingerprint = SearchFingerprint(o, budgets, s.problem.directory);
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
    // A checkpoint of other data may well fit these wheels and budgets; it
    // would skip combinations it never judged on this data. The fit test
    // stays as a guard against a checkpoint that the fingerprint misses.
    if (c && c->fingerprint != fingerprint) {
      Write(s, kTerminal, kOtherDataCheckpoint);
    } else if (c && ProgressFits(*tables, stored)) {
      progress = stored;
      const std::int32_t count = c->dataPointCount;
      Write(s, kTerminal, kRecovered, {count, count, count});
    } else {
      Write(s, kTerminal, kNoCheckpoint);
    }
  }

  // The checkpoint of an earlier stop is superseded by this run: by its own
  // when it stops too, by nothing when it ends.
  o.stoppedCheckpoint.reset();
  CheckpointContext context;
  context.s = &s;
  context.clock = &s.channels.env().Clock();
  context.fingerprint = fingerprint;
  EnumerationProgress frontier;
  bool timedOut = false;
  {
    Env& env = s.channels.env();
    std::optional<ProgressLine> line;
    if (env.ErrorIsTerminal()) line.emplace(env, *tables, progress.position.data());
    // A signal (Ctrl-C, or one that ends the run) or the TIME limit ends
    // the enumeration before its end.
    RunControl control;
    control.threads = OptimiserThreads(env, o.threadLimit);
    control.stop = &env.signals().stop();
    control.clock = &env.Clock();
    control.timeLimitSeconds = o.timeLimitSeconds > 0.0f ? o.timeLimitSeconds : 0.0;
    EnumerationRun run;
    run.checkpointEvery = o.recoveryMode != 0 ? kCheckpointInterval : 0;
    run.checkpoint = &SaveCheckpoint;
    run.checkpointWanted = &CheckpointWanted;
    run.context = &context;
    run.frontier = &frontier;
    const EnumerationOutcome outcome =
        line ? EnumerateByControl(*tables, &progress, control, run, &UpdateLine, &*line)
             : EnumerateByControl(*tables, &progress, control, run);
    timedOut = outcome.timedOut;
    // An interrupt has done its work once the run stopped on it; a signal
    // that ends the run stays for the command loop.
    env.signals().ClearInterrupt();
  }  // the progress line is erased before the closing message

  if (progress.stopped) {
    s.run.optimisation.enumerationStopped = true;
    Write(s, kTerminal, timedOut ? kTimeLimitStopped : kStopped);
    // The checkpoint holds the frontier: every combination up to its
    // position has been dealt with. The chunks finished beyond it count in
    // the report but are dealt with again after a resumption. The end of
    // the run keeps it while it is still this one (startup.cpp).
    if (o.recoveryMode != 0) {
      SaveCheckpoint(&context, frontier);
      if (!context.failed) {
        Write(s, kTerminal, kCheckpointKept);
        o.stoppedCheckpoint = fingerprint;
      }
    }
  }

  // No fitting combination leaves every candidate without an alternative.
  if (progress.bestPosition[0] != 0) {
    for (int k = 1; k <= o.candidateCount; ++k)
      RecordChoice(s, o.candidateProject(k), progress.bestPosition[k - 1]);
  }
  WriteDataPointsChecked(s, progress.dataPointCount, o.combinationCount);
}

}  // namespace qor
