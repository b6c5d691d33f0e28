#include "problem/imports.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/channels.h"
#include "base/diagnostics.h"
#include "base/errors.h"
#include "base/file_name_on_line.h"
#include "base/layout.h"
#include "base/output.h"
#include "base/session.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"

namespace qor {

namespace {

// "Reading file:" once showed the name in a field of 30 characters: a
// shorter name is still blank-completed to that width.
constexpr std::size_t kNameField = 30;
// The columns the record templates read.
constexpr std::size_t kRecordColumns = 80;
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

// A record that starts a run of skipped records takes the records of its
// own project or alternative with it, and the records after it skipped for
// the same reason: one warning names the first line and the run's extent.
bool LeadsRun(SkipKind kind) {
  return kind == kProjectBeyondLimit || kind == kAlternativeBeyondLimit ||
         kind == kYearBeyondLimit || kind == kAlternativeBeforeProject ||
         kind == kYearBeforeAlternative;
}

// The state of one import while it reads its file.
struct ImportRun {
  ImportRun(Session& session, File* f, std::string name)
      : s(session), file(f), fileName(std::move(name)) {
    line.reserve(128);
  }

  // The next record as the 80 columns the templates see (a shorter line reads
  // as blank-completed through the templates); false at the end of the file
  // or when the line cannot be read.
  bool Next(std::string_view* record) {
    if (!file->ReadLine(&line)) return false;
    ++lineNumber;
    *record = std::string_view(line).substr(0, std::min(line.size(), kRecordColumns));
    return true;
  }

  // A warning about the line read last, with the import file's name.
  void Warn(std::string_view what) { WarnAt(s, SourcePosition{fileName, lineNumber}, what); }

  // Counts a record that does not reach the tables and says why, once per
  // run of records skipped together.
  void Skip(SkipKind kind, std::string_view why = {}) {
    Count(kind);
    const bool joins = run.records > 0 && LeadsRun(run.kind) &&
                       (kind == kInsideSkipped || kind == run.kind);
    if (joins) {
      run.records += 1;
      run.lastLine = lineNumber;
      return;
    }
    EndSkipRun();
    if (LeadsRun(kind)) {
      run = SkipRun{kind, lineNumber, lineNumber, 1, std::string(why)};
    } else {
      Warn(why.empty() ? std::string_view("record of a skipped project or alternative skipped")
                       : why);
    }
  }

  // Counts a record under its kind, for the lines of the closing summary.
  void Count(SkipKind kind) {
    ++skipped[kind];
    ++s.errorCount;
  }

  // Writes the warning of the run of skipped records that is open, if any:
  // called when a record reaches the tables, and at the end of the file.
  void EndSkipRun() {
    if (run.records == 0) return;
    std::string what = run.why;
    if (run.records > 1) {
      what += " (and with it the " + std::to_string(run.records - 1) + " record" +
              (run.records > 2 ? "s" : "") + " after it, to line " +
              std::to_string(run.lastLine) + ")";
    }
    WarnAt(s, SourcePosition{fileName, run.firstLine}, what);
    run = SkipRun{};
  }

  // "project "P1"", "alternative "A" of project "P1"": the names as the
  // warnings show them.
  std::string ProjectText() const;
  std::string AlternativeText() const;

  struct SkipRun {
    SkipKind kind = kSkipKinds;
    std::int32_t firstLine = 0;
    std::int32_t lastLine = 0;
    std::int32_t records = 0;
    std::string why;
  };

