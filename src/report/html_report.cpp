#include "report/html_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/layout.h"
#include "base/output.h"
#include "base/session.h"
#include "problem/problem_data.h"
#include "report/budget_chart.h"
#include "report/portable_text.h"
#include "report/programme_export.h"
#include "report/programme_figures.h"
#include "report/report_common.h"

namespace qor {

namespace {

// The style of the page: the A4 print area is 186 mm wide; on screen the
// page keeps that width. Tables are laid out to the page width and break
// long figures rather than run past it.
constexpr std::string_view kStyle[] = {
    "@page { size: A4; margin: 14mm 12mm; }",
    "* { box-sizing: border-box; }",
    "html { -webkit-print-color-adjust: exact; print-color-adjust: exact; }",
    "body { margin: 0 auto; padding: 6mm 4mm; max-width: 194mm; color: #1b1f24;",
    "  font: 10pt/1.35 \"DejaVu Sans\", \"Liberation Sans\", Arial, sans-serif; }",
    "@media print { body { padding: 0; max-width: none; } }",
    "h1 { font-size: 17pt; margin: 0; }",
    "h2 { font-size: 12pt; margin: 5mm 0 2mm; border-bottom: 0.4mm solid #5b7aa8; }",
    "h3 { font-size: 10pt; margin: 2mm 0 1mm; }",
    "p { margin: 1mm 0; }",
    ".subtitle { color: #4a5560; }",
    "h1, h2, h3, p, dd, dt, td, th { overflow-wrap: anywhere; }",
    // The network NPV has the widest figure: its box is twice as wide.
    "dl.figures { display: grid; grid-template-columns: 1fr 1fr 1fr 1fr 2fr; gap: 2mm;",
    "  margin: 0; }",
    "dl.figures div { border: 0.3mm solid #c5cfdb; border-radius: 1mm; padding: 1.5mm 2mm;",
    "  min-width: 0; }",
    "dt { font-size: 8.5pt; color: #4a5560; }",
    "dd { margin: 0; font-size: 13pt; font-weight: bold; }",
    "dd small { display: block; font-size: 8pt; font-weight: normal; color: #4a5560; }",
    ".chart { break-inside: avoid; }",
    "svg.budget-chart { display: block; width: 100%; height: auto; }",
    "rect.limit { fill: #e3eaf4; stroke: #5b7aa8; stroke-width: 1; }",
    "rect.used { fill: #2f6db5; }",
    "rect.used.over { fill: #c0392b; }",
    "line.zero { stroke: #1b1f24; stroke-width: 1; }",
    "text.period { font-size: 11px; fill: #1b1f24; }",
    ".scale, .legend, .note { font-size: 8.5pt; color: #4a5560; }",
    ".key { display: inline-block; width: 3mm; height: 3mm; vertical-align: -0.4mm;",
    "  margin: 0 1mm 0 3mm; }",
    ".key.limit { background: #e3eaf4; border: 0.3mm solid #5b7aa8; }",
    ".key.used { background: #2f6db5; }",
    ".key.over { background: #c0392b; }",
    "table { width: 100%; border-collapse: collapse; table-layout: fixed; }",
    "th, td { padding: 0.8mm 1.5mm; border-bottom: 0.2mm solid #d5dce4; text-align: left;",
    "  vertical-align: top; }",
    "th { font-size: 8.5pt; color: #4a5560; font-weight: bold; }",
    "td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }",
    "tfoot td { font-weight: bold; border-top: 0.4mm solid #5b7aa8; }",
    "tr { break-inside: avoid; }",
};

// What the method word of the solution means.
std::string MethodText(const Word& method) {
  if (method == Word("VELK")) return "the heuristic method.";
  if (method == Word("TOTE")) {
    return "the total enumeration of all combinations; beyond 20 candidates an exact "
           "search.";
  }
  return "";
}

std::string Name(const Word& word) { return HtmlEscaped(Utf8Text(word.trimmed())); }
std::string Name(std::string_view text) { return HtmlEscaped(Utf8Text(text)); }

std::string Cell(const std::string& text) { return "<td>" + text + "</td>"; }
std::string NumberCell(const std::string& number) { return "<td class=\"n\">" + number + "</td>"; }

// The lines of the page, written through one template to the file.
class Page {
 public:
  Page(Session& s, int channel) : s_(s), channel_(channel) {}
  void Line(std::string_view text) { Write(s_, channel_, LineLayout(), {text}); }
  void Lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) Line(line);
  }

