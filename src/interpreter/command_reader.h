// The command reader: reads lines until it has one for the command loop. On
// the way it echoes and logs lines, skips comments and blank lines, splits a
// line into tokens and converts its numbers, recognises the command by its
// first one or two words, lets a line that begins with a number continue the
// previous command, and carries out its own keyword commands (NPV, SAVE,
// KEEP, the imports, the reports and exports) without returning.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "interpreter/word.h"
#include "problem/table.h"

namespace qor {

struct Session;

inline constexpr int kLineColumns = 80;
inline constexpr int kCommandColumns = 72;  // columns 73-80 are the line's identification
inline constexpr int kMaxTokens = 50;
inline constexpr int kCommandCount = 22;
inline constexpr std::int32_t kHandledByReader = 100;

// The line as read: 80 columns, blank-padded, upper-cased.
struct InputLine {
  std::array<char, kLineColumns> lineBuffer;
  InputLine() { lineBuffer.fill(' '); }
  // Word w (1..20): columns 4w-3 to 4w.
  Word lineWord(int w) const;
  // Columns from..to (1-based, inclusive) as text.
  std::string_view Columns(int from, int to) const;
};

struct Token {
  bool numeric = false;
  float number = 0.0f;  // numeric tokens
  Word word;            // alphanumeric tokens: the first four characters
};

struct TokenList {
  std::int32_t tokenCount = 0;
  Table1<Token, kMaxTokens> token;
  std::int32_t firstArgument = 0;

  bool IsNumber(int i) const { return token(i).numeric; }
  float Number(int i) const { return token(i).number; }
  Word WordAt(int i) const { return token(i).word; }
  // True when the line has no token from firstArgument on.
  bool NoArgument() const { return tokenCount < firstArgument; }
};

// Command types: the handler groups of the command loop.
enum CommandType : std::int32_t {
  kDataEntry = 1,
  kProblemDefinition = 2,
  kPredeterminedChoices = 3,
  kOptimise = 4,
  kCommandFiles = 5,
  kEndOfRun = 6,
  kListInput = 7,
  kListProblem = 8,
  kResourceNames = 9,
  kOutputRouting = 10,
  kHelp = 11,
  kStandardOptions = 12,
  kEchoSwitch = 13,
  kShowCommands = 14,
};

struct CommandEntry {
  Word secondWord;
  std::int32_t groupSize;
  std::int32_t commandType;
  std::int32_t state;
};

// The command table. First words of entries 1..3 are the names of the
// resources and change at run time (NAME RESO); everything else is constant.
struct CommandTable {
  std::array<Word, kCommandCount> firstWord;
  static const std::array<CommandEntry, kCommandCount> kEntries;
  CommandTable();
  const CommandEntry& entry(int i) const { return kEntries.at(static_cast<std::size_t>(i - 1)); }
};

struct CommandState {
  std::int32_t commandIndex = 0;  // 0 before the first command; 100 = handled by the reader
  std::int32_t commandType = 0;
  std::int32_t commandState = 0;
  std::int32_t previousIndex = 0;
  std::int32_t previousType = 0;
  std::int32_t previousState = 0;
};

// The first index k in from..to (1-based) whose word equals word; 0 when
// there is none, when from < 1 or when to < from.
std::int32_t FindWord(const Word& word, int from, int to, std::span<const Word> table);

void ReadCommand(Session& s);

}  // namespace qor
