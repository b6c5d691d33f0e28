#include "problem/problem_definition.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <cstdlib>

#include "base/errors.h"
#include "base/layout.h"
#include "base/session.h"
#include "problem/integer_part.h"
#include "problem/problem_data.h"

namespace qor {

namespace {

// Command states of the problem-definition commands.
constexpr std::int32_t kDiscountRate = 1;
constexpr std::int32_t kTimePeriods = 2;
constexpr std::int32_t kFirstConstraint = 3;  // CAPI; RECU 4, RES3 5

void DefineDiscountRate(Session& s) {
  const TokenList& t = s.tokens;
  if (t.NoArgument()) return ReportError(s, 0, 4);
  if (!t.IsNumber(t.firstArgument)) return ReportError(s, 0, 2);
  // At -100 % or below the discount factor 1 + rate/100 is 0 or negative:
  // the present values would divide by zero or change sign every year.
  const float rate = t.Number(t.firstArgument);
  if (!(rate > -100.0f)) return ReportError(s, 0, 2);
  s.problem.definition.discountRate = rate;
}

// A year: the absolute value of the integer part, so that "1999 - 2003",
// whose second number arrives as -2003, reads as 1999 and 2003. False when
// that is not a 32-bit integer.
bool PeriodYear(float value, std::int32_t* year) {
  std::int32_t y = 0;
  if (!ExactIntegerPart(value, &y) || y == INT32_MIN) return false;
  *year = std::abs(y);
  return true;
}

void DefineTimePeriods(Session& s) {
  const TokenList& t = s.tokens;
  ProblemDefinition& def = s.problem.definition;
  if (t.NoArgument()) return ReportError(s, 0, 4);
  // A year that no period can have refuses the whole line: what the line
  // stored before it is taken back.
  const auto firstYears = def.periodFirstYear;
  const auto lastYears = def.periodLastYear;
  // A line with the command words starts the list anew; a continuation line
  // goes on after the last complete period, again with a first year.
  int k = t.firstArgument > 1 ? 1 : def.periodCount + 1;
  bool expectFirst = true;
  for (int i = t.firstArgument; i <= t.tokenCount; ++i) {
    if (k > kMaxPeriods) {
      ReportError(s, 1, 1);
      break;
    }
    if (!t.IsNumber(i)) return ReportError(s, 0, 2);
    std::int32_t year = 0;
    if (!PeriodYear(t.Number(i), &year)) {
      def.periodFirstYear = firstYears;
      def.periodLastYear = lastYears;
      return ReportError(s, 2, 7);
    }
    if (expectFirst) {
      def.periodFirstYear(k) = year;
    } else {
      def.periodLastYear(k) = year;
      ++k;
    }
    expectFirst = !expectFirst;
  }
  def.periodCount = k - 1;
  if (PeriodsInvalid(s) == 1) ReportError(s, 2, 7);
}

void DefineConstraints(Session& s, int r) {
  const TokenList& t = s.tokens;
  ProblemDefinition& def = s.problem.definition;
  // The limit tables hold two resources; RES3 is refused as a resource
  // number outside them, and changes nothing.
  if (r > kMaxResources) return ReportError(s, 1, 6);
  if (t.NoArgument()) return ReportError(s, 0, 2);
  if (def.periodCount == 0) return ReportError(s, 1, 2);
  def.resourceCount = std::max<std::int32_t>(def.resourceCount, r);
  if (t.firstArgument > 1) def.nextConstraintPeriod = 1;
  // One counter for all resources: a continuation line goes on where the
  // last constraint line stopped.
  int k = std::max<std::int32_t>(def.nextConstraintPeriod, 1);
  for (int i = t.firstArgument; i <= t.tokenCount && k <= def.periodCount; ++i, ++k) {
    if (!t.IsNumber(i)) return ReportError(s, 0, 2);
    const float limit = t.Number(i);
    def.resourceLimit(r, k) = limit;
    if (!(limit > 0.0f)) ReportError(s, 1, 5);
  }
  // Extra values count too, so a following continuation line lands beyond
  // the last period and is ignored like them.
  const std::int32_t arguments = t.tokenCount - t.firstArgument + 1;
  def.nextConstraintPeriod = def.nextConstraintPeriod > INT32_MAX - arguments
                                 ? INT32_MAX
                                 : def.nextConstraintPeriod + arguments;
}

}  // namespace

void DefineProblem(Session& s) {
  const std::int32_t state = s.command.commandState;
  if (state == kDiscountRate) return DefineDiscountRate(s);
  if (state == kTimePeriods) return DefineTimePeriods(s);
  if (state >= kFirstConstraint && state <= kFirstConstraint + 2) {
    return DefineConstraints(s, state - kFirstConstraint + 1);
  }
}

void NameResource(Session& s) {
  const TokenList& t = s.tokens;
  ProblemDefinition& def = s.problem.definition;
  if (t.NoArgument()) return ReportError(s, 0, 4);
  if (!t.IsNumber(t.firstArgument)) return ReportError(s, 0, 2);
  const std::int32_t n = IntegerPart(t.Number(t.firstArgument));
  if (n < 1 || n > kMaxResources) return ReportError(s, 1, 6);
  def.resourceCount = std::max(def.resourceCount, n);

  // The name and headings stand in fixed columns of the line: the name in
  // 17-26, the two heading lines in 28-39 and 40-51.
  static const Layout kNameColumns(R"t((16X,2A4,A2,1X,6A4))t");
  std::array<Word, 2> nameWords;
  char nameTail[2] = {' ', ' '};
  std::array<Word, 6> headingWords;
  kNameColumns.Read(s.line.Columns(1, kLineColumns),
                    {Target(&nameWords[0]), Target(&nameWords[1]), Target(nameTail, 2),
                     Target(&headingWords[0]), Target(&headingWords[1]),
                     Target(&headingWords[2]), Target(&headingWords[3]),
                     Target(&headingWords[4]), Target(&headingWords[5])});
  char tail[4] = {nameTail[0], nameTail[1], ' ', ' '};
  def.resourceName(n) = {nameWords[0], nameWords[1], Word(std::string_view(tail, 4))};
  def.resourceHeading(n, 1) = {headingWords[0], headingWords[1], headingWords[2]};
  def.resourceHeading(n, 2) = {headingWords[3], headingWords[4], headingWords[5]};

  // The name's first word becomes the constraint command of resource n,
  // unless a later command already has it (it would never be reached).
  const Word command = nameWords[0];
  if (FindWord(command, n + 1, kCommandCount, s.commandFirstWord) > 0) {
    return ReportError(s, 1, 7);
  }
  s.commandFirstWord[static_cast<std::size_t>(n - 1)] = command;
}

std::int32_t PeriodsInvalid(const Session& s) {
  const ProblemDefinition& def = s.problem.definition;
  const int count = def.periodCount;
  if (count < 1 || count > kMaxPeriods) return 1;
  if (def.periodFirstYear(1) <= 0) return 1;
  const std::int64_t horizon =
      std::int64_t{def.periodLastYear(count)} - def.periodFirstYear(1) + 1;
  if (horizon > kMaxYears) return 1;
  for (int k = 1; k <= count; ++k) {
    if (def.periodFirstYear(k) > def.periodLastYear(k)) return 1;
    if (k < count && std::int64_t{def.periodFirstYear(k + 1)} !=
                         std::int64_t{def.periodLastYear(k)} + 1) {
      return 1;
    }
  }
  return 0;
}

}  // namespace qor