 private:
  static const Layout& LineLayout() {
    static const Layout kLine(R"t((A))t");
    return kLine;
  }
  Session& s_;
  int channel_;
};

void WriteHead(Page& page) {
  page.Line("<!DOCTYPE html>");
  page.Line("<html lang=\"en\">");
  page.Line("<head>");
  page.Line("<meta charset=\"utf-8\">");
  page.Line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
  page.Line("<title>QOR-32 road programme</title>");
  page.Line("<style>");
  for (std::string_view line : kStyle) page.Line(line);
  page.Line("</style>");
  page.Line("</head>");
}

void WriteProblem(Page& page, const ProblemData& d, const std::vector<ProgrammeLine>& programme,
                  const ProgrammeTotals& totals) {
  const ProblemDefinition& def = d.definition;
  const auto figure = [&](std::string_view term, const std::string& value,
                          const std::string& note) {
    std::string text = "<div><dt>" + std::string(term) + "</dt><dd>" + value;
    if (!note.empty()) text += "<small>" + note + "</small>";
    page.Line(text + "</dd></div>");
  };
  page.Line("<section id=\"problem\">");
  page.Line("<h2>The problem</h2>");
  page.Line("<dl class=\"figures\">");
  figure("Projects", std::to_string(d.directory.projectCount),
         std::to_string(programme.size()) + " in the programme");
  std::string horizon;
  if (ShownPeriods(d) > 0) {
    horizon = std::to_string(def.periodFirstYear(1)) + " to " +
              std::to_string(def.periodLastYear(ShownPeriods(d)));
  }
  figure("Budget periods", std::to_string(def.periodCount), horizon);
  figure("Resources", std::to_string(def.resourceCount), "");
  figure("Discount rate", DisplayNumber(def.discountRate, 1) + " %", "");
  figure("Network NPV", DisplayNumber(totals.npv, 2), "");
  page.Line("</dl>");
  page.Line("</section>");
}

void WriteStatus(Page& page, const ProblemData& d) {
  const Word method = d.solution.MethodWord();
  page.Line("<section id=\"status\">");
  page.Line("<h2>The solution</h2>");
  std::string text = "<p>Method <strong class=\"method\">" + Name(method) + "</strong>";
  const std::string meaning = MethodText(method);
  if (!meaning.empty()) text += ": " + meaning;
  page.Line(text + "</p>");
  page.Line("</section>");
}

void WriteCharts(Page& page, const ProblemData& d, const std::vector<BudgetLine>& budgets) {
  page.Line("<section id=\"budgets\">");
  page.Line("<h2>Use of the budgets</h2>");
  if (budgets.empty()) page.Line("<p class=\"note\">No budget is defined.</p>");
  for (int r = 1; r <= ShownResources(d); ++r) {
    std::vector<BudgetLine> lines;
    for (const BudgetLine& line : budgets) {
      if (line.resource == r) lines.push_back(line);
    }
    if (lines.empty()) continue;
    page.Line("<div class=\"chart\">");
    page.Line("<h3>" + Name(lines.front().resourceName) + "</h3>");
    page.Lines(BudgetChartSvg(lines));
    const ChartRange range = RangeOf(lines);
    std::string scale = "<p class=\"scale\">Scale from " + DisplayNumber(range.low, 2) + " to " +
                        DisplayNumber(range.high, 2) + ".</p>";
    page.Line(scale);
    page.Line("</div>");
  }
  if (!budgets.empty()) {
    page.Line("<p class=\"legend\"><span class=\"key limit\"></span>limit"
              "<span class=\"key used\"></span>used"
              "<span class=\"key over\"></span>used beyond the limit</p>");
  }
  page.Line("</section>");
}

bool Binding(const BudgetLine& line) { return line.slack <= 0.01f * line.limit; }

