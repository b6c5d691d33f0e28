/*
 * Explains the last solution by solving the problem again, first at the limits as they stand and
 * then with one limit raised at a time. ExplainSolution checks that a current solution exists,
 * builds the scenario tables and hands them to an Explanation, whose Solve must run before Write.
 * Solve gathers the scenario results, works out which idle projects a raise brings in and solves
 * the LP relaxation. Write then fills the session's lastExplanation and prints the report in the
 * same pass, so the stored figures and the printed ones come from the same values. An interrupt
 * ends further solving, yet the report is still written from what was finished.
 */
#include "optimise/explain_command.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/channels.h"
#include "base/errors.h"
#include "base/layout.h"
#include "base/output.h"
#include "base/paging.h"
#include "base/session.h"
#include "optimise/optimise_command.h"
#include "optimise/optimiser_state.h"
#include "optimise/scenario_options.h"
#include "optimise/scenario_outcome.h"
#include "optimise/scenario_solver.h"
#include "optimise/scenario_tables.h"
#include "problem/problem_data.h"

namespace qor {
namespace {

const Layout kNoSolution(
    R"t((/,' ','*** THERE IS NO SOLUTION TO EXPLAIN: EXPL FOLLOWS A SUCCESSFUL OPTI ***',/))t");
const Layout kProblemChanged(
    R"t((/,' ','*** THE PROBLEM HAS CHANGED SINCE THE LAST OPTI: EXPL EXPLAINS THE SOLUTION ***',/,' ','*** OF THE PROBLEM AS IT STANDS, SO OPTI FIRST ***',/))t");
const Layout kHeading(
    R"t((/,' ','EXPLANATION OF THE SOLUTION (METHOD ',A4,')',/,' ','EVERY SOLVE BELOW: ',A))t");
const Layout kAgain(
    R"t((/,' ','NETWORK NPV OF THE SOLUTION',F13.2,', ON SOLVING AGAIN',F13.2))t", Overflow::kWiden);
const Layout kNotSolvedAgain(
    R"t((/,' ','NETWORK NPV OF THE SOLUTION',F13.2,', ON SOLVING AGAIN: ',A))t", Overflow::kWiden);
const Layout kLine(R"t((' ',A))t");
const Layout kChangeLine(R"t((' ',1X,A))t");
const Layout kChangeHeading(
    R"t((' ',I4,' PROJECTS CHANGE (THE SOLUTION''S ALTERNATIVE, THEN THE ONE SOLVING AGAIN TAKES):'))t");
const Layout kBudgetHeading(
    R"t((/,' ','BUDGETS: THE NPV GAINED BY RAISING ONE LIMIT BY 1 % (SOLVED AGAIN),',/,' ','BESIDE THE LP MULTIPLIER TIMES THAT RAISE AS THE ESTIMATE',/,/,' ','RESOURCE   PERIOD        LIMIT      USED     SLACK BIND GAIN AT 1% LP ESTIMATE',/,' ','---------- --------- --------- --------- --------- ---- ---------- -----------'))t");
// The gain and the estimate are text fields (A11, A12), not numbers, so that a word or blanks can
// stand in their place; kGainField and kEstimateField produce the numbers at the same widths.
const Layout kBudgetRow(R"t((' ',2A4,A2,1X,I4,'-',I4,3(F10.2),1X,A4,A11,A12))t");
const Layout kGainNote(R"t((' ',3X,A))t");
const Layout kGainField(R"t((F11.2))t", Overflow::kWiden);
const Layout kEstimateField(R"t((F12.2))t", Overflow::kWiden);
const Layout kProjectHeading(
    R"t((/,' ','PROJECTS: THE CHOICE, THE BEST OTHER ALTERNATIVE BY NPV, THE NPV GIVEN UP',/,' ','FOR THE CHOICE, AND WHAT MORE THE OTHER WOULD NEED BEYOND THE SLACK',/,/,' ','PROJECT CHOSEN  RUNNER-UP  NPV GIVEN UP',2(2X,A10),/,' ','------- ------  ---------  ------------',2(2X,A10)))t");
// The three project rows share their first four columns and differ in what follows the NPV given
// up, so a change to those columns must be made in all three.
const Layout kProjectRow(R"t((' ',1X,A4,4X,A4,5X,A4,F17.2,2(F12.2)))t");
const Layout kBestProjectRow(R"t((' ',1X,A4,4X,A4,5X,A4,F17.2,2X,'THE CHOICE HAS THE HIGHEST NPV'))t");
const Layout kHeldProjectRow(R"t((' ',1X,A4,4X,A4,5X,A4,F17.2,2X,'HELD BY A PREDETERMINED CHOICE'))t");
const Layout kIdleHeading(
    R"t((/,' ','PROJECTS LEFT AT DOING NOTHING: THE SMALLEST RAISE OF ONE LIMIT THAT',/,' ','BRINGS EACH IN (RAISES OF 1, 2, 5, 10, 20 AND 50 % OF EACH LIMIT TRIED)',/))t");
const Layout kIdleRow(
    R"t((' ',1X,A4,4X,A4,2X,'RAISE ',2A4,A2,1X,I4,'-',I4,' BY',I3,' % (',F10.2,') FOR ',A4))t");
const Layout kIdleNotFound(
    R"t((' ',1X,A4,4X,A4,2X,'NOT BROUGHT IN BY RAISING ONE LIMIT BY UP TO 50 %'))t");
const Layout kIdleAsLimitsStand(
    R"t((' ',1X,A4,4X,A4,2X,'SOLVING AGAIN AT THE LIMITS AS THEY STAND TAKES ',A4))t");
const Layout kIdleHeld(
    R"t((' ',1X,A4,4X,A4,2X,'HELD THERE BY A PREDETERMINED CHOICE FOR THE OPTI'))t");
const Layout kIdleNotTried(
    R"t((' ',1X,A4,4X,A4,2X,'NOT BROUGHT IN BY THE RAISES SOLVED BEFORE THE STOP'))t");
const Layout kIdleNote(R"t((' ',16X,A))t");
const Layout kNoIdle(R"t((' ','NO PROJECT IS LEFT AT DOING NOTHING.'))t");
const Layout kInterrupted(
    R"t((/,' ','EXPL WAS STOPPED BY CTRL-C: IT SHOWS WHAT IT HAD, AND THE SOLVES IT HAD NOT',/,' ','FINISHED ARE MARKED STOPPED'))t");
const Layout kEnd(R"t((' '))t");

// Must stay in ascending order: the raises are solved step by step and a project takes the first
// step that brings it in. The first entry is solved together with the unraised limits and feeds
// the budget table. The texts of kIdleHeading, kIdleNotFound and kBudgetHeading repeat these
// figures.
constexpr std::array<int, 6> kRaises = {1, 2, 5, 10, 20, 50};  // percent

// A programme that fits every budget: what OPTI reports with a choice for
// every candidate.
bool Programme(const ScenarioResult& r) { return r.Solved() && r.fits; }

std::string Field(const Layout& layout, float value) { return layout.Write({value}).lines.at(0); }

// Names come padded with blanks; an all-blank name becomes an empty string.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Takes two whole words and two characters of the third, the same cut as the 2A4,A2 fields of the
// rows.
std::string NameOf(const Text12& name) {
  return std::string(name[0].view()) + std::string(name[1].view()) +
         std::string(name[2].view().substr(0, 2));
}

// Keeps made beside the outcome, because a solve that was not made has to be told apart before its
// end is looked at, as EndText does.
ExplainedSolve Explained(const ScenarioResult& r, ScenarioMethod method) {
  const ScenarioOutcome out = OutcomeOf(r, method);
  ExplainedSolve e;
  e.made = r.made;
  e.end = out.end;
  e.solved = out.solved;
  e.networkNpv = out.networkNpv;
  e.haveBound = out.haveBound;
  e.bound = out.bound;
  e.gapPercent = out.gapPercent;
  return e;
}

// How a solve ended, in words, for the notes: "STOPPED (TIME LIMIT), GAP
// 0.12%", "HEURISTIC", "NOT SOLVED, STOPPED BY CTRL-C".
std::string EndText(const ExplainedSolve& e) {
  // Tested before the switch, since the end of a solve that was not made says nothing about the
  // problem.
  if (!e.made) return "NOT SOLVED, STOPPED BY CTRL-C";
  switch (e.end) {
    case SolveEnd::kProved: return "PROVED";
    case SolveEnd::kProvedNoneFits: return "PROVED: NO PROGRAMME FITS";
    case SolveEnd::kNoProgramme: return "NO PROGRAMME";
    case SolveEnd::kHeuristic: return "HEURISTIC";
    case SolveEnd::kStoppedByTime:
    case SolveEnd::kStoppedByInterrupt: {
      // The gap needs both a programme and a bound, so a stop without a programme reads "STOPPED
      // (...), NONE FOUND" and one without a bound gives just the cause.
      std::string text = std::string("STOPPED (") + StopCause(e.end) + ")";
      if (!e.solved) text += ", NONE FOUND";
      if (e.solved && e.haveBound) text += ", GAP " + Percent(e.gapPercent);
      return text;
    }
  }
  return "";
}

// The gain of a raise against the solve at the limits as they stand:
// measured when both were proved; otherwise what their bounds allow. The
// best at the raised limits is never below the best at the lower ones, so
// the gain is never below 0.
void Gain(const ExplainedSolve& base, const ExplainedSolve& raised, ExplainedBudget* b) {
  // With both optima proved the difference is the gain itself: 100 at the present limits and 103.5
  // at the raised ones give 3.5 as both ends of the range.
  if (base.end == SolveEnd::kProved && raised.end == SolveEnd::kProved) {
    b->gainMeasured = true;
    b->gainLow = b->gainHigh = std::max(0.0f, raised.networkNpv - base.networkNpv);
    b->haveGainHigh = true;
    return;
  }
  // The best at the present limits is at most base.bound, and the best at the raised ones is at
  // least what was found there. With 100 found and a bound of 104 before, and 106 found after, the
  // gain is at least 106 - 104 = 2. Without both figures the low end stays 0.
  b->gainLow = 0.0f;
  if (raised.solved && base.haveBound) b->gainLow = std::max(0.0f, raised.networkNpv - base.bound);
  // The opposite pairing gives the high end: a raised bound of 110 against 100 found before allows
  // a gain of at most 10. The maximum with gainLow keeps the range in order.
  b->haveGainHigh = raised.haveBound && base.solved;
  if (b->haveGainHigh) b->gainHigh = std::max(b->gainLow, raised.bound - base.networkNpv);
}

// Carries the results of the solves from Solve to Write. It refers to the session and the tables
// without owning them, so both must outlive it.
class Explanation {
 public:
  Explanation(Session& s, const ScenarioTables& t, ScenarioMethod method, const ScenarioOptions& options)
      : s_(s), t_(t), method_(method), options_(options), ch_(s.reportChannel) {
    // Inverts candidateProject, giving the candidate row of each project. A project that is no
    // candidate keeps 0, which RowsOf and FindIdle take as the sign to look among the held rows.
    candidateOf_.assign(static_cast<std::size_t>(t.projects), 0);
    for (int k = 1; k <= t.tables->candidateCount; ++k)
      candidateOf_[static_cast<std::size_t>(t.tables->candidateProject(k) - 1)] = k;
  }

