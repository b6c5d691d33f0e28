#include "interpreter/startup.h"

#include <array>
#include <string>

#include "interpreter/command_loop.h"
#include "interpreter/output.h"
#include "interpreter/session.h"
#include "problem/project_store.h"

namespace qor {
namespace {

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
  for (const std::string& row :
       {BoxLine(kTopLeft, bar, kTopRight),
        BoxLine(kVertical, "                    Qortavel 32                    ", kVertical),
        BoxLine(kVertical, "            QOR-32 Version 1.0, 2/7/99             ", kVertical),
        BoxLine(kVertical, " 400 Projects/17 Alternatives/20 Years/12 Periods  ", kVertical),
        BoxLine(kBottomLeft, bar, kBottomRight)}) {
    Write(s, kDefaultConsole, kBoxRow, {row});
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
    {kNumberScratch, "FCVT.$$$", OpenStatus::kReuse},
    {kProjectStoreChannel, "PRJ.$$$", OpenStatus::kReuse},
    {kRecoveryChannel, "RCV.$$$", OpenStatus::kReuse},
    {kLineScratch, "SCRATCH.$$$", OpenStatus::kReuse},
    {kCommandLogChannel, "COM.$$$", OpenStatus::kUnknown},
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
      for (std::size_t j = 0; j < i; ++j) s.channels.Close(kScratchFiles[j].channel, false);
      return false;
    }
  }
  return true;
}

void Shutdown(Session& s) {
  for (int channel : {kCommandFileChannel, kDiskOutputChannel, kBatchCommandChannel, kSaveChannel,
                      kBatchExportChannel}) {
    s.channels.Close(channel, true);
  }
  for (const ScratchFile& f : kScratchFiles) s.channels.Close(f.channel, false);
  s.channels.CloseAll();
}

}  // namespace

int RunProgram(Session& s, int argumentCount) {
  static const Layout kStop(R"t((' Stop - Program terminated.'))t");
  ShowBanner(s);
  if (!OpenScratchFiles(s)) {
    Write(s, kDefaultConsole, kStop);
    s.channels.FlushOutput();
    return 1;
  }
  CommandLoop(s, argumentCount);
  Shutdown(s);
  Write(s, kDefaultConsole, kStop);
  s.channels.FlushOutput();
  return s.storeFailed ? 1 : 0;
}

}  // namespace qor
