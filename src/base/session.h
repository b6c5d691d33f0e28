// The run state of one session of the program: the channels, the command
// line and the reader's state, the routing of output, and the problem data,
// solution and optimiser tables. One Session is passed by reference to every
// procedure that needs it; nothing else is mutable, so tests can run many
// sessions in one process.
//
// The problem and the optimiser's tables belong to layers above this one:
// the Session only refers to them, and whoever makes a Session owns them
// (NewSession at the top of the program). So this header names no type of
// a higher layer in full, and each layer includes the headers of what it
// uses.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/budget_sweep.h"
#include "base/channels.h"
#include "base/command_line.h"
#include "base/diagnostics.h"
#include "base/run_record.h"
#include "base/solution_explanation.h"
#include "base/word.h"

namespace qor {

struct ProblemData;
struct OptimiserState;

// What the option walk of a listing (PRIN PROB, PRIN INPU) expects next.
enum class ListingMode : std::int32_t {
  kExpectProject = 1,      // a project name, ALL or SUMM
  kExpectAlternative = 2,  // a project is named: one of its alternatives, or ALL, ALTS, PTAB
};

struct Session {
  Session(Env& env, ProblemData& problemData, OptimiserState& optimiserState)
      : channels(env), problem(problemData), optimiser(optimiserState) {}
  virtual ~Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Channels channels;

  // Run state.
  std::int32_t inputChannel = kKeyboard;     // 5, 1, 2 or 9
  std::int32_t reportChannel = kTerminal;    // 4, 6 or 7; switched for a while by reports
  std::int32_t batchMode = 0;
  std::int32_t echoOn = 0;
  bool saveOn = false;
  bool commandLogOn = false;
  std::int32_t errorCount = 0;
  std::int32_t lineCount = 0;
  bool storeFailed = false;  // the run ended on an input/output fault of the store

  // Where the line being worked on came from, for the diagnostics on
  // standard error; the reader sets it for every command line.
  SourcePosition position;
  // Numbered errors of the whole run, for its exit status: how many, and
  // the diagnostic of the first. Warnings are counted apart.
  std::int32_t reportedErrorCount = 0;
  std::string firstErrorDiagnostic;
  std::string lastError;  // "(c.n) TEXT" of the last numbered error
  std::int32_t warningCount = 0;

  // Output routing.
  // The names as given, whole (no field width cuts them).
  std::string saveFileName;     // empty until the first SAVE
  std::string diskFileName;
  std::string commandFileName;
  bool commandLogIsComDat = false;  // the log moved to "COM.DAT" (SHOW COMM)

  // Command reader. rawLine is the line as read, whole, in the case it was
  // typed (tabs read as blanks): the file name that some commands take from
  // the rest of their line comes from it (base/file_name_on_line.h).
  InputLine line;
  std::string rawLine;
  TokenList tokens;
  CommandState command;
  // The first words of the command table as they stand: those of the
  // resource commands are renamed by NAME RESO.
  std::array<Word, kCommandCount> commandFirstWord{};
  std::string exportName;  // 8 characters at most; set only by "PMS"

  ProblemData& problem;
  OptimiserState& optimiser;

  // Listings: listingProject is the project named while kExpectAlternative.
  ListingMode listingMode = ListingMode::kExpectProject;
  std::int32_t listingProject = 0;

  // The generation of the problem and its solution: one more after every
  // command that may change the problem (data entry, its definition,
  // PRES ALTE, NPV, an import) and at every OPTI; solutionGeneration is
  // its value when the last OPTI ended. So the solution belongs to the
  // problem as it stands while the two are equal.
  std::uint64_t problemGeneration = 0;
  std::uint64_t solutionGeneration = 0;

  // The last SWEE and EXPL, for the reports that show them; empty once the
  // problem or the solution they were made for has changed.
  BudgetSweep lastSweep;
  // The last EXPL, and where the problem came from and how its last OPTI
  // went, for the reports that tell them.
  SolutionExplanation lastExplanation;
  RunRecord run;

  // The problem or its solution may change: what SWEE and EXPL found
  // belongs to the one before and is set aside.
  void ProblemChanged() {
    ++problemGeneration;
    lastSweep = BudgetSweep();
    lastExplanation = SolutionExplanation();
  }
};

}  // namespace qor