  // Solves at the limits as they stand and with each limit 1 % higher,
  // then the larger raises while a project left at doing nothing is not
  // yet brought in; a stop ends the solving there.
  void Solve() {
    // Entry 0 keeps the present limits and entry i raises budget i alone, so four budgets make
    // five scenarios. Each starts as a full copy, which keeps the raises from adding up.
    std::vector<BudgetLimits> limits(1 + static_cast<std::size_t>(t_.budgets), t_.limits);
    for (int i = 1; i <= t_.budgets; ++i)
      limits[static_cast<std::size_t>(i)][i] = ScaledLimit(t_.limits[i], 100.0f + kRaises[0]);
    std::vector<ScenarioResult> first = Run(limits);
    // The first result is the base; the remaining ones shift down by one, so that the raise of
    // budget i lies at raised_[0][i - 1], as in the later steps.
    base_ = std::move(first[0]);
    raised_.assign(kRaises.size(), {});
    raised_[0].assign(std::make_move_iterator(first.begin() + 1), std::make_move_iterator(first.end()));
    // Needs base_ and raised_[0] in place, because it also settles the projects that those solves
    // bring in.
    FindIdle();
    // Larger raises serve just the idle projects, so the loop ends as soon as none is waiting. A
    // step that is not reached leaves its entry in raised_ empty, and nothing may index into it.
    for (std::size_t step = 1; step < kRaises.size() && !interrupted_ && Waiting(); ++step) {
      std::vector<BudgetLimits> more(static_cast<std::size_t>(t_.budgets), t_.limits);
      for (int i = 1; i <= t_.budgets; ++i)
        more[static_cast<std::size_t>(i - 1)][i] =
            ScaledLimit(t_.limits[i], 100.0f + static_cast<float>(kRaises[step]));
      raised_[step] = Run(more);
      // Runs even when the step was interrupted, so that raises solved before the stop still
      // count.
      BringIn(step);
    }
    // Works on a copy because SetSlack writes into the state it is given, and the shared tables
    // are read again when the report is written. The relaxation is solved only when the limits
    // pass that check.
    auto o = std::make_unique<OptimiserState>(*t_.tables);
    if (SetSlack(t_, t_.limits, o.get()) == LimitCheck::kPasses) lp_ = SolveLpRelaxation(*o, t_.budgets);
  }

