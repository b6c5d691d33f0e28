#include "interpreter/command_loop.h"

#include <csignal>
#include <new>
#include <stdexcept>
#include <string>

#include "base/errors.h"
#include "base/diagnostics.h"
#include "base/output.h"
#include "base/session.h"
#include "interpreter/command_files.h"
#include "interpreter/command_reader.h"
#include "interpreter/command_table.h"
#include "problem/imports.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"

namespace qor {
namespace {

// Returns false when the run cannot start (the batch command file is missing).
bool SetUpRun(Session& s, int argumentCount) {
  s.inputChannel = kKeyboard;
  s.reportChannel = kTerminal;
  if (argumentCount <= 1) return true;

  if (!s.channels.Open(kBatchCommandChannel, "PMS_IN.TXT", OpenStatus::kOld)) {
    WriteFreeForm(s, kDefaultConsole, "Error: File PMS_IN.TXT not found.");
    return false;
  }
  s.batchMode = 1;
  if (argumentCount == 2) {
    ImportProjectFile(s);
  } else {
    ImportNetworkFile(s);
  }
  static const Layout kCannotCreate(R"t((/,' *** Error: Cannot create file ',A,' (',A,') ***',/))t");
  std::string error;
  if (!s.channels.Open(kSaveChannel, "PMS_OUT.TXT", OpenStatus::kUnknown, &error)) {
    Write(s, kTerminal, kCannotCreate, {"PMS_OUT.TXT", error});
    ReportFatal(s, "cannot create PMS_OUT.TXT: " + error + "; the batch run goes on without it");
  }
  if (!s.channels.Open(kBatchExportChannel, "PMS_OUT.CSV", OpenStatus::kUnknown, &error)) {
    Write(s, kTerminal, kCannotCreate, {"PMS_OUT.CSV", error});
    ReportFatal(s, "cannot create PMS_OUT.CSV: " + error + "; the batch run goes on without it");
  }
  s.saveOn = s.channels.IsOpen(kSaveChannel);
  s.inputChannel = kBatchCommandChannel;
  return true;
}

// Runs the handler of the command the reader returned. Returns false when
// the run ends.
bool Dispatch(Session& s) {
  const CommandEntry& entry = TableEntry(s.command.commandIndex);
  if (ChangesProblem(entry)) s.ProblemChanged();
  return entry.handler(s);
}

// What a command has written to the transcripts and the batch files is on
// disk when the next command starts, so a run killed between commands loses
// nothing already reported. A file that could not take its lines (a full
// disk) is named once; it stays connected, so the routing is what the user
// chose. The exports report their own faults on the batch export file.
void FlushAfterCommand(Session& s) {
  static const Layout kWriteFailed(
      R"t((/,' Error: Writing file ',A,' failed; what it holds is incomplete.'))t");
  for (int channel : {kCommandLogChannel, kSaveChannel, kBatchExportChannel, kDiskOutputChannel}) {
    if (!s.channels.IsOpen(channel)) continue;
    s.channels.Flush(channel);
    if (channel != kBatchExportChannel && s.channels.NewFailure(channel)) {
      Write(s, kTerminal, kWriteFailed, {s.channels.Name(channel)});
      ReportFatal(s, "writing " + s.channels.Name(channel) + " failed; what it holds is incomplete");
    }
  }
  s.channels.FlushOutput();
}

}  // namespace

int EndingSignal(Session& s) {
  Env& env = s.channels.env();
  SignalState& signals = env.signals();
  if (const int signal = signals.TerminationPending(); signal != 0) return signal;
  if (!signals.InterruptPending()) return 0;
  if (!env.InputIsTerminal()) return SIGINT;
  // Ctrl-C at a terminal between two commands (during a listing, say)
  // stops nothing; it must not stop the next search either.
  signals.ClearInterrupt();
  return 0;
}

bool CommandLoop(Session& s, int argumentCount) {
  static const Layout kInternalFault(
      R"t((/,' *** INTERNAL ERROR: ',A,' ***',/,' *** THE COMMAND WAS NOT COMPLETED ***',/))t");
  static const Layout kStoreFault(R"t((/,' *** INPUT/OUTPUT ERROR: ',A,' ***',/))t");
  static const Layout kOutOfMemory(
      R"t((/,' *** OUT OF MEMORY ***',/,' *** THE COMMAND WAS NOT COMPLETED ***',/))t");
  if (!SetUpRun(s, argumentCount)) return false;
  while (true) {
    if (EndingSignal(s) != 0) return true;
    try {
      ReadCommand(s);
      // A signal that ended a wait for input is not the end of the input.
      if (EndingSignal(s) != 0) return true;
      if (s.command.commandIndex == kHandledByReader) {
        FlushAfterCommand(s);
        continue;
      }
      s.lineCount = 0;
      if (s.problem.entry.workspaceDirty != 0 && s.command.commandType != kDataEntry) {
        SaveProject(s);
      }
      const bool goOn = Dispatch(s);
      // The reports name the inputs the problem was entered from.
      const std::int32_t type = s.command.commandType;
      if (type == kDataEntry || type == kProblemDefinition) {
        NoteProblemOrigin(&s.run, OriginOf(s.position));
      }
      FlushAfterCommand(s);
      if (!goOn) return true;
    } catch (const StoreFault& fault) {
      Write(s, kTerminal, kStoreFault, {fault.what()});
      ReportFatal(s, std::string("the project store failed: ") + fault.what());
      s.storeFailed = true;
      return true;
    } catch (const std::logic_error& fault) {
      // A table index out of bounds: a fault of the program, not of the
      // input. The command is abandoned; the data stay as they were left.
      Write(s, kTerminal, kInternalFault, {fault.what()});
      ReportFatal(s, PositionText(s.position) + ": internal error: " + fault.what() +
                         "; the command was not completed");
    } catch (const std::bad_alloc&) {
      // Memory ran out within the command (a search on many threads under a
      // limit on the address space, say; the threaded methods pass it on
      // here): the command is abandoned as after an internal error, and the
      // run goes on, counting it as an error.
      Write(s, kTerminal, kOutOfMemory);
      const std::string diagnostic =
          PositionText(s.position) + ": error: out of memory: the command was not completed";
      ReportFatal(s, diagnostic);
      if (s.reportedErrorCount++ == 0) s.firstErrorDiagnostic = diagnostic;
    }
    // A command file whose end could not return input to the keyboard would
    // otherwise be read again forever.
    if (s.inputChannel != kKeyboard && !s.channels.IsOpen(s.inputChannel)) {
      s.inputChannel = kKeyboard;
    }
  }
}

}  // namespace qor
