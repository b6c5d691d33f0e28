// The command table: every command of the language in one array, written
// once. An entry holds the command's words, the size of the group of
// entries its second word is looked for in, its type, its state (which of
// a handler's commands it is) and the procedure that carries it out.
//
// Entries 1..22 are the table commands, run by the command loop; their
// first words are looked up first, as they stand in the session (NAME RESO
// renames entries 1..3). The entries after them are the reader's own
// keyword commands, carried out by the reader without returning to the
// loop, looked up only when no table command has the word. A new command is
// one line here.
#pragma once

#include <array>
#include <cstdint>

#include "base/command_line.h"
#include "base/word.h"

namespace qor {

struct Session;

// Command types: the handler groups of the table commands.
enum CommandType : std::int32_t {
  kCarriedOutByReader = 0,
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
  kWriteProblem = 15,
};

// After a keyword the reader carries out itself: return to the loop as a
// command that needs no handler, or read the next line at once.
enum class ReaderOutcome { kNone, kReturn, kReadNext };

// Carries the command out; false when the run ends with it.
using CommandHandler = bool (*)(Session& s);

struct CommandEntry {
  Word firstWord;
  Word secondWord;  // blank: none
  std::int32_t groupSize;
  CommandType commandType;
  std::int32_t state;
  CommandHandler handler;
  ReaderOutcome readerOutcome;  // kNone for table commands
};

inline constexpr int kReaderKeywordCount = 15;
inline constexpr int kTableEntries = kCommandCount + kReaderKeywordCount;

extern const std::array<CommandEntry, kTableEntries> kCommandTable;

// Whether carrying the command out may change the problem: data entry,
// its definition, PRES ALTE, NPV and the imports.
bool ChangesProblem(const CommandEntry& entry);

// Entry i, 1-based. REQUIRES: 1 <= i <= kTableEntries.
const CommandEntry& TableEntry(int i);

// The first words of the table commands, as a session starts with them.
std::array<Word, kCommandCount> InitialCommandWords();

}  // namespace qor
