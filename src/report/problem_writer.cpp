#include "report/problem_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "base/channels.h"
#include "base/command_line.h"
#include "base/diagnostics.h"
#include "base/errors.h"
#include "base/file_name_on_line.h"
#include "base/layout.h"
#include "base/output.h"
#include "base/session.h"
#include "base/token_phrases.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"
#include "report/report_common.h"

namespace qor {

namespace {

constexpr std::size_t kFieldWidth = 30;  // the reader converts tokens as F30.0
constexpr char kDelimiters[] = {' ', '-', '%'};

// The constraint commands of resources 1 and 2 in a fresh run. The file
// enters the limits before NAME RESO can rename them.
const Word kFreshConstraintWords[] = {Word("CAPI"), Word("RECU")};

bool IsPositiveZero(float value) { return std::bit_cast<std::uint32_t>(value) == 0; }

bool IsDelimiter(char c) {
  return std::find(std::begin(kDelimiters), std::end(kDelimiters), c) != std::end(kDelimiters);
}

bool StartsNumber(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// A token text fits the reader's field once it has its point.
bool FitsField(const std::string& text) {
  const bool point = text.find('.') != std::string::npos;
  return text.size() + (point ? 0 : 1) <= kFieldWidth;
}

std::string ToChars(float value, std::chars_format format) {
  char buffer[64];
  const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value, format);
  return std::string(buffer, result.ptr);
}

// "1.5e+25" as "1.5E25"; nothing for a negative exponent, which the reader
// would split at its "-".
std::optional<std::string> ExponentText(float magnitude) {
  const std::string text = ToChars(magnitude, std::chars_format::scientific);
  const std::size_t e = text.find('e');
  if (e == std::string::npos || text[e + 1] == '-') return std::nullopt;
  std::size_t digits = e + 2;
  while (digits + 1 < text.size() && text[digits] == '0') ++digits;
  return text.substr(0, e) + "E" + text.substr(digits);
}

// The text of a token as the reader would see it from column start of line.
// True when every numeric token converts (the reader rejects a whole line
// that holds one that does not).
bool ReadsAsTokens(std::string_view line) {
  const std::string_view area = line.substr(0, std::min<std::size_t>(line.size(), kCommandColumns));
  std::size_t scan = 0;
  while (scan < area.size()) {
    while (scan < area.size() && IsDelimiter(area[scan])) ++scan;
    if (scan >= area.size()) break;
    std::size_t end = scan;
    while (end < area.size() && !IsDelimiter(area[end])) ++end;
    if (StartsNumber(area[scan])) {
      std::string number(area.substr(scan, end - scan));
      if (number.find('.') == std::string::npos) number.push_back('.');
      if (number.size() > kFieldWidth) number.resize(kFieldWidth);
      float value = 0.0f;
      if (!ParseFloatField(number, 0, &value)) return false;
    }
    scan = end + 1;
  }
  return true;
}

// A name that PROJ, ALTE and PRES ALTE read back as the same word: one
// token, not numeric, with nothing that the reader changes or splits.
bool CanBeTyped(const Word& name) {
  const std::string_view text = name.trimmed();
  if (text.empty() || StartsNumber(text[0])) return false;
  for (char c : text) {
    if (IsDelimiter(c) || (c >= 'a' && c <= 'z') || c == '\n' || c == '\r') return false;
  }
  return true;
}

// The names the file gives: each the name itself when it can be typed and
// no earlier one of the list holds it, otherwise the first free one of
// prefix followed by 1, 2, ...
std::vector<Word> WrittenNames(const std::vector<Word>& names, char prefix) {
  std::set<std::string> taken;
  for (const Word& name : names) taken.insert(std::string(name.view()));
  std::vector<Word> written;
  std::set<std::string> used;
  int next = 1;
  for (const Word& name : names) {
    Word w = name;
    if (!CanBeTyped(name) || used.count(std::string(name.view())) > 0) {
      do {
        w = Word(std::string(1, prefix) + std::to_string(next++));
      } while (taken.count(std::string(w.view())) > 0 || used.count(std::string(w.view())) > 0);
    }
    used.insert(std::string(w.view()));
    written.push_back(w);
  }
  return written;
}

std::string Integer(std::int64_t value) { return std::to_string(value); }

// Collects the lines of the file.
class CommandFile {
 public:
  void Line(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // A carriage return that ends a line is dropped by the reader.
    if (!text.empty() && text.back() == '\r') text.push_back(' ');
    lines_.push_back(std::move(text));
  }

