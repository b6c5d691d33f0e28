/*
 * Writes the chosen programme as one self-contained HTML page with its style and charts inline.
 * WriteHtmlReport settles the file and calls WritePage, which first gathers everything the page
 * shows in a PageFacts and then writes the sections from top to bottom. The section writers change
 * no data: they read the facts and the session and send finished lines through Page. Text from the
 * data must be escaped exactly once, which the Name helpers do for names. Whether there is a
 * programme, an explanation or a sweep decides which sections and columns appear.
 */
#include "report/html_report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/layout.h"
#include "base/output.h"
#include "base/session.h"
#include "base/version.h"
#include "problem/problem_data.h"
#include "report/budget_chart.h"
#include "report/planning_records.h"
#include "report/portable_text.h"
#include "report/programme_export.h"
#include "report/programme_figures.h"
#include "report/report_common.h"
#include "report/run_facts.h"
#include "report/run_status.h"
#include "report/sweep_chart.h"

namespace qor {

namespace {

// The style of the page: the A4 print area is 186 mm wide; on screen the
// page keeps that width. Tables are laid out to the page width and break
// long figures rather than run past it. In print the problem, the method
// and the budget charts make the first page; the binding budgets and
// EXPL's findings start the next, the sweep the one after; the programme
// starts a page of its own, its header row is repeated on every page it
// runs over, and its total, a row of the body, comes once at its end.
constexpr std::string_view kStyle[] = {
    "@page { size: A4 portrait; margin: 14mm 12mm; }",
    "* { box-sizing: border-box; }",
    "html { -webkit-print-color-adjust: exact; print-color-adjust: exact; }",
    "body { margin: 0 auto; padding: 6mm 4mm; max-width: 194mm; color: #1b1f24;",
    "  font: 10pt/1.35 \"DejaVu Sans\", \"Liberation Sans\", Arial, sans-serif; }",
    "@media print { body { padding: 0; max-width: none; }",
    "  #binding, #budget-sweep, #programme { break-before: page; }",
    "  #programme.none { break-before: auto; } }",
    "h1 { font-size: 17pt; margin: 0; }",
    "h2 { font-size: 12pt; margin: 5mm 0 2mm; border-bottom: 0.4mm solid #5b7aa8;",
    "  break-after: avoid; }",
    "h3 { font-size: 10pt; margin: 2mm 0 1mm; break-after: avoid; }",
    "p { margin: 1mm 0; }",
    ".subtitle { color: #4a5560; }",
    "h1, h2, h3, p, dd, dt, td, th, li { overflow-wrap: anywhere; }",
    // The network NPV has the widest figure: its box is twice as wide.
    "dl.figures { display: grid; grid-template-columns: 1fr 1fr 1fr 1fr 2fr; gap: 2mm;",
    "  margin: 0 0 1.5mm; }",
    "dl.figures div { border: 0.3mm solid #c5cfdb; border-radius: 1mm; padding: 1.5mm 2mm;",
    "  min-width: 0; }",
    "dt { font-size: 8.5pt; color: #4a5560; }",
    "dd { margin: 0; font-size: 13pt; font-weight: bold; }",
    "dd small { display: block; font-size: 8pt; font-weight: normal; color: #4a5560; }",
    ".outcome { border-left: 1.2mm solid #5b7aa8; padding: 1mm 2mm; margin: 1.5mm 0;",
    "  background: #f1f4f8; }",
    ".outcome.proved { border-color: #2e7d32; }",
    ".outcome.stopped, .outcome.not-proved { border-color: #c98a00; }",
    ".outcome.failed, .outcome.none { border-color: #c0392b; }",
    ".chart, #binding, #status { break-inside: avoid; margin-bottom: 2mm; }",
    "svg.budget-chart, svg.sweep-chart { display: block; width: 100%; height: auto; }",
    "svg text { fill: #1b1f24; font-family: \"DejaVu Sans\", \"Liberation Sans\", Arial,",
    "  sans-serif; }",
    "svg text.value, svg text.tick { fill: #37414b; }",
    "svg line.grid { stroke: #e1e6ec; stroke-width: 1; }",
    "svg line.axis, svg line.tick { stroke: #1b1f24; stroke-width: 1; }",
    "svg rect.used { fill: #2f6db5; }",
    "svg rect.used.over { fill: #c0392b; }",
    "svg line.limit { stroke: #e08a00; stroke-width: 3; }",
    "svg line.current { stroke: #4a5560; stroke-width: 1.5; stroke-dasharray: 5 3; }",
    "svg polyline.curve { fill: none; stroke: #2f6db5; stroke-width: 2; }",
    "svg .proved circle { fill: #2f6db5; stroke: #2f6db5; stroke-width: 2; }",
    "svg .stopped circle { fill: #ffffff; stroke: #2f6db5; stroke-width: 2; }",
    "svg .heuristic path { fill: #7f8c9a; stroke: #4a5560; stroke-width: 1; }",
    "svg .none path { fill: none; stroke: #c0392b; stroke-width: 2.5; }",
    ".note { font-size: 8.5pt; color: #4a5560; }",
    "table { width: 100%; border-collapse: collapse; table-layout: fixed; margin: 1mm 0; }",
    "th, td { padding: 0.7mm 1.2mm; border-bottom: 0.2mm solid #d5dce4; text-align: left;",
    "  vertical-align: top; }",
    "th { font-size: 8pt; color: #4a5560; font-weight: bold; }",
    "td { font-size: 8.5pt; }",
    "td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }",
    "thead { display: table-header-group; }",
    "tr.total td { font-weight: bold; border-top: 0.4mm solid #5b7aa8; border-bottom: none; }",
    "tr.current td { font-weight: bold; background: #f1f4f8; }",
    "tr.binds td { background: #fbf3e4; }",
    "tr.no-works td { color: #6b7680; }",
    "tr { break-inside: avoid; }",
    "ul { margin: 1mm 0; padding-left: 5mm; }",
    "li { font-size: 9pt; }",
};

// The text is turned into UTF-8 before it is escaped, and the result is ready to stand in markup;
// escaping it again would show the entities as text.
std::string Name(const Word& word) { return HtmlEscaped(Utf8Text(word.trimmed())); }
std::string Name(std::string_view text) { return HtmlEscaped(Utf8Text(text)); }

// The text goes in as it is, so callers pass it already escaped.
std::string Cell(const std::string& text) { return "<td>" + text + "</td>"; }
std::string NumberCell(const std::string& number) { return "<td class=\"n\">" + number + "</td>"; }

// The decimals of the text reports: present values as the solution
// report's F13.3, budgets and the network NPV as its F12.2 and F11.2, road
// lengths as the export's F13.2.
std::string Amount(float value) { return DisplayNumber(value, 2); }
std::string PresentValue(float value) { return DisplayNumber(value, 3); }

// The lines of the page, written through one template to the file.
class Page {
 public:
  Page(Session& s, int channel) : s_(s), channel_(channel) {}
  // The text is handed over as an item and not as a template, so quotes, commas and brackets in it
  // are not read as layout codes.
  void Line(std::string_view text) { Write(s_, channel_, LineLayout(), {text}); }
  void Lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) Line(line);
  }

