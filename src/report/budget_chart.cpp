/*
 * Builds an SVG bar chart, as a list of markup strings, that sets the amount used in each budget
 * period against its limit. One pass over the lines finds the value range and which optional parts
 * are needed; this fixes the axis, the legend and the height before anything is drawn. A second
 * pass gives each line an equal column with its bar, limit mark, period label and two figures.
 * Elements are appended in painting order, so the axes drawn last lie over the bars.
 */
#include "report/budget_chart.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "report/chart_axis.h"
#include "report/portable_text.h"

namespace qor {

namespace {

// The drawing, in the svg's own units: the legend on top, the plot, the
// period labels and the two rows of figures below it.
constexpr double kWidth = 640.0;
// The plot is 630 - 84 = 546 units wide; changing either edge resizes every column.
constexpr double kLeft = 84.0;  // the tick labels and the row names take the room before
constexpr double kRight = 630.0;
constexpr double kLegendLine = 13.0;
constexpr double kTop = 26.0;
constexpr double kBottom = 146.0;
constexpr double kLineHeight = 14.0;
constexpr double kFontSize = 10.0;
constexpr double kFigureFontSize = 9.0;

// Keeps infinities and NaN out of the coordinates: such a value gives a bar of no height, while
// its printed figure still comes from the raw value.
double Drawn(float value) { return std::isfinite(value) ? static_cast<double>(value) : 0.0; }

std::string Figure(float value) { return DisplayNumber(value, 2); }

// The legend: a key and its words for each mark that the chart draws.
void AddLegend(std::vector<std::string>* svg, bool anyOver) {
  double x = kLeft;
  // The caller builds mark from x before the call moves x on, so each mark stands 16 units before
  // its own words. The first key is at 84, the next at 84 + 16 + the width of "used" + 18.
  const auto key = [&](const std::string& mark, const std::string& words) {
    svg->push_back(mark);
    svg->push_back(SvgText("legend", kFontSize, x + 16.0, kLegendLine, "start", 1000.0, words));
    x += 16.0 + TextWidth(words, kFontSize) + 18.0;
  };
  const std::string y = Coordinate(kLegendLine - 8.0);
  key("<rect class=\"key used\" x=\"" + Coordinate(x) + "\" y=\"" + y +
          "\" width=\"11\" height=\"9\"/>",
      "used");
  key("<line class=\"key limit\" x1=\"" + Coordinate(x) + "\" y1=\"" +
          Coordinate(kLegendLine - 3.5) + "\" x2=\"" + Coordinate(x + 12.0) + "\" y2=\"" +
          Coordinate(kLegendLine - 3.5) + "\"/>",
      "limit");
  // Shown only when some bar has the "over" class, so the legend explains no colour that is
  // absent.
  if (anyOver) {
    key("<rect class=\"key used over\" x=\"" + Coordinate(x) + "\" y=\"" + y +
            "\" width=\"11\" height=\"9\"/>",
        "used beyond the limit");
  }
}

}  // namespace

// A period of one year gives "2001", a longer one "2001 to 2005".
std::string PeriodLabel(const BudgetLine& line) {
  if (line.firstYear == line.lastYear) return std::to_string(line.firstYear);
  return std::to_string(line.firstYear) + " to " + std::to_string(line.lastYear);
}

std::vector<std::string> BudgetChartSvg(const std::vector<BudgetLine>& lines) {
  std::vector<std::string> svg;
  if (lines.empty()) return svg;
  const BudgetLine& first = lines.front();
  // Starting both at 0 keeps zero within the range, which the bars need because they grow from the
  // zero line.
  double lowest = 0.0, highest = 0.0;
  bool anyOver = false, twoLineLabels = false;
  for (const BudgetLine& line : lines) {
    for (float v : {line.limit, line.used}) {
      // An infinite limit would otherwise stretch the scale without end.
      if (!std::isfinite(v)) continue;
      lowest = std::min(lowest, static_cast<double>(v));
      highest = std::max(highest, static_cast<double>(v));
    }
    // Must stay the same test as the one that picks the bar's class below, or legend and bars
    // disagree.
    anyOver = anyOver || line.used > line.limit;
    twoLineLabels = twoLineLabels || line.firstYear != line.lastYear;
  }
  const ChartAxis axis = AxisFor(lowest, highest);
  const auto y = [&](double value) { return axis.Position(value, kBottom, kTop); };

  const double periodLine = kBottom + kLineHeight;
  // One period of several years moves the figures down for all columns, keeping the rows level:
  // usedLine is 176 with one-line labels and 190 with two, and the height 196 or 210.
  const double usedLine = periodLine + (twoLineLabels ? 2.0 : 1.0) * kLineHeight + 2.0;
  const double limitLine = usedLine + kLineHeight;
  const double height = limitLine + 6.0;
  svg.push_back("<svg class=\"budget-chart\" data-resource=\"" + std::to_string(first.resource) +
                "\" viewBox=\"0 0 " + Coordinate(kWidth) + " " + Coordinate(height) +
                "\" role=\"img\" aria-label=\"Use of " + HtmlEscaped(first.resourceName) +
                " against its limit in each budget period\">");
  AddLegend(&svg, anyOver);

  // The value axis: grid lines, ticks and their labels.
  AddValueAxis(&svg, axis, kLeft, kRight, kBottom, kTop, kFontSize);

  const double column = (kRight - kLeft) / static_cast<double>(lines.size());
  // The missing 6% keeps the texts of neighbouring columns apart.
  const double room = column * 0.94;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const BudgetLine& line = lines[i];
    const double x = kLeft + column * static_cast<double>(i);
    const double centre = x + column / 2.0;
    const std::string period = PeriodLabel(line);
    const double zero = y(0.0);
    const double end = y(Drawn(line.used));
    const bool over = line.used > line.limit;
    svg.push_back("<rect class=\"" + std::string(over ? "used over" : "used") +
                  "\" data-period=\"" + std::to_string(line.period) + "\" x=\"" +
                  Coordinate(x + column * 0.25) + "\" y=\"" + Coordinate(std::min(zero, end)) +
                  "\" width=\"" + Coordinate(column * 0.5) + "\" height=\"" +
                  Coordinate(std::fabs(end - zero)) + "\"><title>" +
                  HtmlEscaped(period + ": used " + Figure(line.used)) + "</title></rect>");
    if (std::isfinite(line.limit)) {
      const std::string at = Coordinate(y(line.limit));
      svg.push_back("<line class=\"limit\" data-period=\"" + std::to_string(line.period) +
                    "\" x1=\"" + Coordinate(x + column * 0.1) + "\" y1=\"" + at + "\" x2=\"" +
                    Coordinate(x + column * 0.9) + "\" y2=\"" + at + "\"><title>" +
                    HtmlEscaped(period + ": limit " + Figure(line.limit)) + "</title></line>");
    } else {
      // Without a finite limit a hidden line stands in, so every period still has one limit
      // element with its data-period.
      svg.push_back("<line class=\"limit\" data-period=\"" + std::to_string(line.period) +
                    "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"0\" visibility=\"hidden\"/>");
    }
    svg.push_back(SvgText("period", kFontSize, centre, periodLine, "middle", room,
                          std::to_string(line.firstYear)));
    if (line.lastYear != line.firstYear) {
      svg.push_back(SvgText("period", kFontSize, centre, periodLine + kLineHeight, "middle",
                            room, "to " + std::to_string(line.lastYear)));
    }
    svg.push_back(SvgText("value", kFigureFontSize, centre, usedLine, "middle", room,
                          Figure(line.used)));
    svg.push_back(SvgText("value", kFigureFontSize, centre, limitLine, "middle", room,
                          Figure(line.limit)));
  }
  // The axes: the value axis at the left, the zero line across.
  const std::string zero = Coordinate(y(0.0));
  svg.push_back("<line class=\"axis\" x1=\"" + Coordinate(kLeft) + "\" y1=\"" +
                Coordinate(kTop) + "\" x2=\"" + Coordinate(kLeft) + "\" y2=\"" +
                Coordinate(kBottom) + "\"/>");
  svg.push_back("<line class=\"axis\" x1=\"" + Coordinate(kLeft) + "\" y1=\"" + zero +
                "\" x2=\"" + Coordinate(kRight) + "\" y2=\"" + zero + "\"/>");
  // The row names start at 4 and may take 76 units, ending 4 short of the plot.
  svg.push_back(SvgText("row", kFontSize, 4.0, usedLine, "start", kLeft - 8.0, "Used"));
  svg.push_back(SvgText("row", kFontSize, 4.0, limitLine, "start", kLeft - 8.0, "Limit"));
  svg.push_back("</svg>");
  return svg;
}

}  // namespace qor
