// The input script reader on long scripts whose lines are far from poll order
// (reversed), as a recording tool or a hand-merged script writes them. Goal:
// reading stays linear in the lines, well under a second for 320,000 lines.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/input/dinput_testing.h"

namespace {

std::string ReversedScript(int64_t lines) {
  std::string script;
  for (int64_t poll = lines; poll >= 1; poll--) script += std::to_string(poll) + " key down Z\n";
  return script;
}

void BM_ReadReversedScript(benchmark::State& state) {
  const std::string script = ReversedScript(state.range(0));
  for (auto _ : state) {
    ResetInputScript();
    ReadInputScriptText(script.data(), script.size());
    benchmark::DoNotOptimize(InputScriptEventCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadReversedScript)->Arg(20000)->Arg(320000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