 private:
  static const Layout& LineLayout() {
    static const Layout kLine(R"t((A))t");
    return kLine;
  }
  // The session is only referred to, so a Page must not outlive it.
  Session& s_;
  int channel_;
};

// What the page is made of, gathered once.
struct PageFacts {
  std::vector<ProgrammeLine> programme;
  ProgrammeTotals totals;
  std::vector<BudgetLine> budgets;
  RunStatus status;
  // Null when there is no explanation for this programme. The page does not own it, and the
  // pointers that the sections take into its projects rely on it staying unchanged while the page
  // is written.
  const SolutionExplanation* explanation = nullptr;
  // Empty when there is no sweep of this programme.
  std::optional<SweepView> sweep;
};

std::string ResourceText(const ProblemData& d, int r) { return Name(ResourceName(d, r)); }

std::string PeriodText(const ProblemDefinition& def, int k) {
  const std::int32_t first = def.periodFirstYear(k), last = def.periodLastYear(k);
  // A period of one year is shown once: 2001 to 2001 becomes "2001", while 2001 to 2003 keeps both
  // years.
  return first == last ? std::to_string(first)
                       : std::to_string(first) + " to " + std::to_string(last);
}

// How one of EXPL's solves ended, in words.
std::string SolveWords(const ExplainedSolve& e) {
  // Tested first, so that the way of ending is not consulted for a solve that never took place.
  if (!e.made) return "not solved: EXPL was stopped before it";
  switch (e.end) {
    case SolveEnd::kProved: return "proved the best";
    case SolveEnd::kProvedNoneFits: return "proved: no programme fits";
    case SolveEnd::kNoProgramme: return "no programme";
    case SolveEnd::kHeuristic: return "the heuristic's, not proved";
    case SolveEnd::kStoppedByTime:
    case SolveEnd::kStoppedByInterrupt: {
      // Both kinds of stop share the rest of the sentence. With a programme found and a gap of
      // 1.25 it reads "stopped at the time limit, at most 1.25 % below the best".
      std::string text = e.end == SolveEnd::kStoppedByTime ? "stopped at the time limit"
                                                           : "stopped by an interrupt";
      // Without a programme there is nothing for the bound to be compared with, so the gap is left
      // out even if a bound is known.
      if (!e.solved) return text + ", none found";
      if (e.haveBound) text += ", at most " + DisplayNumber(e.gapPercent, 2) + " % below the best";
      return text;
    }
  }
  // Reached only by a value that the switch does not name.
  return "";
}