  Session& s;
  File* file;
  std::string fileName;
  std::string line;  // reused for every line: no allocation per record
  std::int32_t lineNumber = 0;
  std::int32_t c = 0;  // projects imported so far
  std::int32_t n = 0;  // data rows of the current alternative
  std::array<std::int32_t, kSkipKinds> skipped{};
  SkipRun run;
  // Line of a count field that holds no number; the structure after it cannot
  // be followed, so the reading ends there.
  std::int32_t badCountLine = 0;
};

std::string ImportRun::ProjectText() const {
  return "project " + Quoted(s.problem.directory.projectName(c).trimmed());
}

std::string ImportRun::AlternativeText() const {
  const std::int32_t a = s.problem.entry.currentAlternative;
  return "alternative " + Quoted(s.problem.directory.alternativeName(c, a).trimmed()) + " of " +
         ProjectText();
}

// A numeric field of a record: its columns, the template that reads it on
// its own, and what it holds, as the warnings name it.
struct Field {
  std::size_t first;  // 1-based
  std::size_t width;
  const char* layout;
  const char* what;
};

constexpr Field kProjectYearFields[] = {
    {1, 5, "(F5.0)", "the year"},
    {16, 15, "(F15.4)", "net benefits"},
    {36, 15, "(F15.4)", "capital"},
    {56, 15, "(F15.4)", "recurrent"},
};
constexpr Field kNetworkYearFields[] = {
    {1, 5, "(F5.0)", "the year"},
    {6, 10, "(F10.3)", "net benefits"},
    {16, 10, "(F10.3)", "capital"},
    {26, 10, "(F10.3)", "recurrent"},
    {36, 10, "(F10.3)", "roughness"},
    {46, 10, "(F10.3)", "daily traffic"},
    {56, 10, "(F10.3)", "road user costs"},
};
constexpr Field kProjectCountField = {14, 4, "(I4)", "the number of projects"};
constexpr Field kYearCountField = {10, 4, "(I4)", "the number of years per alternative"};
constexpr Field kLengthField = {8, 8, "(F8.2)", "the road length"};
constexpr Field kAlternativeCountField = {17, 4, "(I4)", "the number of alternatives"};

// The columns of a field as they stand in the record (shorter, or empty,
// where the line ends before them).
std::string_view FieldText(std::string_view record, const Field& f) {
  if (f.first - 1 >= record.size()) return std::string_view();
  return record.substr(f.first - 1, f.width);
}

bool Blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// A field's text quoted for a warning, without the blanks that align it.
std::string QuotedField(std::string_view record, const Field& f) {
  std::string_view text = FieldText(record, f);
  const std::size_t first = text.find_first_not_of(' ');
  return Quoted(first == std::string_view::npos ? std::string_view() : text.substr(first));
}

std::string ColumnsText(const Field& f) {
  return "columns " + std::to_string(f.first) + "-" + std::to_string(f.first + f.width - 1) +
         " (" + f.what + ")";
}

std::string NumberText(float value) {
  char shown[32];
  std::snprintf(shown, sizeof shown, "%g", static_cast<double>(value));
  return shown;
}

// The first of the fields that holds no number, or nullptr.
const Field* FieldNotNumber(std::string_view record, std::span<const Field> fields) {
  for (const Field& f : fields) {
    const Layout layout(f.layout);
    float value = 0.0f;
    if (layout.Read(FieldText(record, f), {Target(&value)}) != ReadStatus::kOk) return &f;
  }
  return nullptr;
}

// "columns 16-30 (net benefits) hold "5.0.0000", which is not a number".
std::string NotNumberText(std::string_view record, const Field& f) {
  return ColumnsText(f) + " hold " + QuotedField(record, f) + ", which is not a number";
}

// A number cut at a comma ("6,0000" reads as 0.0006) is said, as typed
// commands say it.
void WarnOfComma(ImportRun& r, std::string_view record, const Field& f, float value) {
  const std::string_view text = FieldText(record, f);
  if (text.find(',') == std::string_view::npos) return;
  r.Warn(ColumnsText(f) + " hold " + QuotedField(record, f) + ", read as " + NumberText(value) +
         ": a comma ends a number, and what follows it in the field is not read");
}

// After a year record of fields is stored: the fields cut at a comma, and a
// record with no value at all, which is read as a year of zeros.
void WarnOfYearFields(ImportRun& r, std::string_view record, std::span<const Field> fields,
                      std::span<const float> values) {
  bool anyValue = false;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    if (!Blank(FieldText(record, fields[i]))) anyValue = true;
    WarnOfComma(r, record, fields[i], values[i - 1]);
  }
  if (!anyValue) {
    r.Warn(std::string(Blank(record) ? "blank line" : "year record without values") +
           " read as a year of zeros for " + r.AlternativeText());
  }
}

// Starts imported project c + 1 named name, after storing project c.
void StartProject(ImportRun& r, const Word& name) {
  r.EndSkipRun();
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
  r.EndSkipRun();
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
  r.EndSkipRun();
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
      Word name;
      kProjectRecord.Read(record, {Target(&name)});
      if (r.c >= kMaxProjects) {
        r.Skip(kProjectBeyondLimit,
               "project record " + Quoted(name.trimmed()) +
                   " skipped: the program holds at most 400 projects");
        project = Parent::kSkipped;
        continue;
      }
      StartProject(r, name);
      r.s.problem.directory.roadLength(r.c) = 0.0f;
      project = Parent::kActive;
      Write(r.s, kTerminal, kProjectLine, {name});
    } else if (type == 'L') {
      Word name;
      kAlternativeRecord.Read(record, {Target(&name)});
      if (project == Parent::kNone) {
        r.Skip(kAlternativeBeforeProject,
               "alternative record " + Quoted(name.trimmed()) +
                   " skipped: no project record (R in column 2) comes before it");
        alternative = Parent::kSkipped;
        continue;
      }
      if (project == Parent::kSkipped) {
        r.Skip(kInsideSkipped);
        alternative = Parent::kSkipped;
        continue;
      }
      if (!StartAlternative(r, name)) {
        r.Skip(kAlternativeBeyondLimit,
               "alternative record " + Quoted(name.trimmed()) + " of " + r.ProjectText() +
                   " skipped: a project holds at most 17 alternatives");
        alternative = Parent::kSkipped;
        continue;
      }
      alternative = Parent::kActive;
      Write(r.s, kTerminal, kAlternativeLine, {name});
    } else {
      if (project == Parent::kSkipped || alternative == Parent::kSkipped) {
        r.Skip(kInsideSkipped);
      } else if (alternative == Parent::kNone) {
        const std::string read =
            type == ' ' ? std::string("year record")
                        : "line read as a year record (column 2 holds " +
                              Quoted(std::string_view(&type, 1)) + ", not R, L or N)";
        r.Skip(kYearBeforeAlternative,
               read + " skipped: no alternative record (L in column 2) comes before it");
      } else if (AlternativeFull(r)) {
        r.Skip(kYearBeyondLimit, "year record of " + r.AlternativeText() +
                                     " skipped: an alternative holds at most 20 years");
      } else {
        float year = 0.0f;  // read, not used
        std::array<float, 3> v{};
        if (kYearRecord.Read(record, {Target(&year), Target(&v[0]), Target(&v[1]),
                                      Target(&v[2])}) != ReadStatus::kOk) {
          const Field* bad = FieldNotNumber(record, kProjectYearFields);
          r.Skip(kYearNotNumber,
                 "year record of " + r.AlternativeText() + " skipped: " +
                     (bad ? NotNumberText(record, *bad) : std::string("a field is not a number")));
        } else {
          WarnOfYearFields(r, record, kProjectYearFields, v);
          StoreYear(r, v[0], std::span<const float>(v).subspan(1));
        }
      }
    }
  }
  r.EndSkipRun();
}

