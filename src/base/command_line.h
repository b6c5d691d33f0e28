// A command line as the handlers see it: the 80 columns as read, the tokens
// the reader split them into, and the command the reader recognised. The
// reader (at the top of the program) fills these in; every handler reads
// them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/table.h"
#include "base/word.h"

namespace qor {

inline constexpr int kLineColumns = 80;
inline constexpr int kCommandColumns = 72;  // columns 73-80 are the line's identification
inline constexpr int kMaxTokens = 50;
// The commands of the command table; the first words of the first three
// are the names of the resources and change at run time (NAME RESO).
inline constexpr int kCommandCount = 23;
inline constexpr int kResourceCommands = 3;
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
  // Where the token stands on the line (1-based first column and length),
  // so that a diagnostic can show it whole.
  std::int16_t column = 0;
  std::int16_t length = 0;
};

// The token's text as typed (upper-cased), whole: "BRIDGE1" where the word
// holds "BRID".
std::string_view TokenText(const InputLine& line, const Token& token);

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

}  // namespace qor