// The marginal value of a budget as EXPL has it: measured when both of its
// solves were proved, otherwise the interval their bounds allow.
std::string GainText(const SolutionExplanation& e, const ExplainedBudget& b) {
  // When the gain was measured, gainLow holds the figure itself and not just the lower end of an
  // interval.
  if (b.gainMeasured) return DisplayNumber(b.gainLow, 2);
  // The gain is a difference from the solve at the present limits. If that solve ended by itself
  // without a programme, there is no NPV to start from; if it was stopped, the bounds below may
  // still say something.
  if (!e.again.solved && !e.again.stopped()) return "none";
  // With gainLow at 3.5 and gainHigh at 7.25 the cell reads "3.50 to 7.25, not proved"; without an
  // upper end only the lower one is given.
  if (b.haveGainHigh) {
    return DisplayNumber(b.gainLow, 2) + " to " + DisplayNumber(b.gainHigh, 2) + ", not proved";
  }
  return "at least " + DisplayNumber(b.gainLow, 2) + ", not proved";
}

// The title is placed in the markup unchanged, so it must arrive escaped.
void WriteHead(Page& page, const std::string& title) {
  page.Line("<!DOCTYPE html>");
  page.Line("<html lang=\"en\">");
  page.Line("<head>");
  page.Line("<meta charset=\"utf-8\">");
  page.Line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
  page.Line("<meta name=\"generator\" content=\"QOR-32 " + std::string(kProgramVersion) + "\">");
  page.Line("<title>" + title + "</title>");
  page.Line("<style>");
  // The style lines are written unescaped, because HTML does not decode entities inside a style
  // element; an escaped quote there would spoil the font names.
  for (std::string_view line : kStyle) page.Line(line);
  page.Line("</style>");
  page.Line("</head>");
}

void WriteHeader(Page& page, const Session& s, const std::string& title) {
  const OptimisationRecord& record = s.run.optimisation;
  page.Line("<header>");
  page.Line("<h1>" + title + "</h1>");
  std::string made = "<p class=\"subtitle\">";
  // A serial of 0 means that no optimisation is on record, so there is no date to show and the
  // sentence names the program only.
  if (record.serial > 0) {
    made += "Optimisation run on <time datetime=\"" + IsoDate(record.at) + "\">" +
            HtmlEscaped(DateInWords(record.at)) + "</time> by ";
  } else {
    made += "Made by ";
  }
  made += "QOR-32 version " + std::string(kProgramVersion) + ".</p>";
  page.Line(made);
  page.Line("</header>");
}

void WriteProblem(Page& page, const Session& s, const PageFacts& f) {
  const ProblemData& d = s.problem;
  const ProblemDefinition& def = d.definition;
  // Writes one box of the figures. The value and the note are not escaped here, so names must come
  // through ResourceText; an empty note leaves out the small line.
  const auto figure = [&](std::string_view term, const std::string& value,
                          const std::string& note) {
    std::string text = "<div><dt>" + std::string(term) + "</dt><dd>" + value;
    if (!note.empty()) text += "<small>" + note + "</small>";
    page.Line(text + "</dd></div>");
  };
  page.Line("<section id=\"problem\">");
  page.Line("<h2>The problem</h2>");
  page.Line("<dl class=\"figures\">");
  // The count of projects with works has a meaning only when there is a programme; otherwise the
  // box shows the number of projects alone.
  figure("Projects", std::to_string(d.directory.projectCount),
         f.status.HasProgramme() ? std::to_string(f.totals.withWorks) + " with works" : "");
  std::string horizon;
  // Runs from the first year of period 1 to the last year of the last shown period. Without a
  // period the note stays empty, as there is no first year to ask for.
  if (ShownPeriods(d) > 0) {
    horizon = "years " + std::to_string(def.periodFirstYear(1)) + " to " +
              std::to_string(def.periodLastYear(ShownPeriods(d)));
  }
  figure("Budget periods", std::to_string(def.periodCount), horizon);
  std::string names;
  // Every name but the first is preceded by a comma, so the list needs no trimming at its end.
  for (int r = 1; r <= ShownResources(d); ++r) names += (r > 1 ? ", " : "") + ResourceText(d, r);
  figure("Resources", std::to_string(def.resourceCount), names);
  figure("Discount rate", DisplayNumber(def.discountRate, 1) + " %", "a year");
  // Without a programme the totals would give an NPV of 0, which could pass for a result, so the
  // box says "none" instead.
  if (f.status.HasProgramme()) {
    figure("Network NPV", Amount(f.totals.npv),
           "at " + DisplayNumber(def.discountRate, 1) + " % discount");
  } else {
    figure("Network NPV", "none", "no programme was chosen");
  }
  page.Line("</dl>");
  const std::string source = SourceSentence(s.run);
  if (!source.empty()) page.Line("<p class=\"note\">" + HtmlEscaped(source) + "</p>");
  std::string units =
      "<p class=\"note\">All amounts are in the units in which the data were entered; the "
      "page converts none of them. Present values are discounted at " +
      DisplayNumber(def.discountRate, 1) + " % a year";
  // The year to which values are discounted is named only if there is a period to take it from.
  if (ShownPeriods(d) > 0) {
    units += " to year " + std::to_string(def.periodFirstYear(1)) +
             ", the first year of the first budget period";
  }
  page.Line(units + ".</p>");
  page.Line("</section>");
}