// Reads a count line of the network file. False at the end of the file, and
// when the field holds no number (the reading then ends at that line). A
// blank field reads as 0, and is said.
bool ReadCount(ImportRun& r, const Layout& layout, const Field& field, std::int64_t* count,
               bool skipped = false) {
  std::string_view record;
  if (!r.Next(&record)) return false;
  std::int32_t value = 0;
  if (layout.Read(record, {Target(&value)}) != ReadStatus::kOk) {
    r.EndSkipRun();
    r.badCountLine = r.lineNumber;
    ++r.s.errorCount;
    r.Warn(NotNumberText(record, field) +
           ": the rest of the file cannot be followed and is not read");
    return false;
  }
  if (!skipped && Blank(FieldText(record, field))) {
    r.Warn(ColumnsText(field) + " are blank, read as 0");
  }
  *count = value;
  return true;
}

// Says that the network file ended before the blocks its header announced
// were read: before block `block` starts, or inside it.
void WarnOfEarlyEnd(ImportRun& r, std::int64_t block, std::int64_t projects, bool inside) {
  if (r.badCountLine != 0) return;  // said where the reading ended
  r.EndSkipRun();
  if (inside) {
    r.Warn("the file ends inside project block " + std::to_string(block) + " of the " +
           std::to_string(projects) + " that line 1 announces; what was read of it is kept");
  } else {
    r.Warn("the file ends after " + std::to_string(block - 1) + " of the " +
           std::to_string(projects) + " project blocks that line 1 announces");
  }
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
  if (!ReadCount(r, kProjectCount, kProjectCountField, &projects)) return;
  if (!ReadCount(r, kYearCount, kYearCountField, &years)) return;
  std::string_view record;
  for (std::int64_t p = 1; p <= projects; ++p) {
    if (!r.Next(&record)) return WarnOfEarlyEnd(r, p, projects, false);
    const bool skipProject = r.c >= kMaxProjects;
    Word name;
    kProjectName.Read(record, {Target(&name)});
    if (skipProject) {
      r.Skip(kProjectBeyondLimit, "project block " + Quoted(name.trimmed()) +
                                      " skipped: the program holds at most 400 projects");
    } else {
      StartProject(r, name);
    }

    if (!r.Next(&record)) return WarnOfEarlyEnd(r, p, projects, true);
    float length = 0.0f;
    if (skipProject) {
      r.Skip(kInsideSkipped);
    } else {
      if (kRoadLength.Read(record, {Target(&length)}) != ReadStatus::kOk) {
        length = 0.0f;
        r.Count(kLengthNotNumber);
        r.Warn("the road length of " + r.ProjectText() + ": " +
               NotNumberText(record, kLengthField) + "; read as 0");
      } else if (Blank(FieldText(record, kLengthField))) {
        r.Warn("the road length of " + r.ProjectText() + ": " + ColumnsText(kLengthField) +
               " are blank, read as 0");
      } else {
        WarnOfComma(r, record, kLengthField, length);
      }
      r.s.problem.directory.roadLength(r.c) = length;
    }

    std::int64_t alternatives = 0;
    if (!ReadCount(r, kAlternativeCount, kAlternativeCountField, &alternatives, skipProject)) {
      return WarnOfEarlyEnd(r, p, projects, true);
    }
    if (skipProject) {
      r.Skip(kInsideSkipped);
    } else {
      Write(r.s, kTerminal, kProjectLine, {name, length});
    }

    for (std::int64_t a = 1; a <= alternatives; ++a) {
      if (!r.Next(&record)) return WarnOfEarlyEnd(r, p, projects, true);
      bool skipAlternative = skipProject;
      if (skipProject) {
        r.Skip(kInsideSkipped);
      } else {
        Word alternativeName;
        kAlternativeName.Read(record, {Target(&alternativeName)});
        if (!StartAlternative(r, alternativeName)) {
          r.Skip(kAlternativeBeyondLimit,
                 "alternative " + Quoted(alternativeName.trimmed()) + " of " + r.ProjectText() +
                     " skipped: a project holds at most 17 alternatives");
          skipAlternative = true;
        }
      }
      for (std::int64_t y = 1; y <= years; ++y) {
        if (!r.Next(&record)) return WarnOfEarlyEnd(r, p, projects, true);
        if (skipAlternative) {
          r.Skip(kInsideSkipped);
          continue;
        }
        if (AlternativeFull(r)) {
          r.Skip(kYearBeyondLimit, "year line of " + r.AlternativeText() +
                                       " skipped: an alternative holds at most 20 years");
          continue;
        }
        float year = 0.0f;  // read, not used
        std::array<float, 6> v{};
        if (kYearLine.Read(record, {Target(&year), Target(&v[0]), Target(&v[1]), Target(&v[2]),
                                    Target(&v[3]), Target(&v[4]), Target(&v[5])}) !=
            ReadStatus::kOk) {
          const Field* bad = FieldNotNumber(record, kNetworkYearFields);
          r.Skip(kYearNotNumber,
                 "year line of " + r.AlternativeText() + " skipped: " +
                     (bad ? NotNumberText(record, *bad) : std::string("a field is not a number")));
          continue;
        }
        WarnOfYearFields(r, record, kNetworkYearFields, v);
        StoreYear(r, v[0], std::span<const float>(v).subspan(1));
      }
    }
  }
  r.EndSkipRun();
  // Blocks beyond the header's count are not read.
  while (r.Next(&record)) {
    if (Blank(record)) continue;
    r.Warn("line 1 announces " + std::to_string(projects) +
           " projects, and they have all been read: this line and the rest of the file are "
           "not read");
    break;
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

// Whether a line can be a line of either format: text, with no control
// byte but the tab and the form feed in the columns the templates read. A
// binary file (a spreadsheet workbook, a compressed file, random bytes)
// shows such bytes at once.
std::optional<unsigned char> ControlByte(std::string_view record) {
  for (const char c : record) {
    const unsigned char b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t' && b != '\f') || b == 0x7F) return b;
  }
  return std::nullopt;
}

std::string ByteText(unsigned char b) {
  char shown[8];
  std::snprintf(shown, sizeof shown, "\\x%02X", b);
  return shown;
}

// Why a file is not of the import's kind: the line where that shows (0 for
// the file as a whole) and what is wrong. No line: the file is of its kind.
struct FileFault {
  std::int32_t line = 0;
  std::string what;
};

// A project results file starts as its format does when the lines up to its
// first project record (R in column 2) are text: records before it are
// skipped one by one, but a file whose first lines are not text is not a
// results file at all, and its first R would import garbage. A file without
// a project record holds nothing to import.
std::optional<FileFault> ProjectFileFault(File& file) {
  std::string line;
  for (std::int32_t n = 1; file.ReadLine(&line); ++n) {
    const std::string_view record =
        std::string_view(line).substr(0, std::min(line.size(), kRecordColumns));
    if (const std::optional<unsigned char> b = ControlByte(record)) {
      return FileFault{n, "is not a project results file: the line holds the control byte " +
                              ByteText(*b) +
                              " before any project record, and a results file is text, one "
                              "record per line, its type in column 2 (R project, L "
                              "alternative, N note, anything else a year)"};
    }
    if (record.size() >= 2 && record[1] == 'R') return std::nullopt;
  }
  return FileFault{0, "holds no project record: no line has R in column 2 (a project record "
                      "is \" R      NAME\", the name in columns 9-12)"};
}

// A network file starts with two header lines of text whose count fields
// hold numbers, announces at least one project, and has a line after them.
std::optional<FileFault> NetworkFileFault(File& file) {
  static const Layout kProjectCount(R"t((13X,I4))t");
  static const Layout kYearCount(R"t((9X,I4))t");
  static const char kHeader[] =
      "; a network file starts with two lines of counts, such as \"PROJECTS:       2\" "
      "(columns 14-17) and \"YEARS:      5\" (columns 10-13)";
  std::string line;
  std::int32_t projects = 0;
  for (std::int32_t n = 1; n <= 3; ++n) {
    if (!file.ReadLine(&line)) {
      if (n == 1) return FileFault{0, std::string("is not a network file: it is empty") + kHeader};
      if (n == 2) {
        return FileFault{1, std::string("is not a network file: it ends after line 1") + kHeader};
      }
      return FileFault{2, "holds no project block: it ends after its two header lines, which "
                          "announce " + std::to_string(projects) + " project" +
                              (projects == 1 ? "" : "s")};
    }
    const std::string_view record =
        std::string_view(line).substr(0, std::min(line.size(), kRecordColumns));
    if (const std::optional<unsigned char> b = ControlByte(record)) {
      return FileFault{n, "is not a network file: the line holds the control byte " +
                              ByteText(*b) + ", and a network file is text" +
                              (n < 3 ? kHeader : "")};
    }
    if (n == 3) break;
    const Field& field = n == 1 ? kProjectCountField : kYearCountField;
    std::int32_t count = 0;
    if ((n == 1 ? kProjectCount : kYearCount).Read(record, {Target(&count)}) != ReadStatus::kOk) {
      return FileFault{n, "is not a network file: " + ColumnsText(field) + " hold " +
                              QuotedField(record, field) + ", which is not a number" + kHeader};
    }
    if (n == 1) projects = count;
    if (n == 1 && count <= 0) {
      return FileFault{n, "holds no project block: " + ColumnsText(field) + " hold " +
                              QuotedField(record, field) + ", " + std::to_string(count) +
                              " projects"};
    }
  }
  return std::nullopt;
}

// The frame both imports share: file name, open, the check that the file is
// of its kind, progress lines, the storing of the last project, the closing
// line and the return of input to where the import was started from.
void Import(Session& s, std::string_view defaultName, ProblemOrigin::Kind kind,
            std::optional<FileFault> (*fileFault)(File&), void (*readRecords)(ImportRun&)) {
  static const Layout kAskName(R"t((/,' Enter filename => ',\\))t");
  static const Layout kNotFound(R"t((' *** Error: File not found *** ',/))t");
  static const Layout kReading(R"t((/,' Reading file: ',A,/,/))t");
  static const Layout kEndReading(R"t((/,' End reading file.',I4,' errors found.',/))t");

  // A name on the command line comes first; a batch run reads the default
  // file without asking. The end of standard input reads as a blank name,
  // which opens nothing.
  std::string fileName = FileNameOnLine(s);
  if (fileName.empty() && s.batchMode == 1) {
    fileName = defaultName;
  } else if (fileName.empty()) {
    Write(s, kDefaultConsole, kAskName);
    fileName = ReadFileName(s).value_or(std::string());
  }

  // A directory opens on some systems but never reads as a file.
  std::string why = fileName.empty() ? "no file name was given" : "is a directory";
  const bool opened = !fileName.empty() && !s.channels.env().IsDirectory(fileName) &&
                      s.channels.Open(kImportFileChannel, fileName, OpenStatus::kOld, &why);
  File* file = opened ? s.channels.GetFile(kImportFileChannel) : nullptr;
  if (file == nullptr) {
    Write(s, kTerminal, kNotFound);
    if (!fileName.empty()) {
      Note(s, WhereText(s.position) + "cannot read " + Quoted(fileName) + ": " + why +
                  "; nothing was imported");
    }
    return;
  }
  Write(s, kTerminal, kReading, {PaddedName(fileName, kNameField)});

  // The closing line counts the import's own errors; a command file that
  // started it goes on counting from what it had, so its own closing line
  // shows every error reported while it was read.
  const std::int32_t resumeChannel = s.inputChannel;
  const std::int32_t errorsBefore = s.errorCount;
  s.errorCount = 0;

  // A file that is not of the import's kind changes nothing: the projects
  // in memory stay as they are.
  // The diagnostic names the import file and the line where it shows.
  std::optional<FileFault> fault = fileFault(*file);
  if (!fault && !file->Rewind()) fault = FileFault{0, "cannot be read again from its start"};
  if (fault) {
    const std::int32_t kept = s.problem.directory.projectCount;
    const std::string keptText =
        kept > 0 ? "; the " + std::to_string(kept) +
                       (kept == 1 ? " project in memory is kept" : " projects in memory are kept")
                 : "; nothing was changed";
    const SourcePosition commandLine = s.position;
    s.position = SourcePosition{fileName, fault->line};
    ReportError(s, 2, 4, Quoted(fileName) + " " + fault->what + keptText);
    s.position = commandLine;
  } else {
    if (s.problem.entry.workspaceDirty == 1) SaveProject(s);
    ImportRun r(s, file, fileName);
    s.problem.entry.currentAlternative = 0;
    readRecords(r);

    // A file without a project record leaves the directory and the
    // workspace as they were.
    if (r.c > 0) {
      s.problem.entry.workspaceProject = r.c;
      s.problem.entry.workspaceDirty = 1;
      SaveProject(s);
      NoteProblemOrigin(&s.run, {kind, fileName});
    }
    ReportSkipped(r);
  }
  Write(s, kTerminal, kEndReading, {s.errorCount});
  s.channels.Close(kImportFileChannel, true);
  if (resumeChannel != kKeyboard) s.errorCount += errorsBefore;
  s.inputChannel = resumeChannel;
}

}  // namespace

void ImportProjectFile(Session& s) {
  Import(s, "PMS_IN.QOR", ProblemOrigin::Kind::kResultsFile, ProjectFileFault, ReadProjectRecords);
}

void ImportNetworkFile(Session& s) {
  Import(s, "PMS_IN.NET", ProblemOrigin::Kind::kNetworkFile, NetworkFileFault, ReadNetworkRecords);
}

}  // namespace qor
