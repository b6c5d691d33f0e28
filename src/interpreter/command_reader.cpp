#include "interpreter/command_reader.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/errors.h"
#include "base/file_name_on_line.h"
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

// A number cut at a comma ("1,500" reads as 1) loses what follows it
// without a word: the planner is told how it was read.
void WarnOfComma(Session& s, std::string_view text, float value) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos || comma + 1 >= text.size()) return;
  char shown[32];
  std::snprintf(shown, sizeof shown, "%g", static_cast<double>(value));
  Warn(s, std::string(text) + " is read as the number " + shown +
              ": a comma ends a number, and " + Quoted(text.substr(comma)) +
              " is not read; separate numbers by blanks and write no thousands separator");
}

// Splits columns 1..72 into tokens. False when a numeric token cannot be
// converted (its text in *invalid); the line is then rejected as a whole.
bool Tokenise(Session& s, std::string_view* invalid) {
  // The file name that some commands take from the rest of their line is
  // not split into tokens.
  const int nameColumn = FileNameColumn(s);
  const std::string_view area = s.line.Columns(1, nameColumn > 0 ? nameColumn - 1 : kCommandColumns);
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
    token.column = static_cast<std::int16_t>(start + 1);
    token.length = static_cast<std::int16_t>(end - start);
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
    if (!ParseFloatField(number, 0, &value)) {
      *invalid = text;
      return false;
    }
    token.numeric = true;
    token.number = minus ? -value : value;
    WarnOfComma(s, text, token.number);
  }
}

// Columns 73 to 80 are the line's identification and never read, and
// nothing beyond column 80 is: a token that runs on past column 72, or text
// past column 80, is cut without a numbered error.
void WarnOfCutColumns(Session& s, const std::string& raw) {
  const std::array<char, kLineColumns>& b = s.line.lineBuffer;
  if (!IsDelimiter(b[kCommandColumns - 1]) && !IsDelimiter(b[kCommandColumns])) {
    std::size_t start = kCommandColumns - 1;
    while (start > 0 && !IsDelimiter(b[start - 1])) --start;
    std::size_t end = kCommandColumns;
    while (end < kLineColumns && !IsDelimiter(b[end])) ++end;
    const std::string_view whole(b.data() + start, end - start);
    const std::string_view kept(b.data() + start, kCommandColumns - start);
    Warn(s, Quoted(whole) + " runs past column 72 and is read as " + Quoted(kept) +
                ": columns 73-80 hold the line's identification and are never read");
  }
  if (raw.size() > static_cast<std::size_t>(kLineColumns)) {
    const std::string_view rest = std::string_view(raw).substr(kLineColumns);
    if (rest.find_first_not_of(" \t\r") != std::string_view::npos) {
      Warn(s, "the line has " + std::to_string(raw.size()) +
                  " columns; columns 81 on are not read (" + Quoted(rest.substr(0, 20)) +
                  (rest.size() > 20 ? "..." : "") + ")");
    }
  }
}