// The names returned are also the class names in kStyle, which colours the edge of the box by
// them, so both must change together. A run stopped with nothing found counts as "none", with the
// colour of a failure, and not as "stopped", which is for runs that still have a programme.
std::string OutcomeClass(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kProved: return "proved";
    case RunOutcome::kStopped:
    case RunOutcome::kEnumerationStopped: return "stopped";
    case RunOutcome::kNotProved: return "not-proved";
    case RunOutcome::kNoneFits:
    case RunOutcome::kStoppedNoneFound: return "none";
    case RunOutcome::kFailed: return "failed";
  }
  return "";
}

void WriteStatus(Page& page, const Session& s, const PageFacts& f) {
  const RunStatus& r = f.status;
  page.Line("<section id=\"status\">");
  page.Line("<h2>How the programme was chosen</h2>");
  page.Line("<p>Method <strong class=\"method\">" + Name(r.method) + "</strong>, the " +
            r.methodName + ".</p>");
  // The outcome is given twice: as a data attribute with its short wording, and as the full
  // sentence for the reader.
  page.Line("<p class=\"outcome " + OutcomeClass(r.outcome) + "\" data-outcome=\"" +
            OutcomeWords(r.outcome) + "\">" + HtmlEscaped(StatusSentence(r)) + "</p>");
  // The fixed projects are taken from the record of the optimisation, so the note tells what held
  // when the programme was chosen.
  const std::vector<std::int32_t>& fixed = s.run.optimisation.fixedProjects;
  if (!fixed.empty()) {
    std::string names;
    for (std::size_t i = 0; i < fixed.size(); ++i) {
      names += (i > 0 ? ", " : "") + Name(s.problem.directory.projectName(fixed[i]));
    }
    page.Line("<p class=\"note\">Fixed by a predetermined choice (PRES ALTE) for this "
              "optimisation: " + names + ".</p>");
  }
  page.Line("</section>");
}

void WriteCharts(Page& page, const ProblemData& d, const std::vector<BudgetLine>& budgets) {
  page.Line("<section id=\"budgets\">");
  page.Line("<h2>Use of the budgets</h2>");
  if (budgets.empty()) {
    page.Line("<p class=\"note\">No budget is defined.</p>");
  } else {
    page.Line("<p class=\"note\">Each resource's use in each budget period against its limit, "
              "the figures as the solution report gives them.</p>");
  }
  // BudgetChartSvg accepts lines of one resource only, so the budgets are sorted out by resource
  // and each resource gets a chart of its own.
  for (int r = 1; r <= ShownResources(d); ++r) {
    std::vector<BudgetLine> lines;
    for (const BudgetLine& line : budgets) {
      if (line.resource == r) lines.push_back(line);
    }
    // A resource without lines is passed over; the heading below takes the name from the first
    // line and needs one to exist.
    if (lines.empty()) continue;
    page.Line("<div class=\"chart\">");
    page.Line("<h3>" + Name(lines.front().resourceName) + "</h3>");
    page.Lines(BudgetChartSvg(lines));
    page.Line("</div>");
  }
  page.Line("</section>");
}

// With a limit of 200 the margin is 2: a slack of 1.5 binds and a slack of 3 does not. A use
// beyond a positive limit has a negative slack and therefore binds too.
bool Binding(const BudgetLine& line) { return line.slack <= 0.01f * line.limit; }