  // The order of the sections matters: Explained sets e.again before Again and Budgets read it,
  // and Projects fills the list that Idle later completes.
  void Write() {
    const Solution& sol = s_.problem.solution;
    SolutionExplanation& e = s_.lastExplanation;
    // Starts from an empty explanation, so nothing from an earlier EXPL survives in a field that
    // this run leaves unset.
    e = SolutionExplanation();
    e.solutionMethod = std::string(sol.MethodWord().trimmed());
    e.method = method_ == ScenarioMethod::kHeuristic ? "VELK" : "TOTE";
    e.timeLimitSeconds = method_ == ScenarioMethod::kHeuristic ? 0.0 : options_.timeLimitSeconds;
    e.interrupted = interrupted_;
    // Adds up the NPVs of the stored solution; a project with alternative 0 has nothing selected
    // and is passed over.
    for (int p = 1; p <= t_.projects; ++p)
      if (sol.selectedAlternative(p) != 0) e.solutionNpv = e.solutionNpv + sol.selectedNpv(p);
    e.again = Explained(base_, method_);

    // Starts the page count afresh for this report; Put adds to it from here on.
    s_.lineCount = 0;
    std::string how = method_ == ScenarioMethod::kHeuristic
                          ? "THE HEURISTIC (VELK), WHICH PROVES NOTHING"
                          : "THE EXACT METHOD (TOTE), AT MOST " + Seconds(e.timeLimitSeconds) +
                                " SECONDS EACH";
    Put(kHeading, {sol.MethodWord(), how}, 3);
    if (e.again.solved) {
      Put(kAgain, {e.solutionNpv, e.again.networkNpv}, 2);
    } else {
      // A stopped solve without a programme says how it stopped; any other unsolved end reads NO
      // SOLUTION.
      Put(kNotSolvedAgain, {e.solutionNpv, e.again.stopped() ? EndText(e.again) : "NO SOLUTION"}, 2);
    }
    Again(&e);
    Budgets(&e);
    Projects(&e);
    Idle(&e);
    if (interrupted_) Put(kInterrupted, {}, 3);
    Put(kEnd, {}, 1);
  }

