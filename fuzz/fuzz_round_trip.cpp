// Fuzz target: what WRIT PROB writes, READ INPU reads back exactly. Each
// input is a command stream that builds some problem in one session; the
// problem is written with WRIT PROB, read into a fresh session and written
// again. The second file must equal the first: a line the reader refuses or
// reads otherwise changes the tables, and so what they write. (Reading may
// report errors of its own: a project entered without a type is written so,
// and reads back so, with the same error.)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/session.h"
#include "fuzz_env.h"
#include "interpreter/owned_session.h"
#include "interpreter/startup.h"
#include "search_watchdog.h"

namespace {

constexpr std::size_t kMaxInputLines = 600;

[[noreturn]] void Finding(std::string_view what, const std::string& first,
                          const std::string& second) {
  std::fprintf(stderr, "FINDING: %s\n--- first file:\n%s\n--- second:\n%s\n",
               std::string(what).c_str(), first.c_str(), second.c_str());
  std::abort();
}

// Lines that would end the run, switch its input or write a problem of
// their own are left out, so the stream ends at the WRIT PROB added to it.
bool Dropped(std::string_view line) {
  std::string head;
  for (char c : line.substr(0, 4)) head += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  for (const char* word : {"BYE", "END", "READ", "STAN", "WRIT", "RXL", "NETW", "SHOW"}) {
    if (head.rfind(word, 0) == 0) return true;
  }
  return false;
}

// Runs one session on the given input and returns what it wrote to name.
std::string WrittenProblem(qor::fuzz::FuzzEnv& env, const char* name, std::int32_t* errors) {
  auto session = qor::NewSession(env);
  {
    qor::fuzz::SearchWatchdog watchdog(env);
    qor::RunProgram(*session, 1, /*quiet=*/true);
  }
  *errors = session->reportedErrorCount;
  return env.HasFile(name) ? env.FileContent(name) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qor::fuzz::FuzzEnv first;
  std::size_t pos = 0, lines = 0;
  while (pos < text.size() && lines < kMaxInputLines) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (Dropped(line)) continue;
    first.AddInput(std::string(line));
    ++lines;
  }
  // Blank lines first: they answer a question the stream may have left open.
  for (const char* line : {"", "", "WRIT PROB", "P1.TXT", "BYE"}) first.AddInput(line);
  std::int32_t errors = 0;
  const std::string written = WrittenProblem(first, "P1.TXT", &errors);
  if (written.empty()) return 0;
  // A whole number past what a command line can hold exactly (a delayed
  // year beyond 2^24) is written with a warning, and reads back as another.
  if (first.errorOutput().find("cannot be written exactly") != std::string::npos) return 0;

  qor::fuzz::FuzzEnv second;
  second.SetFile("P1.TXT", written);
  for (const char* line : {"READ INPU", "P1.TXT", "WRIT PROB", "P2.TXT", "BYE"}) {
    second.AddInput(line);
  }
  const std::string again = WrittenProblem(second, "P2.TXT", &errors);
  if (again != written) Finding("the written problem reads back differently", written, again);
  return 0;
}
