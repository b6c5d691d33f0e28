#include "problem/problem_definition.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <cstdlib>

#include <cmath>
#include <string>

#include "base/diagnostics.h"
#include "base/errors.h"
#include "base/layout.h"
#include "base/session.h"
#include "base/token_phrases.h"
#include "problem/integer_part.h"
#include "problem/problem_data.h"
#include "problem/problem_phrases.h"

namespace qor {

namespace {

// Command states of the problem-definition commands.
constexpr std::int32_t kDiscountRate = 1;
constexpr std::int32_t kTimePeriods = 2;
constexpr std::int32_t kFirstConstraint = 3;  // CAPI; RECU 4, RES3 5

void DefineDiscountRate(Session& s) {
  const TokenList& t = s.tokens;
  const int first = t.firstArgument;
  if (t.NoArgument()) return ReportError(s, 0, 4, "DISC RATE takes the discount rate in percent");
  if (!t.IsNumber(first)) {
    return ReportError(
        s, 0, 2, NthValue(s, first) + ", is not a number; DISC RATE takes the rate in percent");
  }
  // At -100 % or below the discount factor 1 + rate/100 is 0 or negative:
  // the present values would divide by zero or change sign every year.
  const float rate = t.Number(first);
  if (!(rate > -100.0f)) {
    return ReportError(
        s, 0, 2, "the rate, " + TypedToken(s, first) + ", must be above -100 (percent per year)");
  }
  s.problem.definition.discountRate = rate;
  WarnUnread(s, first + 1, "DISC RATE takes one value");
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
  if (t.NoArgument()) {
    return ReportError(s, 0, 4,
                       "TIME PERI takes the first and last year of each period, such as TIME PERI "
                       "1999 2000 2001 2003");
  }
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
      ReportError(s, 1, 1,
                  NthValue(s, i) + ", would begin period " + std::to_string(k) +
                      "; there are at most " + std::to_string(kMaxPeriods) + ", and they are kept");
      break;
    }
    if (!t.IsNumber(i)) {
      return ReportError(s, 0, 2,
                         NthValue(s, i) +
                             ", is not a number; TIME PERI takes years, and the "
                             "periods stay as they were");
    }
    std::int32_t year = 0;
    if (!PeriodYear(t.Number(i), &year)) {
      def.periodFirstYear = firstYears;
      def.periodLastYear = lastYears;
      return ReportError(s, 2, 7,
                         NthValue(s, i) +
                             ", is too large to be a year; the periods stay as they "
                             "were");
    }
    // A "-" before a last year makes a range (1999 - 2003); elsewhere the
    // sign and a fraction are dropped without a word.
    const float value = t.Number(i);
    if (std::trunc(value) != value || (expectFirst && value < 0.0f)) {
      Warn(s, TypedToken(s, i) + " is read as the year " + std::to_string(year));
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
  if (!expectFirst && k <= kMaxPeriods) {
    Warn(s, "the last year, " + TypedToken(s, t.tokenCount) + ", begins period " +
                std::to_string(k) + " without its last year, so " + Counted(k - 1, "period") +
                (k - 1 == 1 ? " is" : " are") +
                " complete (a line of numbers that follows begins period " + std::to_string(k) +
                " again with its first year)");
  }
  if (PeriodsInvalid(s) == 1) ReportError(s, 2, 7, PeriodsFaultText(s.problem));
}

void DefineConstraints(Session& s, int r) {
  const TokenList& t = s.tokens;
  ProblemDefinition& def = s.problem.definition;
  const std::string command(
      s.commandFirstWord[static_cast<std::size_t>(std::clamp(r, 1, kResourceCommands) - 1)]
          .trimmed());
  // The limit tables hold two resources; RES3 is refused as a resource
  // number outside them, and changes nothing.
  if (r > kMaxResources) {
    return ReportError(s, 1, 6,
                       command + " is the command of resource " + std::to_string(r) +
                           "; limits are kept for resources 1 and 2 only (" +
                           std::string(s.commandFirstWord[0].trimmed()) + " and " +
                           std::string(s.commandFirstWord[1].trimmed()) + ")");
  }
  if (t.NoArgument()) {
    return ReportError(s, 0, 2, command + " takes the limit of each period, in period order");
  }
  if (def.periodCount == 0) {
    return ReportError(s, 1, 2, "give TIME PERI before " + command);
  }
  def.resourceCount = std::max<std::int32_t>(def.resourceCount, r);
  if (t.firstArgument > 1) def.nextConstraintPeriod = 1;
  // One counter for all resources: a continuation line goes on where the
  // last constraint line stopped.
  int k = std::max<std::int32_t>(def.nextConstraintPeriod, 1);
  int i = t.firstArgument;
  for (; i <= t.tokenCount && k <= def.periodCount; ++i, ++k) {
    if (!t.IsNumber(i)) {
      return ReportError(s, 0, 2,
                         NthValue(s, i) + ", is not a number; " + command +
                             " takes limits, and those before it are stored");
    }
    const float limit = t.Number(i);
    def.resourceLimit(r, k) = limit;
    if (!(limit > 0.0f)) {
      ReportError(
          s, 1, 5,
          NthValue(s, i) + ", is " + LimitText(s.problem, r, k) + ", which must be above 0");
    }
  }
  if (i <= t.tokenCount) {
    WarnUnread(s, i,
               "the limits of " + ResourceNameText(s.problem, r) + " reach past period " +
                   std::to_string(def.periodCount) + ", the last");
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

// The name and headings stand in fixed columns of the line: text outside
// them is not read, and a name that begins late gives the resource a
// command word that no line can type.
void WarnOfNameColumns(Session& s, int numberToken, int n) {
  const InputLine& line = s.line;
  const auto blank = [&](int from, int to) {
    return line.Columns(from, to).find_first_not_of(' ') == std::string_view::npos;
  };
  const std::string resource = "resource " + std::to_string(n);
  const Token& number = s.tokens.token(numberToken);
  // The first column after the number; a token without a place on the line
  // has none to look after.
  int skipped = number.column >= 1 ? number.column + number.length : 17;
  while (skipped <= 16 && line.lineBuffer[skipped - 1] == ' ') ++skipped;
  if (skipped <= 16) {
    Warn(s, "columns " + std::to_string(skipped) +
                "-16 are not read: " + Quoted(line.Columns(skipped, 16)) +
                " is not part of the name, which is read from columns 17-26 as " +
                Quoted(line.Columns(17, 26)));
  } else if (blank(17, 26)) {
    Warn(s, "columns 17-26, the name, are blank: " + resource +
                " gets no name and no command word for its limits");
  } else if (line.lineBuffer[16] == ' ') {
    const std::string word =
        blank(17, 20) ? std::string("of four blanks") : Quoted(line.Columns(17, 20));
    Warn(s, "the name begins after column 17: " + resource + "'s limits get the command word " +
                word + ", which no line can type (a command begins in its first character)");
  }
  if (line.lineBuffer[26] != ' ') {
    Warn(s, "column 27 is not read (" + Quoted(line.Columns(27, 27)) +
                "): the name takes columns 17-26, the headings 28-39 and 40-51");
  }
  if (!blank(52, kCommandColumns)) {
    Warn(s, "columns 52-72 are not read: " + Quoted(line.Columns(52, kCommandColumns)));
  }
}

void NameResource(Session& s) {
  const TokenList& t = s.tokens;
  ProblemDefinition& def = s.problem.definition;
  const std::string takes =
      "NAME RESO takes the resource number 1 or 2, then the name in columns 17-26 and two "
      "heading lines in columns 28-39 and 40-51";
  const int first = t.firstArgument;
  if (t.NoArgument()) return ReportError(s, 0, 4, takes);
  if (!t.IsNumber(first))
    return ReportError(s, 0, 2, NthValue(s, first) + ", is not a number; " + takes);
  const std::int32_t n = IntegerPart(t.Number(first));
  if (n < 1 || n > kMaxResources) {
    return ReportError(
        s, 1, 6, NthValue(s, first) + ", is not a resource number; resources 1 and 2 have names");
  }
  if (std::trunc(t.Number(first)) != t.Number(first)) {
    Warn(s, TypedToken(s, first) + " is read as resource " + std::to_string(n));
  }
  def.resourceCount = std::max(def.resourceCount, n);
  WarnOfNameColumns(s, first, n);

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
    return ReportError(
        s, 1, 7,
        Quoted(command.view()) +
            ", the name's first four characters, is already a command word, so "
            "resource " +
            std::to_string(n) + " is still entered with " +
            std::string(s.commandFirstWord[static_cast<std::size_t>(n - 1)].trimmed()) +
            "; the name and headings are stored");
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
