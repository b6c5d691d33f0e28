/*
 * Turns the positions of a running enumeration into one status line and redraws it in place on the
 * error stream. Update reads the clock, has Done convert the position to a number of combinations,
 * and formats that against the total and the rate since the start. Done and the total come from
 * the same counts of alternatives, so their quotient is the share dealt with.
 */
#include "optimise/enumeration_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "base/env.h"
#include "optimise/enumeration_core.h"

namespace qor {
namespace {

// Below this a count is shown whole; from here on with its power of ten.
constexpr double kWholeBelow = 100000.0;

// h:mm:ss below 100 hours, then days, then years.
std::string TimeLeftText(double seconds) {
  char text[48];
  if (seconds < 360000.0) {
    const long whole = std::lround(seconds);
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  } else if (seconds < 1000.0 * 86400.0) {
    std::snprintf(text, sizeof text, "%.0f days", seconds / 86400.0);
  } else {
    return ProgressCountText(seconds / (365.25 * 86400.0)) + " years";
  }
  return text;
}

}  // namespace

std::string ProgressCountText(double count) {
  char text[48];
  // Written as a negation so that a NaN takes the exponent form too.
  if (!(count < kWholeBelow)) {
    std::snprintf(text, sizeof text, "%.2E", count);
  } else {
    std::snprintf(text, sizeof text, "%.0f", count < 0.0 ? 0.0 : count);
  }
  return text;
}

std::string ProgressText(double done, double total, double rate) {
  const double share = total > 0.0 ? 100.0 * done / total : 0.0;
  char percent[16];
  // Never 100.0 % before the end.
  std::snprintf(percent, sizeof percent, "%.1f%%",
                done < total ? std::min(share, 99.9) : 100.0);
  const std::string left = rate > 0.0 ? TimeLeftText((total - done) / rate) : "?";
  return std::string(percent) + "  " + ProgressCountText(done) + " of " + ProgressCountText(total) +
         " combinations  " + ProgressCountText(rate > 0.0 ? rate : 0.0) + "/s  " + left + " left";
}

ProgressLine::ProgressLine(Env& env, const EnumerationTables& t, const std::int32_t* startPosition)
    : env_(env), t_(t) {
  for (int j = 0; j < t.levels; ++j) total_ *= t.alternatives[j];
  startDone_ = Done(startPosition);
  start_ = env.Clock().Seconds();
  next_ = start_ + 1.0;
}

ProgressLine::~ProgressLine() {
  // Erases only what was drawn: a run that ends before the first redraw writes nothing at all.
  if (shown_) Show("\r\033[K");
}

double ProgressLine::Done(const std::int32_t* position) const {
  double done = 0.0;
  // Reads the position as a mixed-radix number whose digits count down from the highest
  // alternative. With 3 and 4 alternatives, position (3, 4) gives 0, (3, 2) gives 0 * 4 + 2 = 2,
  // and (1, 1) gives 2 * 4 + 3 = 11 of 12.
  for (int j = 0; j < t_.levels; ++j)
    done = done * t_.alternatives[j] + (t_.alternatives[j] - position[j]);
  return done;
}

void ProgressLine::Update(const std::int32_t* position) {
  const double now = env_.Clock().Seconds();
  if (now < next_) return;
  next_ = now + 0.25;
  const double done = Done(position);
  const double seconds = now - start_;
  const double rate = seconds > 0.0 ? (done - startDone_) / seconds : 0.0;
  Show("\r\033[K" + ProgressText(done, total_, rate));
}

void ProgressLine::Show(std::string_view text) {
  env_.WriteError(text);
  shown_ = true;
}

}  // namespace qor
