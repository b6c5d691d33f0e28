/*
 * Turns parts of the stored problem into text for messages, and changes nothing in it. The
 * functions build on one another: a limit is worded from its resource and its period. Indices are
 * checked before the tables are read, so a number outside them yields a fallback text. The period
 * check returns the first fault it meets, or an empty string.
 */
#include "problem/problem_phrases.h"

#include <algorithm>
#include <cstdint>

#include "problem/problem_data.h"

namespace qor {

std::string ResourceNameText(const ProblemData& pd, int r) {
  if (r < 1 || r > kNamedResources) return "resource " + std::to_string(r);
  const Text12& name = pd.definition.resourceName(r);
  // The name is 4 + 4 + 2 characters, so just two are taken from the third word: "RECU", "RREN"
  // and "T" give "RECURRENT". Blanks at both ends are then removed, and a name of blanks alone
  // falls back to the number.
  std::string text = std::string(name[0].view()) + std::string(name[1].view()) +
                     std::string(name[2].view().substr(0, 2));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text.empty() ? "resource " + std::to_string(r) : text;
}

std::string PeriodText(const ProblemData& pd, int k) {
  const ProblemDefinition& d = pd.definition;
  std::string text = "period " + std::to_string(k);
  // k is tested against the table size as well as periodCount, so a count that is too large cannot
  // lead outside the year tables.
  if (k >= 1 && k <= kMaxPeriods && k <= d.periodCount) {
    text += " (" + std::to_string(d.periodFirstYear(k)) + "-" +
            std::to_string(d.periodLastYear(k)) + ")";
  }
  return text;
}

std::string LimitText(const ProblemData& pd, int r, int k) {
  return "the limit of " + ResourceNameText(pd, r) + " in " + PeriodText(pd, k);
}

std::string ProjectTypeWordsText(const char* conjunction) {
  std::string text;
  const std::size_t n = kProjectTypeWords.size();
  for (std::size_t i = 0; i < n; ++i) {
    // With three words, i = 1 puts ", " before its word and i = 2, the last, puts the conjunction.
    if (i > 0) text += i + 1 == n ? " " + std::string(conjunction) + " " : ", ";
    text += std::string(kProjectTypeWords[i].trimmed());
  }
  return text;
}

std::string ProjectTypeText(const ProblemData& pd, int p) {
  if (p < 1 || p > kMaxProjects) return "no type";
  const std::int32_t type = pd.directory.projectType(p);
  // Type codes start at 1 and the array at 0, hence the type - 1 below; kTypeNone ends here.
  if (type < 1 || type > static_cast<std::int32_t>(kProjectTypeWords.size())) return "no type";
  return std::string(kProjectTypeWords[static_cast<std::size_t>(type - 1)].trimmed());
}

std::string AlternativeNamesText(const ProblemData& pd, int p) {
  if (p < 1 || p > kMaxProjects) return "none";
  // The clamp keeps the loop inside the name table whatever count is stored.
  const int n = std::clamp<int>(pd.directory.alternativeCount(p), 0, kMaxAlternatives);
  if (n == 0) return "none";
  std::string text;
  for (int a = 1; a <= n; ++a) {
    if (a > 1) text += a == n ? " and " : ", ";
    text += std::string(pd.directory.alternativeName(p, a).trimmed());
  }
  return text;
}

// Accepts and refuses the same periods as PeriodsInvalid, though it tests the horizon last; a rule
// changed in one must be changed in the other, or a refusal could come with an empty text.
std::string PeriodsFaultText(const ProblemData& pd) {
  const ProblemDefinition& d = pd.definition;
  const int count = d.periodCount;
  if (count < 1 || count > kMaxPeriods) return "no period has both its first and last year";
  const auto years = [&](int k) {
    return std::to_string(d.periodFirstYear(k)) + "-" + std::to_string(d.periodLastYear(k));
  };
  if (d.periodFirstYear(1) <= 0) {
    return "period 1 begins in year " + std::to_string(d.periodFirstYear(1)) +
           "; a year is 1 or later";
  }
  for (int k = 1; k <= count; ++k) {
    if (d.periodFirstYear(k) > d.periodLastYear(k)) {
      return "period " + std::to_string(k) + " (" + years(k) + ") ends before it begins";
    }
    // Compared in 64 bits, since adding 1 to a last year of INT32_MAX would overflow.
    if (k < count &&
        std::int64_t{d.periodFirstYear(k + 1)} != std::int64_t{d.periodLastYear(k)} + 1) {
      return "period " + std::to_string(k) + " ends in " + std::to_string(d.periodLastYear(k)) +
             " and period " + std::to_string(k + 1) + " begins in " +
             std::to_string(d.periodFirstYear(k + 1)) +
             "; each period must begin the year after the one before it ends";
    }
  }
  // By now the periods are known to be in order and without gaps, so the span is at least 1:
  // 1999-2018 gives 20 and passes, 1999-2019 gives 21 and fails.
  const std::int64_t horizon = std::int64_t{d.periodLastYear(count)} - d.periodFirstYear(1) + 1;
  if (horizon > kMaxYears) {
    return "the periods span " + std::to_string(horizon) + " years (" +
           std::to_string(d.periodFirstYear(1)) + "-" + std::to_string(d.periodLastYear(count)) +
           "); the budget horizon holds at most " + std::to_string(kMaxYears);
  }
  return std::string();
}

}  // namespace qor
