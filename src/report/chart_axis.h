// The value axis of the HTML report's charts: a range that takes in 0 and
// every value drawn, cut at round numbers, with ticks at a round step (1,
// 2 or 5 times a power of ten), and the drawing's coordinates for it.
// Coordinates are positions in the drawing, not amounts: double.
#pragma once

#include <string>
#include <vector>

namespace qor {

struct ChartAxis {
  double low = 0.0;   // at most 0
  double high = 1.0;  // at least 0, above low
  double step = 1.0;
  int decimals = 0;   // of the tick labels
  std::vector<double> ticks;  // from low to high, 0 among them

  // The drawing coordinate of value between from (at low) and to (at high).
  double Position(double value, double from, double to) const {
    return from + (value - low) / (high - low) * (to - from);
  }
};

// About five ticks over [min(0, lowest), max(0, highest)]; values that are
// not finite are left out by the caller.
ChartAxis AxisFor(double lowest, double highest);

// A tick's label: grouped thousands, the axis's decimals.
std::string TickLabel(const ChartAxis& axis, double value);

// A drawing coordinate as the svg takes it: two decimals.
std::string Coordinate(double value);

// The width of text in the drawing at a font size, generously estimated,
// so that a label estimated wider than its room can be squeezed into it.
double TextWidth(const std::string& text, double fontSize);

// An svg text element of the font size, squeezed to room when it would be
// wider; anchor is "start", "middle" or "end". text is UTF-8 and escaped
// here.
std::string SvgText(const char* cssClass, double fontSize, double x, double y,
                    const char* anchor, double room, const std::string& text);

// The value axis of a chart drawn between left and right and between bottom
// (at axis.low) and top (at axis.high): a grid line, a tick and its label at
// every tick, the labels right-aligned before left.
void AddValueAxis(std::vector<std::string>* svg, const ChartAxis& axis, double left,
                  double right, double bottom, double top, double fontSize);

}  // namespace qor
