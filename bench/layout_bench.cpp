// Writing one row of the yearly blocks of the CSV export: the export writes
// about a hundred thousand such fields per batch run.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/layout.h"

namespace qor {
namespace {

void BM_WriteCsvYearRow(benchmark::State& state) {
  static const Layout kRow(R"t(('"',A4,'","',A4,'"',25(',',F11.3)))t");
  std::vector<Item> items = {Item("R001"), Item("OVER")};
  for (int i = 0; i < 20; ++i) items.emplace_back(1234.5678f * static_cast<float>(i) - 9876.25f);
  for (auto _ : state) {
    Records r = kRow.Write(items);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_WriteCsvYearRow);

void BM_FormatFloat(benchmark::State& state) {
  float v = 0.001f;
  for (auto _ : state) {
    std::string s = FormatFloat(v, 13, 3);
    benchmark::DoNotOptimize(s);
    v = v * 1.7f + 0.3f;
    if (v > 1e8f) v = -v * 1e-9f;
  }
}
BENCHMARK(BM_FormatFloat);

}  // namespace
}  // namespace qor
