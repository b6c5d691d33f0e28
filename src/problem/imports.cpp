#include "problem/imports.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/channels.h"
#include "base/layout.h"
#include "base/output.h"
#include "base/session.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"

namespace qor {

namespace {

constexpr std::size_t kFileNameLength = 40;
// The data file is read on a channel of its own, not on the command-file
// channel: an import started from a command file, the options file or the
// batch file must leave that file connected where it is, so that its
// reading goes on with the line after the import.
constexpr int kImportFileChannel = 12;

// Why a record did not reach the tables. Every record is counted under one
// kind only: the records inside a skipped project or alternative count as
// such, not again as overflow.
enum SkipKind {
  kProjectBeyondLimit,       // project record (or block) after the 400th
  kAlternativeBeyondLimit,   // alternative record after the 17th of a project
  kYearBeyondLimit,          // year record after the 20th of an alternative
  kAlternativeBeforeProject,
  kYearBeforeAlternative,
  kInsideSkipped,            // any record of a skipped project or alternative
  kYearNotNumber,            // a year record with a field that holds no number
  kLengthNotNumber,          // a road length that holds no number, taken as 0
  kSkipKinds
};

// The state of one import while it reads its file.
struct ImportRun {
  ImportRun(Session& session, File* f) : s(session), file(f) { line.reserve(128); }

  // The next record as the 80 columns the templates see (a shorter line reads
  // as blank-completed through the templates); false at the end of the file
  // or when the line cannot be read.
  bool Next(std::string_view* record) {
    if (!file->ReadLine(&line)) return false;
    ++lineNumber;
    *record = std::string_view(line).substr(0, std::min<std::size_t>(line.size(), 80));
    return true;
  }

  void Skip(SkipKind kind) {
    ++skipped[kind];
    ++s.errorCount;
  }

