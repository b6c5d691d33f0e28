#include "base/paging.h"

#include "base/channels.h"
#include "base/layout.h"
#include "base/output.h"
#include "base/session.h"

namespace qor {

namespace {

// A screen page holds 23 lines of a listing and the prompt line.
constexpr int kPageLines = 23;

const Layout kPressEnter(R"t(('  Press <Enter> to continue'))t");
const Layout kSeeMore(R"t((/,' Do you wish to see more? (Y/N) '))t");

}  // namespace

void CountLines(Session& s, int n) {
  s.lineCount += n;
  if (s.lineCount > kPageLines) PageBreak(s);
}

void PageCheck(Session& s) {
  if (s.lineCount > kPageLines) PageBreak(s);
}

void PageBreak(Session& s) {
  // Only a screen is paged: printed output and files (a disk file, or the
  // report and export files a report switches to for a while) run on.
  if (s.reportChannel == kTerminal) {
    Write(s, kDefaultConsole, kPressEnter);
    // Whatever is typed is ignored; at the end of standard input there is
    // nobody to wait for, and the listing simply goes on.
    ReadAnswer(s, 1);
  }
  s.lineCount = 0;
}

Word AskSeeMore(Session& s) {
  Write(s, kTerminal, kSeeMore);
  // The answer comes from the keyboard whatever the input channel is. An
  // empty line, any other text and the end of standard input all mean no.
  const std::optional<std::string> answer = ReadAnswer(s, 1);
  if (answer && (*answer == "Y" || *answer == "y")) return Word("Y");
  return Word("N");
}

}  // namespace qor
