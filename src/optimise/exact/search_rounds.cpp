#include "optimise/exact/search_rounds.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "optimise/exact/exact_search.h"
#include "optimise/exact/incumbent_neighbourhood.h"
#include "optimise/exact/open_nodes.h"
#include "optimise/exact/root_cuts.h"
#include "optimise/exact/threshold_passes.h"
#include "optimise/worker_pool.h"

namespace qor {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

bool Stopping(const ExactOptions& options, double start) {
  if (options.stop != nullptr && options.stop->load(std::memory_order_relaxed) != 0) return true;
  return options.timeLimitSeconds > 0.0 && options.Seconds() - start >= options.timeLimitSeconds;
}

}  // namespace

namespace {

// What one search from the root hands the next when it restarts.
struct Carried {
  double start = 0.0;  // when the first began
  long long nodes = 0;  // searched by the earlier ones
  int restarts = 0;
  // No selection totals more: the bound the earlier ones had reached.
  double bound = std::numeric_limits<double>::infinity();
  Incumbent incumbent;
  // Per candidate: the alternatives the earlier roots left in.
  std::vector<std::uint32_t> rootAllowed;
};

// One search from the root. Sets *restart, and leaves what the next
// needs in *carried, when the incumbent has risen so far above the one
// it began with that a new root, narrowed by it and cut afresh, pays.
ExactResult SearchFromRoot(const OptimiserState& o, int budgets, const ExactOptions& options,
                           Carried* carried, bool* restart) {
  ExactResult r;
  *restart = false;
  const int K = o.candidateCount;
  const SearchTuning& tuning = options.tuning;
  SearchControl control;
  control.start = carried->start;
  // The problem, built once and read by every worker.
  ExactProblem problem;
  if (!problem.Build(o, budgets)) {
    r.finite = false;
    return r;
  }
  // The first incumbent, the heuristic's selection improved, then the
  // root's cuts, which improve it and narrow the problem by it.
  Incumbent incumbent = carried->incumbent;
  if (!incumbent.have) {
    PrimalHeuristics seed(problem);
    seed.Seed();
    incumbent = seed.incumbent();
  }
  for (int k = 0; k < K && !carried->rootAllowed.empty(); ++k)
    problem.RemoveAtRoot(k, carried->rootAllowed[k]);
  if (tuning.cutRounds > 0)
    AddRootCuts(&problem, tuning, &incumbent, [&] { return Stopping(options, carried->start); });
  const bool mayRestart = carried->restarts < tuning.restarts;
  float lastImproved = incumbent.have ? incumbent.best : 0.0f;  // by pairs
  const double startBest = incumbent.have ? incumbent.best : -kInf;
  // Each worker thread's own search; beyond the first, only as many as
  // there is memory for.
  int threads = std::clamp(options.threads, 1, 256);
  std::vector<std::unique_ptr<ExactSearch>> workers;
  for (int w = 0; w < threads; ++w) {
    try {
      workers.push_back(std::make_unique<ExactSearch>(problem, options, &control));
      workers.back()->Prepare();
    } catch (const std::bad_alloc&) {
      if (w == 0) throw;
      workers.resize(static_cast<std::size_t>(w));
      threads = w;
      break;
    }
  }
  const ExactSearch& first = *workers[0];
  workers[0]->SetIncumbent(incumbent);
  const long long taskWork = std::max(options.taskWork, 1LL);
  const long long diveWork = std::max(taskWork / 2, 1LL);
  const long long neighbourhoodWork = std::max(taskWork / 4, 1LL);
  TieRule ties = TieRule::kAlongside;
  std::unique_ptr<ThresholdPasses> passes;

  OpenNodes open;
  // A round's tasks: its best-first nodes, then the passes' nodes.
  std::vector<OpenNode> round;
  std::size_t bestFirst = 0, passEnd = 0;
  std::vector<TaskOutput> outputs;
  TaskPlan passPlan;
  bool dive = true;  // false: the open nodes are full
  bool capped = true;  // false: past the hard limit too
  // Workers read the incumbent and the round only while the driver waits.
  // The order the workers take the tasks in, longest first, so that the
  // round's last tasks are short and its threads end together; the merge
  // after the round keeps the tasks' own order.
  std::vector<int> order;
  WorkerPool pool(threads, options.threadStarter, [&](int w, int taken) {
    const int t = order[taken];
    const bool ofRounds = static_cast<std::size_t>(t) < bestFirst;
    // The root runs even after a stop: it stops once it has its bound, so
    // a search stopped at any moment reports a finite bound.
    if (control.halt.load(std::memory_order_relaxed) && !(ofRounds && round[t].parent == nullptr))
      return;
    TaskOutput& out = outputs[t];
    out = TaskOutput();  // a task left by a worker out of memory starts afresh
    out.started = true;
    ExactSearch& search = *workers[w];
    search.SetIncumbent(incumbent);
    TaskPlan plan = passPlan;
    if (ofRounds) {
      plan = TaskPlan();
      plan.ties = ties;
      // The root only bounds and splits: the passes start from it in the
      // next round, beside the dives from its children.
      plan.dive = !dive ? -1 : round[t].parent == nullptr ? 0 : t == 0 ? K : tuning.shortDive;
      plan.keepBasis = t == 0;
      if (dive && t == 0 && round[t].parent != nullptr) plan.workCap = diveWork;
      // Full: each node depth first, but within a task's work, leaving
      // what it did not search (a few siblings per level of its path)
      // open, so that rounds keep ending and the bound keeps falling; past
      // the hard limit, to its end.
      if (!dive && capped) plan.workCap = taskWork;
    } else if (static_cast<std::size_t>(t) >= passEnd) {
      plan = TaskPlan();
      plan.ties = ties;
      plan.workCap = neighbourhoodWork;
    }
    search.RunTask(round[t], plan, &out);
    Incumbent after = search.incumbent();
    if (after.have && (!incumbent.have || after.best != incumbent.best ||
                       after.choice != incumbent.choice)) {
      out.improved = true;
      out.best = after.best;
      out.choice = std::move(after.choice);
    }
  });

  double rootTop = kInf;  // the root's bound holds for every selection
  // No selection totals more than this: the best total, once the first
  // search has proved it.
  double provedTop = kInf;
  long long nodes = carried->nodes;
  bool stopped = false;
  double stopTop = -kInf;
  const double interval = options.progressSeconds;
  double nextProgress = control.start + interval;
  auto report = [&](double top) {
    ExactProgress p;
    p.nodes = nodes + control.nodes.load(std::memory_order_relaxed);
    p.haveBest = incumbent.have;
    p.bestNpv = incumbent.best;
    p.bound = std::max(first.TotalAtMost(std::min({top, rootTop, provedTop, carried->bound})),
                       incumbent.have ? incumbent.best : -kInf);
    p.seconds = options.Seconds() - control.start;
    options.progress(options.context, p);
  };

  std::vector<TaskOutput*> passOutputs;
  std::vector<OpenNode> rootChildren;
  // The LP basis of the best node of the last round.
  LpBasis lpBasis;
  std::vector<int> counts(K);
  for (int k = 0; k < K; ++k)
    counts[k] = std::clamp<int>(o.candidateAlternatives(k + 1), 0, kMaxAlternatives);
  auto startSearch = [&](TieRule rule) {
    ties = rule;
    passes = std::make_unique<ThresholdPasses>(taskWork, tuning);
    open.Clear();
    open.Push(OpenNode());  // the root
    rootTop = kInf;
    rootChildren.clear();
    lpBasis = LpBasis();
    stopTop = -kInf;
  };
  // Ties alongside first: that rule cuts off no more than the other, so
  // the switch to cutting them off (search_rounds.h) loses nothing.
  startSearch(TieRule::kAlongside);
  for (;;) {
    // A pass that searched all that could reach the level ends the search.
    if (passes->proved()) open.Clear();
    round.clear();
    const double level = first.Level(ties, incumbent);
    while (round.size() < tuning.roundNodes && !open.empty()) {
      if (open.Top() < level) {
        open.Clear();  // no node left can reach it
        break;
      }
      round.push_back(open.Pop());
    }
    // The search for the enumeration's selection needs no bound: once the
    // root is split, the passes carry it alone, in the enumeration's order.
    const bool passesOnly = ties == TieRule::kOnly && passes->started() && !passes->proved();
    if (round.empty() && !passesOnly) {
      if (ties != TieRule::kIgnore || !incumbent.have) break;
      provedTop = incumbent.best;
      startSearch(TieRule::kOnly);
      continue;
    }
    bestFirst = round.size();
    if (passes->started()) {
      passes->Take(passesOnly ? tuning.roundNodes + tuning.passTasks : tuning.passTasks, &round);
      passPlan = passes->Plan();
      passPlan.ties = ties;
    }
    passEnd = round.size();
    if (incumbent.have && !lpBasis.key.empty()) {
      round.push_back(IncumbentNeighbourhood(lpBasis, kMaxAlternatives, counts,
                                             incumbent.choice, first.errNpv()));
    }
    const std::size_t held = open.bytes() + control.snapshotBytes.load(std::memory_order_relaxed);
    dive = held < options.openNodeBytes;
    capped = held < options.openNodeBytes / 2 * 3;
    const double roundTop = round.front().top;
    outputs.assign(round.size(), TaskOutput());
    control.nodes.store(0, std::memory_order_relaxed);
    order.clear();
    if (bestFirst > 0) order.push_back(0);
    for (std::size_t t = bestFirst; t < round.size(); ++t) order.push_back(static_cast<int>(t));
    for (std::size_t t = 1; t < bestFirst; ++t) order.push_back(static_cast<int>(t));
    pool.Start(static_cast<int>(round.size()));
    for (;;) {
      double wait = 0.05;
      if (options.progress != nullptr)
        wait = std::clamp(nextProgress - options.Seconds(), 0.001, 0.05);
      const bool done = pool.WaitFor(wait);
      if (Stopping(options, control.start)) control.halt.store(true, std::memory_order_relaxed);
      if (options.progress != nullptr && options.Seconds() >= nextProgress) {
        report(roundTop);
        nextProgress = options.Seconds() + interval;
      }
      if (done) break;
    }
    pool.RethrowFailure();
    passOutputs.clear();
    for (std::size_t t = 0; t < round.size(); ++t) {
      TaskOutput& out = outputs[t];
      const bool ofRounds = t < bestFirst;
      if (!out.started) {
        if (ofRounds) open.Push(std::move(round[t]));
        continue;
      }
      nodes += out.nodes;
      if (out.improved) incumbent.Take(out.best, out.choice.data(), K);
      if (t >= passEnd) continue;
      if (!ofRounds) {
        passOutputs.push_back(&out);
        continue;
      }
      if (round[t].parent == nullptr && out.nodeTop > -kInf) {
        rootTop = out.nodeTop;
        rootChildren = out.children;
      }
      if (!out.basis.key.empty()) lpBasis = std::move(out.basis);
      if (ties != TieRule::kOnly)
        for (OpenNode& child : out.children) open.Push(std::move(child));
      if (out.stopped) stopTop = std::max(stopTop, out.stopTop);
    }
    if (control.halt.load(std::memory_order_relaxed)) {
      stopped = true;
      break;
    }
    // A new incumbent is improved by pairs of switches, here between the
    // rounds so that what they find does not depend on the threads.
    if (incumbent.have && incumbent.best != lastImproved && tuning.pairSwitches > 0) {
      PrimalHeuristics pairs(problem);
      pairs.Set(incumbent);
      pairs.ImproveByPairs(tuning.pairSwitches);
      incumbent = pairs.incumbent();
      lastImproved = incumbent.best;
    }
    // Between rounds, so that a restart falls where it falls on any
    // number of threads.
    if (mayRestart && provedTop == kInf && incumbent.have && rootTop < kInf &&
        startBest > -kInf &&
        incumbent.best - startBest >= tuning.restartGain * (rootTop - startBest)) {
      *restart = true;
      break;
    }
    if (ties == TieRule::kAlongside && first.TiesApart(std::min(rootTop, open.Top()), incumbent))
      ties = TieRule::kIgnore;
    if (!passes->started()) {
      if (rootTop < kInf && !rootChildren.empty())
        passes->Start(std::min(rootTop, provedTop), first.errNpv(), std::move(rootChildren),
                      first.Level(ties, incumbent));
    } else {
      passes->Merge(passOutputs, first.Level(ties, incumbent));
    }
  }
  if (*restart) {
    carried->nodes = nodes;
    carried->bound = std::min({carried->bound, rootTop, open.empty() ? rootTop : open.Top()});
    ++carried->restarts;
    carried->incumbent = incumbent;
    carried->rootAllowed.resize(K);
    for (int k = 0; k < K; ++k) carried->rootAllowed[k] = problem.rootAllowed(k);
    return r;
  }
  if (options.progress != nullptr && !stopped) report(-kInf);

  r.nodes = nodes;
  r.proved = !stopped;
  r.feasible = incumbent.have;
  if (incumbent.have) {
    r.bestNpv = incumbent.best;
    std::copy(incumbent.choice.begin(), incumbent.choice.end(), r.choice.begin());
  }
  const double best = incumbent.have ? static_cast<double>(incumbent.best) : -kInf;
  r.bound = r.proved ? best
                     : std::max(first.TotalAtMost(std::min({std::max(open.Top(), stopTop),
                                                             rootTop, provedTop, carried->bound})),
                                best);
  return r;
}

}  // namespace

ExactResult SearchInRounds(const OptimiserState& o, int budgets, const ExactOptions& options) {
  if (o.candidateCount == 0) {
    ExactResult r;
    r.feasible = r.proved = true;
    return r;
  }
  Carried carried;
  carried.start = options.Seconds();
  for (;;) {
    bool restart = false;
    ExactResult r = SearchFromRoot(o, budgets, options, &carried, &restart);
    if (!restart) return r;
  }
}

}  // namespace qor
