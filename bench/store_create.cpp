// Creating many parameter sets: the time per set must not grow with the
// number of sets (records are never moved when the table grows).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "store/parameter_set.h"

namespace {

void BM_CreateSets(benchmark::State& state) {
  const int64_t count = state.range(0);
  for (auto _ : state) {
    lp::ReleaseParameterSets();
    double number = 0;
    int64_t status = 0;
    for (int64_t i = 0; i < count; ++i) lp::CreateParameterSet(number, status);
    benchmark::DoNotOptimize(number);
  }
  lp::ReleaseParameterSets();
  state.counters["per_set"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_CreateSets)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
