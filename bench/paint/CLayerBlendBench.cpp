#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "app/paint/CLayerBlend.h"

namespace {

// Pixels with every kind of alpha: the short cuts (0, 255) and the mixing paths.
std::vector<CPixel> MakePixels(uint32_t seed, size_t n)
{
    std::vector<CPixel> out(n);
    uint32_t s = seed;
    for (CPixel& p : out) {
        s = s * 1664525u + 1013904223u;
        p = s;
    }
    return out;
}

// One installed mode over a row of 4096 pixels, as the compositing loops call it.
void BM_LayerBlendMode(benchmark::State& state)
{
    gInitGammaTable();
    const int32_t mode = int32_t(state.range(0));
    const int32_t kind = int32_t(state.range(1));
    const std::vector<CPixel> src = MakePixels(1, 4096);
    std::vector<CPixel> dst = MakePixels(2, 4096);
    const std::vector<CPixel> original = dst;
    SelectBlendMode(mode, kind);
    for (auto _ : state) {
        for (size_t i = 0; i < src.size(); ++i) {
            gDissolveSeed = uint32_t(i);
            dst[i] = gBlendFunction(original[i], src[i], &gGammaTable);
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

void AllModes(benchmark::internal::Benchmark* b)
{
    for (int32_t mode = 0; mode <= 22; ++mode) b->Args({mode, kBlendKindTransparent});
    b->Args({0, kBlendKindOpaque});
    b->Args({7, kBlendKindOpaque});
    b->Args({0, kBlendKindReplace});
}
BENCHMARK(BM_LayerBlendMode)->Apply(AllModes)->ArgNames({"mode", "kind"});

// The span form of the same modes over the same row, as row compositing calls it.
void BM_LayerBlendSpan(benchmark::State& state)
{
    gInitGammaTable();
    const int32_t mode = int32_t(state.range(0));
    const int32_t kind = int32_t(state.range(1));
    const std::vector<CPixel> src = MakePixels(1, 4096);
    const std::vector<CPixel> original = MakePixels(2, 4096);
    std::vector<CPixel> dst = original;
    const BlendSpanFunction span = gLayerBlendSpanOf(mode, kind);
    gDissolveSeed = 0;
    for (auto _ : state) {
        std::copy(original.begin(), original.end(), dst.begin());
        span(dst.data(), src.data(), int32_t(src.size()), &gGammaTable);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_LayerBlendSpan)->Apply(AllModes)->ArgNames({"mode", "kind"});

} // namespace
