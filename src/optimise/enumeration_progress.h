// The progress of a long total enumeration on standard error, while that is
// a terminal: the share of the combinations dealt with, how many of how
// many, the rate and the time left, redrawn a few times a second on one
// line that is erased at the end. Nothing shows in the first second, so
// short runs stay quiet; standard output is never touched.
//
// The figures run from a handful to 17^20 (about 4E+24) combinations and
// rates of billions a second (a budget that cuts a combination off at an
// early level skips every one below it), so the line shows them in a form
// whose width does not grow with them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

class Env;
struct EnumerationTables;

// A count as the line shows it: the whole number below 100,000, otherwise
// three significant digits and the power of ten ("1.67E+16").
std::string ProgressCountText(double count);

// The line's text without the control sequences that redraw it, such as
//   11.1%  1.67E+16 of 1.50E+17 combinations  5.10E+15/s  0:00:26 left
// done and total count combinations, rate those dealt with a second (0 or
// less while it is not known: the time left shows as "?").
std::string ProgressText(double done, double total, double rate);

class ProgressLine {
 public:
  // Counts from startPosition, where the run begins (a resumed run's rate
  // is that of its own work).
  ProgressLine(Env& env, const EnumerationTables& t, const std::int32_t* startPosition);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // The watch's look: redraws the line for the next position to visit, at
  // most four times a second.
  void Update(const std::int32_t* position);

 private:
  // The combinations that the odometer visits before these positions.
  double Done(const std::int32_t* position) const;
  void Show(std::string_view text);

  Env& env_;
  const EnumerationTables& t_;
  double total_ = 1.0;
  double startDone_ = 0.0;
  double start_ = 0.0, next_ = 0.0;  // on the Env's clock
  bool shown_ = false;
};

}  // namespace qor
