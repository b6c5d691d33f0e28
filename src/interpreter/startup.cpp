#include "interpreter/startup.h"

#include <array>
#include <csignal>
#include <memory>
#include <optional>
#include <string>

#include "base/diagnostics.h"
#include "base/output.h"
#include "base/session.h"
#include "interpreter/command_loop.h"
#include "optimise/optimiser_state.h"
#include "optimise/recovery_file.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"

namespace qor {
namespace {

// EX_TEMPFAIL of sysexits.h: another run holds the folder, try again later.
constexpr int kExitTryAgainLater = 75;

// The banner: Q, O, R, 3 and 2 drawn with their own characters, the bar and
// the version between the name and the number. 56 columns each.
constexpr std::array<const char*, 8> kBanner = {
    "  QQQQQQ    OOOOOO   RRRRRRR            333333   222222 ",
    " QQ    QQ  OO    OO  RR    RR          33    33 22    22",
    " QQ    QQ  OO    OO  RR    RR                33       22",
    " QQ    QQ  OO    OO  RRRRRRR   =====      3333       22 ",
    " QQ    QQ  OO    OO  RR  RR     1.0          33    22   ",
    " QQ  Q QQ  OO    OO  RR   RR                 33  22     ",
    " QQ   QQ   OO    OO  RR    RR          33    33 22      ",
    "  QQQQ QQ   OOOOOO   RR    RR           333333  22222222",
};

// The title box in code page 437 box-drawing characters.
std::string BoxLine(char left, std::string_view inside, char right) {
  return std::string(1, left) + std::string(inside) + std::string(1, right);
}

// A UTF-8 terminal shows the six box bytes of code page 437 as stray
// characters: they are shown as the box-drawing characters they stand for.
std::string BoxCharactersAsUtf8(std::string_view line) {
  std::string shown;
  for (char c : line) {
    switch (static_cast<unsigned char>(c)) {
      case 0xDA: shown += "\u250C"; break;
      case 0xBF: shown += "\u2510"; break;
      case 0xC0: shown += "\u2514"; break;
      case 0xD9: shown += "\u2518"; break;
      case 0xC4: shown += "\u2500"; break;
      case 0xB3: shown += "\u2502"; break;
      default: shown += c; break;
    }
  }
  return shown;
}

void ShowBanner(Session& s) {
  static const Layout kThreeEmpty(R"t((/,/))t");
  static const Layout kBannerRow(R"t((8X,A56))t");
  static const Layout kTwoEmpty(R"t((/))t");
  static const Layout kBoxRow(R"t((10X,A53))t");
  static const Layout kPromptLine(R"t((/,' ==>',/))t");
  constexpr char kTopLeft = '\xDA', kTopRight = '\xBF', kBottomLeft = '\xC0',
                 kBottomRight = '\xD9', kHorizontal = '\xC4', kVertical = '\xB3';
  const std::string bar(51, kHorizontal);

  Write(s, kDefaultConsole, kThreeEmpty);
  for (const char* row : kBanner) Write(s, kDefaultConsole, kBannerRow, {row});
  Write(s, kDefaultConsole, kTwoEmpty);
  const bool utf8 = s.channels.env().OutputIsUtf8Terminal();
  for (const std::string& row :
       {BoxLine(kTopLeft, bar, kTopRight),
        BoxLine(kVertical, "                    Qortavel 32                    ", kVertical),
        BoxLine(kVertical, "            QOR-32 Version 1.0, 2/7/99             ", kVertical),
        BoxLine(kVertical, " 400 Projects/17 Alternatives/20 Years/12 Periods  ", kVertical),
        BoxLine(kBottomLeft, bar, kBottomRight)}) {
    Records records = kBoxRow.Write({row});
    if (utf8) {
      for (std::string& line : records.lines) line = BoxCharactersAsUtf8(line);
    }
    s.channels.Write(kDefaultConsole, records);
  }
  Write(s, kDefaultConsole, kPromptLine);
}

struct ScratchFile {
  int channel;
  const char* name;
  OpenStatus status;
};
// The recovery file is reused: its checkpoint outlives an interrupted run.
// The command log starts empty in every run.
constexpr std::array<ScratchFile, 5> kScratchFiles = {{
    {kNumberScratch, "FCVT.$$$", OpenStatus::kScratch},
    {kProjectStoreChannel, "PRJ.$$$", OpenStatus::kScratch},
    {kRecoveryChannel, "RCV.$$$", OpenStatus::kScratch},
    {kLineScratch, "SCRATCH.$$$", OpenStatus::kScratch},
    {kCommandLogChannel, "COM.$$$", OpenStatus::kScratchFresh},
}};

// Opens the scratch files in their order; on a failure closes and deletes
// those already made and names the file that could not be.
bool OpenScratchFiles(Session& s) {
  static const Layout kCannotOpen(
      R"t((' Error: Cannot open scratch file ',A,' in the working directory (',A,').'))t");
  for (std::size_t i = 0; i < kScratchFiles.size(); ++i) {
    const ScratchFile& f = kScratchFiles[i];
    std::string error;
    const bool ok = f.channel == kProjectStoreChannel
                        ? OpenProjectStore(s) || (error = "cannot be created", false)
                        : s.channels.Open(f.channel, f.name, f.status, &error);
    if (!ok) {
      if (f.channel == kProjectStoreChannel && s.channels.IsOpen(kProjectStoreChannel)) {
        s.channels.Close(kProjectStoreChannel, false);
      }
      Write(s, kDefaultConsole, kCannotOpen, {f.name, error});
      ReportFatal(s, "cannot open scratch file " + std::string(f.name) + " in " +
                         s.channels.env().WorkingFolder() + ": " + error);
      for (std::size_t j = 0; j < i; ++j) s.channels.Close(kScratchFiles[j].channel, false);
      return false;
    }
  }
  return true;
}

// True when the last total enumeration stopped before its end, said that
// it kept its checkpoint, and the recovery file still holds that one: the
// next run's OPTI TOTE RECO resumes it.
bool StoppedCheckpointHeld(Session& s) {
  const std::optional<CheckpointFingerprint>& stopped = s.optimiser.stoppedCheckpoint;
  File* recovery = s.channels.GetFile(kRecoveryChannel);
  if (!stopped || recovery == nullptr) return false;
  const std::optional<Checkpoint> c = ReadCheckpoint(*recovery);
  return c && c->fingerprint == stopped;
}

// The normal end: the scratch files go, except the checkpoint of an
// enumeration that stopped before its end, which stays for RECO as after a
// signal (and standard error says so).
void Shutdown(Session& s) {
  const bool keepCheckpoint = StoppedCheckpointHeld(s);
  for (int channel : {kCommandFileChannel, kDiskOutputChannel, kBatchCommandChannel, kSaveChannel,
                      kBatchExportChannel}) {
    s.channels.Close(channel, true);
  }
  for (const ScratchFile& f : kScratchFiles) {
    s.channels.Close(f.channel, f.channel == kRecoveryChannel && keepCheckpoint);
  }
  s.channels.CloseAll();
  if (keepCheckpoint) {
    s.channels.env().WriteError("qor32: kept RCV.$$$ in " + s.channels.env().WorkingFolder() +
                                ": the enumeration stopped before its end, and OPTI TOTE RECO "
                                "resumes it\n");
  }
}

// The end of a run on a signal: what is on disk stays usable. A file being
// written whole is abandoned (the old one stays), the transcripts keep what
// they hold, the scratch files go, except a checkpoint that RECO can resume.
void ShutdownOnSignal(Session& s) {
  s.channels.DiscardReplacements();
  File* recovery = s.channels.GetFile(kRecoveryChannel);
  const bool resumable = recovery != nullptr && ReadCheckpoint(*recovery).has_value();
  for (int channel : {kCommandFileChannel, kDiskOutputChannel, kBatchCommandChannel, kSaveChannel,
                      kBatchExportChannel}) {
    s.channels.Close(channel, true);
  }
  for (const ScratchFile& f : kScratchFiles) {
    s.channels.Close(f.channel, f.channel == kRecoveryChannel && resumable);
  }
  s.channels.CloseAll();
}

// One line on standard error for a run without a person at the keyboard
// that reported numbered errors: how many, and where the first was.
void ReportErrorCount(Session& s) {
  s.channels.env().WriteError(
      "qor32: " + std::to_string(s.reportedErrorCount) +
      (s.reportedErrorCount == 1 ? " error was" : " errors were") +
      " reported; the first: " + s.firstErrorDiagnostic + "\n");
}

}  // namespace

int RunProgram(Session& s, int argumentCount, bool quiet) {
  static const Layout kStop(R"t((' Stop - Program terminated.'))t");
  Env& env = s.channels.env();
  std::string reason;
  // Two runs in one folder would share the scratch and batch files: the
  // second does not start, and touches nothing.
  const std::unique_ptr<FolderLock> lock = env.LockWorkingFolder(&reason);
  if (!lock) {
    env.WriteError("qor32: cannot run in " + env.WorkingFolder() + ": " + reason + "\n");
    return kExitTryAgainLater;
  }
  if (!quiet) ShowBanner(s);
  if (!OpenScratchFiles(s)) {
    Write(s, kDefaultConsole, kStop);
    s.channels.FlushOutput();
    return 1;
  }
  const bool started = CommandLoop(s, argumentCount);
  if (const int signal = EndingSignal(s); signal != 0) {
    ShutdownOnSignal(s);
    Write(s, kDefaultConsole, kStop);
    s.channels.FlushOutput();
    return 128 + signal;
  }
  Shutdown(s);
  Write(s, kDefaultConsole, kStop);
  s.channels.FlushOutput();
  if (!started) {
    env.WriteError("qor32: the batch run did not start: no PMS_IN.TXT in " + env.WorkingFolder() +
                   "\n");
    return 1;
  }
  if (s.storeFailed) return 1;
  // A script or a scheduler learns of numbered errors from the status; a
  // person at the keyboard has seen them.
  if (s.reportedErrorCount > 0 && (s.batchMode != 0 || !env.InputIsTerminal())) {
    ReportErrorCount(s);
    return 1;
  }
  return 0;
}

}  // namespace qor
