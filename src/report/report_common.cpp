/*
 * Gives the reports bounded access to the problem's counts and yearly figures, the file error
 * messages, and the handling of output files. The lookups clamp stored numbers that are out of
 * range or answer 0 for them. ReportDestination points the session's report channel at a file:
 * open or adopt a channel, write, then call Finish; its destructor restores the previous channel.
 * DestinationGroup spans several such files and needs Commit, otherwise its destructor abandons
 * them.
 */
#include "report/report_common.h"

#include <algorithm>
#include <limits>

#include "base/diagnostics.h"
#include "base/output.h"
#include "base/session.h"
#include "problem/problem_data.h"

namespace qor {

namespace {

// A negative count becomes 0, so a loop from 1 to the result does not run; a count above the bound
// stops at the bound.
int Clamp(std::int64_t count, int bound) {
  return static_cast<int>(std::clamp<std::int64_t>(count, 0, bound));
}

std::int32_t ClampToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
}

float RowValue(const ProjectWorkspace& w, int a, YearlyBlock block, int row) {
  switch (block) {
    case YearlyBlock::kCapital: return w.annualQuantity(a, 1, row);
    case YearlyBlock::kRecurrent: return w.annualQuantity(a, 2, row);
    case YearlyBlock::kNetBenefits: return w.economicBenefits(a, row) - w.economicCosts(a, row);
    case YearlyBlock::kRoughness: return w.annualQuantity(a, 3, row);
    case YearlyBlock::kTraffic: return w.annualQuantity(a, 4, row);
    case YearlyBlock::kUserCosts: return w.annualQuantity(a, 5, row);
  }
  return 0.0f;
}

}  // namespace

int ShownProjects(const ProblemData& d) { return Clamp(d.directory.projectCount, kMaxProjects); }
int ShownResources(const ProblemData& d) {
  return Clamp(d.definition.resourceCount, kMaxResources);
}
int ShownPeriods(const ProblemData& d) { return Clamp(d.definition.periodCount, kMaxPeriods); }
int ShownYears(const ProblemData& d) { return Clamp(d.definition.HorizonYears(), kMaxYears); }

// Year 1 of the horizon is the first year of period 1: with 1990 there, y = 3 gives 1992. The sum
// is made in 64 bits and then clamped, so extreme years cannot overflow.
std::int32_t CalendarYear(const ProblemData& d, int y) {
  return ClampToInt32(std::int64_t{d.definition.periodFirstYear(1)} - 1 + y);
}

// Both end years count: a use of 10 over 1990 to 1994 is divided by 5, giving 2.
float UsePerYear(const ProblemData& d, float use, int k) {
  const std::int64_t years =
      std::int64_t{d.definition.periodLastYear(k)} - d.definition.periodFirstYear(k) + 1;
  return use / static_cast<float>(years);
}

// Zero means no alternative, and a stored number outside 1 to kMaxAlternatives is turned into that
// too, so callers need to test only for 0.
int SelectedAlternative(const ProblemData& d, int p) {
  const std::int32_t a = d.solution.selectedAlternative(p);
  return (a >= 1 && a <= kMaxAlternatives) ? a : 0;
}

float NetworkNpv(const ProblemData& d) {
  float total = 0.0f;
  for (int p = 1; p <= ShownProjects(d); ++p)
    if (SelectedAlternative(d, p) != 0) total += d.solution.selectedNpv(p);
  return total;
}

// Goes from the calendar year to a position in the alternative's span, then through yearRow to the
// stored row. With a span starting in 1990, 1992 is position 3, and if yearRow holds 2 there, row
// 2 is read. A year outside the span or a row number out of range yields 0.
float YearlyValue(const ProjectWorkspace& w, int a, YearlyBlock block,
                  std::int32_t calendarYear) {
  const std::int32_t rows = w.rowCount(a);
  if (rows <= 0) return 0.0f;
  const std::int64_t span = std::int64_t{w.lastYear(a)} - w.firstYear(a) + 1;
  const std::int64_t i = std::int64_t{calendarYear} - w.firstYear(a) + 1;
  if (i < 1 || i > span || i > kMaxYears) return 0.0f;
  const std::int32_t row = w.yearRow(a, static_cast<int>(i));
  if (row < 1 || row > rows || row > kMaxYears) return 0.0f;
  return RowValue(w, a, block, row);
}

void ReportNoFileName(Session& s) {
  static const Layout kNoName(R"t((/,' Error: No file name given; nothing was written.'))t");
  Write(s, kTerminal, kNoName);
}