 private:
  std::vector<ScenarioResult> Run(const std::vector<BudgetLimits>& limits) {
    std::vector<ScenarioResult> results = SolveScenarios(t_, limits, options_);
    Env& env = s_.channels.env();
    // Has to be read before ClearInterrupt below, which would remove the evidence. The flag is set
    // here and not reset by later calls, so one stop holds for the rest of the explanation.
    if (env.signals().InterruptPending() || env.signals().TerminationPending() != 0)
      interrupted_ = true;
    // An interrupt has done its work once the searches stopped on it; a
    // signal that ends the run stays for the command loop. Either way no
    // further solves are made.
    env.signals().ClearInterrupt();
    return results;
  }

  // The caller passes the number of lines the layout prints, and paging relies on it. Each slash
  // starts a new line: kBudgetHeading has five slashes and therefore counts 6. Change the count
  // together with the layout.
  void Put(const Layout& layout, std::initializer_list<Item> items, int lines) {
    qor::Write(s_, ch_, layout, items);
    CountLines(s_, lines);
  }

  // What the stored solution leaves of the limit, not what solving again leaves.
  float Slack(int r, int k) const {
    const ProblemDefinition& d = s_.problem.definition;
    return d.resourceLimit(r, k) - s_.problem.solution.periodUse(r, k);
  }

  // The solve at the limits as they stand against the solution.
  void Again(SolutionExplanation* e) {
    const ExplainedSolve& a = e->again;
    switch (a.end) {
      case SolveEnd::kProved:
        Put(kLine, {"SOLVING AGAIN IS PROVED: NO PROGRAMME WITHIN THE LIMITS HAS A HIGHER NPV"}, 1);
        break;
      case SolveEnd::kHeuristic:
        if (a.haveBound)
          Put(kLine, {"NO PROGRAMME WITHIN THE LIMITS HAS AN NPV ABOVE " + Figure(a.bound) + " (LP BOUND)"}, 1);
        break;
      case SolveEnd::kStoppedByTime:
      case SolveEnd::kStoppedByInterrupt:
        // Nothing is added for a solve that was not made; the line above has already said so.
        if (!a.made) break;
        Put(kLine,
            {std::string("SOLVING AGAIN STOPPED (") + StopCause(a.end) + ")" +
             (a.haveBound ? ": NO PROGRAMME WITHIN THE LIMITS HAS AN NPV ABOVE " + Figure(a.bound) : "")},
            1);
        break;
      default:
        break;
    }
    // Without a programme there is no choice to compare, so base_.choice must not be read past
    // this point. The changes and moreNpv then keep their initial values.
    if (!a.solved) return;
    const Solution& sol = s_.problem.solution;
    const ProjectDirectory& dir = s_.problem.directory;
    for (int p = 1; p <= t_.projects; ++p) {
      // Projects count from 1 and choice from 0, hence p - 1.
      const std::int32_t from = sol.selectedAlternative(p), to = base_.choice[static_cast<std::size_t>(p - 1)];
      if (from == to) continue;
      ProjectChange c;
      c.project = p;
      c.name = Trimmed(std::string(dir.projectName(p).view()));
      // Alternative 0 means no selection; its name is stored empty and printed as NONE below.
      c.from = from > 0 ? Trimmed(std::string(dir.alternativeName(p, from).view())) : "";
      c.to = to > 0 ? Trimmed(std::string(dir.alternativeName(p, to).view())) : "";
      e->changes.push_back(c);
    }
    e->moreNpv = a.networkNpv - e->solutionNpv;
    const bool heuristicSolution = e->solutionMethod == "VELK";
    // The same programme came out again. That is worth a line only if the solution was the
    // heuristic's and the exact method has now been run on it.
    if (e->changes.empty()) {
      if (heuristicSolution && method_ != ScenarioMethod::kHeuristic)
        Put(kLine,
            {a.proved() ? "THE SOLUTION CAME FROM THE HEURISTIC: THE EXACT SEARCH PROVES IT THE BEST"
                        : "THE SOLUTION CAME FROM THE HEURISTIC: THE EXACT SEARCH, STOPPED, FOUND NO BETTER"},
            1);
      return;
    }
    std::string what;
    if (e->moreNpv > 0.0f) {
      what = heuristicSolution && method_ != ScenarioMethod::kHeuristic
                 ? "THE SOLUTION CAME FROM THE HEURISTIC: THE EXACT SEARCH FINDS " + Figure(e->moreNpv) + " MORE"
                 : "SOLVING AGAIN FINDS " + Figure(e->moreNpv) + " MORE THAN THE SOLUTION";
    } else if (e->moreNpv < 0.0f) {
      what = "SOLVING AGAIN FINDS " + Figure(-e->moreNpv) + " LESS THAN THE SOLUTION";
    } else {
      what = "SOLVING AGAIN GIVES ANOTHER PROGRAMME OF THE SAME NPV";
    }
    Put(kLine, {what}, 1);
    Put(kChangeHeading, {static_cast<std::int32_t>(e->changes.size())}, 1);
    std::string line;
    int onLine = 0;
    for (const ProjectChange& c : e->changes) {
      // An item of four-character names takes 17 characters (4 + 1 + 4 + 4 + 4), so four of them
      // with three gaps of three fill 77 columns. A longer name would be cut at the buffer's end
      // by snprintf.
      char item[40];
      std::snprintf(item, sizeof item, "%-4s %-4s TO %-4s", c.name.c_str(),
                    c.from.empty() ? "NONE" : c.from.c_str(), c.to.empty() ? "NONE" : c.to.c_str());
      line += (onLine == 0 ? "" : "   ") + std::string(item);
      if (++onLine == 4) {
        Put(kChangeLine, {line}, 1);
        line.clear();
        onLine = 0;
      }
    }
    // Prints an unfinished last line: six changes give one line of four and one of two.
    if (onLine > 0) Put(kChangeLine, {line}, 1);
    // Reached only when the programmes differ, since the gains are taken against base_ and not
    // against the stored solution.
    Put(kLine, {"THE MARGINAL VALUES BELOW ARE MEASURED FROM THE PROGRAMME OF SOLVING AGAIN"}, 1);
  }

