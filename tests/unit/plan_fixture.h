// Sessions for the tests of SWEE and EXPL: a small problem of two budget
// periods, a capital and a recurrent budget and projects of three
// alternatives with figures that make the budgets bind, typed into a
// whole run of the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/session.h"
#include "interpreter/owned_session.h"
#include "interpreter/startup.h"
#include "problem/problem_data.h"
#include "test_env.h"

namespace qor {

struct PlanRun {
  TestEnv env;
  std::unique_ptr<Session> s = NewSession(env);

  void Type(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) env.AddInput(line);
  }
  // Limits in whole units, capital then recurrent for the two periods.
  void Problem(int projects, const std::vector<std::string>& limits = {"CAPI 100 80", "RECU 30 30"}) {
    Type({"TIME PERI 2001 2002 2003 2004", "DISC RATE 5"});
    Type(limits);
    for (int p = 1; p <= projects; ++p) {
      Type({"PROJ P" + std::to_string(p) + " MAIN"});
      for (int a = 1; a <= (projects > 20 ? 2 : 3); ++a) {
        Type({"ALTE A" + std::to_string(a)});
        const int benefits = 10 * a + (7 * p * a) % 13;
        Type({"ANNU VALU 2001 0 " + std::to_string(benefits) + " " +
                  std::to_string(12 * (a - 1) + (5 * p) % 9) + " " + std::to_string(a + p % 3),
              "ANNU VALU 2003 0 " + std::to_string(benefits / 2 + p) + " " +
                  std::to_string(9 * (a - 1) + (3 * p) % 7) + " " + std::to_string(2 * a)});
      }
    }
  }
  // 22 projects of three alternatives under two capital limits, on which
  // the heuristic (312.00) falls short of the best programme (315.00).
  void TwentyTwoProjects(const std::string& capital = "CAPI 60 60") {
    Type({"TIME PERI 2001 2001 2002 2002", "DISC RATE 0", capital, "RECU 1000 1000"});
    for (int p = 1; p <= 22; ++p) {
      Type({"PROJ P" + std::to_string(p) + " MAIN", "ALTE NONE", "ALTE SEAL",
            "ANNU VALU 2001 0 " + std::to_string(p * 7 % 13 + 5) + " " +
                std::to_string(p * 5 % 7 + 2) + " 0",
            "ALTE OVER",
            "ANNU VALU 2002 0 " + std::to_string(p * 11 % 17 + 8) + " " +
                std::to_string(p * 3 % 11 + 4) + " 0"});
    }
  }
  const std::string& Finish() {
    Type({"BYE"});
    RunProgram(*s, 1);
    return env.output();
  }
  // The network NPV of the solution, summed as the solution report does.
  float NetworkNpv() const {
    const ProblemData& d = s->problem;
    float total = 0.0f;
    for (int p = 1; p <= d.directory.projectCount; ++p)
      if (d.solution.selectedAlternative(p) != 0) total = total + d.solution.selectedNpv(p);
    return total;
  }
};

}  // namespace qor