  // head, then the groups in order. A group that does not fit goes on a
  // continuation line when the command takes one (its groups begin with a
  // number), else on a new line that repeats head. A group never splits:
  // a continuation line starts its command's list at a fixed point.
  void List(const std::string& head, const std::vector<std::string>& groups, bool continued) {
    std::string line = head;
    bool empty = true;
    for (const std::string& group : groups) {
      if (!empty && line.size() + 1 + group.size() > kCommandColumns) {
        Line(line);
        line = continued ? std::string() : head;
        empty = true;
      }
      if (!line.empty()) line += ' ';
      line += group;
      empty = false;
    }
    if (!empty) Line(line);
  }

  std::vector<std::string> Take() { return std::move(lines_); }

 private:
  std::vector<std::string> lines_;
};

// An amount as a person would type it: its digits without exponent when
// they are few, else the shortest text.
std::string ReadableAmountText(float value) {
  const float magnitude = std::fabs(value);
  if (std::isfinite(magnitude) && magnitude != 0.0f) {
    std::string fixed = ToChars(magnitude, std::chars_format::fixed);
    if (fixed.starts_with("0.")) fixed.erase(0, 1);
    if (fixed.size() <= 12) return (std::signbit(value) ? "-" : "") + fixed;
  }
  return AmountText(value);
}

// The values of a line without its trailing zeros, which a missing value
// gives anyway (a negative zero is written).
std::vector<std::string> TrimmedValues(const std::vector<float>& values, bool readable = true) {
  std::size_t n = values.size();
  while (n > 0 && IsPositiveZero(values[n - 1])) --n;
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < n; ++i) {
    texts.push_back(readable ? ReadableAmountText(values[i]) : AmountText(values[i]));
  }
  return texts;
}

std::string Join(const std::vector<std::string>& tokens) {
  std::string line;
  for (const std::string& token : tokens) {
    if (!line.empty()) line += ' ';
    line += token;
  }
  return line;
}

// head followed by values on one line that cannot continue: readable when
// that fits the 72 columns, else in the shortest texts (which fit whenever
// the values were typed on one line).
std::string OneLine(const std::string& head, const std::vector<float>& values) {
  for (bool readable : {true, false}) {
    std::vector<std::string> tokens;
    if (!head.empty()) tokens.push_back(head);
    const std::vector<std::string> texts = TrimmedValues(values, readable);
    tokens.insert(tokens.end(), texts.begin(), texts.end());
    std::string line = Join(tokens);
    if (line.size() <= kCommandColumns || !readable) return line;
  }
  return head;
}

// --- The problem definition. ---

void WriteDefinition(const ProblemDefinition& d, CommandFile& file, int* lastLimitResource) {
  if (!IsPositiveZero(d.discountRate)) file.Line(OneLine("DISC RATE", {d.discountRate}));
  const int periods = std::clamp(d.periodCount, 0, kMaxPeriods);
  std::vector<std::string> pairs;
  for (int k = 1; k <= periods; ++k) {
    pairs.push_back(Integer(d.periodFirstYear(k)) + " " + Integer(d.periodLastYear(k)));
  }
  file.List("TIME PERI", pairs, /*continued=*/true);

  *lastLimitResource = 0;
  const int resources = std::clamp(d.resourceCount, 0, kMaxResources);
  for (int r = 1; r <= resources; ++r) {
    std::vector<float> limits;
    for (int k = 1; k <= periods; ++k) limits.push_back(d.resourceLimit(r, k));
    const std::vector<std::string> values = TrimmedValues(limits);
    if (values.empty()) continue;
    file.List(std::string(kFreshConstraintWords[r - 1].trimmed()), values, /*continued=*/true);
    *lastLimitResource = r;
  }
}

std::string Text(const Text12& words, std::size_t length) {
  std::string text;
  for (const Word& w : words) text += w.view();
  return text.substr(0, length);
}

// The NAME RESO line of resource n: name in columns 17-26, headings in
// 28-39 and 40-51, read back in those fixed columns.
std::string NameLine(const ProblemDefinition& d, int n) {
  std::string line = "NAME RESO " + Integer(n);
  line.resize(16, ' ');
  line += Text(d.resourceName(n), 10) + " " + Text(d.resourceHeading(n, 1), 12) +
          Text(d.resourceHeading(n, 2), 12);
  // Columns 16 and 27 and those after 51 are not read back as the name or
  // a heading, but the reader still splits them into tokens: a name or a
  // heading that begins or ends like a number the reader cannot convert
  // ("1E") is joined there to a letter or digit that makes it a word or a
  // number, as the line it was typed on must have done.
  const std::string plain = line;
  for (const char before : {' ', 'X'}) {
    for (const char between : {' ', '0', '+', 'X'}) {
      for (const char* after : {"", "0", "X"}) {
        std::string candidate = plain;
        candidate[15] = before;
        candidate[26] = between;
        candidate += after;
        if (ReadsAsTokens(candidate)) return candidate;
      }
    }
  }
  return plain;
}

// The command word NAME RESO leaves for each resource when the names are
// entered in the given order (it refuses a word that a later command has).
std::array<Word, 2> WordsAfterNaming(const Session& s, const std::vector<int>& order) {
  std::array<Word, kCommandCount> words = s.commandFirstWord;
  words[0] = kFreshConstraintWords[0];
  words[1] = kFreshConstraintWords[1];
  for (int n : order) {
    const Word command(Text(s.problem.definition.resourceName(n), 4));
    if (FindWord(command, n + 1, kCommandCount, words) == 0) {
      words[static_cast<std::size_t>(n - 1)] = command;
    }
  }
  return {words[0], words[1]};
}

void WriteResourceNames(const Session& s, int lastLimitResource, CommandFile& file) {
  const ProblemDefinition& d = s.problem.definition;
  const ProblemDefinition fresh;
  std::vector<int> named;
  const int resources = std::clamp(d.resourceCount, 0, kMaxResources);
  for (int n = 1; n <= resources; ++n) {
    const bool changed = d.resourceName(n) != fresh.resourceName(n) ||
                         d.resourceHeading(n, 1) != fresh.resourceHeading(n, 1) ||
                         d.resourceHeading(n, 2) != fresh.resourceHeading(n, 2) ||
                         s.commandFirstWord[static_cast<std::size_t>(n - 1)] !=
                             kFreshConstraintWords[n - 1];
    // NAME RESO also counts the resource in, when no limit line did.
    if (changed || (n == resources && lastLimitResource < n)) named.push_back(n);
  }
  // Of the two orders, the one that gives the command words as they stand.
  std::vector<int> order = named;
  const std::array<Word, 2> now = {s.commandFirstWord[0], s.commandFirstWord[1]};
  if (named.size() == 2 && WordsAfterNaming(s, named) != now) {
    const std::vector<int> reversed = {named[1], named[0]};
    if (WordsAfterNaming(s, reversed) == now) order = reversed;
  }
  for (int n : order) file.Line(NameLine(d, n));
}

// --- Projects. ---

// One year of data: its calendar year and data row.
struct YearRow {
  std::int64_t year;
  int row;
};

// The rows of alternative a that a year of its span refers to, in row
// order: entered in this order, the years take the same rows again.
std::vector<YearRow> RowsInOrder(const ProjectWorkspace& w, int a) {
  std::vector<YearRow> rows;
  const std::int32_t count = w.rowCount(a);
  if (count <= 0) return rows;
  const std::int64_t span = std::int64_t{w.lastYear(a)} - w.firstYear(a) + 1;
  const int last = static_cast<int>(std::clamp<std::int64_t>(span, 0, kMaxYears));
  for (int i = 1; i <= last; ++i) {
    const std::int32_t row = w.yearRow(a, i);
    if (row < 1 || row > count || row > kMaxYears) continue;
    const std::int64_t year = std::int64_t{w.firstYear(a)} + i - 1;
    if (year < 1 || year > INT32_MAX) continue;  // no year line can name it
    rows.push_back({year, row});
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const YearRow& x, const YearRow& y) { return x.row < y.row; });
  // A row named twice is entered once, at its first year.
  rows.erase(std::unique(rows.begin(), rows.end(),
                         [](const YearRow& x, const YearRow& y) { return x.row == y.row; }),
             rows.end());
  return rows;
}

