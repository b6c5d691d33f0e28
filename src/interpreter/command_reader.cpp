#include "interpreter/command_reader.h"

#include <algorithm>

#include "base/errors.h"
#include "base/output.h"
#include "base/session.h"
#include "interpreter/command_table.h"
#include "problem/problem_data.h"

namespace qor {

namespace {

constexpr char kDelimiters[] = {' ', '-', '%'};

bool IsDelimiter(char c) {
  return std::find(std::begin(kDelimiters), std::end(kDelimiters), c) != std::end(kDelimiters);
}

bool IsDigitWord(char c) { return (c >= '0' && c <= '9') || c == '.'; }

std::array<Word, kCommandCount> SecondWords() {
  std::array<Word, kCommandCount> words;
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = kCommandTable[i].secondWord;
  return words;
}

std::array<Word, kReaderKeywordCount> ReaderKeywords() {
  std::array<Word, kReaderKeywordCount> words;
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = kCommandTable[kCommandCount + i].firstWord;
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

// The reader's own keyword commands, compared with token 1 when it is not a
// command of the table. True when the reader returns to the loop after it.
bool CarryOutReaderKeyword(Session& s) {
  static const std::array<Word, kReaderKeywordCount> kKeywords = ReaderKeywords();
  const std::int32_t k = FindWord(s.tokens.WordAt(1), 1, kReaderKeywordCount, kKeywords);
  if (k == 0) {
    ReportError(s, 0, 1);
    return false;
  }
  const CommandEntry& keyword = TableEntry(kCommandCount + k);
  keyword.handler(s);
  return keyword.readerOutcome == ReaderOutcome::kReturn;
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

    const std::int32_t i = FindWord(t.WordAt(1), 1, kCommandCount, s.commandFirstWord);
    if (i == 0) {
      c.commandIndex = kHandledByReader;
      if (CarryOutReaderKeyword(s)) return;
      continue;
    }
    const CommandEntry& entry = TableEntry(i);
    const int last = std::min(i + entry.groupSize - 1, kCommandCount);
    std::int32_t m = 0;
    if (t.tokenCount >= 2 && !t.IsNumber(2)) m = FindWord(t.WordAt(2), i, last, kSecondWords);
    if (entry.groupSize > 1 && m == 0) {
      ReportError(s, 0, 1);
      continue;
    }
    c.commandIndex = m > 0 ? m : i;
    const CommandEntry& chosen = TableEntry(c.commandIndex);
    c.commandType = chosen.commandType;
    c.commandState = chosen.state;
    t.firstArgument = m > 0 ? 3 : 2;
    return;
  }
}

}  // namespace qor

