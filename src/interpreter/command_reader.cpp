#include "interpreter/command_reader.h"

#include <algorithm>

#include "interpreter/errors.h"
#include "interpreter/output.h"
#include "interpreter/output_routing.h"
#include "interpreter/session.h"
#include "problem/imports.h"
#include "report/csv_export.h"
#include "report/report_to_file.h"
#include "report/solution_report.h"
#include "report/tab_export.h"

namespace qor {

const std::array<CommandEntry, kCommandCount> CommandTable::kEntries = {{
    {Word(), 1, kProblemDefinition, 3},      // CAPI
    {Word(), 1, kProblemDefinition, 4},      // RECU
    {Word(), 1, kProblemDefinition, 5},      // RES3
    {Word(), 1, kDataEntry, 2},              // ALTE
    {Word("VALU"), 1, kDataEntry, 3},        // ANNU VALU
    {Word(), 1, kEchoSwitch, 0},             // BATC
    {Word(), 1, kEndOfRun, 0},               // BYE
    {Word("RATE"), 1, kProblemDefinition, 1},  // DISC RATE
    {Word("INPU"), 1, kCommandFiles, 2},     // END INPU
    {Word(), 1, kHelp, 0},                   // HELP
    {Word("RESO"), 1, kResourceNames, 0},    // NAME RESO
    {Word("TABL"), 1, kDataEntry, 4},        // PENA TABL
    {Word(), 1, kOptimise, 0},               // OPTI
    {Word("ALTE"), 1, kPredeterminedChoices, 0},  // PRES ALTE
    {Word("INPU"), 2, kListInput, 0},        // PRIN INPU
    {Word("PROB"), 2, kListProblem, 0},      // PRIN PROB
    {Word(), 1, kDataEntry, 1},              // PROJ
    {Word("INPU"), 1, kCommandFiles, 1},     // READ INPU
    {Word("OUTP"), 1, kOutputRouting, 0},    // SEND OUTP
    {Word("OPTI"), 5, kStandardOptions, 0},  // STAN OPTI
    {Word("PERI"), 1, kProblemDefinition, 2},  // TIME PERI
    {Word("COMM"), 1, kShowCommands, 0},     // SHOW COMM
}};

CommandTable::CommandTable()
    : firstWord{Word("CAPI"), Word("RECU"), Word("RES3"), Word("ALTE"), Word("ANNU"),
                Word("BATC"), Word("BYE"),  Word("DISC"), Word("END"),  Word("HELP"),
                Word("NAME"), Word("PENA"), Word("OPTI"), Word("PRES"), Word("PRIN"),
                Word("PRIN"), Word("PROJ"), Word("READ"), Word("SEND"), Word("STAN"),
                Word("TIME"), Word("SHOW")} {}

Word InputLine::lineWord(int w) const { return Word(Columns(4 * w - 3, 4 * w)); }

std::string_view InputLine::Columns(int from, int to) const {
  from = std::clamp(from, 1, kLineColumns);
  to = std::clamp(to, from - 1, kLineColumns);
  return std::string_view(lineBuffer.data() + (from - 1), static_cast<std::size_t>(to - from + 1));
}

std::int32_t FindWord(const Word& word, int from, int to, std::span<const Word> table) {
  if (from < 1 || to < from) return 0;
  to = std::min(to, static_cast<int>(table.size()));
  for (int k = from; k <= to; ++k) {
    if (table[static_cast<std::size_t>(k - 1)] == word) return k;
  }
  return 0;
}

namespace {

constexpr char kDelimiters[] = {' ', '-', '%'};

bool IsDelimiter(char c) {
  return std::find(std::begin(kDelimiters), std::end(kDelimiters), c) != std::end(kDelimiters);
}

bool IsDigitWord(char c) { return (c >= '0' && c <= '9') || c == '.'; }

std::array<Word, kCommandCount> SecondWords() {
  std::array<Word, kCommandCount> words;
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = CommandTable::kEntries[i].secondWord;
  return words;
}

// The 20 words of the line, as the echo, the log and the transcript write it.
std::array<Item, 20> LineWords(const Session& s) {
  return {s.line.Columns(1, 4),   s.line.Columns(5, 8),   s.line.Columns(9, 12),
          s.line.Columns(13, 16), s.line.Columns(17, 20), s.line.Columns(21, 24),
          s.line.Columns(25, 28), s.line.Columns(29, 32), s.line.Columns(33, 36),
          s.line.Columns(37, 40), s.line.Columns(41, 44), s.line.Columns(45, 48),
          s.line.Columns(49, 52), s.line.Columns(53, 56), s.line.Columns(57, 60),
          s.line.Columns(61, 64), s.line.Columns(65, 68), s.line.Columns(69, 72),
          s.line.Columns(73, 76), s.line.Columns(77, 80)};
}

const Layout& LineLayout() {
  static const Layout kLine(R"t((' ',20A4))t");
  return kLine;
}

// Writes the line to the command log and the save transcript, each when on.
void LogLine(Session& s) {
  if (!s.commandLogOn && !s.saveOn) return;
  const auto words = LineWords(s);
  const Records records = LineLayout().Write(words);
  if (s.commandLogOn) s.channels.Write(kCommandLogChannel, records);
  if (s.saveOn) s.channels.Write(kSaveChannel, records);
}

// Splits columns 1..72 into tokens. False when a numeric token cannot be
// converted; the line is then rejected as a whole.
bool Tokenise(Session& s) {
  const std::string_view area = s.line.Columns(1, kCommandColumns);
  TokenList& t = s.tokens;
  t.tokenCount = 0;
  std::size_t scan = 0;
  while (true) {
    // The first column that holds no delimiter starts the token; a "-" among
    // the delimiters before it makes a numeric token negative.
    bool minus = false;
    while (scan < area.size() && IsDelimiter(area[scan])) {
      if (area[scan] == '-') minus = true;
      ++scan;
    }
    if (scan >= area.size()) return true;
    const std::size_t start = scan;
    std::size_t end = start;
    while (end < area.size() && !IsDelimiter(area[end])) ++end;
    // The column after a token always holds a delimiter and is never
    // examined, so a "-" right after a token only separates.
    scan = end + 1;
    const std::string_view text = area.substr(start, end - start);
    if (t.tokenCount >= kMaxTokens) return true;  // 72 columns hold at most 36
    t.tokenCount += 1;
    Token& token = t.token(t.tokenCount);
    token = Token();
    if (!IsDigitWord(text[0])) {
      token.word = Word(text);
      continue;
    }
    // Every numeric text holds a decimal point before it is read as F30.0,
    // so the blanks after it in the field can never scale its value.
    std::string number(text);
    if (number.find('.') == std::string::npos) number.push_back('.');
    if (number.size() > 30) number.resize(30);
    float value = 0.0f;
    if (!ParseFloatField(number, 0, &value)) return false;
    token.numeric = true;
    token.number = minus ? -value : value;
  }
}

void SetLine(Session& s, const std::string& raw) {
  s.line.lineBuffer.fill(' ');
  const std::size_t n = std::min<std::size_t>(raw.size(), kLineColumns);
  for (std::size_t i = 0; i < n; ++i) {
    char c = raw[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    s.line.lineBuffer[i] = c;
  }
}

enum class Outcome { kReturn, kReadNext };

// The reader's own keyword commands, compared with token 1 when it is not a
// command of the table.
Outcome ReaderKeyword(Session& s) {
  static const Layout kNpvAllOn(R"t((/,' NPV option set for all projects'))t");
  static const Layout kNpvAllOff(R"t((/,' ALL-NPV option switched off'))t");
  static const Layout kNpvOn(R"t((/,' NPV option set for this project'))t");
  static const Layout kNpvOff(R"t((/,' NPV option swicthed off'))t");
  const TokenList& t = s.tokens;
  const Word first = t.WordAt(1);
  const Word method = s.problem.solution.MethodWord();
  DataEntryState& entry = s.problem.entry;
  ProjectWorkspace& ws = s.problem.workspace;

  if (first == Word("NPV")) {
    if (t.tokenCount >= 2 && !t.IsNumber(2) && t.WordAt(2) == Word("ALL")) {
      entry.allProjectsNpvOption = entry.allProjectsNpvOption == 0 ? 1 : 0;
      if (entry.allProjectsNpvOption == 1) {
        ws.npvOption = 1;
        Write(s, s.reportChannel, kNpvAllOn);
      } else {
        Write(s, s.reportChannel, kNpvAllOff);
      }
    } else {
      ws.npvOption = ws.npvOption == 0 ? 1 : 0;
      Write(s, s.reportChannel, ws.npvOption == 1 ? kNpvOn : kNpvOff);
    }
    return Outcome::kReturn;
  }
  if (first == Word("SAVE")) {
    SwitchSaveTranscript(s);
    return Outcome::kReturn;
  }
  if (first == Word("KEEP")) {
    SwitchCommandLog(s);
    return Outcome::kReturn;
  }
  if (first == Word("RXL")) {
    ImportProjectFile(s);
  } else if (first == Word("NETW")) {
    ImportNetworkFile(s);
  } else if (first == Word("DISP")) {
    DisplaySolution(s, method);
  } else if (first == Word("FILE")) {
    ReportToFile(s, method);
  } else if (first == Word("OUTP")) {
    ReportToPrinter(s, method);
  } else if (first == Word("EXPO")) {
    ExportSolutionCsv(s, method, 1, s.exportName);
  } else if (first == Word("PMS")) {
    // Without a word to name the file there is nothing to form a name from;
    // the export reports the empty name.
    if (t.tokenCount >= 2 && !t.IsNumber(2)) {
      s.exportName = std::string(t.WordAt(2).trimmed()) + ".CSV";
    }
    ExportSolutionCsv(s, method, 2, s.exportName);
  } else if (first == Word("TAB")) {
    ExportSolutionTabbed(s, method);
  } else {
    ReportError(s, 0, 1);
  }
  return Outcome::kReadNext;
}

}  // namespace

void ReadCommand(Session& s) {
  static const Layout kPrompt(R"t((/,' ','==>',\\))t");
  static const std::array<Word, kCommandCount> kSecondWords = SecondWords();

  CommandState& c = s.command;
  TokenList& t = s.tokens;
  s.exportName.clear();
  c.previousIndex = c.commandIndex;
  c.previousType = c.commandType;
  c.previousState = c.commandState;

  while (true) {
    t.tokenCount = 0;
    bool endOfInput = false;
    while (true) {  // until a line that is not a comment
      if (s.echoOn == 0 && s.inputChannel == kKeyboard) Write(s, kTerminal, kPrompt);
      std::string raw;
      if (!s.channels.ReadLine(s.inputChannel, &raw)) {
        endOfInput = true;
        break;
      }
      SetLine(s, raw);
      if (s.echoOn == 1 && s.inputChannel == kKeyboard) {
        const auto words = LineWords(s);
        Write(s, kTerminal, LineLayout(), words);
      }
      if (s.line.lineBuffer[0] != '*') break;
      LogLine(s);
    }

    if (endOfInput) {
      // The end of the input reads as END INPU, without being logged.
      t.tokenCount = 2;
      t.token(1) = Token{false, 0.0f, Word("END")};
      t.token(2) = Token{false, 0.0f, Word("INPU")};
    } else {
      if (!Tokenise(s)) {
        ReportError(s, 0, 5);
        continue;
      }
      if (t.tokenCount == 0) continue;
      if (t.IsNumber(1)) {
        // A line that begins with a number continues the previous command.
        // It never continues the end of a command file: at the keyboard
        // that would end the run on a stray number and lose the problem.
        if (c.previousIndex == 0 ||
            (c.previousType == kCommandFiles && c.previousState == 2)) {
          ReportError(s, 0, 1);
          continue;
        }
        c.commandIndex = c.previousIndex;
        c.commandType = c.previousType;
        c.commandState = c.previousState;
        t.firstArgument = 1;
        return;
      }
      LogLine(s);
    }

    const std::int32_t i = FindWord(t.WordAt(1), 1, kCommandCount, s.commandTable.firstWord);
    if (i == 0) {
      c.commandIndex = kHandledByReader;
      if (ReaderKeyword(s) == Outcome::kReturn) return;
      continue;
    }
    const CommandEntry& entry = s.commandTable.entry(i);
    const int last = std::min(i + entry.groupSize - 1, kCommandCount);
    std::int32_t m = 0;
    if (t.tokenCount >= 2 && !t.IsNumber(2)) m = FindWord(t.WordAt(2), i, last, kSecondWords);
    if (entry.groupSize > 1 && m == 0) {
      ReportError(s, 0, 1);
      continue;
    }
    c.commandIndex = m > 0 ? m : i;
    const CommandEntry& chosen = s.commandTable.entry(c.commandIndex);
    c.commandType = chosen.commandType;
    c.commandState = chosen.state;
    t.firstArgument = m > 0 ? 3 : 2;
    return;
  }
}

}  // namespace qor