  void Budgets(SolutionExplanation* e) {
    const ProblemDefinition& d = s_.problem.definition;
    Put(kBudgetHeading, {}, 6);
    for (int r = 1; r <= t_.resources; ++r) {
      const Text12& name = d.resourceName(r);
      for (int k = 1; k <= t_.periods; ++k) {
        // Budgets are numbered resource by resource: with three periods, resource 2 in period 1 is
        // budget 4. The limits, the raised results and the LP multipliers share this numbering;
        // Idle turns it back.
        const int i = (r - 1) * t_.periods + k;
        ExplainedBudget b;
        b.resource = Trimmed(NameOf(name));
        b.resourceIndex = r;
        b.period = k;
        b.firstYear = d.periodFirstYear(k);
        b.lastYear = d.periodLastYear(k);
        b.limit = d.resourceLimit(r, k);
        b.used = s_.problem.solution.periodUse(r, k);
        b.slack = b.limit - b.used;
        // A limit binds when at most 1 % of it is left: with a limit of 500, a slack of 4 binds
        // and a slack of 6 does not.
        b.binding = b.slack <= 0.01f * b.limit;
        b.raised = Explained(raised_[0][static_cast<std::size_t>(i - 1)], method_);
        Gain(e->again, b.raised, &b);
        // Blanks of the full column width stand for "nothing to show"; the test before the gain
        // note compares against this same string of 11.
        std::string gain(11, ' '), estimate(12, ' ');
        if (b.gainMeasured) {
          gain = Field(kGainField, b.gainLow);
        } else if (e->again.solved || e->again.stopped()) {
          // Both words are padded to 11 characters to line up with the numbers. A stop of either
          // solve takes precedence over UNPROVED.
          gain = e->again.stopped() || b.raised.stopped() ? "    STOPPED" : "   UNPROVED";
        }
        if (lp_.ok) {
          // Uses ScaledLimit, as Solve does, so the estimate is for a raise made in the same way.
          // The 101 must follow the first entry of kRaises.
          const float raise = ScaledLimit(b.limit, 101.0f) - b.limit;
          b.haveEstimate = true;
          b.lpEstimate = static_cast<float>(lp_.multiplier[static_cast<std::size_t>(i - 1)] * raise);
          estimate = Field(kEstimateField, b.lpEstimate);
        }
        Put(kBudgetRow,
            {name[0], name[1], name[2].view().substr(0, 2), b.firstYear, b.lastYear, b.limit, b.used,
             b.slack, b.binding ? "YES" : "NO", gain, estimate},
            1);
        // A word in the gain column stands for a range, which the note spells out along with how
        // the raised solve ended.
        if (!b.gainMeasured && gain != std::string(11, ' ')) {
          std::string note = b.haveGainHigh ? "GAIN BETWEEN " + Figure(b.gainLow) + " AND " +
                                                  Figure(b.gainHigh)
                                            : "GAIN AT LEAST " + Figure(b.gainLow);
          note += " (1 % MORE: " + EndText(b.raised) + ")";
          Put(kGainNote, {note}, 1);
        }
        e->budgets.push_back(b);
      }
    }
  }

