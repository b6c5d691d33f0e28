// What the solution report, the report file and the two exports share: the
// bounded counts they loop over, the calendar years and per-year amounts they
// show, the yearly values of an alternative, and the destination files they
// open with the messages that report a failure.
//
// The tables of the problem hold kMaxProjects projects, kMaxResources
// resources, kMaxPeriods periods and kMaxYears horizon years. The counts
// stored beside them can disagree (a period set is stored even when its
// checks fail), so every loop runs over the counts clamped to the tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/layout.h"
#include "problem/problem_data.h"

namespace qor {

struct Session;

// Loop bounds: the stored counts, clamped to the tables they index.
int ShownProjects(const ProblemData& d);
int ShownResources(const ProblemData& d);
int ShownPeriods(const ProblemData& d);
// Horizon years with a row: yearCount clamped to 0..kMaxYears, so a stored
// period set of more than 20 years shows its first 20 years.
int ShownYears(const ProblemData& d);

// The calendar year of horizon year y: first year of period 1, minus 1, plus y.
std::int32_t CalendarYear(const ProblemData& d, int y);
// The amount used in period k divided by the period's length in years, as one
// binary32 division.
float UsePerYear(const ProblemData& d, float use, int k);
// The selected alternative of project p, or 0 when it has none (or the stored
// number is not an alternative).
int SelectedAlternative(const ProblemData& d, int p);
// The network NPV of the solution as the report and the exports total it:
// the selected projects' NPVs added in project order.
float NetworkNpv(const ProblemData& d);

// The six yearly blocks of the exports, in the order they are written.
enum class YearlyBlock {
  kCapital,     // quantity column 1
  kRecurrent,   // quantity column 2
  kNetBenefits, // benefits minus costs
  kRoughness,   // quantity column 3
  kTraffic,     // quantity column 4
  kUserCosts,   // quantity column 5
};
inline constexpr YearlyBlock kYearlyBlocks[] = {
    YearlyBlock::kCapital,   YearlyBlock::kRecurrent, YearlyBlock::kNetBenefits,
    YearlyBlock::kRoughness, YearlyBlock::kTraffic,   YearlyBlock::kUserCosts};

// The value of a block for alternative a of the workspace project in the
// given calendar year: read through the year map, 0 where the alternative
// has no data for that year.
float YearlyValue(const ProjectWorkspace& w, int a, YearlyBlock block,
                  std::int32_t calendarYear);

// Messages on the terminal for the failures of the report and export
// commands.
void ReportNoFileName(Session& s);
void ReportCannotOpen(Session& s, std::string_view name, std::string_view reason);
void ReportWriteFailed(Session& s, std::string_view name);
// For the writers whose messages on the terminal do not name the file they
// wrote: "qor32: wrote NAME" on standard error, so that standard output
// stays as it was.
void NoteFileWritten(Session& s, std::string_view name);

// A file that a report or an export writes into. While it lives, the report
// channel is the file's channel; the destructor puts the report channel back
// and closes (keeping) a file that it opened itself, also when the writing
// ends by an exception.
class ReportDestination {
 public:
  explicit ReportDestination(Session& s);
  ~ReportDestination();
  ReportDestination(const ReportDestination&) = delete;
  ReportDestination& operator=(const ReportDestination&) = delete;

  // Opens channel on name, to replace the file whole when finished. An
  // empty name or a failed
  // open is reported on the terminal and returns false; nothing is changed.
  bool OpenFile(int channel, std::string_view name);
  // Writes the prompt on the terminal, reads the name (whole, as typed) and
  // opens it as OpenFile() does. The end of the input counts as no name.
  bool AskAndOpen(int channel, const Layout& prompt);
  // Writes into a channel that is already open (the batch CSV file).
  bool UseOpenChannel(int channel);

  int channel() const { return channel_; }
  // True while the file was opened here (not a channel already open) and
  // has not been finished.
  bool ownsFile() const { return opened_; }
  // Pushes the written bytes to the file and, for a file opened here, gives
  // it its name; a failure is reported and returns false. A file abandoned
  // without Finish() leaves the old one as it was.
  bool Finish();

 private:
  Session& s_;
  std::int32_t savedReportChannel_;
  int channel_ = -1;
  bool opened_ = false;  // channel_ was opened here and is closed at the end
};

// The files of one command that take their names together (TIDY's tables):
// while it lives, a file that a ReportDestination finishes is whole on the
// disk but waits beside its name. Commit() gives every one its name, or none
// when one cannot take it. Left without Commit() (a failure ended the
// command), every waiting file is abandoned, the old files stay as they
// were, and a warning names them.
class DestinationGroup {
 public:
  explicit DestinationGroup(Session& s);
  ~DestinationGroup();
  DestinationGroup(const DestinationGroup&) = delete;
  DestinationGroup& operator=(const DestinationGroup&) = delete;

  // False when a file could not take its name: that is reported, and
  // nothing was changed.
  bool Commit();

 private:
  Session& s_;
  bool committed_ = false;
};

}  // namespace qor
