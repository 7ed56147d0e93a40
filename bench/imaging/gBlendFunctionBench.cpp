#include <benchmark/benchmark.h>

#include <vector>

#include "framework/imaging/gBlendFunction.h"

namespace {

// One blend mode over a row of 4096 varied destination pixels with a half-transparent source.
void BM_BlendFunction(benchmark::State& state)
{
    const gWidgetBlendProc blend = gGetBlendFunction(int32_t(state.range(0)));
    std::vector<uint32_t> row(4096);
    uint32_t seed = 7;
    for (uint32_t& p : row) p = (seed = seed * 1664525u + 1013904223u) | 0xFF000000u;
    const uint32_t source = 0x80C06030u;
    for (auto _ : state) {
        for (uint32_t& p : row) blend(&p, source, p);
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(row.size()));
}
// Integer modes (over, multiply, screen, soft light, overlay, difference) and the HSL modes.
BENCHMARK(BM_BlendFunction)->Arg(0)->Arg(5)->Arg(7)->Arg(13)->Arg(15)->Arg(20)->Arg(24)->Arg(25)->Arg(26)->Arg(27);

// The dissolve mode over a 1920 x 1080 frame.
void BM_DissolveFrame(benchmark::State& state)
{
    const gWidgetBlendProc dissolve = gGetBlendFunction(4);
    std::vector<uint32_t> frame(1920 * 1080, 0xFF204060u);
    for (auto _ : state) {
        for (uint32_t& p : frame) dissolve(&p, 0x80FFFFFFu, p);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_DissolveFrame)->Unit(benchmark::kMillisecond);

} // namespace
