#include "interpreter/command_files.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/channels.h"
#include "base/diagnostics.h"
#include "base/env.h"
#include "base/layout.h"
#include "base/output.h"
#include "base/paging.h"
#include "base/session.h"
#include "base/token_phrases.h"
#include "problem/problem_data.h"

namespace qor {

namespace {

// "Reading file:" once showed the name in a field of 30 characters: a
// shorter name is still blank-completed to that width.
constexpr std::size_t kNameField = 30;
constexpr int kHelpPageLines = 22;
constexpr int kHelpWords = 18;  // columns 1 to 72 of a help line
constexpr int kLogWords = 20;   // columns 1 to 80 of a logged line

const char kOptionsFileName[] = "QORSTD.TXT";
const char kHelpFileName[] = "QORHELP.DAT";
const char kScratchLogName[] = "COM.$$$";
const char kLogName[] = "COM.DAT";

const Layout kAskFileName(R"t((/,' Enter filename => ',\\))t");
const Layout kFileNotFound(R"t((' *** Error: File not found *** ',/))t");
const Layout kReadingFile(R"t((/,' Reading file: ',A,/))t");
const Layout kEndReading(R"t((/,' End reading file.',I4,' errors found.',/))t");

const Layout kOptionsNotFound(R"t((/,' *** Error: File QORSTD.TXT not found ***',/))t");
const Layout kReadingOptions(R"t((/,' Reading in standard options file...'))t");
const Layout kOptionsInOptions(
    R"t((/,' *** Error: STAN OPTI is ignored inside the standard options file ***',/))t");

const Layout kHelpNotFound(R"t((/,' *** Error: File QORHELP.DAT not found ***',/))t");
const Layout kHelpRead(R"t((18A4))t");
const Layout kHelpWrite(R"t((' ',18A4))t");

const Layout kLogRead(R"t((20A4))t");
const Layout kLogWrite(R"t((' ',20A4))t");

// Connects a channel to an existing file for reading. A name that cannot be
// opened (missing, a directory, unreadable) leaves the channel as it was: a
// command file being read goes on being read. *why, when given, says why
// the file could not be opened.
bool OpenOldFile(Session& s, int channel, const std::string& name, std::string* why = nullptr) {
  Env& env = s.channels.env();
  std::string reason;
  if (name.empty() || env.IsDirectory(name)) {
    if (why) *why = name.empty() ? "no file name" : "is a directory";
    return false;
  }
  std::unique_ptr<File> probe = env.Open(name, OpenStatus::kOld, &reason);
  if (!probe) {
    if (why) *why = reason;
    return false;
  }
  probe->Close();
  probe.reset();
  if (!s.channels.Open(channel, name, OpenStatus::kOld, &reason)) {
    if (why) *why = reason;
    return false;
  }
  return true;
}

// Reads the next line of a channel as words through a template; false at
// the end of the file or when the line cannot be read.
template <std::size_t N>
bool ReadWords(Session& s, int channel, const Layout& layout, std::array<Word, N>* words) {
  std::string line;
  if (!s.channels.ReadLine(channel, &line)) return false;
  std::vector<Target> targets;
  targets.reserve(N);
  for (Word& word : *words) targets.push_back(Target(&word));
  return layout.Read(line, targets) == ReadStatus::kOk;
}

template <std::size_t N>
void WriteWords(Session& s, int channel, const Layout& layout, const std::array<Word, N>& words) {
  std::vector<Item> items;
  items.reserve(N);
  for (const Word& word : words) items.emplace_back(word);
  Write(s, channel, layout, items);
}

// Command files do not nest: a file read from another, or from the batch
// command file, takes the input, and when it ends the keyboard has it.
void WarnOfInputLeft(Session& s, std::string_view name) {
  if (s.inputChannel == kKeyboard) return;
  Warn(s, "input goes on from " + std::string(name) + ", then from standard input: the lines of " +
              PositionText({s.position.source, 0}) + " after this one are not read");
}

void ReadCommandFile(Session& s) {
  WarnUnread(s, s.tokens.firstArgument, "READ INPU asks for the file name on the next line");
  Write(s, kDefaultConsole, kAskFileName);
  const std::optional<std::string> name = ReadFileName(s);
  if (!name || name->empty()) return;
  std::string why;
  if (!OpenOldFile(s, kCommandFileChannel, *name, &why)) {
    Write(s, kTerminal, kFileNotFound);
    Note(s, WhereText(s.position) + "cannot read the command file " + Quoted(*name) +
                       ": " + why);
    return;
  }
  WarnOfInputLeft(s, *name);
  s.commandFileName = *name;
  Write(s, kTerminal, kReadingFile, {PaddedName(s.commandFileName, kNameField)});
  s.errorCount = 0;
  s.inputChannel = kCommandFileChannel;
}

void EndCommandFile(Session& s) {
  WarnUnread(s, s.tokens.firstArgument, "END INPU takes nothing after its words");
  Write(s, kTerminal, kEndReading, {s.errorCount});
  // The batch command file stays connected until shutdown; rewinding it is
  // all that happens to it.
  if (s.inputChannel != kKeyboard) s.channels.Rewind(s.inputChannel);
  s.channels.Close(kCommandFileChannel, true);
  s.channels.Close(kOptionsFileChannel, true);
  s.inputChannel = kKeyboard;
}

}  // namespace

void SwitchCommandFile(Session& s) {
  if (s.command.commandState == 1) {
    ReadCommandFile(s);
  } else {
    EndCommandFile(s);
  }
}

void ReadStandardOptions(Session& s) {
  WarnUnread(s, s.tokens.firstArgument, "STAN OPTI takes nothing after its words");
  // Opening the options file again from its own lines would start it over
  // and never reach its end.
  if (s.inputChannel == kOptionsFileChannel) {
    Write(s, kTerminal, kOptionsInOptions);
    return;
  }
  if (!OpenOldFile(s, kOptionsFileChannel, kOptionsFileName)) {
    Write(s, kDefaultConsole, kOptionsNotFound);
    return;
  }
  WarnOfInputLeft(s, kOptionsFileName);
  Write(s, kTerminal, kReadingOptions);
  s.errorCount = 0;
  s.inputChannel = kOptionsFileChannel;
}

void ShowHelp(Session& s) {
  WarnUnread(s, s.tokens.firstArgument,
             "HELP shows the whole help file and takes nothing after it");
  int helpLineCount = 0;
  // The working folder's help file comes first: users keep their own there.
  Env& env = s.channels.env();
  const std::string dataFolder = env.DataFolder();
  if (!OpenOldFile(s, kHelpFileChannel, kHelpFileName) &&
      (dataFolder.empty() ||
       !OpenOldFile(s, kHelpFileChannel, dataFolder + kHelpFileName))) {
    Write(s, kDefaultConsole, kHelpNotFound);
    // Where it looked, so that a copied or moved program can be mended.
    std::string folder = env.WorkingFolder();
    if (folder.empty() || folder.back() != '/') folder += '/';
    std::string looked = "no readable help file: looked for " + folder + kHelpFileName +
                         " (the working folder) and ";
    if (dataFolder.empty()) {
      looked += "found no installed data folder";
    } else {
      looked += dataFolder + kHelpFileName + " (the installed data folder)";
    }
    Warn(s, looked);
    return;
  }
  std::array<Word, kHelpWords> words;
  while (ReadWords(s, kHelpFileChannel, kHelpRead, &words)) {
    WriteWords(s, kDefaultConsole, kHelpWrite, words);
    if (++helpLineCount == kHelpPageLines) {
      helpLineCount = 0;
      if (AskSeeMore(s) == Word("N")) break;
    }
  }
  s.channels.Rewind(kHelpFileChannel);
  s.channels.Close(kHelpFileChannel, true);
}

void ShowCommands(Session& s) {
  WarnUnread(s, s.tokens.firstArgument, "SHOW COMM takes nothing after its words");
  s.channels.Rewind(kCommandLogChannel);
  std::array<Word, kLogWords> words;
  for (;;) {
    words.fill(Word());
    if (!ReadWords(s, kCommandLogChannel, kLogRead, &words)) break;
    WriteWords(s, s.reportChannel, kLogWrite, words);
  }

  // The log starts again, empty, in "COM.DAT". Once there, a later SHOW COMM
  // rewrites it from its start. The first time, the scratch log is kept (it
  // stays in the working directory after the run; the next run starts it
  // afresh), and "COM.DAT" must be new: a file of that name that the log did
  // not make is the user's, and shutdown deletes the log's file. When it
  // cannot be had, the log goes on in a fresh scratch file instead.
  if (s.commandLogIsComDat) {
    s.channels.Close(kCommandLogChannel, true);
    if (s.channels.Open(kCommandLogChannel, kLogName, OpenStatus::kUnknown)) return;
    s.commandLogIsComDat = false;
  } else {
    s.channels.Close(kCommandLogChannel, true);
    if (s.channels.Open(kCommandLogChannel, kLogName, OpenStatus::kNew)) {
      s.commandLogIsComDat = true;
      return;
    }
  }
  s.channels.Open(kCommandLogChannel, kScratchLogName, OpenStatus::kUnknown);
}

}  // namespace qor