  // Finds the figures of project p: in the solver's tables if it is a candidate, otherwise among
  // the held rows. A row of 0 means it has none, and callers must test for that before reading.
  const OptimiserState& RowsOf(int p, int* row) const {
    const int k = candidateOf_[static_cast<std::size_t>(p - 1)];
    if (k > 0) {
      *row = k;
      return *t_.tables;
    }
    *row = t_.heldRow[static_cast<std::size_t>(p - 1)];
    return *t_.held;
  }

  // The best alternative in row k of o other than chosen (the first of
  // equal NPVs); 0 when it has no other.
  static int RunnerUp(const OptimiserState& o, int k, int chosen) {
    // The strict comparison keeps the lower-numbered alternative when two have equal NPVs.
    int best = 0;
    for (int a = 1; a <= o.candidateAlternatives(k); ++a)
      if (a != chosen && (best == 0 || o.Candidate(k, a, 0) > o.Candidate(k, best, 0))) best = a;
    return best;
  }

  void Projects(SolutionExplanation* e) {
    const ProblemData& d = s_.problem;
    const std::string first = NameOf(d.definition.resourceName(1));
    // With one resource the second column and its dashes are blank, as the heading layout expects
    // both.
    const std::string second =
        t_.resources >= 2 ? NameOf(d.definition.resourceName(2)) : std::string(10, ' ');
    const std::string dashes(10, '-');
    Put(kProjectHeading, {first, second, dashes, t_.resources >= 2 ? dashes : std::string(10, ' ')},
        6);
    for (int p = 1; p <= t_.projects; ++p) {
      int k = 0;
      const OptimiserState& o = RowsOf(p, &k);
      const int chosen = d.solution.selectedAlternative(p);
      // Leaves out projects without a row, without a selection or with a selection outside the
      // row, as their figures cannot be read.
      if (k == 0 || chosen < 1 || chosen > o.candidateAlternatives(k)) continue;
      const int other = RunnerUp(o, k, chosen);
      if (other == 0) continue;
      const Word name = d.directory.projectName(p);
      ExplainedProject x;
      x.project = p;
      x.name = Trimmed(std::string(name.view()));
      x.chosen = Trimmed(std::string(d.directory.alternativeName(p, chosen).view()));
      x.runnerUp = Trimmed(std::string(d.directory.alternativeName(p, other).view()));
      x.held = candidateOf_[static_cast<std::size_t>(p - 1)] == 0;
      // Stored with its sign: a chosen NPV of 40 against 55 gives 15, and a negative value means
      // that the choice is the better one. The printed rows show 0 in that case.
      x.givenUp = o.Candidate(k, other, 0) - o.Candidate(k, chosen, 0);
      // What the other alternative needs beyond the slack the solution
      // leaves, each budget on its own, summed over the periods.
      x.need.assign(static_cast<std::size_t>(t_.resources), 0.0f);
      for (int r = 1; r <= t_.resources; ++r)
        for (int q = 1; q <= t_.periods; ++q) {
          const int i = (r - 1) * t_.periods + q;
          // Compares the change in use with the slack: going from 10 to 30 with 12 left needs 8
          // more. Periods with room to spare add nothing and so do not offset a shortage in
          // another period.
          const float more = (o.Candidate(k, other, i) - o.Candidate(k, chosen, i)) - Slack(r, q);
          float& need = x.need[static_cast<std::size_t>(r - 1)];
          if (more > 0.0f) need = need + more;
        }
      const Word chosenName = d.directory.alternativeName(p, chosen);
      const Word otherName = d.directory.alternativeName(p, other);
      // Held comes first, because for a predetermined choice neither the NPV nor the budgets
      // decided it.
      if (x.held) {
        Put(kHeldProjectRow, {name, chosenName, otherName, x.givenUp > 0.0f ? x.givenUp : 0.0f}, 1);
      } else if (!(x.givenUp > 0.0f)) {
        Put(kBestProjectRow, {name, chosenName, otherName, 0.0f}, 1);
      } else if (t_.resources >= 2) {
        // The table has room for two resources; need keeps the figure for each of them in the
        // stored explanation.
        Put(kProjectRow, {name, chosenName, otherName, x.givenUp, x.need[0], x.need[1]}, 1);
      } else {
        Put(kProjectRow, {name, chosenName, otherName, x.givenUp, x.need[0]}, 1);
      }
      x.broughtIn = broughtIn_[static_cast<std::size_t>(p - 1)].how;
      e->projects.push_back(std::move(x));
    }
  }

