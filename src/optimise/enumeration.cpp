#include "optimise/enumeration.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>

#include "base/channels.h"
#include "base/output.h"
#include "base/session.h"
#include "optimise/checkpoint_fingerprint.h"
#include "optimise/enumeration_core.h"
#include "optimise/enumeration_parallel.h"
#include "optimise/optimiser_state.h"
#include "optimise/recovery_file.h"
#include "optimise/usable_cores.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"

namespace qor {
namespace {

const Layout kRecovered(R"t((3(' ','RECOVERY FROM DATA POINT = ',I10,/,/)))t");
const Layout kChecked(R"t((' ','DATA POINTS CHECKED = ',I11,' OUT OF ',F15.0,/))t");
const Layout kNoCheckpoint(
    R"t((' ','*** NO VALID RECOVERY CHECKPOINT: ENUMERATION STARTS FROM THE BEGINNING ***',/))t");
const Layout kOtherDataCheckpoint(
    R"t((' ','*** RECOVERY CHECKPOINT BELONGS TO OTHER DATA: ENUMERATION STARTS FROM THE BEGINNING ***',/))t");
const Layout kCheckpointLost(R"t((' ','*** RECOVERY CHECKPOINT COULD NOT BE WRITTEN ***'))t");
const Layout kStopped(
    R"t((' ','ENUMERATION STOPPED BEFORE ITS END: THE BEST OF THE COMBINATIONS CHECKED SO FAR IS REPORTED',/))t");
const Layout kCheckpointKept(
    R"t((' ','THE RECOVERY CHECKPOINT IS KEPT: OPTI WITH RECO RESUMES FROM HERE',/))t");
const Layout kTooManyCandidates(
    R"t((' ','***',I3,' CANDIDATE PROJECTS: TOTAL ENUMERATION TAKES AT MOST 20 ***',/,' ','*** NO OPTIMIZATION WILL BE DONE ***',/))t");

// The counts are 32-bit where the user or the file sees them; a run long
// enough to pass that shows the largest count.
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
  using Clock = std::chrono::steady_clock;

  Session* s = nullptr;
  CheckpointFingerprint fingerprint;  // of the problem being searched
  bool failed = false;
  Clock::time_point allowed{};        // no checkpoint before this
  std::optional<Clock::time_point> asked;  // when the one being written was agreed to
};

bool CheckpointWanted(void* context) {
  auto* c = static_cast<CheckpointContext*>(context);
  const CheckpointContext::Clock::time_point now = CheckpointContext::Clock::now();
  if (now < c->allowed) return false;
  c->asked = now;
  return true;
}

void SaveCheckpoint(void* context, const EnumerationProgress& p) {
  auto* c = static_cast<CheckpointContext*>(context);
  const CheckpointContext::Clock::time_point start = c->asked.value_or(CheckpointContext::Clock::now());
  c->asked.reset();
  File* file = c->s->channels.GetFile(kRecoveryChannel);
  if ((file == nullptr || !WriteCheckpoint(*file, ToCheckpoint(p, c->fingerprint))) &&
      !c->failed) {
    c->failed = true;  // said once; the enumeration itself goes on
    Write(*c->s, kTerminal, kCheckpointLost);
  }
  const CheckpointContext::Clock::time_point end = CheckpointContext::Clock::now();
  c->allowed = end + 99 * (end - start);
}

// The progress of a long enumeration on standard error, when that is a
// terminal: combinations dealt with out of the product of the candidates'
// alternatives, the rate and the time left, redrawn a few times a second on
// one line that is erased at the end. Nothing shows in the first second, so
// short runs stay quiet; standard output is never touched.
class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  ProgressLine(Env& env, const EnumerationTables& t, const std::int32_t* startPosition)
      : env_(env), t_(t) {
    for (int j = 0; j < t.levels; ++j) total_ *= t.alternatives[j];
    startDone_ = Done(startPosition);
    start_ = Clock::now();
    next_ = start_ + std::chrono::seconds(1);
  }
  ~ProgressLine() {
    if (shown_) Show("\r\033[K", 4);
  }