// ALTE, then ANNU VALU and one line per year, entered without the NPV
// option: year, costs, benefits, resource 1, resource 2.
void WriteAlternative(const ProjectWorkspace& w, int a, const Word& name, CommandFile& file) {
  file.Line("ALTE " + std::string(name.trimmed()));
  const std::vector<YearRow> rows = RowsInOrder(w, a);
  if (rows.empty()) return;
  file.Line("ANNU VALU");
  for (const YearRow& r : rows) {
    file.Line(OneLine(Integer(r.year),
                      {w.economicCosts(a, r.row), w.economicBenefits(a, r.row),
                       w.annualQuantity(a, 1, r.row), w.annualQuantity(a, 2, r.row)}));
  }
}

void WriteProject(const ProblemData& pd, int p, const ProjectWorkspace& w, const Word& name,
                  const std::vector<Word>& alternativeNames, CommandFile& file) {
  const ProjectDirectory& dir = pd.directory;
  const std::int32_t type = dir.projectType(p);
  std::string line = "PROJ " + std::string(name.trimmed());
  if (type >= kTypeMaintenance && type <= kTypeNew) {
    line += " " + std::string(kProjectTypeWords[static_cast<std::size_t>(type - 1)].trimmed());
  }
  file.Line(line);

  // An ongoing project is its base plan and penalty table: leaving it
  // makes the delay and abandonment alternatives again.
  const bool ongoing = type == kTypeOngoing;
  const int count = std::clamp(dir.alternativeCount(p), 0, kMaxAlternatives);
  const int written = ongoing ? std::min(count, 1) : count;

  // The yearly lines are entered without the NPV option, since with it a
  // line holds no costs and benefits; the NPV lines need it.
  std::int32_t option = pd.entry.allProjectsNpvOption == 1 ? 1 : 0;
  auto setOption = [&](std::int32_t wanted) {
    if (option != wanted) file.Line("NPV");
    option = wanted;
  };
  if (written > 0) setOption(0);
  for (int a = 1; a <= written; ++a) {
    WriteAlternative(w, a, alternativeNames[static_cast<std::size_t>(a - 1)], file);
  }
  for (int a = 1; a <= written; ++a) {
    if (IsPositiveZero(w.enteredNpv(a))) continue;
    setOption(1);
    file.Line("ALTE " + std::string(alternativeNames[static_cast<std::size_t>(a - 1)].trimmed()));
    file.Line("ANNU VALU");
    file.Line(OneLine("", {w.enteredNpv(a)}));
  }
  setOption(w.npvOption == 1 ? 1 : 0);

  if (ongoing) {
    for (int i = 1; i <= kPenaltyRows; ++i) {
      std::vector<float> cells;
      for (int j = 1; j <= kPenaltyColumns; ++j) cells.push_back(w.penaltyTable(i, j));
      if (!TrimmedValues(cells).empty()) file.Line(OneLine("PENA TABL " + Integer(i), cells));
    }
  }
}

