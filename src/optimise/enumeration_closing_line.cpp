#include "optimise/enumeration_closing_line.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "base/channels.h"
#include "base/output.h"
#include "base/session.h"
#include "optimise/optimise_command.h"
#include "problem/problem_data.h"

namespace qor {
namespace {

const Layout kChecked(R"t((' ','DATA POINTS CHECKED = ',I11,' OUT OF ',F15.0,/))t");
const Layout kCheckedInWords(
    R"t((' ','DATA POINTS CHECKED = ',A,' OUT OF ABOUT ',A,/,' ','(TOO MANY COMBINATIONS FOR THE FIXED FIELDS OF THIS LINE)',/))t");

}  // namespace

std::string AlternativeProductText(const ProjectDirectory& dir) {
  // The product as mantissa and power of ten: 400 projects of 17
  // alternatives pass the range of a double.
  double mantissa = 1.0;
  int exponent = 0;
  for (int p = 1; p <= dir.projectCount; ++p) {
    if (dir.alternativeCount(p) <= 0) continue;
    mantissa *= dir.alternativeCount(p);
    while (mantissa >= 10.0) mantissa /= 10.0, ++exponent;
  }
  mantissa = std::round(mantissa * 100.0) / 100.0;
  if (mantissa >= 10.0) mantissa /= 10.0, ++exponent;
  char text[32];
  std::snprintf(text, sizeof text, "%.2fE+%02d", mantissa, exponent);
  return text;
}

void WriteDataPointsChecked(Session& s, std::int64_t count, float combinationCount) {
  // The shown total is the product as the method choice keeps it, which
  // stops growing past its threshold. Only a count that the integer field
  // cannot hold, or that passes a total cut short so, is given in words (a
  // resumed run counts its stored combination twice and may pass a whole
  // total by one).
  bool whole = true;
  CombinationCount(s.problem.directory, &whole);
  const bool passesCutTotal = !whole && static_cast<double>(count) > combinationCount;
  if (count <= std::numeric_limits<std::int32_t>::max() && !passesCutTotal) {
    Write(s, kTerminal, kChecked, {static_cast<std::int32_t>(count), combinationCount});
    return;
  }
  const std::string counted = std::to_string(count);
  const std::string product = AlternativeProductText(s.problem.directory);
  Write(s, kTerminal, kCheckedInWords, {counted, product});
}

}  // namespace qor