  // Chosen is doing nothing when no other alternative in row k of o needs
  // less of any budget, and some other has a higher NPV.
  bool IdleIn(const OptimiserState& o, int k, int chosen) const {
    // One alternative that uses less of a single budget is enough to rule out idleness. Without a
    // higher NPV elsewhere the result is also false, since there would be nothing to bring in.
    bool better = false;
    for (int a = 1; a <= o.candidateAlternatives(k); ++a) {
      if (a == chosen) continue;
      for (int i = 1; i <= t_.budgets; ++i)
        if (o.Candidate(k, a, i) < o.Candidate(k, chosen, i)) return false;
      if (o.Candidate(k, a, 0) > o.Candidate(k, chosen, 0)) better = true;
    }
    return better;
  }

  // Which projects are left at doing nothing, and those that solving again
  // at the limits as they stand or with 1 % more already brings in.
  void FindIdle() {
    const Solution& sol = s_.problem.solution;
    broughtIn_.assign(static_cast<std::size_t>(t_.projects), {});
    for (int p = 1; p <= t_.projects; ++p) {
      int k = 0;
      const OptimiserState& o = RowsOf(p, &k);
      const int chosen = sol.selectedAlternative(p);
      if (k == 0 || chosen < 1 || chosen > o.candidateAlternatives(k) || !IdleIn(o, k, chosen)) continue;
      Idler& w = broughtIn_[static_cast<std::size_t>(p - 1)];
      // A predetermined choice is settled here, so that it does not wait for raises that cannot
      // move it.
      if (candidateOf_[static_cast<std::size_t>(p - 1)] == 0) {
        w.how = BroughtIn::kHeld;
        continue;
      }
      // The choice is read only from a solved programme that fits; otherwise 0 stands for "not
      // known" and the project goes on to the raises.
      const std::int32_t taken = Programme(base_) ? base_.choice[static_cast<std::size_t>(p - 1)] : 0;
      if (taken != 0 && taken != chosen) {
        w.how = BroughtIn::kAsLimitsStand;
        w.taken = taken;
        w.proved = base_.proved;
        continue;
      }
      // This is the waiting state: BringIn and Waiting look for it, and a project still in it at
      // the end was cut off by the stop.
      w.how = BroughtIn::kNotTried;
    }
    BringIn(0);
  }

  // The projects still waiting that step's raises bring in: the smallest
  // raise in percent; of equal ones the smallest amount.
  void BringIn(std::size_t step) {
    const Solution& sol = s_.problem.solution;
    for (int p = 1; p <= t_.projects; ++p) {
      Idler& w = broughtIn_[static_cast<std::size_t>(p - 1)];
      if (w.how != BroughtIn::kNotTried) continue;
      const int chosen = sol.selectedAlternative(p);
      for (int i = 1; i <= t_.budgets; ++i) {
        const ScenarioResult& r = raised_[step][static_cast<std::size_t>(i - 1)];
        // A raise without a fitting programme, or one that leaves the choice as it was, does not
        // bring the project in.
        const std::int32_t taken = Programme(r) ? r.choice[static_cast<std::size_t>(p - 1)] : 0;
        if (taken == 0 || taken == chosen) continue;
        const float amount =
            ScaledLimit(t_.limits[i], 100.0f + static_cast<float>(kRaises[step])) - t_.limits[i];
        // Within a step the percentage is equal, so the smaller amount wins: 5 % of 200 is 10 and
        // beats 5 % of 1000, which is 50. On equal amounts the lower-numbered budget stays.
        if (w.budget == 0 || amount < w.amount) {
          w.budget = i;
          w.amount = amount;
          w.taken = taken;
          w.proved = r.proved;
          w.stopped = r.stopped;
          w.interrupted = r.interrupted;
        }
      }
      if (w.budget != 0) {
        w.how = BroughtIn::kByRaise;
        w.step = step;
      } else if (step + 1 == kRaises.size() && !interrupted_) {
        w.how = BroughtIn::kNotByRaise;
      }
    }
  }

  bool Waiting() const {
    for (const Idler& w : broughtIn_)
      if (w.how == BroughtIn::kNotTried) return true;
    return false;
  }

