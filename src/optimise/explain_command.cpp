#include "optimise/explain_command.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/channels.h"
#include "base/errors.h"
#include "base/output.h"
#include "base/paging.h"
#include "base/session.h"
#include "optimise/optimise_command.h"
#include "optimise/optimiser_state.h"
#include "optimise/scenario_options.h"
#include "optimise/scenario_solver.h"
#include "optimise/scenario_tables.h"
#include "problem/problem_data.h"

namespace qor {
namespace {

const Layout kNoSolution(
    R"t((/,' ','*** THERE IS NO SOLUTION TO EXPLAIN: EXPL FOLLOWS A SUCCESSFUL OPTI ***',/))t");
const Layout kHeading(
    R"t((/,' ','EXPLANATION OF THE SOLUTION (METHOD ',A4,')',/,/,' ','NETWORK NPV OF THE SOLUTION',F13.2,', ON SOLVING AGAIN',F13.2))t");
const Layout kNotSolvedAgain(
    R"t((/,' ','EXPLANATION OF THE SOLUTION (METHOD ',A4,')',/,/,' ','NETWORK NPV OF THE SOLUTION',F13.2,', ON SOLVING AGAIN: ',A))t");
const Layout kOtherProgramme(
    R"t((' ','THE PROBLEM AS IT STANDS GIVES ANOTHER PROGRAMME (A PREDETERMINED CHOICE',/,' ','HOLDS FOR ONE OPTI ONLY): THE MARGINAL VALUES ARE MEASURED FROM IT'))t");
const Layout kBudgetHeading(
    R"t((/,' ','BUDGETS: THE NPV GAINED BY RAISING ONE LIMIT BY 1 % (SOLVED AGAIN),',/,' ','BESIDE THE LP MULTIPLIER TIMES THAT RAISE AS THE ESTIMATE',/,/,' ','RESOURCE   PERIOD        LIMIT      USED     SLACK BIND GAIN AT 1% LP ESTIMATE',/,' ','---------- --------- --------- --------- --------- ---- ---------- -----------'))t");
const Layout kBudgetRow(R"t((' ',2A4,A2,1X,I4,'-',I4,3(F10.2),1X,A4,A11,A12))t");
const Layout kGainField(R"t((F11.2))t");
const Layout kEstimateField(R"t((F12.2))t");
const Layout kProjectHeading(
    R"t((/,' ','PROJECTS: THE CHOICE, THE BEST OTHER ALTERNATIVE BY NPV, THE NPV GIVEN UP',/,' ','FOR THE CHOICE, AND WHAT MORE THE OTHER WOULD NEED BEYOND THE SLACK',/,/,' ','PROJECT CHOSEN  RUNNER-UP  NPV GIVEN UP',2(2X,A10),/,' ','------- ------  ---------  ------------',2(2X,A10)))t");
const Layout kProjectRow(R"t((' ',1X,A4,4X,A4,5X,A4,F17.2,2(F12.2)))t");
const Layout kBestProjectRow(R"t((' ',1X,A4,4X,A4,5X,A4,F17.2,2X,'THE CHOICE HAS THE HIGHEST NPV'))t");
const Layout kIdleHeading(
    R"t((/,' ','PROJECTS LEFT AT DOING NOTHING: THE SMALLEST RAISE OF ONE LIMIT THAT',/,' ','BRINGS EACH IN (RAISES OF 1, 2, 5, 10, 20 AND 50 % OF EACH LIMIT TRIED)',/))t");
const Layout kIdleRow(
    R"t((' ',1X,A4,4X,A4,2X,'RAISE ',2A4,A2,1X,I4,'-',I4,' BY',I3,' % (',F10.2,') FOR ',A4))t");
const Layout kIdleNotFound(
    R"t((' ',1X,A4,4X,A4,2X,'NOT BROUGHT IN BY RAISING ONE LIMIT BY UP TO 50 %'))t");
const Layout kNoIdle(R"t((' ','NO PROJECT IS LEFT AT DOING NOTHING.'))t");
const Layout kEnd(R"t((' '))t");

constexpr std::array<int, 6> kRaises = {1, 2, 5, 10, 20, 50};  // percent

// A programme that fits every budget: what OPTI reports with a choice for
// every candidate.
bool Programme(const ScenarioResult& r) { return r.Solved() && r.fits; }

std::string Field(const Layout& layout, float value) { return layout.Write({value}).lines.at(0); }

std::string TrimmedName(const Text12& name) {
  std::string text = std::string(name[0].view()) + std::string(name[1].view()) +
                     std::string(name[2].view().substr(0, 2));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string TrimmedWord(const Word& word) { return std::string(word.trimmed()); }

// One solve as the record keeps it: proved for the exact searches, the
// heuristic's programme otherwise.
ExplainedSolve Explained(const ScenarioResult& r, bool heuristic) {
  ExplainedSolve e;
  e.made = true;
  e.solved = Programme(r);
  e.networkNpv = e.solved ? r.networkNpv : 0.0f;
  if (!r.Solved()) {
    e.end = SolveEnd::kNoProgramme;
  } else if (heuristic) {
    e.end = SolveEnd::kHeuristic;
  } else if (r.stopped) {
    e.end = SolveEnd::kStoppedByTime;
  } else {
    e.end = r.fits ? SolveEnd::kProved : SolveEnd::kProvedNoneFits;
  }
  if (e.end == SolveEnd::kProved) {
    e.haveBound = true;
    e.bound = e.networkNpv;
  }
  return e;
}

struct Budget {
  int resource = 0;
  int period = 0;
};

// The scenarios: the limits as they stand, then every budget raised by
// every step, budget after budget.
int ScenarioOf(int budget, std::size_t raise) {
  return 1 + (budget - 1) * static_cast<int>(kRaises.size()) + static_cast<int>(raise);
}

class Explanation {
 public:
  Explanation(Session& s, const ScenarioTables& t, const std::vector<ScenarioResult>& results,
              const LpRelaxation& lp)
      : s_(s), t_(t), results_(results), lp_(lp), ch_(s.reportChannel) {
    candidateOf_.assign(static_cast<std::size_t>(t.projects), 0);
    for (int k = 1; k <= t.tables->candidateCount; ++k)
      candidateOf_[static_cast<std::size_t>(t.tables->candidateProject(k) - 1)] = k;
  }

  void Write(bool heuristic) {
    heuristic_ = heuristic;
    const Solution& sol = s_.problem.solution;
    float solutionNpv = 0.0f;
    for (int p = 1; p <= t_.projects; ++p)
      if (sol.selectedAlternative(p) != 0) solutionNpv = solutionNpv + sol.selectedNpv(p);
    const ScenarioResult& base = results_[0];
    record_.solutionMethod = TrimmedWord(sol.MethodWord());
    record_.method = heuristic ? "VELK" : "TOTE";
    record_.solutionNpv = solutionNpv;
    record_.again = Explained(base, heuristic);
    if (record_.again.solved) record_.moreNpv = base.networkNpv - solutionNpv;
    s_.lineCount = 0;
    if (Programme(base)) {
      Put(kHeading, {sol.MethodWord(), solutionNpv, base.networkNpv}, 4);
      bool same = true;
      for (int p = 1; p <= t_.projects; ++p) {
        const std::int32_t to = base.choice[static_cast<std::size_t>(p - 1)];
        const std::int32_t from = sol.selectedAlternative(p);
        if (to == from) continue;
        same = false;
        const ProjectDirectory& dir = s_.problem.directory;
        record_.changes.push_back({p, TrimmedWord(dir.projectName(p)),
                                   from > 0 ? TrimmedWord(dir.alternativeName(p, from)) : "",
                                   to > 0 ? TrimmedWord(dir.alternativeName(p, to)) : ""});
      }
      if (!same) Put(kOtherProgramme, {}, 2);
    } else {
      Put(kNotSolvedAgain, {sol.MethodWord(), solutionNpv, "NO SOLUTION"}, 4);
    }
    Budgets();
    Projects();
    Idle();
    Put(kEnd, {}, 1);
    // Kept for the reports of this solution.
    s_.lastExplanation = std::move(record_);
  }

 private:
  void Put(const Layout& layout, std::initializer_list<Item> items, int lines) {
    qor::Write(s_, ch_, layout, items);
    CountLines(s_, lines);
  }

  float Slack(int r, int k) const {
    const ProblemDefinition& d = s_.problem.definition;
    return d.resourceLimit(r, k) - s_.problem.solution.periodUse(r, k);
  }

  void Budgets() {
    const ProblemDefinition& d = s_.problem.definition;
    Put(kBudgetHeading, {}, 6);
    const ScenarioResult& base = results_[0];
    for (int r = 1; r <= t_.resources; ++r) {
      const Text12& name = d.resourceName(r);
      for (int k = 1; k <= t_.periods; ++k) {
        const int i = (r - 1) * t_.periods + k;
        const float limit = d.resourceLimit(r, k);
        const float used = s_.problem.solution.periodUse(r, k);
        const float slack = limit - used;
        const bool binding = slack <= 0.01f * limit;
        const ScenarioResult& raised = results_[static_cast<std::size_t>(ScenarioOf(i, 0))];
        std::string gain(11, ' '), estimate(12, ' ');
        ExplainedBudget b;
        b.resource = TrimmedName(name);
        b.resourceIndex = r;
        b.period = k;
        b.firstYear = d.periodFirstYear(k);
        b.lastYear = d.periodLastYear(k);
        b.limit = limit;
        b.used = used;
        b.slack = slack;
        b.binding = binding;
        b.raised = Explained(raised, heuristic_);
        if (Programme(base) && Programme(raised)) {
          gain = Field(kGainField, raised.networkNpv - base.networkNpv);
          b.gainMeasured = true;
          b.gainLow = b.gainHigh = raised.networkNpv - base.networkNpv;
          b.haveGainHigh = true;
        }
        if (lp_.ok) {
          const float raise = ScaledLimit(limit, 101.0f) - limit;
          b.haveEstimate = true;
          b.lpEstimate = static_cast<float>(lp_.multiplier[static_cast<std::size_t>(i - 1)] * raise);
          estimate = Field(kEstimateField, b.lpEstimate);
        }
        record_.budgets.push_back(b);
        Put(kBudgetRow,
            {name[0], name[1], name[2].view().substr(0, 2), d.periodFirstYear(k), d.periodLastYear(k),
             limit, used, slack, binding ? "YES" : "NO", gain, estimate},
            1);
      }
    }
  }

  float Npv(int k, int a) const { return t_.tables->Candidate(k, a, 0); }
  float Use(int k, int a, int i) const { return t_.tables->Candidate(k, a, i); }

  // The best alternative of candidate k other than chosen (the first of
  // equal NPVs); 0 when it has no other.
  int RunnerUp(int k, int chosen) const {
    int best = 0;
    for (int a = 1; a <= t_.tables->candidateAlternatives(k); ++a)
      if (a != chosen && (best == 0 || Npv(k, a) > Npv(k, best))) best = a;
    return best;
  }

  void Projects() {
    const ProblemData& d = s_.problem;
    Text12 n1 = d.definition.resourceName(1), n2 = d.definition.resourceName(2);
    const std::string first = std::string(n1[0].view()) + std::string(n1[1].view()) +
                              std::string(n1[2].view().substr(0, 2));
    const std::string second = t_.resources >= 2 ? std::string(n2[0].view()) +
                                                       std::string(n2[1].view()) +
                                                       std::string(n2[2].view().substr(0, 2))
                                                 : std::string(10, ' ');
    const std::string dashes(10, '-');
    Put(kProjectHeading, {first, second, dashes, t_.resources >= 2 ? dashes : std::string(10, ' ')},
        6);
    for (int p = 1; p <= t_.projects; ++p) {
      const int k = candidateOf_[static_cast<std::size_t>(p - 1)];
      const int chosen = d.solution.selectedAlternative(p);
      if (k == 0 || chosen < 1 || chosen > t_.tables->candidateAlternatives(k)) continue;
      const int other = RunnerUp(k, chosen);
      if (other == 0) continue;
      const Word name = d.directory.projectName(p);
      const float givenUp = Npv(k, other) - Npv(k, chosen);
      ExplainedProject& x = ProjectRecord(p, chosen);
      x.runnerUp = TrimmedWord(d.directory.alternativeName(p, other));
      x.givenUp = givenUp;
      if (!(givenUp > 0.0f)) {
        Put(kBestProjectRow,
            {name, d.directory.alternativeName(p, chosen), d.directory.alternativeName(p, other),
             0.0f},
            1);
        continue;
      }
      // What the other alternative needs beyond the slack the solution
      // leaves, each budget on its own, summed over the periods.
      std::array<float, kMaxResources> need{};
      for (int r = 1; r <= t_.resources; ++r)
        for (int q = 1; q <= t_.periods; ++q) {
          const int i = (r - 1) * t_.periods + q;
          const float more = (Use(k, other, i) - Use(k, chosen, i)) - Slack(r, q);
          if (more > 0.0f) need[static_cast<std::size_t>(r - 1)] = need[static_cast<std::size_t>(r - 1)] + more;
        }
      x.need.assign(need.begin(), need.begin() + t_.resources);
      if (t_.resources >= 2) {
        Put(kProjectRow,
            {name, d.directory.alternativeName(p, chosen), d.directory.alternativeName(p, other),
             givenUp, need[0], need[1]},
            1);
      } else {
        Put(kProjectRow,
            {name, d.directory.alternativeName(p, chosen), d.directory.alternativeName(p, other),
             givenUp, need[0]},
            1);
      }
    }
  }

  // Chosen is doing nothing when no other alternative of the candidate
  // needs less of any budget, and some other has a higher NPV.
  bool Idle(int k, int chosen) const {
    bool better = false;
    for (int a = 1; a <= t_.tables->candidateAlternatives(k); ++a) {
      if (a == chosen) continue;
      for (int i = 1; i <= t_.budgets; ++i)
        if (Use(k, a, i) < Use(k, chosen, i)) return false;
      if (Npv(k, a) > Npv(k, chosen)) better = true;
    }
    return better;
  }

  void Idle() {
    const ProblemData& d = s_.problem;
    Put(kIdleHeading, {}, 4);
    bool any = false;
    for (int p = 1; p <= t_.projects; ++p) {
      const int k = candidateOf_[static_cast<std::size_t>(p - 1)];
      const int chosen = d.solution.selectedAlternative(p);
      if (k == 0 || chosen < 1 || chosen > t_.tables->candidateAlternatives(k) || !Idle(k, chosen))
        continue;
      any = true;
      // The smallest raise in percent; of equal ones the smallest amount.
      int bestBudget = 0;
      std::size_t bestRaise = 0;
      float bestAmount = 0.0f;
      for (std::size_t step = 0; step < kRaises.size() && bestBudget == 0; ++step) {
        for (int i = 1; i <= t_.budgets; ++i) {
          const ScenarioResult& r = results_[static_cast<std::size_t>(ScenarioOf(i, step))];
          if (!Programme(r) || r.choice[static_cast<std::size_t>(p - 1)] == chosen ||
              r.choice[static_cast<std::size_t>(p - 1)] == 0)
            continue;
          const float amount =
              ScaledLimit(t_.limits[i], 100.0f + static_cast<float>(kRaises[step])) - t_.limits[i];
          if (bestBudget == 0 || amount < bestAmount) bestBudget = i, bestRaise = step, bestAmount = amount;
        }
      }
      const Word name = d.directory.projectName(p);
      ExplainedProject& x = ProjectRecord(p, chosen);
      if (bestBudget == 0) {
        Put(kIdleNotFound, {name, d.directory.alternativeName(p, chosen)}, 1);
        x.broughtIn = BroughtIn::kNotByRaise;
        continue;
      }
      const int r = (bestBudget - 1) / t_.periods + 1, q = (bestBudget - 1) % t_.periods + 1;
      const Text12& rn = d.definition.resourceName(r);
      const ScenarioResult& at = results_[static_cast<std::size_t>(ScenarioOf(bestBudget, bestRaise))];
      x.broughtIn = BroughtIn::kByRaise;
      x.raisedResource = TrimmedName(rn);
      x.raisedPeriod = q;
      x.raisePercent = kRaises[bestRaise];
      x.raiseAmount = bestAmount;
      x.takenAlternative =
          TrimmedWord(d.directory.alternativeName(p, at.choice[static_cast<std::size_t>(p - 1)]));
      x.raiseProved = !heuristic_ && !at.stopped;
      Put(kIdleRow,
          {name, d.directory.alternativeName(p, chosen), rn[0], rn[1], rn[2].view().substr(0, 2),
           d.definition.periodFirstYear(q), d.definition.periodLastYear(q),
           static_cast<std::int32_t>(kRaises[bestRaise]), bestAmount,
           d.directory.alternativeName(p, at.choice[static_cast<std::size_t>(p - 1)])},
          1);
    }
    if (!any) Put(kNoIdle, {}, 1);
  }

  // The record of project p, made on first use in project order.
  ExplainedProject& ProjectRecord(int p, int chosen) {
    std::vector<ExplainedProject>& projects = record_.projects;
    for (ExplainedProject& x : projects)
      if (x.project == p) return x;
    ExplainedProject x;
    x.project = p;
    x.name = TrimmedWord(s_.problem.directory.projectName(p));
    x.chosen = TrimmedWord(s_.problem.directory.alternativeName(p, chosen));
    projects.push_back(x);
    return projects.back();
  }

  Session& s_;
  const ScenarioTables& t_;
  const std::vector<ScenarioResult>& results_;
  const LpRelaxation& lp_;
  const int ch_;
  std::vector<int> candidateOf_;
  bool heuristic_ = false;
  SolutionExplanation record_;
};

}  // namespace

void ExplainSolution(Session& s) {
  ScenarioSettings settings;
  if (!ReadScenarioOptions(s, 2, false, &settings)) return;
  const Solution& sol = s.problem.solution;
  if (sol.lastMethodIndex < 3 || s.optimiser.optimisationFailed != 0) {
    Write(s, kTerminal, kNoSolution);
    return;
  }
  if (!OptimisationProblemComplete(s)) return;
  settings.methodState = sol.lastMethodIndex - 1;

  ScenarioTables t;
  BuildScenarioTables(s, &t);
  std::vector<BudgetLimits> limits(1 + static_cast<std::size_t>(t.budgets) * kRaises.size(), t.limits);
  for (int i = 1; i <= t.budgets; ++i)
    for (std::size_t step = 0; step < kRaises.size(); ++step)
      limits[static_cast<std::size_t>(ScenarioOf(i, step))][i] =
          ScaledLimit(t.limits[i], 100.0f + static_cast<float>(kRaises[step]));

  ScenarioOptions options;
  options.method = MethodFor(settings.methodState, t.tables->candidateCount);
  options.timeLimitSeconds = settings.timeLimitSeconds;
  options.threads = ScenarioThreads(s, settings);
  Env& env = s.channels.env();
  options.stop = &env.signals().stop();
  const std::vector<ScenarioResult> results = SolveScenarios(t, limits, options);
  env.signals().ClearInterrupt();

  LpRelaxation lp;
  auto o = std::make_unique<OptimiserState>(*t.tables);
  if (SetSlack(t, t.limits, o.get()) == LimitCheck::kPasses) lp = SolveLpRelaxation(*o, t.budgets);
  Explanation(s, t, results, lp).Write(options.method == ScenarioMethod::kHeuristic);
}

}  // namespace qor
