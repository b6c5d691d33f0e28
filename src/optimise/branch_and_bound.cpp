/*
 * Runs the exact search over the candidates and turns its outcome into recorded choices, a
 * solution status and one closing line. ExactSelection sets the time limit, threads, stop flag and
 * progress calls, SolveExactly passes the candidate tables to the search rounds, and
 * RecordExactResult stores what comes back. The search knows the candidates alone, so the fixed
 * projects' NPVs are worked out here and added wherever a figure for the whole network is shown.
 */
#include "optimise/branch_and_bound.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "base/channels.h"
#include "base/output.h"
#include "base/session.h"
#include "optimise/exact/exact_search.h"
#include "optimise/network_bound.h"
#include "optimise/optimiser_state.h"
#include "optimise/exact/search_rounds.h"
#include "optimise/usable_cores.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"
#include "report/report_common.h"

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

// The NPV of each fixed project p at index p - 1 (0 for the candidates and
// the projects without a choice), as the preparation recorded them.
std::vector<float> FixedNpvs(const Session& s) {
  const OptimiserState& o = s.optimiser;
  const Solution& sol = s.problem.solution;
  const int projects = ShownProjects(s.problem);
  std::vector<float> fixed(static_cast<std::size_t>(projects), 0.0f);
  for (int p = 1; p <= projects; ++p)
    if (SelectedAlternative(s.problem, p) != 0) fixed[p - 1] = sol.selectedNpv(p);
  // Candidates are set to 0 whatever the solution holds for them, because their NPVs are already
  // in the search's own totals and would count twice.
  for (int k = 1; k <= std::min(o.candidateCount, kMaxProjects); ++k) {
    const int p = o.candidateProject(k);
    if (p >= 1 && p <= projects) fixed[p - 1] = 0.0f;
  }
  return fixed;
}

// The progress of the network NPV: the candidates' figures with the fixed
// projects' NPVs added.
struct ProgressLine {
  Env* env;
  double fixedNpv = 0.0;
  double boundOffset = 0.0;  // NetworkBound(0, ...)
  bool shown = false;
};

void ShowProgress(void* context, const ExactProgress& p) {
  auto* line = static_cast<ProgressLine*>(context);
  char text[160];
  int n;
  if (p.haveBest) {
    const double best = p.bestNpv + line->fixedNpv;
    // Raising the bound to at least the best total keeps the gap from going negative. A best of
    // 200 and a bound of 210 give 100 * 10 / 200 = 5 percent; a best of 0 shows a gap of 0 instead
    // of dividing by it.
    const double bound = std::max(p.bound + line->boundOffset, best);
    const double gap = best != 0.0 ? 100.0 * (bound - best) / std::fabs(best) : 0.0;
    n = std::snprintf(text, sizeof text,
                      "\r\033[K%lld nodes  best %.2f  bound %.2f  gap %.3f%%  %.1f s", p.nodes,
                      best, bound, gap, p.seconds);
  } else {
    n = std::snprintf(text, sizeof text, "\r\033[K%lld nodes  no fitting selection yet  %.1f s",
                      p.nodes, p.seconds);
  }
  if (n > 0) {
    // snprintf returns the length the full text would have had, which can exceed the buffer, so
    // the view is cut to the 159 characters that text can hold before its terminator.
    line->env->WriteError(std::string_view(text, static_cast<std::size_t>(std::min<int>(n, sizeof text - 1))));
    line->shown = true;
  }
}

}  // namespace

ExactResult SolveExactly(const OptimiserState& o, int budgets, const ExactOptions& options) {
  return SearchInRounds(o, std::clamp(budgets, 1, kMaxBudgets), options);
}

void RecordExactResult(Session& s, const ExactResult& r) {
  const OptimiserState& o = s.optimiser;
  if (!r.finite) {
    Write(s, kTerminal, kNotFinite);
    // Figures that are not finite leave the choices and the status untouched; only this flag and
    // the message tell of the failure.
    s.optimiser.optimisationFailed = 1;
    return;
  }
  const std::vector<float> fixed = FixedNpvs(s);
  if (r.feasible) {
    // Both r.choice and candidateProject count candidates from 1, and candidateProject turns the
    // candidate's number into the project that RecordChoice needs.
    for (int k = 1; k <= o.candidateCount; ++k) RecordChoice(s, o.candidateProject(k), r.choice[k]);
  }
  constexpr long long kShownMax = std::numeric_limits<std::int32_t>::max();
  MethodStatus& status = s.problem.solution.status;
  if (r.proved && r.feasible) {
    status = {SearchOutcome::kProved};
    // The layout's field takes a 32-bit integer, so a node count above 2147483647 is shown as that
    // number.
    Write(s, kTerminal, kProved, {static_cast<std::int32_t>(std::min(r.nodes, kShownMax))});
  } else if (r.proved) {
    status = {SearchOutcome::kNoneFits};
    Write(s, kTerminal, kNoneFits);
  } else if (r.feasible) {
    // Of the network NPV, as the report shows it, fixed projects and all.
    const float best = NetworkNpv(s.problem);
    // The search's bound covers the candidates alone, so the fixed NPVs go in before it is set
    // against best. NetworkNpv has to be read after the choices are recorded above, or best would
    // lack them.
    const double bound = ShownBound(NetworkBound(r.bound, o, fixed), best);
    // The reports state the very figures of this line.
    status = {SearchOutcome::kStopped, static_cast<float>(bound),
              static_cast<float>(GapPercent(bound, best))};
    Write(s, kTerminal, kStopped, {best, status.bound, status.gapPercent});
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
  const std::vector<float> fixed = FixedNpvs(s);
  for (float v : fixed) line.fixedNpv += v;
  // The bound for a candidate total of 0 is the amount ShowProgress adds to each bound it is
  // given.
  line.boundOffset = NetworkBound(0.0, s.optimiser, fixed);
  ExactOptions options;
  options.timeLimitSeconds = timeLimitSeconds;
  options.stop = &env.signals().stop();
  options.clock = &env.Clock();
  options.threads = OptimiserThreads(s.channels.env(), s.optimiser.threadLimit);
  if (env.ErrorIsTerminal()) {
    options.progress = &ShowProgress;
    options.context = &line;
  }
  // Each pair of a resource and a period is one budget, so 3 resources over 4 periods make 12.
  const ExactResult r = SolveExactly(s.optimiser, d.resourceCount * d.periodCount, options);
  // An interrupt has done its work once the search stopped on it; a signal
  // that ends the run stays for the command loop.
  env.signals().ClearInterrupt();
  // Wipes the progress line, so that the closing line does not run into it.
  if (line.shown) env.WriteError("\r\033[K");
  RecordExactResult(s, r);
}

}  // namespace qor
