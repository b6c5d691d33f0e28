#include "base/paging.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/channels.h"
#include "base/command_line.h"
#include "base/diagnostics.h"
#include "base/layout.h"
#include "base/output.h"
#include "base/session.h"

namespace qor {

namespace {

// A screen page holds 23 lines of a listing and the prompt line.
constexpr int kPageLines = 23;

const Layout kPressEnter(R"t(('  Press <Enter> to continue'))t");
const Layout kSeeMore(R"t((/,' Do you wish to see more? (Y/N) '))t");

// Piped input answers a page's question with whatever line comes next: a
// command meant for the prompt is used up without being run. A person at a
// terminal sees the question and needs no warning.
void WarnOfTakenLine(Session& s, const std::optional<std::string>& answer,
                     std::string_view question, std::string_view outcome) {
  if (!answer || s.channels.env().InputIsTerminal()) return;
  if (answer->find_first_not_of(' ') == std::string::npos) return;
  WarnAt(s, PositionOf(s, kDefaultConsole),
         "the line " + Quoted(*answer) + " was taken as the answer to \"" + std::string(question) +
             "\"" + std::string(outcome) + ", not read as a command");
}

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
    WarnOfTakenLine(s, ReadAnswer(s, kLineColumns), "Press <Enter> to continue", "");
  }
  s.lineCount = 0;
}

Word AskSeeMore(Session& s) {
  Write(s, kTerminal, kSeeMore);
  // The answer comes from the keyboard whatever the input channel is. An
  // empty line, any other text and the end of standard input all mean no.
  const std::optional<std::string> answer = ReadAnswer(s, kLineColumns);
  const std::string given = answer ? TrimTrailingBlanks(*answer) : std::string();
  // The answer is read as "(A1)": its first character decides.
  if (!given.empty() && (given[0] == 'Y' || given[0] == 'y')) return Word("Y");
  if (!given.empty() && given[0] != 'N' && given[0] != 'n') {
    WarnOfTakenLine(s, answer, "Do you wish to see more? (Y/N)", " and read as N");
  }
  return Word("N");
}

}  // namespace qor
