#include "optimise/branch_and_bound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/channels.h"
#include "base/output.h"
#include "base/session.h"
#include "optimise/exact_search_state.h"
#include "optimise/optimiser_state.h"
#include "optimise/search_rounds.h"
#include "optimise/usable_cores.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"

namespace qor {
namespace {

const Layout kProved(R"t((' ','OPTIMUM PROVED AFTER ',I11,' NODES SEARCHED',/))t");
const Layout kStopped(
    R"t((' ','SEARCH STOPPED: BEST NPV = ',F15.2,', BOUND = ',F15.2,', GAP = ',F8.3,' PERCENT',/))t");
const Layout kNoneFits(R"t((' ','NO SELECTION FITS EVERY BUDGET: NO ALTERNATIVE IS CHOSEN',/))t");
const Layout kStoppedNoneFound(
    R"t((' ','SEARCH STOPPED BEFORE A SELECTION THAT FITS EVERY BUDGET WAS FOUND',/))t");
const Layout kNotFinite(
    R"t((' ','*** CANDIDATE FIGURES ARE NOT ALL FINITE NUMBERS ***',/,' ','*** NO OPTIMIZATION WILL BE DONE ***',/))t");

struct ProgressLine {
  Env* env;
  bool shown = false;
};

void ShowProgress(void* context, const ExactProgress& p) {
  auto* line = static_cast<ProgressLine*>(context);
  char text[160];
  int n;
  if (p.haveBest) {
    const double gap = p.bound > p.bestNpv && p.bestNpv != 0.0f
                           ? 100.0 * (p.bound - p.bestNpv) / std::fabs(p.bestNpv)
                           : 0.0;
    n = std::snprintf(text, sizeof text,
                      "\r\033[K%lld nodes  best %.2f  bound %.2f  gap %.3f%%  %.1f s", p.nodes,
                      static_cast<double>(p.bestNpv), p.bound, gap, p.seconds);
  } else {
    n = std::snprintf(text, sizeof text, "\r\033[K%lld nodes  no fitting selection yet  %.1f s",
                      p.nodes, p.seconds);
  }
  if (n > 0) {
    line->env->WriteError(std::string_view(text, static_cast<std::size_t>(std::min<int>(n, sizeof text - 1))));
    line->shown = true;
  }
}

}  // namespace

// The highest total a selection not yet searched in this task can have in
// binary32, as the search enters depth d: the node's own bound from its
// parent and every unexplored sibling on the way down, each with its
// node's allowance.
double ExactSearch::OpenBound(int d) const {
  double bound = nodeBound_[d] + (d > 0 ? errAt_[d - 1] : baseErr_);
  for (int j = 0; j < d; ++j) bound = std::max(bound, nextSibling_[j] + errAt_[j]);
  return bound;
}

bool ExactSearch::CheckStop(int d) {
  if (stopped_) return true;
  control_->nodes.fetch_add(1, std::memory_order_relaxed);
  bool stop = control_->halt.load(std::memory_order_relaxed) ||
              (options_.stop != nullptr && options_.stop->load(std::memory_order_relaxed) != 0);
  if (!stop && options_.timeLimitSeconds > 0.0) {
    const double seconds = std::chrono::duration<double>(Clock::now() - control_->start).count();
    stop = seconds >= options_.timeLimitSeconds;
  }
  if (!stop) return false;
  stopped_ = true;
  control_->halt.store(true, std::memory_order_relaxed);
  stopBound_ = OpenBound(d);
  return true;
}

ExactResult SolveExactly(const OptimiserState& o, int budgets, const ExactOptions& options) {
  return SearchInRounds(o, std::clamp(budgets, 1, kMaxBudgets), options);
}

void RecordExactResult(Session& s, const ExactResult& r) {
  const OptimiserState& o = s.optimiser;
  if (!r.finite) {
    Write(s, kTerminal, kNotFinite);
    s.optimiser.optimisationFailed = 1;
    return;
  }
  if (r.feasible) {
    for (int k = 1; k <= o.candidateCount; ++k) RecordChoice(s, o.candidateProject(k), r.choice[k]);
  }
  constexpr long long kShownMax = std::numeric_limits<std::int32_t>::max();
  MethodStatus& status = s.problem.solution.status;
  if (r.proved && r.feasible) {
    status = {SearchOutcome::kProved};
    Write(s, kTerminal, kProved, {static_cast<std::int32_t>(std::min(r.nodes, kShownMax))});
  } else if (r.proved) {
    status = {SearchOutcome::kNoneFits};
    Write(s, kTerminal, kNoneFits);
  } else if (r.feasible) {
    const double bound = std::max(r.bound, static_cast<double>(r.bestNpv));
    const double gap =
        r.bestNpv != 0.0f ? 100.0 * (bound - r.bestNpv) / std::fabs(r.bestNpv) : 0.0;
    // The reports state the very figures of this line.
    status = {SearchOutcome::kStopped, static_cast<float>(bound), static_cast<float>(gap)};
    Write(s, kTerminal, kStopped, {r.bestNpv, status.bound, status.gapPercent});
  } else {
    status = {SearchOutcome::kStoppedNoneFound};
    Write(s, kTerminal, kStoppedNoneFound);
  }
}

void ExactSelection(Session& s, double timeLimitSeconds) {
  if (s.optimiser.candidateCount == 0) return;
  const ProblemDefinition& d = s.problem.definition;
  Env& env = s.channels.env();
  ProgressLine line{&env};
  ExactOptions options;
  options.timeLimitSeconds = timeLimitSeconds;
  options.stop = &env.signals().stop();
  options.threads = OptimiserThreads(s.optimiser.threadLimit);
  if (env.ErrorIsTerminal()) {
    options.progress = &ShowProgress;
    options.context = &line;
  }
  const ExactResult r = SolveExactly(s.optimiser, d.resourceCount * d.periodCount, options);
  // An interrupt has done its work once the search stopped on it; a signal
  // that ends the run stays for the command loop.
  env.signals().ClearInterrupt();
  if (line.shown) env.WriteError("\r\033[K");
  RecordExactResult(s, r);
}

}  // namespace qor
