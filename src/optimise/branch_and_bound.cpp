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

// The highest total a selection not yet searched can have in binary32,
// as the search enters depth d: the node's own bound from its parent and
// every unexplored sibling on the way down, each with its node's allowance.
double ExactSearch::OpenBound(int d) const {
  double bound = nodeBound_[d] + (d > 0 ? errAt_[d - 1] : errNpv_);
  for (int j = 0; j < d; ++j) bound = std::max(bound, nextSibling_[j] + errAt_[j]);
  return std::min(bound, rootBound_);
}

bool ExactSearch::CheckStop(int d) {
  if (stopped_) return true;
  const bool interrupted =
      options_.stop != nullptr && options_.stop->load(std::memory_order_relaxed) != 0;
  const auto now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - start_).count();
  if (interrupted || (options_.timeLimitSeconds > 0.0 && seconds >= options_.timeLimitSeconds)) {
    stopped_ = true;
    stopBound_ = std::max(OpenBound(d), deferredTop_);
    return true;
  }
  if (options_.progress != nullptr && now >= nextProgress_) {
    nextProgress_ = now + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(options_.progressSeconds));
    ExactProgress p;
    p.nodes = nodes_;
    p.haveBest = haveBest_;
    p.bestNpv = best_;
    p.bound = std::max(std::max(OpenBound(d), deferredTop_),
                       haveBest_ ? static_cast<double>(best_) : -kInf);
    p.seconds = seconds;
    options_.progress(options_.context, p);
  }
  return false;
}

ExactResult ExactSearch::Run() {
  ExactResult r;
  if (K_ == 0) {
    r.feasible = r.proved = true;
    return r;
  }
  if (!Prepare()) {
    r.finite = false;
    return r;
  }
  start_ = Clock::now();
  nextProgress_ = start_ + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(options_.progressSeconds));

  SeedIncumbent();
  StartRelaxation();
  SearchInPasses();

  r.nodes = nodes_;
  r.proved = !stopped_;
  r.feasible = haveBest_;
  if (haveBest_) {
    r.bestNpv = best_;
    std::copy(bestChoice_.begin(), bestChoice_.end(), r.choice.begin());
  }
  if (r.proved) {
    r.bound = haveBest_ ? best_ : -kInf;
  } else {
    r.bound = std::max(stopBound_, haveBest_ ? static_cast<double>(best_) : -kInf);
  }
  return r;
}

ExactResult SolveExactly(const OptimiserState& o, int budgets, const ExactOptions& options) {
  ExactSearch search(o, std::clamp(budgets, 1, kMaxBudgets), options);
  return search.Run();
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
  if (r.proved && r.feasible) {
    Write(s, kTerminal, kProved, {static_cast<std::int32_t>(std::min(r.nodes, kShownMax))});
  } else if (r.proved) {
    Write(s, kTerminal, kNoneFits);
  } else if (r.feasible) {
    const double bound = std::max(r.bound, static_cast<double>(r.bestNpv));
    const double gap =
        r.bestNpv != 0.0f ? 100.0 * (bound - r.bestNpv) / std::fabs(r.bestNpv) : 0.0;
    Write(s, kTerminal, kStopped,
          {r.bestNpv, static_cast<float>(bound), static_cast<float>(gap)});
  } else {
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