  Session& s;
  File* file;
  std::string line;  // reused for every line: no allocation per record
  std::int32_t lineNumber = 0;
  std::int32_t c = 0;  // projects imported so far
  std::int32_t n = 0;  // data rows of the current alternative
  std::array<std::int32_t, kSkipKinds> skipped{};
  // Line of a count field that holds no number; the structure after it cannot
  // be followed, so the reading ends there.
  std::int32_t badCountLine = 0;
};

// Starts imported project c + 1 named name, after storing project c.
void StartProject(ImportRun& r, const Word& name) {
  ProblemData& pd = r.s.problem;
  DataEntryState& e = pd.entry;
  ProjectDirectory& d = pd.directory;
  e.workspaceProject = r.c;
  e.workspaceDirty = 1;
  if (r.c > 0) SaveProject(r.s);
  r.c += 1;
  // As PROJ starts a new project: a cleared entry and an empty workspace.
  // The predetermined choice stays with the project number, as users set
  // choices by number before re-importing; the optimiser ignores, with a
  // message, one that names no alternative of the new project.
  const std::int32_t choice = d.predeterminedChoice(r.c);
  d.ClearEntry(r.c);
  d.predeterminedChoice(r.c) = choice;
  pd.workspace.Clear();
  pd.workspace.npvOption = e.allProjectsNpvOption == 1 ? 1 : 0;
  e.workspaceProject = r.c;
  e.workspaceDirty = 1;
  d.projectCount = r.c;
  d.projectName(r.c) = name;
  d.projectType(r.c) = kTypeMaintenance;
  e.currentAlternative = 0;
}

// Starts the next alternative of the current project; false (nothing
// changed) when the project already has the most alternatives it can hold.
bool StartAlternative(ImportRun& r, const Word& name) {
  ProblemData& pd = r.s.problem;
  const std::int32_t a = pd.entry.currentAlternative + 1;
  if (a > kMaxAlternatives) return false;
  pd.entry.currentAlternative = a;
  pd.directory.alternativeCount(r.c) = a;
  pd.directory.alternativeName(r.c, a) = name;
  pd.workspace.firstYear(a) = 1;
  pd.workspace.lastYear(a) = 1;
  r.n = 0;
  return true;
}

bool AlternativeFull(const ImportRun& r) { return r.n >= kMaxYears; }

// Fills the next data row of the current alternative. REQUIRES: an
// alternative has been started and !AlternativeFull(r).
void StoreYear(ImportRun& r, float benefits, std::span<const float> quantities) {
  ProjectWorkspace& w = r.s.problem.workspace;
  const std::int32_t a = r.s.problem.entry.currentAlternative;
  const std::int32_t n = ++r.n;
  w.lastYear(a) = n;
  w.rowCount(a) = n;
  w.yearRow(a, n) = n;
  w.economicCosts(a, n) = 0.0f;
  w.economicBenefits(a, n) = benefits;
  for (int q = 1; q <= kQuantityColumns; ++q) {
    const std::size_t i = static_cast<std::size_t>(q - 1);
    w.annualQuantity(a, q, n) = i < quantities.size() ? quantities[i] : 0.0f;
  }
}

// The records of the project results file; column 2 gives each one's type.
void ReadProjectRecords(ImportRun& r) {
  static const Layout kProjectRecord(R"t((8X,A4))t");
  static const Layout kAlternativeRecord(R"t((12X,A4))t");
  static const Layout kYearRecord(R"t((F5.0,10X,F15.4,5X,F15.4,5X,F15.4))t");
  static const Layout kProjectLine(R"t((' Project ',A4))t");
  static const Layout kAlternativeLine(R"t(('  ',A4))t");

  enum class Parent { kNone, kActive, kSkipped };
  Parent project = Parent::kNone;
  Parent alternative = Parent::kNone;
  std::string_view record;
  while (r.Next(&record)) {
    const char type = record.size() >= 2 ? record[1] : ' ';
    if (type == 'N') continue;
    if (type == 'R') {
      alternative = Parent::kNone;
      if (r.c >= kMaxProjects) {
        r.Skip(kProjectBeyondLimit);
        project = Parent::kSkipped;
        continue;
      }
      Word name;
      kProjectRecord.Read(record, {Target(&name)});
      StartProject(r, name);
      r.s.problem.directory.roadLength(r.c) = 0.0f;
      project = Parent::kActive;
      Write(r.s, kTerminal, kProjectLine, {name});
    } else if (type == 'L') {
      if (project == Parent::kNone) {
        r.Skip(kAlternativeBeforeProject);
        alternative = Parent::kSkipped;
        continue;
      }
      if (project == Parent::kSkipped) {
        r.Skip(kInsideSkipped);
        alternative = Parent::kSkipped;
        continue;
      }
      Word name;
      kAlternativeRecord.Read(record, {Target(&name)});
      if (!StartAlternative(r, name)) {
        r.Skip(kAlternativeBeyondLimit);
        alternative = Parent::kSkipped;
        continue;
      }
      alternative = Parent::kActive;
      Write(r.s, kTerminal, kAlternativeLine, {name});
    } else {
      if (project == Parent::kSkipped || alternative == Parent::kSkipped) {
        r.Skip(kInsideSkipped);
      } else if (alternative == Parent::kNone) {
        r.Skip(kYearBeforeAlternative);
      } else if (AlternativeFull(r)) {
        r.Skip(kYearBeyondLimit);
      } else {
        float year = 0.0f;  // read, not used
        std::array<float, 3> v{};
        if (kYearRecord.Read(record, {Target(&year), Target(&v[0]), Target(&v[1]),
                                      Target(&v[2])}) != ReadStatus::kOk) {
          r.Skip(kYearNotNumber);
        } else {
          StoreYear(r, v[0], std::span<const float>(v).subspan(1));
        }
      }
    }
  }
}

// Reads a count line of the network file. False at the end of the file, and
// when the field holds no number (the reading then ends at that line).
bool ReadCount(ImportRun& r, const Layout& layout, std::int64_t* count) {
  std::string_view record;
  if (!r.Next(&record)) return false;
  std::int32_t value = 0;
  if (layout.Read(record, {Target(&value)}) != ReadStatus::kOk) {
    r.badCountLine = r.lineNumber;
    ++r.s.errorCount;
    return false;
  }
  *count = value;
  return true;
}

// The network file: two header lines of counts, then the blocks they
// announce.
void ReadNetworkRecords(ImportRun& r) {
  static const Layout kProjectCount(R"t((13X,I4))t");
  static const Layout kYearCount(R"t((9X,I4))t");
  static const Layout kProjectName(R"t((8X,A4))t");
  static const Layout kRoadLength(R"t((7X,F8.2))t");
  static const Layout kAlternativeCount(R"t((16X,I4))t");
  static const Layout kAlternativeName(R"t((12X,A4))t");
  static const Layout kYearLine(R"t((F5.0,F10.3,F10.3,F10.3,F10.3,F10.3,F10.3))t");
  static const Layout kProjectLine(R"t((' Project ',A4,' ',F8.2,' km'))t");

  std::int64_t projects = 0;
  std::int64_t years = 0;
  if (!ReadCount(r, kProjectCount, &projects)) return;
  if (!ReadCount(r, kYearCount, &years)) return;
  std::string_view record;
  for (std::int64_t p = 1; p <= projects; ++p) {
    if (!r.Next(&record)) return;
    const bool skipProject = r.c >= kMaxProjects;
    Word name;
    if (skipProject) {
      r.Skip(kProjectBeyondLimit);
    } else {
      kProjectName.Read(record, {Target(&name)});
      StartProject(r, name);
    }

    if (!r.Next(&record)) return;
    float length = 0.0f;
    if (skipProject) {
      r.Skip(kInsideSkipped);
    } else {
      if (kRoadLength.Read(record, {Target(&length)}) != ReadStatus::kOk) {
        length = 0.0f;
        r.Skip(kLengthNotNumber);
      }
      r.s.problem.directory.roadLength(r.c) = length;
    }

    std::int64_t alternatives = 0;
    if (!ReadCount(r, kAlternativeCount, &alternatives)) return;
    if (skipProject) {
      r.Skip(kInsideSkipped);
    } else {
      Write(r.s, kTerminal, kProjectLine, {name, length});
    }

    for (std::int64_t a = 1; a <= alternatives; ++a) {
      if (!r.Next(&record)) return;
      bool skipAlternative = skipProject;
      if (skipProject) {
        r.Skip(kInsideSkipped);
      } else {
        Word alternativeName;
        kAlternativeName.Read(record, {Target(&alternativeName)});
        if (!StartAlternative(r, alternativeName)) {
          r.Skip(kAlternativeBeyondLimit);
          skipAlternative = true;
        }
      }
      for (std::int64_t y = 1; y <= years; ++y) {
        if (!r.Next(&record)) return;
        if (skipAlternative) {
          r.Skip(kInsideSkipped);
          continue;
        }
        if (AlternativeFull(r)) {
          r.Skip(kYearBeyondLimit);
          continue;
        }
        float year = 0.0f;  // read, not used
        std::array<float, 6> v{};
        if (kYearLine.Read(record, {Target(&year), Target(&v[0]), Target(&v[1]), Target(&v[2]),
                                    Target(&v[3]), Target(&v[4]), Target(&v[5])}) !=
            ReadStatus::kOk) {
          r.Skip(kYearNotNumber);
          continue;
        }
        StoreYear(r, v[0], std::span<const float>(v).subspan(1));
      }
    }
  }
}

// One line per kind of record that did not reach the tables.
void ReportSkipped(ImportRun& r) {
  static const std::array<Layout, kSkipKinds> kSkipLines = {
      Layout(R"t((' *** ',I7,' project records beyond 400 projects skipped'))t"),
      Layout(R"t((' *** ',I7,' alternative records beyond 17 in a project skipped'))t"),
      Layout(R"t((' *** ',I7,' year records beyond 20 in an alternative skipped'))t"),
      Layout(R"t((' *** ',I7,' alternative records before any project record skipped'))t"),
      Layout(R"t((' *** ',I7,' year records before any alternative record skipped'))t"),
      Layout(R"t((' *** ',I7,' records of skipped projects and alternatives skipped'))t"),
      Layout(R"t((' *** ',I7,' year records with a field that is not a number skipped'))t"),
      Layout(R"t((' *** ',I7,' road lengths that are not numbers taken as 0'))t"),
  };
  static const Layout kBadCount(
      R"t((' *** Count on line ',I7,' is not a number: reading ended there'))t");
  for (int k = 0; k < kSkipKinds; ++k) {
    const std::int32_t count = r.skipped[static_cast<std::size_t>(k)];
    if (count > 0) Write(r.s, kTerminal, kSkipLines[static_cast<std::size_t>(k)], {count});
  }
  if (r.badCountLine > 0) Write(r.s, kTerminal, kBadCount, {r.badCountLine});
}

// The frame both imports share: file name, open, progress lines, the
// storing of the last project, the closing line and the return of input to
// where the import was started from.
void Import(Session& s, std::string_view defaultName, ProblemOrigin::Kind kind,
            void (*readRecords)(ImportRun&)) {
  static const Layout kAskName(R"t((/,' Enter filename => ',\\))t");
  static const Layout kNotFound(R"t((' *** Error: File not found *** ',/))t");
  static const Layout kReading(R"t((/,' Reading file: ',A30,/,/))t");
  static const Layout kEndReading(R"t((/,' End reading file.',I4,' errors found.',/))t");

  // The name as a 40-character text: "Reading file:" shows its first 30.
  std::string name(kFileNameLength, ' ');
  if (s.batchMode == 1) {
    name.replace(0, defaultName.size(), defaultName);
  } else {
    Write(s, kDefaultConsole, kAskName);
    // The end of standard input reads as a blank name, which opens nothing.
    if (std::optional<std::string> answer = ReadAnswer(s, kFileNameLength)) name = *answer;
  }
  const std::string fileName = TrimTrailingBlanks(name);

  // A directory opens on some systems but never reads as a file.
  const bool opened = !fileName.empty() && !s.channels.env().IsDirectory(fileName) &&
                      s.channels.Open(kImportFileChannel, fileName, OpenStatus::kOld);
  File* file = opened ? s.channels.GetFile(kImportFileChannel) : nullptr;
  if (file == nullptr) {
    Write(s, kTerminal, kNotFound);
    return;
  }
  Write(s, kTerminal, kReading, {name});

  if (s.problem.entry.workspaceDirty == 1) SaveProject(s);
  // The closing line counts the import's own errors; a command file that
  // started it goes on counting from what it had, so its own closing line
  // shows every error reported while it was read.
  const std::int32_t resumeChannel = s.inputChannel;
  const std::int32_t errorsBefore = s.errorCount;
  s.errorCount = 0;
  ImportRun r(s, file);
  s.problem.entry.currentAlternative = 0;
  readRecords(r);

  // A file without a project record leaves the directory and the workspace
  // as they were.
  if (r.c > 0) {
    s.problem.entry.workspaceProject = r.c;
    s.problem.entry.workspaceDirty = 1;
    SaveProject(s);
    NoteProblemOrigin(&s.run, {kind, fileName});
  }
  ReportSkipped(r);
  Write(s, kTerminal, kEndReading, {s.errorCount});
  s.channels.Close(kImportFileChannel, true);
  if (resumeChannel != kKeyboard) s.errorCount += errorsBefore;
  s.inputChannel = resumeChannel;
}

}  // namespace

void ImportProjectFile(Session& s) {
  Import(s, "PMS_IN.QOR", ProblemOrigin::Kind::kResultsFile, ReadProjectRecords);
}

void ImportNetworkFile(Session& s) {
  Import(s, "PMS_IN.NET", ProblemOrigin::Kind::kNetworkFile, ReadNetworkRecords);
}

}  // namespace qor