void ReportCannotOpen(Session& s, std::string_view name, std::string_view reason) {
  static const Layout kCannotOpen(R"t((/,' Error: Cannot open file ',A,'.'))t");
  static const Layout kCannotOpenBecause(R"t((/,' Error: Cannot open file ',A,': ',A,'.'))t");
  if (reason.empty()) {
    Write(s, kTerminal, kCannotOpen, {name});
  } else {
    Write(s, kTerminal, kCannotOpenBecause, {name, reason});
  }
}

void ReportWriteFailed(Session& s, std::string_view name) {
  static const Layout kWriteFailed(
      R"t((/,' Error: Writing file ',A,' failed; what it holds is incomplete.'))t");
  Write(s, kTerminal, kWriteFailed, {name});
}

namespace {

void ReportLeftAsItWas(Session& s, std::string_view name) {
  static const Layout kLeftAsItWas(
      R"t((/,' Error: Writing file ',A,' failed; the file was left as it was.'))t");
  Write(s, kTerminal, kLeftAsItWas, {name});
}

}  // namespace

void NoteFileWritten(Session& s, std::string_view name) {
  Note(s, "wrote " + std::string(name));
}

ReportDestination::ReportDestination(Session& s)
    : s_(s), savedReportChannel_(s.reportChannel) {}

ReportDestination::~ReportDestination() {
  s_.reportChannel = savedReportChannel_;
  // Not finished: a file that was to replace its name is abandoned, so the
  // old one stays whole.
  if (opened_) s_.channels.Close(channel_, /*keep=*/!s_.channels.Replaces(channel_));
}

bool ReportDestination::OpenFile(int channel, std::string_view name) {
  if (name.empty()) {
    ReportNoFileName(s_);
    return false;
  }
  const std::string file_name(name);
  std::string reason;
  if (!s_.channels.Open(channel, file_name, OpenStatus::kReplace, &reason)) {
    ReportCannotOpen(s_, file_name, reason);
    return false;
  }
  channel_ = channel;
  opened_ = true;
  s_.reportChannel = channel;
  return true;
}

bool ReportDestination::AskAndOpen(int channel, const Layout& prompt) {
  Write(s_, kTerminal, prompt);
  const std::optional<std::string> answer = ReadFileName(s_);
  return OpenFile(channel, answer ? *answer : std::string());
}

// Adopts a channel that is already open: opened_ stays false, so neither a successful Finish nor
// the destructor closes it, and more can be written to it afterwards.
bool ReportDestination::UseOpenChannel(int channel) {
  if (!s_.channels.IsOpen(channel)) {
    static const Layout kNotOpen(
        R"t((/,' Error: The batch CSV file is not open; nothing was written.'))t");
    Write(s_, kTerminal, kNotOpen);
    return false;
  }
  channel_ = channel;
  s_.reportChannel = channel;
  return true;
}

bool ReportDestination::Finish() {
  // A failed write is remembered by the channel, so one check at the end
  // covers every line.
  const bool flushed = s_.channels.Flush(channel_);
  const bool replaces = s_.channels.Replaces(channel_);
  const std::string name = s_.channels.Name(channel_);
  if (!flushed || s_.channels.Failed(channel_)) {
    // No old file is being held back here, so the message admits incomplete content. The channel
    // is not closed at this point; if OpenFile opened it, the destructor does that.
    if (!replaces) {
      ReportWriteFailed(s_, name);
      return false;
    }
    s_.channels.Close(channel_, /*keep=*/false);
    opened_ = false;
    ReportLeftAsItWas(s_, name);
    return false;
  }
  if (!opened_) return true;
  // The file takes its name only now that it is whole.
  opened_ = false;
  // opened_ is already cleared, so the destructor does not close the channel a second time, even
  // when this Close fails.
  if (!s_.channels.Close(channel_, /*keep=*/true)) {
    ReportLeftAsItWas(s_, name);
    return false;
  }
  return true;
}

DestinationGroup::DestinationGroup(Session& s) : s_(s) { s.channels.BeginGroup(); }

DestinationGroup::~DestinationGroup() {
  if (committed_) return;
  // Read first, so the warning does not depend on what AbandonGroup leaves behind.
  const std::vector<std::string> waiting = s_.channels.GroupNames();
  s_.channels.AbandonGroup();
  if (waiting.empty()) return;
  std::string names;
  for (const std::string& name : waiting) names += (names.empty() ? "" : ", ") + name;
  Warn(s_, "nothing was written: " + names +
               ", finished before the failure, stay as they were (the command writes all "
               "its files or none)");
}

bool DestinationGroup::Commit() {
  // Set before the attempt: after a failed commit the destructor then neither abandons the group
  // nor adds its own warning to the message given here.
  committed_ = true;
  std::string failed;
  if (s_.channels.CommitGroup(&failed)) return true;
  ReportLeftAsItWas(s_, failed);
  return false;
}

}  // namespace qor