// The budgets that bind. After EXPL for this programme, every budget with
// EXPL's marginal value of its limit beside it, the binding ones marked,
// and what EXPL says of its solves.
void WriteBinding(Page& page, const PageFacts& f) {
  const SolutionExplanation* e = f.explanation;
  page.Line("<section id=\"binding\">");
  if (e != nullptr) {
    page.Line("<h2>Binding budgets and what 1 % more would bring</h2>");
    page.Line("<p class=\"note\">From EXPL for this programme (method " + Name(e->method) +
              "): a budget binds when its slack is at most 1 % of its limit; the gain is the "
              "network NPV found on solving again with that limit raised by 1 %, less the NPV "
              "at the limits as they stand, beside the LP relaxation's estimate.</p>");
    std::string again = "<p class=\"note\">Solved again at the limits as they stand: ";
    // The NPV and the comparison with this programme appear only if the new solve gave a
    // programme; otherwise only the way it ended is told.
    if (e->again.solved) {
      again += "a network NPV of " + Amount(e->again.networkNpv) + " (" +
               HtmlEscaped(SolveWords(e->again)) + ")";
      // The sign is put into words: a moreNpv of -12.5 reads "12.50 less than this programme", and
      // exactly 0 adds nothing to the sentence.
      if (e->moreNpv > 0.0f) {
        again += ", " + Amount(e->moreNpv) + " more than this programme";
      } else if (e->moreNpv < 0.0f) {
        again += ", " + Amount(-e->moreNpv) + " less than this programme";
      }
    } else {
      again += HtmlEscaped(SolveWords(e->again));
    }
    page.Line(again + ".</p>");
    // Each change gives the project, its alternative in this programme and the one after solving
    // again, with "none" where the new solve has no alternative for it.
    if (!e->changes.empty()) {
      std::string changes = "<p class=\"note\">" + std::to_string(e->changes.size()) +
                            " projects change on solving again:";
      for (std::size_t i = 0; i < e->changes.size(); ++i) {
        const ProjectChange& c = e->changes[i];
        changes += std::string(i > 0 ? "," : "") + " " + Name(c.name) + " " + Name(c.from) +
                   " to " + (c.to.empty() ? std::string("none") : Name(c.to));
      }
      page.Line(changes + ".</p>");
    }
    if (e->interrupted) {
      page.Line("<p class=\"note\">EXPL was stopped by an interrupt: it shows what it had.</p>");
    }
    page.Line("<table class=\"marginal\">");
    page.Line("<thead><tr><th>Resource</th><th>Period</th><th class=\"n\">Limit</th>"
              "<th class=\"n\">Used</th><th class=\"n\">Slack</th><th>Binds</th>"
              "<th class=\"n\">Gain at 1 % more</th><th class=\"n\">LP estimate</th>"
              "</tr></thead>");
    page.Line("<tbody>");
    for (const ExplainedBudget& b : e->budgets) {
      const std::string period = b.firstYear == b.lastYear
                                     ? std::to_string(b.firstYear)
                                     : std::to_string(b.firstYear) + " to " +
                                           std::to_string(b.lastYear);
      // Whether a budget binds is taken from the explanation and not worked out again with
      // Binding, so the mark agrees with the findings listed beside it. The row's class gives the
      // colour and the "Binds" column says the same in words, for readers who cannot see it.
      page.Line("<tr" + std::string(b.binding ? " class=\"binds\"" : "") + ">" +
                Cell(Name(b.resource)) + Cell(period) + NumberCell(Amount(b.limit)) +
                NumberCell(Amount(b.used)) + NumberCell(Amount(b.slack)) +
                Cell(b.binding ? "yes" : "no") + NumberCell(HtmlEscaped(GainText(*e, b))) +
                NumberCell(b.haveEstimate ? Amount(b.lpEstimate) : "none") + "</tr>");
    }
    page.Line("</tbody>");
    page.Line("</table>");
    page.Line("</section>");
    // The table above already covers every budget of the explanation, so the shorter table below
    // is for pages without one.
    return;
  }
  page.Line("<h2>Binding budgets</h2>");
  std::vector<BudgetLine> binding;
  for (const BudgetLine& line : f.budgets) {
    if (Binding(line)) binding.push_back(line);
  }
  // This way out closes the section itself; each early return in these writers has to do so, or
  // the following sections would be nested in this one.
  if (binding.empty()) {
    page.Line("<p class=\"note\">No budget is used to within 1 % of its limit.</p>");
    page.Line("</section>");
    return;
  }
  page.Line("<p class=\"note\">Budgets used to within 1 % of their limit, or beyond it: "
            "they hold the programme back.</p>");
  page.Line("<table>");
  page.Line("<thead><tr><th>Resource</th><th>Period</th><th class=\"n\">Limit</th>"
            "<th class=\"n\">Used</th><th class=\"n\">Slack</th><th class=\"n\">Used %</th>"
            "</tr></thead>");
  page.Line("<tbody>");
  for (const BudgetLine& line : binding) {
    // A use of 199 against a limit of 200 is shown as 99.5; beyond the limit the share rises above
    // 100.
    const float share = line.used / line.limit * 100.0f;
    page.Line("<tr>" + Cell(Name(line.resourceName)) + Cell(PeriodLabel(line)) +
              NumberCell(Amount(line.limit)) + NumberCell(Amount(line.used)) +
              NumberCell(Amount(line.slack)) + NumberCell(DisplayNumber(share, 1)) + "</tr>");
  }
  page.Line("</tbody>");
  page.Line("</table>");
  page.Line("</section>");
}

