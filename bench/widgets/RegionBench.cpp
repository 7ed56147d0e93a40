#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "framework/widgets/core/CRegion.h"

namespace {

// Rectangles like a window's dirty areas: anywhere in a 1920 x 1080 window, up to maxSide on a side.
std::vector<gCRect> RandomRects(int32_t count, int32_t maxSide, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> x(0, 1919), y(0, 1079), side(1, maxSide);
    std::vector<gCRect> rects;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t l = x(rng), t = y(rng);
        rects.push_back({l, t, l + side(rng), t + side(rng)});
    }
    return rects;
}

// 1000 adds into a fresh region; the argument is the largest side.
void BM_RegionAddRandom(benchmark::State& state)
{
    const std::vector<gCRect> rects = RandomRects(1000, int32_t(state.range(0)), 42);
    int64_t pieces = 0;
    for (auto _ : state) {
        CRegion region;
        for (const gCRect& r : rects) benchmark::DoNotOptimize(region.AddRect(r));
        pieces = region.Count();
        benchmark::DoNotOptimize(region.bounds);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rects.size()));
    state.counters["rects"] = double(pieces);
}
BENCHMARK(BM_RegionAddRandom)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

} // namespace
