#include "report/budget_chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "report/portable_text.h"

namespace qor {

namespace {

// The drawing area, in the svg's own units.
constexpr double kWidth = 640.0;
constexpr double kHeight = 150.0;
constexpr double kLeft = 10.0;
constexpr double kRight = 630.0;
constexpr double kTop = 10.0;
constexpr double kBottom = 110.0;
constexpr double kFirstLabelLine = 126.0;
constexpr double kSecondLabelLine = 141.0;
constexpr double kFontSize = 11.0;
// A generous width of one character of the labels, in font sizes: a label
// estimated wider than its column is squeezed to the column.
constexpr double kCharacterWidth = 0.62;

// Coordinates are drawing positions, not amounts: double, two decimals.
std::string Coordinate(double value) {
  char buffer[32];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return std::string(buffer, r.ptr);
}

double Drawn(float value) { return std::isfinite(value) ? static_cast<double>(value) : 0.0; }

class Scale {
 public:
  explicit Scale(ChartRange range) : low_(range.low), high_(range.high) {
    if (!(high_ > low_)) high_ = low_ + 1.0;
  }
  double Y(double value) const { return kTop + (high_ - value) / (high_ - low_) * (kBottom - kTop); }

 private:
  double low_;
  double high_;
};

std::string Bar(const Scale& scale, const char* cssClass, int period, double x, double width,
                float value, const std::string& tooltip) {
  const double zero = scale.Y(0.0);
  const double end = scale.Y(Drawn(value));
  return "<rect class=\"" + std::string(cssClass) + "\" data-period=\"" +
         std::to_string(period) + "\" x=\"" + Coordinate(x) + "\" y=\"" +
         Coordinate(std::min(zero, end)) + "\" width=\"" + Coordinate(width) + "\" height=\"" +
         Coordinate(std::fabs(end - zero)) + "\"><title>" + HtmlEscaped(tooltip) +
         "</title></rect>";
}

std::string Label(double centre, double y, double room, const std::string& text) {
  std::string label = "<text class=\"period\" x=\"" + Coordinate(centre) + "\" y=\"" +
                      Coordinate(y) + "\" text-anchor=\"middle\"";
  if (static_cast<double>(text.size()) * kCharacterWidth * kFontSize > room) {
    label += " textLength=\"" + Coordinate(room) + "\" lengthAdjust=\"spacingAndGlyphs\"";
  }
  return label + ">" + HtmlEscaped(text) + "</text>";
}

}  // namespace

ChartRange RangeOf(const std::vector<BudgetLine>& lines) {
  ChartRange range;
  for (const BudgetLine& line : lines) {
    for (float v : {line.limit, line.used}) {
      if (!std::isfinite(v)) continue;
      range.high = std::max(range.high, v);
      range.low = std::min(range.low, v);
    }
  }
  return range;
}

std::string PeriodLabel(const BudgetLine& line) {
  if (line.firstYear == line.lastYear) return std::to_string(line.firstYear);
  return std::to_string(line.firstYear) + " to " + std::to_string(line.lastYear);
}

std::vector<std::string> BudgetChartSvg(const std::vector<BudgetLine>& lines) {
  std::vector<std::string> svg;
  if (lines.empty()) return svg;
  const BudgetLine& first = lines.front();
  const Scale scale(RangeOf(lines));
  svg.push_back("<svg class=\"budget-chart\" data-resource=\"" +
                std::to_string(first.resource) + "\" viewBox=\"0 0 " + Coordinate(kWidth) +
                " " + Coordinate(kHeight) +
                "\" role=\"img\" aria-label=\"Use of " + HtmlEscaped(first.resourceName) +
                " against its limit in each budget period\">");
  const double column = (kRight - kLeft) / static_cast<double>(lines.size());
  const double room = column * 0.92;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const BudgetLine& line = lines[i];
    const double x = kLeft + column * static_cast<double>(i);
    const std::string period = PeriodLabel(line);
    svg.push_back(Bar(scale, "limit", line.period, x + column * 0.12, column * 0.76, line.limit,
                      period + ": limit " + DisplayNumber(line.limit, 2)));
    const bool over = line.used > line.limit;
    svg.push_back(Bar(scale, over ? "used over" : "used", line.period, x + column * 0.3,
                      column * 0.4, line.used,
                      period + ": used " + DisplayNumber(line.used, 2)));
    const double centre = x + column / 2.0;
    svg.push_back(Label(centre, kFirstLabelLine, room, std::to_string(line.firstYear)));
    if (line.lastYear != line.firstYear) {
      svg.push_back(
          Label(centre, kSecondLabelLine, room, "to " + std::to_string(line.lastYear)));
    }
  }
  const std::string zero = Coordinate(scale.Y(0.0));
  svg.push_back("<line class=\"zero\" x1=\"" + Coordinate(kLeft) + "\" y1=\"" + zero +
                "\" x2=\"" + Coordinate(kRight) + "\" y2=\"" + zero + "\"/>");
  svg.push_back("</svg>");
  return svg;
}

}  // namespace qor
