#include "base/output_routing.h"

#include <memory>
#include <optional>
#include <string>

#include "base/channels.h"
#include "base/diagnostics.h"
#include "base/errors.h"
#include "base/layout.h"
#include "base/output.h"
#include "base/session.h"
#include "base/token_phrases.h"

namespace qor {

namespace {

// The messages once showed the names in fields of 30 characters: a shorter
// name is still blank-completed to that width, a longer one shown whole.
constexpr std::size_t kNameField = 30;

const Layout kToTerminal(R"t((/,' Output will be sent to your terminal'))t");
const Layout kToPrinter(R"t((/,' Output will be sent to the printer'))t");
const Layout kAskDiskName(R"t((/,' Enter name of file to send output to => ',\\))t");
const Layout kToDisk(R"t((/,' Output will be sent to disk file ',A,/))t");
const Layout kDiskRefused(
    R"t((/,' *** Error: File ',A,' ',A,' ***',/,' *** Output will still be sent where it was ***',/))t");

const Layout kAskSaveName(R"t((/,' Enter file to save screen outputs => ',\\))t");
const Layout kSaving(R"t((/,' Saving screen outputs in file ',A))t");
const Layout kStoppedSaving(R"t((/,' Stopped saving screen outputs in file ',A))t");
const Layout kSaveRefused(
    R"t((/,' *** Error: File ',A,' ',A,' ***',/,' *** Screen outputs are not being saved ***',/))t");

const Layout kLogOn(R"t((/,' Saving all commands and comments'))t");
const Layout kLogOff(R"t((/,' No more commands will be saved'))t");

// Connects a channel to a file that must not exist yet. The file is made
// before the channel is touched, so a refused name leaves whatever the
// channel was connected to (a disk file the report channel still writes to)
// as it was. Returns an empty text on success, else why the file was refused.
std::string OpenNewFile(Session& s, int channel, const std::string& name) {
  Env& env = s.channels.env();
  std::string reason;
  std::unique_ptr<File> probe = env.Open(name, OpenStatus::kNew, &reason);
  if (!probe) {
    if (env.IsDirectory(name)) return "is a directory";
    std::unique_ptr<File> existing = env.Open(name, OpenStatus::kOld, &reason);
    if (existing) {
      existing->Close();
      return "exists already";
    }
    return "cannot be created";
  }
  probe->Close();
  probe.reset();
  // The file is ours and empty now; rewriting it from its start loses nothing.
  if (!s.channels.Open(channel, name, OpenStatus::kUnknown, &reason)) {
    env.Delete(name);
    return "cannot be created";
  }
  return std::string();
}

}  // namespace

void SendOutput(Session& s) {
  const TokenList& t = s.tokens;
  const std::string outputs = "TERM, PRIN or DISK";
  // Words before the one that names the output are passed over.
  std::string passed;
  const auto warnPassed = [&] {
    if (!passed.empty()) {
      Warn(s, passed + " " + (passed.find(',') == std::string::npos ? "is" : "are") +
                  " not an output (" + outputs + ") and " +
                  (passed.find(',') == std::string::npos ? "is" : "are") + " passed over");
    }
  };
  for (int i = t.firstArgument; i <= t.tokenCount; ++i) {
    const Word word = t.IsNumber(i) ? Word() : t.WordAt(i);
    const bool terminal = word == Word("TERM"), printer = word == Word("PRIN"),
               disk = word == Word("DISK");
    if (!terminal && !printer && !disk) {
      passed += (passed.empty() ? "" : ", ") + TypedToken(s, i);
      continue;
    }
    warnPassed();
    WarnUnread(s, i + 1,
               disk ? "SEND OUTP DISK asks for the file name on the next line"
                    : "SEND OUTP takes one output");
    if (terminal) {
      s.reportChannel = kTerminal;
      Write(s, kTerminal, kToTerminal);
      return;
    }
    if (printer) {
      s.reportChannel = kPrinterChannel;
      Write(s, kTerminal, kToPrinter);
      return;
    }
    Write(s, kDefaultConsole, kAskDiskName);
    const std::optional<std::string> name = ReadFileName(s);
    // No name (an empty answer, or no answer at all) changes nothing.
    if (!name || name->empty()) return;
    const std::string refused = OpenNewFile(s, kDiskOutputChannel, *name);
    if (!refused.empty()) {
      Write(s, kTerminal, kDiskRefused, {*name, refused});
      return;
    }
    s.diskFileName = *name;
    s.reportChannel = kDiskOutputChannel;
    Write(s, kTerminal, kToDisk, {PaddedName(s.diskFileName, kNameField)});
    return;
  }
  ReportError(s, 0, 4, "SEND OUTP takes " + outputs + (passed.empty() ? "" : "; not " + passed));
}

void SwitchSaveTranscript(Session& s) {
  if (s.saveOn) {
    WarnUnread(s, 2, "SAVE switches the saving of screen outputs off, and takes nothing more", 2);
    // A batch run's transcript was never named: the name shows blank.
    Write(s, s.reportChannel, kStoppedSaving, {PaddedName(s.saveFileName, kNameField)});
    s.channels.Close(kSaveChannel, true);
    s.saveOn = false;
    return;
  }
  WarnUnread(s, 2, "SAVE asks for the file name on the next line", 2);
  Write(s, kDefaultConsole, kAskSaveName);
  const std::optional<std::string> name = ReadFileName(s);
  if (!name || name->empty()) return;
  const std::string refused = OpenNewFile(s, kSaveChannel, *name);
  if (!refused.empty()) {
    Write(s, kTerminal, kSaveRefused, {*name, refused});
    return;
  }
  s.saveFileName = *name;
  s.saveOn = true;
  Write(s, s.reportChannel, kSaving, {PaddedName(s.saveFileName, kNameField)});
}

void SwitchCommandLog(Session& s) {
  WarnUnread(s, 2, "KEEP switches the saving of commands, and takes nothing more", 2);
  s.commandLogOn = !s.commandLogOn;
  Write(s, s.reportChannel, s.commandLogOn ? kLogOn : kLogOff);
}

}  // namespace qor