// Puts the workspace back as the command found it, however it ends: the
// project in memory keeps what it holds (an NPV switch not yet stored too).
class WorkspaceKeeper {
 public:
  explicit WorkspaceKeeper(ProblemData& pd)
      : pd_(pd), workspace_(pd.workspace), project_(pd.entry.workspaceProject) {}
  ~WorkspaceKeeper() {
    pd_.workspace = workspace_;
    pd_.entry.workspaceProject = project_;
    pd_.entry.workspaceDirty = 0;
  }
  WorkspaceKeeper(const WorkspaceKeeper&) = delete;
  WorkspaceKeeper& operator=(const WorkspaceKeeper&) = delete;

  const ProjectWorkspace& workspace() const { return workspace_; }
  std::int32_t project() const { return project_; }

 private:
  ProblemData& pd_;
  ProjectWorkspace workspace_;
  std::int32_t project_;
};

}  // namespace

std::string AmountText(float value) {
  if (std::isnan(value)) return "0";  // no field converts to one
  const std::string sign = std::signbit(value) ? "-" : "";
  const float magnitude = std::fabs(value);
  if (magnitude == 0.0f) return sign + "0";
  if (std::isinf(magnitude)) return sign + "1E39";
  std::string fixed = ToChars(magnitude, std::chars_format::fixed);
  if (fixed.starts_with("0.")) fixed.erase(0, 1);
  std::optional<std::string> best;
  if (FitsField(fixed)) best = fixed;
  if (const std::optional<std::string> exponent = ExponentText(magnitude);
      exponent && FitsField(*exponent) && (!best || exponent->size() < best->size())) {
    best = exponent;
  }
  if (!best) {
    // Too small for 29 decimals (only an import brings such a value): no
    // token holds it; the nearest that fits, ".000...".
    char buffer[64];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), magnitude,
                                      std::chars_format::fixed, kFieldWidth - 2);
    best = std::string(buffer + 1, result.ptr);
  }
  return sign + *best;
}

