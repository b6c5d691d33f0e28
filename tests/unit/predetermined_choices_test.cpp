/*
 * Stores an alternative's number per project from name pairs and checks the result. The fixture
 * builds three projects, Enter() passes each line to the handler, and both the stored numbers and
 * the errors are compared. The last test calls the handler directly, with no project defined.
 */
#include "interpreter/owned_session.h"
#include "problem_fixture.h"

namespace qor {
namespace {

class PredeterminedChoices : public ProblemFixture {
 protected:
  void SetUp() override {
    ProblemFixture::SetUp();
    // P3 gets no alternative, so naming A1 for it must fail. LEAVE is not data entry, so Enter()
    // first saves a workspace that is still dirty.
    EnterAll({"PROJ P1 MAIN", "ALTE A1", "ALTE A2", "PROJ P2 MAIN", "ALTE A1", "PROJ P3 MAIN",
              "LEAVE"});
    Errors();
  }
  std::vector<int> Choices() {
    return {dir().predeterminedChoice(1), dir().predeterminedChoice(2),
            dir().predeterminedChoice(3)};
  }
};

TEST_F(PredeterminedChoices, Pairs) {
  struct Case {
    const char* line;
    std::vector<int> choices;
    std::vector<std::string> errors;
  };
  const Case kCases[] = {
      {"PRES ALTE P1 A2 P2 A1", {2, 1, 0}, {}},
      {"PRES ALTE PX A1 P2 A1", {0, 1, 0}, {"2.1"}},
      {"PRES ALTE PX 5 P2 A1", {0, 1, 0}, {"2.1"}},  // skipped unexamined
      {"PRES ALTE P1 A9 P2 A1", {0, 1, 0}, {"2.2"}},
      {"PRES ALTE P3 A1 P2 A1", {0, 1, 0}, {"2.3"}},
      {"PRES ALTE P1 A1 5 P2 A1", {1, 0, 0}, {"0.3"}},
      {"PRES ALTE P1 A1 P2", {1, 0, 0}, {}},
      {"PRES ALTE P1 A1 P1 A2", {2, 0, 0}, {}},
      {"PRES ALTE", {0, 0, 0}, {"0.4"}},
  };
  for (const Case& c : kCases) {
    // The rows share one session; without this reset a choice from the previous row could pass for
    // this one's.
    for (int p = 1; p <= 3; ++p) dir().predeterminedChoice(p) = 0;
    Enter(c.line);
    EXPECT_EQ(Choices(), c.choices) << c.line;
    EXPECT_EQ(Errors(), c.errors) << c.line;
  }
}

TEST_F(PredeterminedChoices, AChoiceGivenAgainReplacesTheFirst) {
  EnterAll({"PRES ALTE P1 A1", "PRES ALTE P1 A2"});
  EXPECT_EQ(dir().predeterminedChoice(1), 2);
}

TEST(PredeterminedChoicesNoProject, Refused) {
  TestEnv env;
  auto s = NewSession(env);
  // Stands in for a line with one pair, whose arguments start at token 3.
  s->tokens.tokenCount = 4;
  s->tokens.firstArgument = 3;
  SetPredeterminedChoices(*s);
  EXPECT_EQ(s->errorCount, 1);
  EXPECT_NE(env.output().find("NO PROJECT HAS BEEN DEFINED"), std::string::npos);
}

}  // namespace
}  // namespace qor
