/*
 * Turns the stored solution into plain rows that a report can print without further lookups.
 * Projects, resources and periods are walked from 1 up to clamped counts, and each row takes its
 * names and amounts from the problem and adds the derived ones. Totals works on the finished
 * project rows alone, so its sums cover exactly the rows it is given.
 */
#include "report/programme_figures.h"

#include <algorithm>

#include "base/session.h"
#include "problem/problem_data.h"
#include "report/report_common.h"

namespace qor {

std::vector<ProgrammeLine> ProgrammeLines(const Session& s) {
  const ProblemData& d = s.problem;
  const std::vector<std::int32_t>& fixed = s.run.optimisation.fixedProjects;
  const ProjectDirectory& dir = d.directory;
  const Solution& sol = d.solution;
  std::vector<ProgrammeLine> lines;
  for (int p = 1; p <= ShownProjects(d); ++p) {
    const int a = SelectedAlternative(d, p);
    if (a == 0) continue;
    ProgrammeLine line;
    line.project = p;
    line.name = dir.projectName(p);
    line.alternative = a;
    line.alternativeName = dir.alternativeName(p, a);
    line.npv = sol.selectedNpv(p);
    line.pvCapital = sol.selectedPvCapital(p);
    line.pvRecurrent = sol.selectedPvRecurrent(p);
    line.roadLength = dir.roadLength(p);
    if (line.HasRoadLength()) line.npvPerKm = line.npv / line.roadLength;
    // Recurrent cost alone does not count as works: an alternative with NPV 0, capital 0 and
    // recurrent 5 gives false.
    line.works = !(line.npv == 0.0f && line.pvCapital == 0.0f);
    // The binary search needs fixedProjects in ascending order; out of order, a fixed project
    // could be missed.
    line.fixed = std::binary_search(fixed.begin(), fixed.end(), p);
    lines.push_back(line);
  }
  return lines;
}

ProgrammeTotals Totals(const std::vector<ProgrammeLine>& lines) {
  ProgrammeTotals t;
  for (const ProgrammeLine& line : lines) {
    t.npv += line.npv;
    t.pvCapital += line.pvCapital;
    t.pvRecurrent += line.pvRecurrent;
    if (line.HasRoadLength()) t.roadLength += line.roadLength, ++t.withRoadLength;
    if (line.works) ++t.withWorks;
  }
  return t;
}

std::vector<BudgetLine> BudgetLines(const ProblemData& d) {
  const ProblemDefinition& def = d.definition;
  std::vector<BudgetLine> lines;
  for (int r = 1; r <= ShownResources(d); ++r) {
    const std::string name = ResourceName(d, r);
    for (int k = 1; k <= ShownPeriods(d); ++k) {
      BudgetLine line;
      line.resource = r;
      line.period = k;
      line.resourceName = name;
      line.firstYear = def.periodFirstYear(k);
      line.lastYear = def.periodLastYear(k);
      line.limit = def.resourceLimit(r, k);
      line.used = d.solution.periodUse(r, k);
      line.usedPerYear = UsePerYear(d, line.used, k);
      // Slack goes negative when use exceeds the limit: limit 100 and use 120 give -20.
      line.slack = line.limit - line.used;
      lines.push_back(line);
    }
  }
  return lines;
}

std::string ResourceName(const ProblemData& d, int r) {
  const Text12& name = d.definition.resourceName(r);
  // Blanks between the words stay; only those at the end go, so an all-blank name comes back
  // empty.
  std::string text;
  text += name[0].view();
  text += name[1].view();
  text += name[2].view().substr(0, 2);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace qor