void WriteBinding(Page& page, const std::vector<BudgetLine>& budgets) {
  page.Line("<section id=\"binding\">");
  page.Line("<h2>Binding budgets</h2>");
  std::vector<BudgetLine> binding;
  for (const BudgetLine& line : budgets) {
    if (Binding(line)) binding.push_back(line);
  }
  if (binding.empty()) {
    page.Line("<p class=\"note\">No budget is used to within 1 % of its limit.</p>");
    page.Line("</section>");
    return;
  }
  page.Line("<p class=\"note\">Budgets used to within 1 % of their limit, or beyond it.</p>");
  page.Line("<table>");
  page.Line("<thead><tr><th>Resource</th><th>Period</th><th class=\"n\">Limit</th>"
            "<th class=\"n\">Used</th><th class=\"n\">Slack</th><th class=\"n\">Used %</th>"
            "</tr></thead>");
  page.Line("<tbody>");
  for (const BudgetLine& line : binding) {
    const float share = line.used / line.limit * 100.0f;
    page.Line("<tr>" + Cell(Name(line.resourceName)) + Cell(PeriodLabel(line)) +
              NumberCell(DisplayNumber(line.limit, 2)) + NumberCell(DisplayNumber(line.used, 2)) +
              NumberCell(DisplayNumber(line.slack, 2)) + NumberCell(DisplayNumber(share, 1)) +
              "</tr>");
  }
  page.Line("</tbody>");
  page.Line("</table>");
  page.Line("</section>");
}

void WriteProgramme(Page& page, const std::vector<ProgrammeLine>& programme,
                    const ProgrammeTotals& totals) {
  page.Line("<section id=\"programme\">");
  page.Line("<h2>The programme</h2>");
  page.Line("<table>");
  page.Line("<colgroup><col style=\"width: 11%\"><col style=\"width: 12%\"><col><col><col>"
            "<col style=\"width: 11%\"><col style=\"width: 13%\"></colgroup>");
  page.Line("<thead><tr><th>Project</th><th>Alternative</th><th class=\"n\">NPV</th>"
            "<th class=\"n\">PV of capital</th><th class=\"n\">PV of recurrent</th>"
            "<th class=\"n\">Road km</th><th class=\"n\">NPV per km</th></tr></thead>");
  page.Line("<tbody>");
  if (programme.empty()) {
    page.Line("<tr><td colspan=\"7\">No project has a selected alternative.</td></tr>");
  }
  for (const ProgrammeLine& line : programme) {
    page.Line("<tr>" + Cell(Name(line.name)) + Cell(Name(line.alternativeName)) +
              NumberCell(DisplayNumber(line.npv, 3)) +
              NumberCell(DisplayNumber(line.pvCapital, 3)) +
              NumberCell(DisplayNumber(line.pvRecurrent, 3)) +
              NumberCell(DisplayNumber(line.roadLength, 2)) +
              NumberCell(line.npvPerKm ? DisplayNumber(*line.npvPerKm, 4) : "") + "</tr>");
  }
  page.Line("</tbody>");
  page.Line("<tfoot><tr><td colspan=\"2\">All projects</td>" +
            NumberCell(DisplayNumber(totals.npv, 3)) +
            NumberCell(DisplayNumber(totals.pvCapital, 3)) +
            NumberCell(DisplayNumber(totals.pvRecurrent, 3)) +
            NumberCell(DisplayNumber(totals.roadLength, 2)) + "<td></td></tr></tfoot>");
  page.Line("</table>");
  page.Line("</section>");
}

