/*
 * Chooses a rounded value range for a chart and writes the SVG elements that show it. AxisFor
 * turns the extreme values into a step, two ends and the ticks; AddValueAxis maps each tick to a
 * height and writes two lines and a label for it. Heights and labels go through the same
 * formatting helpers, so the label stands beside its own line. No state is kept between calls: the
 * axis and the list of lines belong to the caller.
 */
#include "report/chart_axis.h"

#include <charconv>
#include <cmath>

#include "report/portable_text.h"

namespace qor {

namespace {

constexpr int kTicks = 5;
// A generous width of one character in font sizes.
constexpr double kCharacterWidth = 0.62;

}  // namespace

ChartAxis AxisFor(double lowest, double highest) {
  ChartAxis axis;
  double low = std::min(0.0, lowest);
  double high = std::max(0.0, highest);
  // Without a range, as when all values are 0, the axis runs from 0 to 1; the logarithm below
  // needs a raw step above 0.
  if (!(high > low)) high = low + 1.0;
  // For values from 0 to 730 the raw step is 146 and the power 100; 100 is too small, 200 is
  // taken, and the axis ends at 800.
  const double raw = (high - low) / kTicks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    step = m * power;
    if (step >= raw) break;
  }
  axis.step = step;
  axis.low = std::floor(low / step) * step;
  axis.high = std::ceil(high / step) * step;
  if (!(axis.high > axis.low)) axis.high = axis.low + step;
  // A step of 0.2 gives 1 decimal and 0.05 gives 2, enough to tell neighbouring ticks apart.
  axis.decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
  // Ticks are whole multiples of the step, so rounding errors do not add up and 0 is met exactly.
  const long long first = std::llround(axis.low / step);
  const long long last = std::llround(axis.high / step);
  for (long long k = first; k <= last; ++k) axis.ticks.push_back(static_cast<double>(k) * step);
  return axis;
}

std::string TickLabel(const ChartAxis& axis, double value) {
  if (std::fabs(value) < axis.step / 2.0) value = 0.0;  // no "-0"
  return DisplayNumber(static_cast<float>(value), axis.decimals);
}

std::string Coordinate(double value) {
  char buffer[32];
  // to_chars ignores the locale, so the decimal sign is the point that SVG requires.
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  return std::string(buffer, r.ptr);
}

double TextWidth(const std::string& text, double fontSize) {
  // Characters, not bytes: continuation bytes take no room.
  std::size_t characters = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  }
  return static_cast<double>(characters) * kCharacterWidth * fontSize;
}

std::string SvgText(const char* cssClass, double fontSize, double x, double y,
                    const char* anchor, double room, const std::string& text) {
  std::string element = "<text class=\"" + std::string(cssClass) + "\" x=\"" + Coordinate(x) +
                        "\" y=\"" + Coordinate(y) + "\" font-size=\"" + Coordinate(fontSize) +
                        "\" text-anchor=\"" + anchor + "\"";
  // The length is set only on text that is too wide; on a short text it would stretch the letters
  // to fill the room.
  if (TextWidth(text, fontSize) > room) {
    element += " textLength=\"" + Coordinate(room) + "\" lengthAdjust=\"spacingAndGlyphs\"";
  }
  return element + ">" + HtmlEscaped(text) + "</text>";
}

void AddValueAxis(std::vector<std::string>* svg, const ChartAxis& axis, double left,
                  double right, double bottom, double top, double fontSize) {
  for (double tick : axis.ticks) {
    const double y = axis.Position(tick, bottom, top);
    const std::string at = Coordinate(y);
    svg->push_back("<line class=\"grid\" x1=\"" + Coordinate(left) + "\" y1=\"" + at +
                   "\" x2=\"" + Coordinate(right) + "\" y2=\"" + at + "\"/>");
    svg->push_back("<line class=\"tick\" x1=\"" + Coordinate(left - 4.0) + "\" y1=\"" + at +
                   "\" x2=\"" + Coordinate(left) + "\" y2=\"" + at + "\"/>");
    svg->push_back(SvgText("tick", fontSize, left - 6.0, y + 3.5, "end", left - 10.0,
                           TickLabel(axis, tick)));
  }
}

}  // namespace qor