  void Idle(SolutionExplanation* e) {
    const ProblemData& d = s_.problem;
    Put(kIdleHeading, {}, 4);
    bool any = false;
    // Both this loop and e->projects run in ascending project order, so one cursor moving forward
    // finds each entry without searching again from the start.
    std::size_t next = 0;
    for (int p = 1; p <= t_.projects; ++p) {
      const Idler& w = broughtIn_[static_cast<std::size_t>(p - 1)];
      if (w.how == BroughtIn::kNotIdle) continue;
      any = true;
      const int chosen = d.solution.selectedAlternative(p);
      const Word name = d.directory.projectName(p);
      const Word chosenName = d.directory.alternativeName(p, chosen);
      ExplainedProject* x = nullptr;
      while (next < e->projects.size() && e->projects[next].project < p) ++next;
      if (next < e->projects.size() && e->projects[next].project == p) x = &e->projects[next];
      if (x != nullptr && w.taken > 0)
        x->takenAlternative = Trimmed(std::string(d.directory.alternativeName(p, w.taken).view()));
      switch (w.how) {
        case BroughtIn::kHeld:
          Put(kIdleHeld, {name, chosenName}, 1);
          break;
        case BroughtIn::kAsLimitsStand:
          Put(kIdleAsLimitsStand, {name, chosenName, d.directory.alternativeName(p, w.taken)}, 1);
          // For this case raiseProved tells whether the solve at the unraised limits was proved;
          // no raise is involved.
          if (x != nullptr) x->raiseProved = w.proved;
          break;
        case BroughtIn::kNotByRaise:
          Put(kIdleNotFound, {name, chosenName}, 1);
          break;
        case BroughtIn::kNotTried:
          Put(kIdleNotTried, {name, chosenName}, 1);
          break;
        case BroughtIn::kByRaise: {
          // Reverses the numbering of Budgets: with three periods, budget 5 gives resource 4 / 3 +
          // 1 = 2 and period 4 % 3 + 1 = 2.
          const int r = (w.budget - 1) / t_.periods + 1, q = (w.budget - 1) % t_.periods + 1;
          const Text12& rn = d.definition.resourceName(r);
          Put(kIdleRow,
              {name, chosenName, rn[0], rn[1], rn[2].view().substr(0, 2), d.definition.periodFirstYear(q),
               d.definition.periodLastYear(q), static_cast<std::int32_t>(kRaises[w.step]), w.amount,
               d.directory.alternativeName(p, w.taken)},
              1);
          if (w.stopped)
            Put(kIdleNote,
                {std::string("(THAT SOLVE STOPPED (") + StopCause(w.interrupted ? SolveEnd::kStoppedByInterrupt
                                                                           : SolveEnd::kStoppedByTime) +
                 "): NOT PROVED)"},
                1);
          if (x != nullptr) {
            x->raisedResource = Trimmed(NameOf(rn));
            x->raisedPeriod = q;
            x->raisePercent = kRaises[w.step];
            x->raiseAmount = w.amount;
            x->raiseProved = w.proved;
          }
          break;
        }
        case BroughtIn::kNotIdle:
          break;
      }
    }
    if (!any) Put(kNoIdle, {}, 1);
  }

  // A project left at doing nothing, and what brings it in.
  struct Idler {
    BroughtIn how = BroughtIn::kNotIdle;
    int budget = 0;  // kByRaise: the budget raised, by kRaises[step]
    // An index into kRaises, not a percentage.
    std::size_t step = 0;
    // The raise in the limit's own units.
    float amount = 0.0f;
    std::int32_t taken = 0;  // the alternative then taken
    // Copied from the solve that brought the project in; interrupted tells which cause of a stop
    // to print.
    bool proved = false, stopped = false, interrupted = false;
  };

  Session& s_;
  const ScenarioTables& t_;
  const ScenarioMethod method_;
  ScenarioOptions options_;
  const int ch_;
  // By project - 1: its row in the solver's tables, or 0.
  std::vector<int> candidateOf_;
  ScenarioResult base_;
  std::vector<std::vector<ScenarioResult>> raised_;  // [step][budget - 1]
  // By project - 1; filled by FindIdle and read by Projects and Idle.
  std::vector<Idler> broughtIn_;
  LpRelaxation lp_;
  bool interrupted_ = false;
};

}  // namespace

void ExplainSolution(Session& s) {
  ScenarioSettings settings;
  if (!ReadScenarioOptions(s, 2, &settings)) return;
  const Solution& sol = s.problem.solution;
  // There must be a successful OPTI to explain, because the report reads the stored choices and
  // uses throughout.
  if (sol.lastMethodIndex < 3 || s.optimiser.optimisationFailed != 0) {
    Write(s, kTerminal, kNoSolution);
    return;
  }
  // The tables are built from the problem as it is now, so a solution of an earlier generation
  // would be compared with figures it was not made for.
  if (s.solutionGeneration != s.problemGeneration) {
    Write(s, kTerminal, kProblemChanged);
    return;
  }
  if (!ResolveScenarioMethod(s, &settings)) return;

  ScenarioTables t;
  BuildScenarioTables(s, &t);
  ScenarioOptions options;
  // Comes after the tables are built, since the choice of method depends on them.
  const ScenarioMethod method = MethodFor(settings.methodState, *t.tables);
  options.method = method;
  options.timeLimitSeconds = settings.timeLimitSeconds;
  options.threads = ScenarioThreads(s, settings);
  // Asks for the LP bound as well, which is what lets a heuristic solve state a ceiling on the NPV
  // and lets Gain give a range when nothing is proved.
  options.lpBound = true;
  // The solves watch the session's own stop flag, so that Ctrl-C reaches them while they run.
  options.stop = &s.channels.env().signals().stop();
  options.clock = &s.channels.env().Clock();
  Explanation explanation(s, t, method, options);
  explanation.Solve();
  explanation.Write();
}

}  // namespace qor
