// The network import on a file of the largest size the data model holds:
// 400 projects x 17 alternatives x 20 years (144,002 lines), read from memory
// so that only the line reading, field decoding and project store count.
// bench/batch_run.sh times the whole program on such a file against awk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../tests/unit/test_env.h"
#include "base/session.h"
#include "interpreter/owned_session.h"
#include "problem/imports.h"
#include "problem/problem_data.h"
#include "problem/project_store.h"

namespace qor {
namespace {

std::string NetworkFile(int projects, int alternatives, int years) {
  std::string f;
  char buf[128];
  std::snprintf(buf, sizeof buf, "PROJECTS     %4d\nYEARS    %4d\n", projects, years);
  f += buf;
  unsigned x = 12345;  // a small linear congruential sequence: the same file every run
  auto next = [&x] {
    x = x * 1103515245u + 12345u;
    return static_cast<float>((x >> 8) % 100000) / 10.0f;
  };
  for (int p = 1; p <= projects; ++p) {
    std::snprintf(buf, sizeof buf, "PROJECT R%03d\nLENGTH %8.2f\nALTERNATIVES    %4d\n", p % 1000,
                  next() / 100.0f, alternatives);
    f += buf;
    for (int a = 1; a <= alternatives; ++a) {
      std::snprintf(buf, sizeof buf, "ALTERNATIVE A%03d\n", a);
      f += buf;
      for (int y = 1; y <= years; ++y) {
        std::snprintf(buf, sizeof buf, "%5d%10.3f%10.3f%10.3f%10.3f%10.3f%10.3f\n", 2000 + y,
                      next(), next(), next(), next(), next(), next());
        f += buf;
      }
    }
  }
  return f;
}

void BM_ImportLargestNetworkFile(benchmark::State& state) {
  const std::string file = NetworkFile(400, 17, 20);
  for (auto _ : state) {
    state.PauseTiming();
    TestEnv env;
    auto s = NewSession(env);
    OpenProjectStore(*s);
    s->batchMode = 1;
    env.SetFile("PMS_IN.NET", file);
    state.ResumeTiming();
    ImportNetworkFile(*s);
    benchmark::DoNotOptimize(s->problem.directory.projectCount);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file.size()));
}
BENCHMARK(BM_ImportLargestNetworkFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qor