// What would bring in a project left at doing nothing, as EXPL found it.
std::string BroughtInText(const Session& s, const ExplainedProject& x) {
  switch (x.broughtIn) {
    case BroughtIn::kHeld: return "held there by a predetermined choice for the optimisation.";
    case BroughtIn::kAsLimitsStand:
      return "solving again at the limits as they stand takes " + Name(x.takenAlternative) + ".";
    case BroughtIn::kByRaise: {
      const ProblemDefinition& def = s.problem.definition;
      std::string text = std::to_string(x.raisePercent) + " % more " + Name(x.raisedResource);
      // A period outside the shown ones is left out of the sentence, which then names the resource
      // alone; the test also keeps such a number from being looked up.
      if (x.raisedPeriod >= 1 && x.raisedPeriod <= ShownPeriods(s.problem)) {
        text += " in " + PeriodText(def, x.raisedPeriod);
      }
      text += " (" + Amount(x.raiseAmount) + ") brings in " + Name(x.takenAlternative);
      // A raise of 5 % that was proved ends in a plain full stop; otherwise the remark on the
      // missing proof comes before it.
      return text + (x.raiseProved ? "." : " (that solve not proved).");
    }
    case BroughtIn::kNotByRaise: return "not brought in by raising one limit by up to 50 %.";
    case BroughtIn::kNotTried: return "not brought in by the raises solved before the stop.";
    // WriteExplanation drops these projects before it calls, so the empty text is not seen on the
    // page.
    case BroughtIn::kNotIdle: break;
  }
  return "";
}

// The rest of EXPL's findings: the projects left at doing nothing and what
// would bring them in; or a word that EXPL has not been run for this
// programme.
void WriteExplanation(Page& page, const Session& s, const PageFacts& f) {
  const SolutionExplanation* e = f.explanation;
  page.Line("<section id=\"explanation\">");
  if (e == nullptr) {
    page.Line("<p class=\"note\">EXPL has not been run for this programme. Run it before "
              "HTML for what 1 % more of each budget is worth, for each project's runner-up "
              "and the NPV its choice gives up, and for what would bring in the projects left "
              "at doing nothing.</p>");
    page.Line("</section>");
    return;
  }
  page.Line("<h2>Projects left at doing nothing</h2>");
  // Holds pointers into the explanation's own list, which saves copying the projects and is valid
  // as long as that list is not changed.
  std::vector<const ExplainedProject*> idle;
  for (const ExplainedProject& x : e->projects) {
    if (x.broughtIn != BroughtIn::kNotIdle) idle.push_back(&x);
  }
  // The list is gathered before anything is written about it, so that an empty one can be replaced
  // by a sentence.
  if (idle.empty()) {
    page.Line("<p class=\"note\">EXPL: no project is left at doing nothing.</p>");
    page.Line("</section>");
    return;
  }
  page.Line("<p class=\"note\">From EXPL: for each, the smallest raise of one limit, of 1, 2, "
            "5, 10, 20 and 50 % tried, after which solving again takes another "
            "alternative.</p>");
  page.Line("<ul class=\"idle\">");
  for (const ExplainedProject* x : idle) {
    page.Line("<li><strong>" + Name(x->name) + "</strong> (" + Name(x->chosen) + "): " +
              BroughtInText(s, *x) + "</li>");
  }
  page.Line("</ul>");
  page.Line("</section>");
}

std::string LevelWords(const SweepPoint& p) {
  switch (p.standing) {
    case LevelStanding::kProved: return "proved the best";
    case LevelStanding::kStopped:
      // With a known gap of 0.5 this reads "stopped, at most 0.50 % below"; without one it claims
      // no more than that the proof is missing.
      return p.gapPercent ? "stopped, at most " + DisplayNumber(*p.gapPercent, 2) + " % below"
                          : "stopped, not proved";
    case LevelStanding::kHeuristic: return "heuristic, not proved";
    case LevelStanding::kNoProgramme:
      // Tells a level at which it is proved that nothing fits from one at which merely no
      // programme came out.
      return p.provedEmpty ? "none fits (proved)" : "no programme";
  }
  return "";
}

// The sweep's levels as a curve and a table.
void WriteSweep(Page& page, const SweepView& sweep) {
  page.Line("<section id=\"budget-sweep\">");
  page.Line("<h2>Network NPV against the budget</h2>");
  page.Line("<p class=\"note\">Budget sweep of " + Name(sweep.resource) + " (method " +
            Name(sweep.method) + "): the problem solved again with the limits at each level, "
            "in percent of the limits as they stand.</p>");
  page.Line("<div class=\"chart\">");
  // The curve and the table below are made from the same sweep, so they show the same levels.
  page.Lines(SweepChartSvg(sweep));
  page.Line("</div>");
  page.Line("<table class=\"sweep\">");
  // The tables have a fixed layout, so the widths come from here and not from the contents. There
  // is one entry for each of the six headings, and together they make 100 %.
  page.Line("<colgroup><col style=\"width: 9%\"><col style=\"width: 14%\">"
            "<col style=\"width: 14%\"><col style=\"width: 9%\"><col style=\"width: 22%\">"
            "<col style=\"width: 32%\"></colgroup>");
  page.Line("<thead><tr><th class=\"n\">Level %</th><th class=\"n\">Total limit</th>"
            "<th class=\"n\">Network NPV</th><th class=\"n\">Changed</th><th>Standing</th>"
            "<th>Status</th></tr></thead>");
  page.Line("<tbody>");
  for (const SweepPoint& p : sweep.points) {
    // A level without a programme gets an empty NPV cell, since a 0 would look like a computed
    // value.
    const bool solved = p.standing != LevelStanding::kNoProgramme;
    // Level 100 stands for the limits as they are and is highlighted; the comparison is exact, so
    // 99.9 is not. The count of changed projects is optional: a known 0 is written as 0, and an
    // unknown count leaves the cell empty.
    page.Line(std::string(p.level == 100.0f ? "<tr class=\"current\">" : "<tr>") +
              NumberCell(DisplayNumber(p.level, 1)) + NumberCell(Amount(p.totalLimit)) +
              NumberCell(solved ? Amount(p.networkNpv) : "") +
              NumberCell(p.changed ? std::to_string(*p.changed) : "") +
              Cell(HtmlEscaped(LevelWords(p))) + Cell(Name(p.status)) + "</tr>");
  }
  page.Line("</tbody>");
  page.Line("</table>");
  page.Line("</section>");
}

