/*
 * Draws the sweep as inline SVG, returned as one string per element. SweepChartSvg passes over the
 * points once to find the axis ranges and the kinds of level present, then builds the drawing from
 * back to front, since SVG paints later elements over earlier ones: value axis, ticks, the line of
 * the current limits, curve, marks, axis lines, legend. The two scales made after that first pass
 * place everything inside the plot, so the ranges must be complete before they are built. Mark
 * serves both the plot and the legend, which keeps their shapes alike.
 */
#include "report/sweep_chart.h"

#include <algorithm>
#include <cmath>

#include "report/chart_axis.h"
#include "report/portable_text.h"

namespace qor {

namespace {

// All measures are in viewBox units, with y growing downwards. The text lines hang from kBottom:
// tick labels at 205, the axis title at 222 and the legend at 248, which leaves 10 units under the
// legend in a height of 258. Moving kBottom moves the three lines with it but not kHeight.
constexpr double kWidth = 640.0;
constexpr double kLeft = 84.0;
constexpr double kRight = 622.0;
constexpr double kTop = 22.0;
constexpr double kBottom = 190.0;
constexpr double kFontSize = 10.0;
constexpr double kHeight = 258.0;
constexpr double kTickLabelLine = kBottom + 15.0;
constexpr double kAxisTitleLine = kBottom + 32.0;
constexpr double kLegendLine = kBottom + 58.0;

// These words are the class names that the page and checking programs look for, so changing one
// breaks them. The empty string is reached only by a value outside the enumeration.
const char* StandingClass(LevelStanding standing) {
  switch (standing) {
    case LevelStanding::kProved: return "proved";
    case LevelStanding::kStopped: return "stopped";
    case LevelStanding::kHeuristic: return "heuristic";
    case LevelStanding::kNoProgramme: return "none";
  }
  return "";
}

// The mark of a level at (x, y), with its tooltip; in the legend, the
// same mark without them.
std::string Mark(const SweepPoint& p, double x, double y, bool legend = false) {
  // Holds the opening group tag; every shape below appends its own closing tag.
  std::string head;
  if (legend) {
    head = "<g class=\"key " + std::string(StandingClass(p.standing)) + "\">";
  } else {
    // The tooltip is gathered as plain text and escaped once as a whole, because the status is
    // free text that may hold characters with a meaning in markup.
    std::string tooltip = DisplayNumber(p.level, 1) + " %: ";
    tooltip += p.standing == LevelStanding::kNoProgramme
                   ? "no programme"
                   : "network NPV " + DisplayNumber(p.networkNpv, 2);
    tooltip += " (" + Utf8Text(p.status) + ")";
    head = "<g class=\"level " + std::string(StandingClass(p.standing)) + "\" data-level=\"" +
           ShortestFloat(p.level) + "\"><title>" + HtmlEscaped(tooltip) + "</title>";
  }
  const std::string cx = Coordinate(x), cy = Coordinate(y);
  switch (p.standing) {
    // Both standings give the same circle; the class on the group is what lets a style sheet fill
    // one and leave the other a ring.
    case LevelStanding::kProved:
    case LevelStanding::kStopped:
      return head + "<circle cx=\"" + cx + "\" cy=\"" + cy + "\" r=\"4\"/></g>";
    case LevelStanding::kHeuristic:
      // A diamond drawn from its top corner clockwise, each corner 5 units from the centre.
      return head + "<path d=\"M" + Coordinate(x) + " " + Coordinate(y - 5.0) + " L" +
             Coordinate(x + 5.0) + " " + cy + " L" + cx + " " + Coordinate(y + 5.0) + " L" +
             Coordinate(x - 5.0) + " " + cy + " Z\"/></g>";
    case LevelStanding::kNoProgramme:
      return head + "<path d=\"M" + Coordinate(x - 4.0) + " " + Coordinate(y - 4.0) + " L" +
             Coordinate(x + 4.0) + " " + Coordinate(y + 4.0) + " M" + Coordinate(x - 4.0) +
             " " + Coordinate(y + 4.0) + " L" + Coordinate(x + 4.0) + " " +
             Coordinate(y - 4.0) + "\"/></g>";
  }
  return "";
}

}  // namespace

float CurrentTotalLimit(const SweepView& sweep) {
  for (const SweepPoint& p : sweep.points) {
    // The comparison is exact, so a level that is merely close to 100 does not count and the total
    // is worked out from the first level instead.
    if (p.level == 100.0f) return p.totalLimit;
  }
  // Written as a negated comparison so that a NaN level is refused along with zero and negative
  // ones; this also keeps the division below from dividing by zero. The result 0 means that no
  // current total is known.
  if (sweep.points.empty() || !(sweep.points.front().level > 0.0f)) return 0.0f;
  const SweepPoint& first = sweep.points.front();
  // Assumes that totals grow in proportion to the level: a first level of 50 with a total of 200
  // gives 200 / 50 * 100 = 400.
  return first.totalLimit / first.level * 100.0f;
}

std::vector<std::string> SweepChartSvg(const SweepView& sweep) {
  std::vector<std::string> svg;
  const float current = CurrentTotalLimit(sweep);
  // A total that is not finite must not reach the axis, so the range then starts from 0 and grows
  // with the points.
  double xHigh = std::isfinite(current) ? current : 0.0;
  // Both ends start at 0, so zero lies in the range even when all values have one sign. The
  // horizontal axis line and the crosses are placed at zero and rely on this.
  double yLow = 0.0, yHigh = 0.0;
  bool proved = false, stopped = false, heuristic = false, none = false;
  for (const SweepPoint& p : sweep.points) {
    if (std::isfinite(p.totalLimit)) xHigh = std::max(xHigh, static_cast<double>(p.totalLimit));
    if (p.standing != LevelStanding::kNoProgramme && std::isfinite(p.networkNpv)) {
      yLow = std::min(yLow, static_cast<double>(p.networkNpv));
      yHigh = std::max(yHigh, static_cast<double>(p.networkNpv));
    }
    proved = proved || p.standing == LevelStanding::kProved;
    stopped = stopped || p.standing == LevelStanding::kStopped;
    heuristic = heuristic || p.standing == LevelStanding::kHeuristic;
    none = none || p.standing == LevelStanding::kNoProgramme;
  }
  const ChartAxis across = AxisFor(0.0, xHigh);
  const ChartAxis up = AxisFor(yLow, yHigh);
  const auto x = [&](double v) { return across.Position(v, kLeft, kRight); };
  // The bottom edge is given first because y grows downwards in SVG: larger values must get
  // smaller coordinates.
  const auto y = [&](double v) { return up.Position(v, kBottom, kTop); };

  svg.push_back("<svg class=\"sweep-chart\" viewBox=\"0 0 " + Coordinate(kWidth) + " " +
                Coordinate(kHeight) +
                "\" role=\"img\" aria-label=\"Network NPV against the total of the swept "
                "limits\">");
  AddValueAxis(&svg, up, kLeft, kRight, kBottom, kTop, kFontSize);
  // Each label gets an equal share of the plot's width: with 5 ticks, 538 / 5 = 107.6 units.
  const double tickRoom = (kRight - kLeft) / static_cast<double>(across.ticks.size());
  for (double tick : across.ticks) {
    const std::string at = Coordinate(x(tick));
    svg.push_back("<line class=\"tick\" x1=\"" + at + "\" y1=\"" + Coordinate(kBottom) +
                  "\" x2=\"" + at + "\" y2=\"" + Coordinate(kBottom + 4.0) + "\"/>");
    // The last label, centred on its tick, could run past the drawing.
    const std::string label = TickLabel(across, tick);
    // A label at the right edge, 622, passes the limit of 638 once it is wider than 32 units; it
    // is then anchored by its end at 638 instead of being centred.
    if (x(tick) + TextWidth(label, kFontSize) / 2.0 > kWidth - 2.0) {
      svg.push_back(SvgText("tick", kFontSize, kWidth - 2.0, kTickLabelLine, "end", tickRoom,
                            label));
    } else {
      svg.push_back(SvgText("tick", kFontSize, x(tick), kTickLabelLine, "middle", tickRoom,
                            label));
    }
  }
  svg.push_back(SvgText("axis-title", kFontSize, (kLeft + kRight) / 2.0, kAxisTitleLine,
                        "middle", kRight - kLeft,
                        "Total of the swept limits (" + Utf8Text(sweep.resource) + ")"));
  svg.push_back(SvgText("axis-title", kFontSize, kLeft, kTop - 8.0, "start", kRight - kLeft,
                        "Network NPV"));

  // The limits as they stand.
  if (std::isfinite(current) && current > 0.0f) {
    const std::string at = Coordinate(x(current));
    svg.push_back("<line class=\"current\" x1=\"" + at + "\" y1=\"" + Coordinate(kTop) +
                  "\" x2=\"" + at + "\" y2=\"" + Coordinate(kBottom) + "\"><title>" +
                  HtmlEscaped("The limits as they stand: " + DisplayNumber(current, 2)) +
                  "</title></line>");
  }
  // The curve: a line through each run of levels with a programme.
  std::string points;
  // Ends the current run of points. Pairs are joined by spaces, so text without a space holds at
  // most one point: a lone level gets its mark but no line. The text is cleared in either case so
  // that the next run starts afresh.
  const auto flush = [&] {
    if (points.find(' ') != std::string::npos) {
      svg.push_back("<polyline class=\"curve\" points=\"" + points + "\"/>");
    }
    points.clear();
  };
  for (const SweepPoint& p : sweep.points) {
    // A level without a usable position breaks the curve, so the line does not bridge the gap
    // between its neighbours.
    if (p.standing == LevelStanding::kNoProgramme || !std::isfinite(p.networkNpv) ||
        !std::isfinite(p.totalLimit)) {
      flush();
      continue;
    }
    if (!points.empty()) points += ' ';
    points += Coordinate(x(p.totalLimit)) + "," + Coordinate(y(p.networkNpv));
  }
  // The last run has no gap after it to end it.
  flush();
  for (const SweepPoint& p : sweep.points) {
    if (!std::isfinite(p.totalLimit)) continue;
    // Without a usable NPV the mark sits on the zero line; a level without a finite total has no
    // place across and was skipped above.
    const double value = p.standing == LevelStanding::kNoProgramme || !std::isfinite(p.networkNpv)
                             ? 0.0
                             : static_cast<double>(p.networkNpv);
    svg.push_back(Mark(p, x(p.totalLimit), y(value)));
  }
  svg.push_back("<line class=\"axis\" x1=\"" + Coordinate(kLeft) + "\" y1=\"" +
                Coordinate(kTop) + "\" x2=\"" + Coordinate(kLeft) + "\" y2=\"" +
                Coordinate(kBottom) + "\"/>");
  // The horizontal axis runs at the value zero, not at the lower edge, so it stands higher in the
  // plot when some NPVs are negative.
  const std::string zero = Coordinate(y(0.0));
  svg.push_back("<line class=\"axis\" x1=\"" + Coordinate(kLeft) + "\" y1=\"" + zero +
                "\" x2=\"" + Coordinate(kRight) + "\" y2=\"" + zero + "\"/>");

  // The legend: the marks the chart draws.
  double at = kLeft;
  // Draws one entry and moves on: the mark is centred 5 units in, the words start at 14, and 16
  // units follow them. Words 70 units wide put the next entry 100 units further right.
  const auto key = [&](const SweepPoint& sample, const std::string& words) {
    svg.push_back(Mark(sample, at + 5.0, kLegendLine - 3.5, /*legend=*/true));
    svg.push_back(SvgText("legend", kFontSize, at + 14.0, kLegendLine, "start", 1000.0, words));
    at += 14.0 + TextWidth(words, kFontSize) + 16.0;
  };
  SweepPoint sample;
  // The comma joins the assignment and the call into one statement, so both depend on the
  // condition. Only the standing of the sample matters, as Mark reads nothing else of the point
  // for the legend.
  if (proved) sample.standing = LevelStanding::kProved, key(sample, "proved the best");
  if (stopped) sample.standing = LevelStanding::kStopped, key(sample, "stopped, not proved");
  if (heuristic) sample.standing = LevelStanding::kHeuristic, key(sample, "heuristic, not proved");
  if (none) sample.standing = LevelStanding::kNoProgramme, key(sample, "no programme");
  if (std::isfinite(current) && current > 0.0f) {
    svg.push_back("<line class=\"current\" x1=\"" + Coordinate(at + 5.0) + "\" y1=\"" +
                  Coordinate(kLegendLine - 10.0) + "\" x2=\"" + Coordinate(at + 5.0) +
                  "\" y2=\"" + Coordinate(kLegendLine + 2.0) + "\"/>");
    svg.push_back(SvgText("legend", kFontSize, at + 14.0, kLegendLine, "start", 1000.0,
                          "the limits as they stand (100 %)"));
  }
  svg.push_back("</svg>");
  return svg;
}

}  // namespace qor
