// The words diagnostics use for the parts of the problem: a resource by its
// name, a budget period by its number and years, the project types.
#pragma once

#include <string>

namespace qor {

struct ProblemData;

// Resource r by its name as the listings show it (10 characters, trailing
// blanks removed): "CAPITAL"; "resource r" when it has no name.
std::string ResourceNameText(const ProblemData& pd, int r);

// "period 2 (2001-2002)"; "period k" when k is outside the stored periods.
std::string PeriodText(const ProblemData& pd, int k);

// "the limit of CAPITAL in period 2 (2001-2002)".
std::string LimitText(const ProblemData& pd, int r, int k);

// The project type words, as a sentence lists them: "MAIN, ONGO or NEW",
// or with "and" as conjunction "MAIN, ONGO and NEW".
std::string ProjectTypeWordsText(const char* conjunction = "or");

// Project p's type as its word ("ONGO"), or "no type".
std::string ProjectTypeText(const ProblemData& pd, int p);

// The names of project p's alternatives: "OVL1, OVL2 and DONT"; "none".
std::string AlternativeNamesText(const ProblemData& pd, int p);

// Why the stored periods fail the test of PeriodsInvalid, in words ("period
// 2 ends in 2000 and period 3 begins in 2002: ..."); empty when they pass.
std::string PeriodsFaultText(const ProblemData& pd);

}  // namespace qor