void WriteProgramme(Page& page, const PageFacts& f) {
  // Looks up the explanation's entry by project number, so the two lists need not have the same
  // order or length. Without an explanation the map stays empty.
  std::map<std::int32_t, const ExplainedProject*> explained;
  if (f.explanation != nullptr) {
    for (const ExplainedProject& p : f.explanation->projects) explained[p.project] = &p;
  }
  const bool why = f.explanation != nullptr;
  // Must equal the number of headings below, because the row for an empty programme spans this
  // many columns.
  const int columns = why ? 10 : 8;
  page.Line("<section id=\"programme\">");
  page.Line("<h2>The programme</h2>");
  std::string note = "<p class=\"note\">Every project with its chosen alternative, by the "
                     "name the data give it. Works: the alternative adds NPV or capital; no "
                     "works: it adds neither (the project stays at its base). Road km and NPV "
                     "per km are left empty where the data give no road length.";
  if (why) note += " Runner-up: the best other alternative by NPV, from EXPL.";
  page.Line(note + "</p>");
  page.Line("<table>");
  // The two runner-up columns take their room from the others, so each form of the table has its
  // own widths; both sets add up to 100 %.
  if (why) {
    page.Line("<colgroup><col style=\"width: 8%\"><col style=\"width: 8%\">"
              "<col style=\"width: 11%\"><col style=\"width: 12%\"><col style=\"width: 12%\">"
              "<col style=\"width: 12%\"><col style=\"width: 8%\"><col style=\"width: 10%\">"
              "<col style=\"width: 9%\"><col style=\"width: 10%\"></colgroup>");
  } else {
    page.Line("<colgroup><col style=\"width: 10%\"><col style=\"width: 11%\">"
              "<col style=\"width: 12%\"><col style=\"width: 14%\"><col style=\"width: 14%\">"
              "<col style=\"width: 14%\"><col style=\"width: 10%\"><col style=\"width: 15%\">"
              "</colgroup>");
  }
  // The soft hyphen lets "Alternative" break in its narrow column and shows only when it does. The
  // hyphen in "Runner-up" is one that does not break.
  std::string head = "<thead><tr><th>Project</th><th>Alter&shy;native</th><th>Works</th>"
                     "<th class=\"n\">NPV</th><th class=\"n\">PV of capital</th>"
                     "<th class=\"n\">PV of recurrent</th><th class=\"n\">Road km</th>"
                     "<th class=\"n\">NPV per km</th>";
  if (why) head += "<th>Runner&#8209;up</th><th class=\"n\">NPV given up</th>";
  page.Line(head + "</tr></thead>");
  page.Line("<tbody>");
  // The table keeps its header and total row even when there is no project to list.
  if (f.programme.empty()) {
    page.Line("<tr><td colspan=\"" + std::to_string(columns) +
              "\">No project has a selected alternative.</td></tr>");
  }
  for (const ProgrammeLine& line : f.programme) {
    std::string works = line.works ? "works" : "no works";
    // Being fixed is independent of having works, so a row can read "no works, fixed".
    if (line.fixed) works += ", fixed";
    std::string row = line.works ? "<tr>" : "<tr class=\"no-works\">";
    // An unknown road length or NPV per km leaves its cell empty but still writes it, or the
    // figures after it would move one column to the left.
    row += Cell(Name(line.name)) + Cell(Name(line.alternativeName)) + Cell(works) +
           NumberCell(PresentValue(line.npv)) + NumberCell(PresentValue(line.pvCapital)) +
           NumberCell(PresentValue(line.pvRecurrent)) +
           NumberCell(line.HasRoadLength() ? Amount(line.roadLength) : "") +
           NumberCell(line.npvPerKm ? Amount(*line.npvPerKm) : "");
    if (why) {
      const auto it = explained.find(line.project);
      // A project that the explanation does not list is treated like one without a runner-up:
      // "none" and an empty figure.
      if (it != explained.end() && !it->second->runnerUp.empty()) {
        // A negative amount is shown as 0: if givenUp is -3, the cell reads 0.00.
        row += Cell(Name(it->second->runnerUp)) +
               NumberCell(Amount(std::max(0.0f, it->second->givenUp)));
      } else {
        row += Cell("none") + NumberCell("");
      }
    }
    page.Line(row + "</tr>");
  }
  // The total is the last row of the body, so that print gives it once, at
  // the end, where a table foot would come at the foot of every page.
  std::string total = "<tr class=\"total\"><td colspan=\"3\">All projects (" +
                      std::to_string(f.totals.withWorks) + " with works)</td>" +
                      NumberCell(PresentValue(f.totals.npv)) +
                      NumberCell(PresentValue(f.totals.pvCapital)) +
                      NumberCell(PresentValue(f.totals.pvRecurrent)) +
                      NumberCell(f.totals.withRoadLength > 0 ? Amount(f.totals.roadLength) : "") +
                      "<td></td>";
  // The total row spans three columns and adds four figures and an empty cell, which makes 8;
  // these two cells bring it to the 10 of the wider table.
  if (why) total += "<td></td><td></td>";
  page.Line(total + "</tr>");
  page.Line("</tbody>");
  page.Line("</table>");
  page.Line("</section>");
}

