// The page break and the see-more question: when they wait, what they read,
// and that the end of standard input never holds a listing up.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/channels.h"
#include "base/paging.h"
#include "base/session.h"
#include "problem/problem_data.h"
#include "test_session.h"

namespace qor {
namespace {

using Fixture = TestSession;

const char kPressEnter[] = " Press <Enter> to continue\n";
const char kSeeMore[] = "\nDo you wish to see more? (Y/N) \n";

struct AnswerCase {
  const char* typed;  // nullptr: standard input has ended
  const char* answer;
};
// The first character decides, in either case: "yes" continues, while " Y" does not because it
// starts with a blank.
constexpr AnswerCase kAnswerCases[] = {
    {"Y", "Y"}, {"y", "Y"}, {"yes", "Y"}, {"N", "N"},  {"n", "N"},
    {"", "N"},  {" Y", "N"}, {"X", "N"},  {nullptr, "N"},
};

TEST(Paging, SeeMoreContinuesOnlyOnY) {
  for (const AnswerCase& c : kAnswerCases) {
    Fixture f;
    if (c.typed) f.env.AddInput(c.typed);
    f.env.AddInput("left for the next read");
    EXPECT_EQ(AskSeeMore(f.s), Word(c.answer)) << (c.typed ? c.typed : "(end of input)");
    EXPECT_EQ(f.env.output(), kSeeMore);
  }
}

TEST(Paging, PageBreakWaitsOnlyOnTheTerminal) {
  for (int channel : {kTerminal, kPrinterChannel, kDiskOutputChannel, kBatchExportChannel}) {
    Fixture f;
    f.s.reportChannel = channel;
    // A count other than zero makes the reset visible on each channel, including those that do not
    // wait.
    f.s.lineCount = 30;
    f.env.AddInput("anything");
    PageBreak(f.s);
    EXPECT_EQ(f.s.lineCount, 0);
    std::string rest;
    // One line was queued, so reading again tells whether the break consumed it: on the terminal
    // nothing is left, elsewhere the line is still there.
    const bool inputLeft = f.env.ReadInputLine(&rest);
    if (channel == kTerminal) {
      EXPECT_EQ(f.env.output(), kPressEnter);
      EXPECT_FALSE(inputLeft);
    } else {
      EXPECT_EQ(f.env.output(), "") << channel;
      EXPECT_TRUE(inputLeft) << channel;
    }
  }
}

TEST(Paging, PageBreakAtEndOfInputGoesOn) {
  Fixture f;
  // No input is queued. Each call passes the limit of 23 and prompts once, and the count returns
  // to 0 although the read finds nothing.
  for (int page = 0; page < 3; ++page) CountLines(f.s, 24);
  EXPECT_EQ(f.s.lineCount, 0);
  EXPECT_EQ(f.env.output(), std::string(kPressEnter) + kPressEnter + kPressEnter);
}

TEST(Paging, BreakComesAfterTwentyThreeLines) {
  Fixture f;
  f.s.reportChannel = kPrinterChannel;
  CountLines(f.s, 23);
  EXPECT_EQ(f.s.lineCount, 23);
  PageCheck(f.s);
  EXPECT_EQ(f.s.lineCount, 23);
  // The two lines are added together before the check: 23 + 2 = 25 breaks and leaves 0. Checking
  // after each line would break at 24 and leave 1.
  CountLines(f.s, 2);
  EXPECT_EQ(f.s.lineCount, 0);
  // Together with the check at 23 above, this fixes the limit: 23 lines stay on the page and 24
  // break it.
  f.s.lineCount = 24;
  PageCheck(f.s);
  EXPECT_EQ(f.s.lineCount, 0);
}

}  // namespace
}  // namespace qor
