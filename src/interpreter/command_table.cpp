#include "interpreter/command_table.h"

#include <stdexcept>
#include <string>

#include "base/diagnostics.h"
#include "base/output_routing.h"
#include "base/session.h"
#include "base/token_phrases.h"
#include "interpreter/command_files.h"
#include "optimise/budget_sweep_command.h"
#include "optimise/explain_command.h"
#include "optimise/optimise_command.h"
#include "problem/imports.h"
#include "problem/npv_option.h"
#include "problem/predetermined_choices.h"
#include "problem/problem_data.h"
#include "problem/problem_definition.h"
#include "problem/project_entry.h"
#include "report/csv_export.h"
#include "report/html_report.h"
#include "report/input_listing.h"
#include "report/problem_listing.h"
#include "report/problem_writer.h"
#include "report/report_to_file.h"
#include "report/solution_report.h"
#include "report/tab_export.h"
#include "report/tidy_tables.h"

namespace qor {
namespace {

// A handler after which the run goes on.
template <void (*Handler)(Session&)>
bool GoOn(Session& s) {
  Handler(s);
  return true;
}

bool EndRun(Session&) { return false; }

// READ INPU and END INPU. END INPU at the keyboard ends the run; the end of
// any input file returns input to the keyboard.
bool SwitchInput(Session& s) {
  const bool endOfInput = s.command.commandState == 2;
  if (endOfInput && s.inputChannel == kKeyboard) return false;
  SwitchCommandFile(s);
  if (endOfInput) s.inputChannel = kKeyboard;
  return true;
}

bool SwitchEcho(Session& s) {
  s.echoOn = s.echoOn == 0 ? 1 : 0;
  return true;
}

// The reports and exports of the last solution, by the method that made it.
Word Method(const Session& s) { return s.problem.solution.MethodWord(); }

// The reports and exports take nothing on their line: a file name typed
// there is not read, and the name is asked for on the next line.
void WarnOfWordsAfter(Session& s, bool asksName) {
  const std::string command(s.tokens.WordAt(1).trimmed());
  WarnUnread(s, 2,
             command + (asksName ? " asks for the file name on the next line"
                                 : " takes nothing after it"),
             2);
}

bool Display(Session& s) {
  WarnOfWordsAfter(s, false);
  DisplaySolution(s, Method(s));
  return true;
}
bool ToFile(Session& s) {
  WarnOfWordsAfter(s, true);
  ReportToFile(s, Method(s));
  return true;
}
bool ToPrinter(Session& s) {
  WarnOfWordsAfter(s, false);
  ReportToPrinter(s, Method(s));
  return true;
}
bool ExportCsv(Session& s) {
  WarnOfWordsAfter(s, s.batchMode == 0);
  ExportSolutionCsv(s, Method(s), CsvFile::kAskOrBatch, s.exportName);
  return true;
}
// "PMS word": the export named by the word. Without a word there is nothing
// to form a name from; the export reports the empty name.
bool ExportNamedCsv(Session& s) {
  const std::string name = PmsExportName(s.tokens);
  if (!name.empty()) {
    // The name is the word's first four characters.
    const std::string typed = TypedToken(s, 2);
    if (typed.size() > Word::kSize) {
      Warn(s, typed + " is read as " + std::string(s.tokens.WordAt(2).trimmed()) +
                  ": PMS names its export by the first four characters of its word, " + name);
    }
    s.exportName = name;
  }
  WarnUnread(s, 3, "PMS takes one word", 2);
  ExportSolutionCsv(s, Method(s), CsvFile::kNamed, s.exportName);
  return true;
}
bool ExportTabbed(Session& s) {
  WarnOfWordsAfter(s, true);
  ExportSolutionTabbed(s, Method(s));
  return true;
}

constexpr ReaderOutcome kLoop = ReaderOutcome::kNone;
constexpr ReaderOutcome kReturn = ReaderOutcome::kReturn;
constexpr ReaderOutcome kNext = ReaderOutcome::kReadNext;
constexpr CommandType kReader = kCarriedOutByReader;

}  // namespace

const std::array<CommandEntry, kTableEntries> kCommandTable = {{
    // first   second        group type                   state handler
    {Word("CAPI"), Word(), 1, kProblemDefinition, 3, &GoOn<DefineProblem>, kLoop},
    {Word("RECU"), Word(), 1, kProblemDefinition, 4, &GoOn<DefineProblem>, kLoop},
    {Word("RES3"), Word(), 1, kProblemDefinition, 5, &GoOn<DefineProblem>, kLoop},
    {Word("ALTE"), Word(), 1, kDataEntry, 2, &GoOn<EnterProjectData>, kLoop},
    {Word("ANNU"), Word("VALU"), 1, kDataEntry, 3, &GoOn<EnterProjectData>, kLoop},
    {Word("BATC"), Word(), 1, kEchoSwitch, 0, &SwitchEcho, kLoop},
    {Word("BYE"), Word(), 1, kEndOfRun, 0, &EndRun, kLoop},
    {Word("DISC"), Word("RATE"), 1, kProblemDefinition, 1, &GoOn<DefineProblem>, kLoop},
    {Word("END"), Word("INPU"), 1, kCommandFiles, 2, &SwitchInput, kLoop},
    {Word("HELP"), Word(), 1, kHelp, 0, &GoOn<ShowHelp>, kLoop},
    {Word("NAME"), Word("RESO"), 1, kResourceNames, 0, &GoOn<NameResource>, kLoop},
    {Word("PENA"), Word("TABL"), 1, kDataEntry, 4, &GoOn<EnterProjectData>, kLoop},
    {Word("OPTI"), Word(), 1, kOptimise, 0, &GoOn<Optimise>, kLoop},
    {Word("PRES"), Word("ALTE"), 1, kPredeterminedChoices, 0, &GoOn<SetPredeterminedChoices>,
     kLoop},
    {Word("PRIN"), Word("INPU"), 2, kListInput, 0, &GoOn<ListInput>, kLoop},
    {Word("PRIN"), Word("PROB"), 2, kListProblem, 0, &GoOn<ListProblem>, kLoop},
    {Word("PROJ"), Word(), 1, kDataEntry, 1, &GoOn<EnterProjectData>, kLoop},
    {Word("READ"), Word("INPU"), 1, kCommandFiles, 1, &SwitchInput, kLoop},
    {Word("SEND"), Word("OUTP"), 1, kOutputRouting, 0, &GoOn<SendOutput>, kLoop},
    // STAN takes the second words of itself and the two commands after it
    // (STAN PERI is TIME PERI, STAN COMM is SHOW COMM); its group stops
    // before WRIT PROB, so STAN PROB stays unrecognised.
    {Word("STAN"), Word("OPTI"), 3, kStandardOptions, 0, &GoOn<ReadStandardOptions>, kLoop},
    {Word("TIME"), Word("PERI"), 1, kProblemDefinition, 2, &GoOn<DefineProblem>, kLoop},
    {Word("SHOW"), Word("COMM"), 1, kShowCommands, 0, &GoOn<ShowCommands>, kLoop},
    {Word("WRIT"), Word("PROB"), 2, kWriteProblem, 0, &GoOn<WriteProblem>, kLoop},
    // The reader's own keywords.
    {Word("NPV"), Word(), 1, kReader, 0, &GoOn<SwitchNpvOption>, kReturn},
    {Word("SAVE"), Word(), 1, kReader, 0, &GoOn<SwitchSaveTranscript>, kReturn},
    {Word("KEEP"), Word(), 1, kReader, 0, &GoOn<SwitchCommandLog>, kReturn},
    {Word("RXL"), Word(), 1, kReader, 0, &GoOn<ImportProjectFile>, kNext},
    {Word("NETW"), Word(), 1, kReader, 0, &GoOn<ImportNetworkFile>, kNext},
    {Word("DISP"), Word(), 1, kReader, 0, &Display, kNext},
    {Word("FILE"), Word(), 1, kReader, 0, &ToFile, kNext},
    {Word("OUTP"), Word(), 1, kReader, 0, &ToPrinter, kNext},
    {Word("EXPO"), Word(), 1, kReader, 0, &ExportCsv, kNext},
    {Word("PMS"), Word(), 1, kReader, 0, &ExportNamedCsv, kNext},
    {Word("TAB"), Word(), 1, kReader, 0, &ExportTabbed, kNext},
    {Word("TIDY"), Word(), 1, kReader, 0, &GoOn<WriteTidyTables>, kNext},
    {Word("HTML"), Word(), 1, kReader, 0, &GoOn<WriteHtmlReport>, kNext},
    // Keywords, not table commands: the table's groups and the words that
    // STAN and NAME RESO rely on stay as they are.
    {Word("SWEE"), Word(), 1, kReader, 0, &GoOn<SweepBudget>, kNext},
    {Word("EXPL"), Word(), 1, kReader, 0, &GoOn<ExplainSolution>, kNext},
}};

bool ChangesProblem(const CommandEntry& entry) {
  switch (entry.commandType) {
    case kDataEntry:
    case kProblemDefinition:
    case kPredeterminedChoices:
      return true;
    default:
      return entry.firstWord == Word("NPV") || entry.firstWord == Word("RXL") ||
             entry.firstWord == Word("NETW");
  }
}

const CommandEntry& TableEntry(int i) {
  if (i < 1 || i > kTableEntries) {
    throw std::out_of_range("command table entry " + std::to_string(i));
  }
  return kCommandTable[static_cast<std::size_t>(i - 1)];
}

std::array<Word, kCommandCount> InitialCommandWords() {
  std::array<Word, kCommandCount> words;
  for (int i = 0; i < kCommandCount; ++i) words[static_cast<std::size_t>(i)] = kCommandTable[static_cast<std::size_t>(i)].firstWord;
  return words;
}

}  // namespace qor
