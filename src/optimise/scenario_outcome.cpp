/*
 * Condenses a solver result into the end state, binary32 figures and gap that a report keeps, and
 * formats such figures as text. The functions share no state, and the text helpers take plain
 * numbers, so they serve figures from elsewhere as well.
 */
#include "optimise/scenario_outcome.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/layout.h"

namespace qor {
namespace {

// A bound in double as a binary32 figure at least as high (rounding to
// nearest never falls below a binary32 value it is at least), kept finite.
float FloatBound(double bound) {
  // Clamping comes before the conversion because a double outside the binary32 range must not be
  // cast; an infinite bound becomes the largest finite figure.
  constexpr double kLargest = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(bound, -kLargest, kLargest));
}

}  // namespace

ScenarioOutcome OutcomeOf(const ScenarioResult& r, ScenarioMethod method) {
  ScenarioOutcome out;
  out.solved = r.Solved() && r.fits;
  if (out.solved) out.networkNpv = r.networkNpv;
  // A stop is tested first: a stopped search may still hold a fitting programme, which must not be
  // shown as proved.
  if (r.stopped) {
    out.end = r.interrupted ? SolveEnd::kStoppedByInterrupt : SolveEnd::kStoppedByTime;
  } else if (!r.Solved()) {
    out.end = SolveEnd::kNoProgramme;
  } else if (method == ScenarioMethod::kHeuristic) {
    out.end = SolveEnd::kHeuristic;
  } else {
    out.end = r.fits ? SolveEnd::kProved : SolveEnd::kProvedNoneFits;
  }
  out.haveBound = r.haveNetworkBound;
  if (out.haveBound) {
    out.bound = FloatBound(r.networkBound);
    if (out.solved) {
      out.bound = std::max(out.bound, out.networkNpv);
      // The gap is taken from the double bound, not the rounded one. A bound of 1050 over an NPV
      // of 1000 gives 5 percent; an NPV of 0 has no percentage and gives 0.
      const double top = std::max(r.networkBound, static_cast<double>(out.networkNpv));
      out.gapPercent = out.networkNpv != 0.0f
                           ? static_cast<float>(100.0 * (top - out.networkNpv) /
                                                std::fabs(static_cast<double>(out.networkNpv)))
                           : 0.0f;
    }
  }
  return out;
}

const char* StopCause(SolveEnd end) {
  return end == SolveEnd::kStoppedByInterrupt ? "CTRL-C" : "TIME LIMIT";
}

std::string Figure(double value) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (std::fabs(value) <= kLargest) {
    std::string text = FormatFloat(static_cast<float>(value), 1, 2, Overflow::kWiden);
    // The blanks that pad the number on the left are dropped.
    text.erase(0, text.find_first_not_of(' '));
    return text;
  }
  // Values beyond binary32, and NaN, which fails the comparison above, are printed from the double
  // in exponent form.
  char text[32];
  std::snprintf(text, sizeof text, "%.6E", value);
  return text;
}

std::string Percent(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", value);
  return text;
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

}  // namespace qor