  static void Look(void* context, const std::int32_t* position) {
    static_cast<ProgressLine*>(context)->Update(position);
  }

 private:
  // The combinations that the odometer visits before these positions.
  double Done(const std::int32_t* position) const {
    double done = 0.0;
    for (int j = 0; j < t_.levels; ++j)
      done = done * t_.alternatives[j] + (t_.alternatives[j] - position[j]);
    return done;
  }

  void Update(const std::int32_t* position) {
    const Clock::time_point now = Clock::now();
    if (now < next_) return;
    next_ = now + std::chrono::milliseconds(250);
    const double done = Done(position);
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0.0 ? (done - startDone_) / seconds : 0.0;
    char left[32] = "?";
    if (rate > 0.0) {
      const double s = (total_ - done) / rate;
      if (s < 360000.0) {
        const long whole = static_cast<long>(s + 0.5);
        std::snprintf(left, sizeof left, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60,
                      whole % 60);
      } else {
        std::snprintf(left, sizeof left, "%.0f days", s / 86400.0);
      }
    }
    char text[160];
    const int n = std::snprintf(text, sizeof text,
                                "\r\033[K%.0f of %.0f combinations (%.1f%%)  %.1f M/s  %s left",
                                done, total_, total_ > 0.0 ? 100.0 * done / total_ : 0.0,
                                rate / 1e6, left);
    if (n > 0) Show(text, static_cast<std::size_t>(std::min<int>(n, sizeof text - 1)));
  }

  void Show(const char* text, std::size_t size) {
    env_.WriteError(std::string_view(text, size));
    shown_ = true;
  }

  Env& env_;
  const EnumerationTables& t_;
  double total_ = 1.0;
  double startDone_ = 0.0;
  Clock::time_point start_, next_;
  bool shown_ = false;
};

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

  CheckpointContext context;
  context.s = &s;
  context.fingerprint = fingerprint;
  EnumerationProgress frontier;
  {
    Env& env = s.channels.env();
    std::optional<ProgressLine> line;
    EnumerationWatch watch;
    watch.stop = &env.signals().stop();
    if (env.ErrorIsTerminal()) {
      line.emplace(env, *tables, progress.position.data());
      watch.look = &ProgressLine::Look;
      watch.context = &*line;
    }
    EnumerationRun run;
    run.threads = OptimiserThreads(o.threadLimit);
    run.watch = &watch;
    run.checkpointEvery = o.recoveryMode != 0 ? kCheckpointInterval : 0;
    run.checkpoint = &SaveCheckpoint;
    run.checkpointWanted = &CheckpointWanted;
    run.context = &context;
    run.frontier = &frontier;
    RunEnumerationOn(*tables, &progress, run);
    // An interrupt has done its work once the run stopped on it; a signal
    // that ends the run stays for the command loop.
    env.signals().ClearInterrupt();
  }  // the progress line is erased before the closing message

  if (progress.stopped) {
    s.run.optimisation.enumerationStopped = true;
    Write(s, kTerminal, kStopped);
    // The checkpoint holds the frontier: every combination up to its
    // position has been dealt with. The chunks finished beyond it count in
    // the report but are dealt with again after a resumption.
    if (o.recoveryMode != 0) {
      SaveCheckpoint(&context, frontier);
      if (!context.failed) Write(s, kTerminal, kCheckpointKept);
    }
  }

  // No fitting combination leaves every candidate without an alternative.
  if (progress.bestPosition[0] != 0) {
    for (int k = 1; k <= o.candidateCount; ++k)
      RecordChoice(s, o.candidateProject(k), progress.bestPosition[k - 1]);
  }
  Write(s, kTerminal, kChecked, {Shown(progress.dataPointCount), o.combinationCount});
}

}  // namespace qor
