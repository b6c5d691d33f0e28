// Fuzz target: the whole program, in process, driven by an arbitrary command
// stream. Each input is one run: a Session on a fresh in-memory FuzzEnv, so
// many runs share the process and nothing reaches the disk.
//
// The input is text. Leading header lines set up the run; every line after
// them is a line of standard input, which answers the file-name prompts and
// the page questions as well as giving commands:
//   #ARGS n        n command-line words after the program name (batch run)
//   #FILE name     the lines up to "#END" are the content of file name
//   #DIR name      name is a directory
//   #FULL name     writes to name fail, as on a full disk
//
// Findings besides what the sanitizers catch: a std::logic_error thrown (a
// table index out of bounds; logic_error_hook.cpp), a run that does not end
// with the stop line, and a scratch file left behind.
#include <array>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "base/session.h"
#include "interpreter/owned_session.h"
#include "interpreter/startup.h"
#include "problem/problem_data.h"
#include "fuzz_env.h"
#include "search_watchdog.h"

namespace {

// Bounds one run: beyond this many input lines the rest is dropped.
constexpr std::size_t kMaxInputLines = 1500;

constexpr std::array<const char*, 5> kScratchNames = {"FCVT.$$$", "PRJ.$$$", "RCV.$$$",
                                                      "SCRATCH.$$$", "COM.$$$"};

[[noreturn]] void Finding(std::string_view what, const std::string& tail) {
  std::fprintf(stderr, "FINDING: %s\n--- end of output:\n%s\n", std::string(what).c_str(),
               tail.substr(tail.size() > 2000 ? tail.size() - 2000 : 0).c_str());
  std::abort();
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using qor::fuzz::FuzzEnv;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  FuzzEnv env;
  int arguments = 0;
  std::set<std::string> given;  // names the header set up
  bool faults = false;

  std::size_t pos = 0;
  auto next_line = [&](std::string_view* line) {
    if (pos >= text.size()) return false;
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    *line = text.substr(pos, end - pos);
    pos = end + 1;
    return true;
  };
  std::string_view line;
  bool header = true;
  std::size_t lines = 0;
  while (next_line(&line) && lines < kMaxInputLines) {
    if (header && StartsWith(line, "#ARGS ")) {
      arguments = std::atoi(std::string(line.substr(6)).c_str());
      if (arguments < 0 || arguments > 2) arguments = 2;
      continue;
    }
    if (header && StartsWith(line, "#FILE ")) {
      const std::string name(line.substr(6));
      std::string content;
      std::string_view body;
      while (next_line(&body) && body != "#END") {
        content.append(body);
        content.push_back('\n');
      }
      env.SetFile(name, std::move(content));
      given.insert(name);
      continue;
    }
    if (header && (StartsWith(line, "#DIR ") || StartsWith(line, "#FULL "))) {
      const bool dir = line[1] == 'D';
      const std::string name(line.substr(dir ? 5 : 6));
      if (dir) env.MakeDirectory(name); else env.FailWrites(name);
      given.insert(name);
      faults = true;
      continue;
    }
    header = false;
    env.AddInput(std::string(line));
    ++lines;
  }

  int status;
  std::int32_t batchErrors;
  {
    auto session = qor::NewSession(env);
    qor::fuzz::SearchWatchdog watchdog(env);
    status = qor::RunProgram(*session, arguments + 1);
    batchErrors = session->reportedErrorCount;
  }
  const std::string_view stop = "Stop - Program terminated.\n";
  const std::string& out = env.output();
  if (out.size() < stop.size() || out.compare(out.size() - stop.size(), stop.size(), stop) != 0) {
    Finding("the run did not end with the stop line", out);
  }
  // A batch run without its command file, or a run on input that is not a
  // terminal that reported numbered errors, ends with status 1 on purpose.
  const bool failedBatch =
      status == 1 && (batchErrors > 0 || (arguments > 0 && given.count("PMS_IN.TXT") == 0));
  if (status != 0 && !faults && !failedBatch) Finding("non-zero exit status", out);
  // The scratch log is not checked: SHOW COMM keeps it on purpose. The
  // checkpoint of an enumeration stopped by the watchdog's interrupt is kept
  // on purpose too, as the run says on standard error.
  const bool checkpointKept = env.errorOutput().find("kept RCV.$$$") != std::string::npos;
  for (const char* name : kScratchNames) {
    if (given.count(name) || !env.HasFile(name) || status != 0) continue;
    if (std::string_view(name) == "COM.$$$") continue;
    if (std::string_view(name) == "RCV.$$$" && checkpointKept) continue;
    Finding(std::string("scratch file left behind: ") + name, out);
  }
  return 0;
}