std::vector<std::string> ProblemCommandLines(Session& s) {
  ProblemData& pd = s.problem;
  if (pd.entry.workspaceDirty != 0) SaveProject(s);
  WorkspaceKeeper keeper(pd);
  CommandFile file;
  file.Line("* PROBLEM WRITTEN BY WRIT PROB");
  // First, so that every project starts with the option it had.
  if (pd.entry.allProjectsNpvOption == 1) file.Line("NPV ALL");
  int lastLimitResource = 0;
  WriteDefinition(pd.definition, file, &lastLimitResource);
  WriteResourceNames(s, lastLimitResource, file);

  const ProjectDirectory& dir = pd.directory;
  const int projects = std::clamp(dir.projectCount, 0, kMaxProjects);
  std::vector<Word> names;
  for (int p = 1; p <= projects; ++p) names.push_back(dir.projectName(p));
  const std::vector<Word> projectNames = WrittenNames(names, 'P');
  std::vector<std::vector<Word>> alternativeNames(static_cast<std::size_t>(projects));
  for (int p = 1; p <= projects; ++p) {
    std::vector<Word> own;
    const int count = std::clamp(dir.alternativeCount(p), 0, kMaxAlternatives);
    for (int a = 1; a <= count; ++a) own.push_back(dir.alternativeName(p, a));
    auto& written = alternativeNames[static_cast<std::size_t>(p - 1)];
    written = dir.projectType(p) == kTypeOngoing ? own : WrittenNames(own, 'A');
    // The base plan of an ongoing project is the one alternative entered.
    if (dir.projectType(p) == kTypeOngoing && !written.empty()) {
      written[0] = WrittenNames({own[0]}, 'A')[0];
    }
    const bool inMemory = p == keeper.project();
    if (!inMemory) LoadProject(s, p);
    WriteProject(pd, p, inMemory ? keeper.workspace() : pd.workspace,
                 projectNames[static_cast<std::size_t>(p - 1)], written, file);
  }

  std::vector<std::string> choices;
  for (int p = 1; p <= projects; ++p) {
    const std::int32_t a = dir.predeterminedChoice(p);
    // A number beyond the project's alternatives (left by an import) names
    // none; no command can give it.
    if (a < 1 || a > std::clamp(dir.alternativeCount(p), 0, kMaxAlternatives)) continue;
    choices.push_back(std::string(projectNames[static_cast<std::size_t>(p - 1)].trimmed()) + " " +
                      std::string(alternativeNames[static_cast<std::size_t>(p - 1)]
                                                  [static_cast<std::size_t>(a - 1)]
                                                      .trimmed()));
  }
  file.List("PRES ALTE", choices, /*continued=*/false);
  return file.Take();
}

namespace {

// Every number of a command line is read as binary32, which holds whole
// numbers exactly only up to 2^24: a year beyond it (one a delay moved past
// a year typed near the end of the integers, say) is written as it stands
// but reads back as another. The planner is told rather than misled.
void WarnOfInexactWholeNumbers(Session& s, const std::vector<std::string>& lines,
                               const std::string& name) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (!line.empty() && line[0] == '*') continue;
    std::size_t start = 0;
    while ((start = line.find_first_not_of(' ', start)) != std::string::npos) {
      const std::size_t end = std::min(line.find(' ', start), line.size());
      const std::string_view token = std::string_view(line).substr(start, end - start);
      start = end;
      if (token.find_first_not_of("0123456789") != std::string_view::npos) continue;
      std::int64_t value = 0;
      if (std::from_chars(token.data(), token.data() + token.size(), value).ec != std::errc())
        continue;
      const float read = static_cast<float>(value);
      if (static_cast<double>(read) == static_cast<double>(value)) continue;
      WarnAt(s, SourcePosition{name, static_cast<std::int32_t>(i + 1)},
             std::string(token) + " cannot be written exactly: a number of a command line is "
                                  "read as binary32, which holds whole numbers exactly only up "
                                  "to 16777216, and reads it back as " +
                 std::to_string(static_cast<std::int64_t>(read)));
    }
  }
}

}  // namespace

void WriteProblem(Session& s) {
  static const Layout kPrompt(R"t((/,' Enter filename => ',\\))t");
  static const Layout kLine(R"t((A))t");
  static const Layout kWritten(R"t((/,' Problem written to file ',A))t");
  const TokenList& t = s.tokens;
  // A line that begins with a number continues no file.
  if (t.firstArgument == 1) {
    return ReportError(
        s, 0, 1, "the line begins with a number and would continue WRIT PROB, which takes none");
  }
  // The rest of the line, when there is one, is the file's name.
  const std::string named = FileNameOnLine(s);
  ReportDestination destination(s);
  if (named.empty() ? !destination.AskAndOpen(kExportChannel, kPrompt)
                    : !destination.OpenFile(kExportChannel, named)) {
    return;
  }
  const std::string name = s.channels.Name(kExportChannel);
  const std::vector<std::string> lines = ProblemCommandLines(s);
  for (const std::string& line : lines) Write(s, destination.channel(), kLine, {line});
  if (destination.Finish()) {
    Write(s, kTerminal, kWritten, {name});
    WarnOfInexactWholeNumbers(s, lines, name);
  }
}

}  // namespace qor