void SetLine(Session& s, const std::string& raw) {
  s.line.lineBuffer.fill(' ');
  const std::size_t n = std::min<std::size_t>(raw.size(), kLineColumns);
  for (std::size_t i = 0; i < n; ++i) {
    char c = raw[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // A row pasted from a spreadsheet reads as typed.
    if (c == '\t') c = ' ';
    s.line.lineBuffer[i] = c;
  }
}

// The number of single-character edits that turn a into b.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// What the diagnostic of an unknown first word says: the command words
// nearest to it, as the session has them (resources may be renamed).
std::string UnknownCommandText(const Session& s) {
  const Word typed = s.tokens.WordAt(1);
  std::vector<std::string> words;
  for (int i = 1; i <= kCommandCount; ++i) {
    std::string w(s.commandFirstWord[static_cast<std::size_t>(i - 1)].trimmed());
    const Word second = TableEntry(i).secondWord;
    if (!second.blank()) w += " " + std::string(second.trimmed());
    words.push_back(w);
  }
  for (int k = 1; k <= kReaderKeywordCount; ++k) {
    words.emplace_back(TableEntry(kCommandCount + k).firstWord.trimmed());
  }
  std::size_t best = 3;  // more edits than this suggest nothing
  std::string nearest;
  for (const std::string& w : words) {
    const std::size_t d = EditDistance(typed.trimmed(), w.substr(0, std::min<std::size_t>(4, w.find(' '))));
    if (d < best) {
      best = d;
      nearest = w;
    }
  }
  std::string text = Quoted(TokenText(s.line, s.tokens.token(1))) +
                     " is not a command (commands are known by their first four letters)";
  if (!nearest.empty()) text += "; did you mean " + nearest + "?";
  return text;
}

// The reader's own keyword commands, compared with token 1 when it is not a
// command of the table. True when the reader returns to the loop after it.
bool CarryOutReaderKeyword(Session& s) {
  static const std::array<Word, kReaderKeywordCount> kKeywords = ReaderKeywords();
  const std::int32_t k = FindWord(s.tokens.WordAt(1), 1, kReaderKeywordCount, kKeywords);
  if (k == 0) {
    ReportError(s, 0, 1, UnknownCommandText(s));
    return false;
  }
  const CommandEntry& keyword = TableEntry(kCommandCount + k);
  if (ChangesProblem(keyword)) s.ProblemChanged();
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
      s.rawLine = raw;
      std::replace(s.rawLine.begin(), s.rawLine.end(), '\t', ' ');
      s.position = PositionOf(s, s.inputChannel);
      if (s.echoOn == 1 && s.inputChannel == kKeyboard) {
        const auto words = LineWords(s);
        Write(s, kTerminal, LineLayout(), words);
      }
      if (s.line.lineBuffer[0] != '*') {
        if (!FileNameRunsOn(s)) WarnOfCutColumns(s, raw);
        break;
      }
      LogLine(s);
    }

    if (endOfInput) {
      // The end of the input reads as END INPU, without being logged.
      t.tokenCount = 2;
      t.token(1) = Token{false, 0.0f, Word("END")};
      t.token(2) = Token{false, 0.0f, Word("INPU")};
    } else {
      std::string_view invalid;
      if (!Tokenise(s, &invalid)) {
        ReportError(s, 0, 5,
                    Quoted(invalid) + " is not a number; the whole line is ignored");
        continue;
      }
      if (t.tokenCount == 0) continue;
      if (t.IsNumber(1)) {
        // A line that begins with a number continues the previous command.
        // It never continues the end of a command file: at the keyboard
        // that would end the run on a stray number and lose the problem.
        if (c.previousIndex == 0) {
          ReportError(s, 0, 1,
                      "the line begins with the number " +
                          Quoted(TokenText(s.line, t.token(1))) +
                          ", which would continue the command before it, and there is none");
          continue;
        }
        if (c.previousType == kCommandFiles && c.previousState == 2) {
          ReportError(s, 0, 1,
                      "the line begins with the number " +
                          Quoted(TokenText(s.line, t.token(1))) +
                          ", which would continue END INPU; END INPU takes no numbers");
          continue;
        }
        if (c.previousIndex == kHandledByReader) {
          Warn(s, "the line begins with a number and so continues the command before it, "
                  "which takes no numbers: the line is not read");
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
      std::string expected;
      for (int k = i; k <= last; ++k) {
        const Word w = TableEntry(k).secondWord;
        expected += (expected.empty() ? "" : k == last ? " or " : ", ") + std::string(w.trimmed());
      }
      ReportError(s, 0, 1,
                  std::string(entry.firstWord.trimmed()) + " takes a second word: " + expected +
                      (t.tokenCount >= 2 ? "; not " + Quoted(TokenText(s.line, t.token(2))) : ""));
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