// Without a programme the page shows the problem only; the status above
// has said why.
void WriteNoProgramme(Page& page) {
  // The class "none" cancels the page break that the style otherwise puts before this section in
  // print, so the short note does not take a page of its own.
  page.Line("<section id=\"programme\" class=\"none\">");
  page.Line("<h2>The programme</h2>");
  page.Line("<p class=\"note\">No programme was chosen (see how the optimisation ended, "
            "above): there is no use of the budgets and no project to list.</p>");
  page.Line("</section>");
}

void WritePage(Session& s, int channel) {
  PageFacts f;
  // The order matters: the totals are made from the programme lines, and the status needs the
  // total NPV. Gathering all of it before the first line is written lets every section draw on the
  // same figures.
  f.programme = ProgrammeLines(s);
  f.totals = Totals(f.programme);
  f.budgets = BudgetLines(s.problem);
  f.status = StatusOfRun(s, f.totals.npv);
  f.explanation = ExplanationOfProgramme(s);
  f.sweep = SweepOfProgramme(s);
  // Escaped once here and then used both for the page's title element and for its heading.
  const std::string title = "Road programme: " + HtmlEscaped(SourceTitle(s.run));
  Page page(s, channel);
  WriteHead(page, title);
  page.Line("<body>");
  WriteHeader(page, s, title);
  WriteProblem(page, s, f);
  WriteStatus(page, s, f);
  // The charts, the binding budgets and the explanation all describe a chosen programme, so they
  // are left out together when there is none.
  if (f.status.HasProgramme()) {
    WriteCharts(page, s.problem, f.budgets);
    WriteBinding(page, f);
    WriteExplanation(page, s, f);
  }
  // The curve of the network NPV against the budget from the sweep of this
  // programme: an empty section until there is one.
  if (f.sweep) {
    WriteSweep(page, *f.sweep);
  } else {
    // The empty section keeps the id in the page, so a program can look for it in either case, and
    // the hidden attribute keeps it from the reader.
    page.Line("<section id=\"budget-sweep\" hidden></section>");
  }
  if (f.status.HasProgramme()) {
    WriteProgramme(page, f);
  } else {
    WriteNoProgramme(page);
  }
  page.Line("</body>");
  page.Line("</html>");
}

// A name whose last part has no extension gets ".html".
std::string PageFileName(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = name.rfind('.');
  // The dot must lie after the first character of the last part. "out/run.htm" is kept,
  // "out.d/run" becomes "out.d/run.html" because its dot belongs to the directory, and ".page"
  // becomes ".page.html" because a leading dot starts no extension.
  if (dot != std::string::npos && dot > base) return name;
  return name + ".html";
}

}  // namespace

void WriteHtmlReport(Session& s) {
  static const Layout kWriting(R"t((/,' ','Writing HTML report ....',/))t");
  // Each step can end the command before a file is touched: first there must be something to
  // write, then a name must be given, and only then is the file opened.
  if (!ProgrammeToWrite(s)) return;
  const std::optional<std::string> answer = AskProgrammeFileName(s);
  if (!answer) return;
  const std::string name = PageFileName(*answer);
  ReportDestination destination(s);
  if (!destination.OpenFile(kExportChannel, name)) return;
  // Said only after the file has been opened, so the message does not appear for a name that could
  // not be used.
  Write(s, kTerminal, kWriting);
  WritePage(s, destination.channel());
  // The file is reported as written only if Finish succeeds, and under the completed name, which
  // may have gained its extension above.
  if (destination.Finish()) ReportFileWritten(s, name);
}

}  // namespace qor
