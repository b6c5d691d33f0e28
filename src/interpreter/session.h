// The run state of one session of the program: the problem data and
// solution, the channels, the command reader's state and the routing of
// output. One Session is passed by reference to every procedure that needs
// it; nothing else is mutable, so tests can run many sessions in one
// process.
#pragma once

#include <cstdint>
#include <string>

#include "interpreter/channels.h"
#include "interpreter/command_reader.h"
#include "optimise/optimiser_state.h"
#include "problem/problem_data.h"

namespace qor {

struct Session {
  explicit Session(Env& env) : channels(env) {}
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

  // Numbered errors of a batch run, for its exit status: how many, and the
  // first one (class, number and the line it was reported on).
  std::int32_t batchErrorCount = 0;
  std::int32_t firstErrorClass = 0;
  std::int32_t firstErrorNumber = 0;
  std::string firstErrorLine;

  // Output routing.
  std::string saveFileName;     // 35 characters, blank until the first SAVE
  std::string diskFileName;     // 30 characters
  std::string commandFileName;  // 40 characters
  bool commandLogIsComDat = false;  // the log moved to "COM.DAT" (SHOW COMM)

  // Command reader.
  InputLine line;
  TokenList tokens;
  CommandState command;
  CommandTable commandTable;
  std::string exportName;  // 8 characters at most; set only by "PMS"

  ProblemData problem;
  OptimiserState optimiser;

  // Listings: 1 = a project name, ALL or SUMM expected; 2 = a project is named.
  std::int32_t listingMode = 1;
  std::int32_t listingProject = 0;
};

}  // namespace qor
