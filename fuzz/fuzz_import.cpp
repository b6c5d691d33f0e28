// Fuzz target: an import fed an arbitrary file. The input is the whole file;
// a session defines a small problem, imports the file (RXL, or NETW when
// built with QOR_FUZZ_NETWORK), then lists and optimises what came in, so
// that whatever the import stored is also read back by the rest of the
// program. Findings as for the session target: sanitizer reports, a
// std::logic_error thrown (a table index out of bounds), a run that does not
// end with the stop line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/session.h"
#include "interpreter/owned_session.h"
#include "interpreter/startup.h"
#include "problem/problem_data.h"
#include "fuzz_env.h"

#ifdef QOR_FUZZ_NETWORK
constexpr const char* kImport = "NETW";
#else
constexpr const char* kImport = "RXL";
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qor::fuzz::FuzzEnv env;
  env.SetFile("IN.DAT", std::string(reinterpret_cast<const char*>(data), size));
  for (const char* line : {"TIME PERI 1 2 3 3", "CAPI 100 100", "RECU 50 50", kImport, "IN.DAT",
                           "SEND OUTP DISK", "LIST.TXT", "PRIN PROB", "PRIN INPU ALL",
                           "OPTI VELK", "PMS OUT", "TAB", "OUT.TAB", "EXPO", "OUT.CSV", "BYE"}) {
    env.AddInput(line);
  }
  int status;
  {
    auto session = qor::NewSession(env);
    status = qor::RunProgram(*session, 1);
  }
  const std::string& out = env.output();
  const std::string stop = "Stop - Program terminated.\n";
  if (status != 0 || out.size() < stop.size() ||
      out.compare(out.size() - stop.size(), stop.size(), stop) != 0) {
    std::fprintf(stderr, "FINDING\n--- end of output:\n%s\n",
                 out.substr(out.size() > 3000 ? out.size() - 3000 : 0).c_str());
    std::abort();
  }
  return 0;
}
