#include <benchmark/benchmark.h>

#include "bench/tools/RoundDabReference.h"

namespace {

// Pixels per second of the reference engine: one 1000-pixel stroke on a 2000 x 2000 picture;
// arg 0 is the dab radius in tenths of a pixel (the figure quoted to the tools is radius 20).
void BM_RoundDabReference(benchmark::State& state)
{
    const float radius = float(state.range(0)) / 10.0f;
    CRoundDabReference engine(2000, 2000);
    int64_t covered = 0;
    for (auto _ : state) {
        covered += engine.Stroke(1000.0f, radius, 0x80336699u, 200);
        benchmark::DoNotOptimize(engine.Pixels().data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(covered);
}
BENCHMARK(BM_RoundDabReference)->Arg(5)->Arg(100)->Arg(200)->MinTime(0.5);

} // namespace