// The sweep's levels that have a programme as a line in a drawing of 640
// by 200 units, the total limit across and the network NPV up, with the
// sweep's table below it.
void WriteSweep(Page& page, const BudgetSweep& sweep) {
  page.Line("<section id=\"budget-sweep\">");
  page.Line("<h2>Network NPV against the budget</h2>");
  page.Line("<p class=\"note\">Budget sweep of " + Name(sweep.resource) + " (method " +
            Name(sweep.method) + "): the problem solved again at each level of the limits.</p>");
  std::vector<const BudgetSweepLevel*> solved;
  for (const BudgetSweepLevel& level : sweep.levels) {
    if (level.solved && std::isfinite(level.networkNpv) && std::isfinite(level.totalLimit))
      solved.push_back(&level);
  }
  if (solved.size() >= 2) {
    float xLow = solved.front()->totalLimit, xHigh = xLow;
    float yLow = solved.front()->networkNpv, yHigh = yLow;
    for (const BudgetSweepLevel* level : solved) {
      xLow = std::min(xLow, level->totalLimit), xHigh = std::max(xHigh, level->totalLimit);
      yLow = std::min(yLow, level->networkNpv), yHigh = std::max(yHigh, level->networkNpv);
    }
    const double xSpan = xHigh > xLow ? static_cast<double>(xHigh) - xLow : 1.0;
    const double ySpan = yHigh > yLow ? static_cast<double>(yHigh) - yLow : 1.0;
    std::string points;
    std::vector<std::string> marks;
    for (const BudgetSweepLevel* level : solved) {
      char point[64];
      std::snprintf(point, sizeof point, "%.1f,%.1f", 20.0 + 600.0 * (level->totalLimit - xLow) / xSpan,
                    190.0 - 180.0 * (level->networkNpv - yLow) / ySpan);
      if (!points.empty()) points += ' ';
      points += point;
      const std::string at(point);
      const std::size_t comma = at.find(',');
      marks.push_back("<circle class=\"level\" cx=\"" + at.substr(0, comma) + "\" cy=\"" +
                      at.substr(comma + 1) + "\" r=\"3\" fill=\"#2f6db5\"><title>" +
                      DisplayNumber(level->level, 1) + " %: " +
                      DisplayNumber(level->networkNpv, 2) + "</title></circle>");
    }
    page.Line("<div class=\"chart\">");
    page.Line("<svg class=\"budget-chart sweep\" viewBox=\"0 0 640 200\" role=\"img\" "
              "aria-label=\"Network NPV against the total limit\">");
    page.Line("<polyline points=\"" + points +
              "\" fill=\"none\" stroke=\"#2f6db5\" stroke-width=\"2\"></polyline>");
    page.Lines(marks);
    page.Line("</svg>");
    page.Line("<p class=\"scale\">Total limit from " + DisplayNumber(xLow, 2) + " to " +
              DisplayNumber(xHigh, 2) + "; network NPV from " + DisplayNumber(yLow, 2) + " to " +
              DisplayNumber(yHigh, 2) + ".</p>");
    page.Line("</div>");
  }
  page.Line("<table>");
  page.Line("<thead><tr><th class=\"n\">Level %</th><th class=\"n\">Total limit</th>"
            "<th class=\"n\">Network NPV</th><th class=\"n\">Changed</th><th>Status</th>"
            "</tr></thead>");
  page.Line("<tbody>");
  for (const BudgetSweepLevel& level : sweep.levels) {
    page.Line("<tr>" + NumberCell(DisplayNumber(level.level, 1)) +
              NumberCell(DisplayNumber(level.totalLimit, 2)) +
              NumberCell(level.solved ? DisplayNumber(level.networkNpv, 2) : "") +
              NumberCell(level.changed >= 0 ? std::to_string(level.changed) : "") +
              Cell(Name(level.status)) + "</tr>");
  }
  page.Line("</tbody>");
  page.Line("</table>");
  page.Line("</section>");
}

void WritePage(Session& s, int channel) {
  const ProblemData& d = s.problem;
  const std::vector<ProgrammeLine> programme = ProgrammeLines(d);
  const ProgrammeTotals totals = Totals(programme);
  const std::vector<BudgetLine> budgets = BudgetLines(d);
  Page page(s, channel);
  WriteHead(page);
  page.Line("<body>");
  page.Line("<header>");
  page.Line("<h1>QOR-32 road programme</h1>");
  page.Line("<p class=\"subtitle\">The programme of the last optimisation, its budgets and "
            "their use.</p>");
  page.Line("</header>");
  WriteProblem(page, d, programme, totals);
  WriteStatus(page, d);
  WriteCharts(page, d, budgets);
  WriteBinding(page, budgets);
  WriteProgramme(page, programme, totals);
  // The curve of the network NPV against the budget from the last budget
  // sweep: an empty section until there is such a sweep.
  if (s.lastSweep.empty()) {
    page.Line("<section id=\"budget-sweep\" hidden></section>");
  } else {
    WriteSweep(page, s.lastSweep);
  }
  page.Line("</body>");
  page.Line("</html>");
}

}  // namespace

void WriteHtmlReport(Session& s) {
  static const Layout kWriting(R"t((/,' ','Writing HTML report ....',/))t");
  if (!ProgrammeToWrite(s)) return;
  const std::optional<std::string> name = AskProgrammeFileName(s);
  if (!name) return;
  ReportDestination destination(s);
  if (!destination.OpenFile(kExportChannel, *name)) return;
  Write(s, kTerminal, kWriting);
  WritePage(s, destination.channel());
  if (destination.Finish()) ReportFileWritten(s, *name);
}

}  // namespace qor
