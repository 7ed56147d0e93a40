// The tracing controls' miniature in the tiled mode, as one pass of a move or scale drag redraws it.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/ui/layers/CTZ2TraceMiniature.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"

namespace {

void BM_TiledMiniature(benchmark::State& state)
{
    const int32_t w = int32_t(state.range(0));
    const int32_t h = w * 3 / 4;
    CImage src(640, 480);
    {
        CImNav nav(&src, nullptr);
        uint32_t seed = 12345u;
        for (int32_t y = 0; y < src.height; ++y)
            for (int32_t x = 0; x < src.width; ++x) {
                seed = seed * 1664525u + 1013904223u;
                // A quarter of the pixels clear, so that the transparent path runs too.
                nav.Row(y)[x] = (seed >> 30) == 0 ? (seed & 0x00FFFFFFu) : (seed | 0xFF000000u);
            }
    }
    CImage dst(w, h);
    CTZ2TraceMiniature::CPlacement at;
    // A 2000 px canvas, the image at half its size, moved off centre to the upper left.
    (void)CTZ2TraceMiniature::Place(2000, w, h, src.width, src.height, CTZ2TraceMiniature::ScaleFactor(0.3f),
                                    {-333, -171}, &at);
    for (auto _ : state) {
        benchmark::DoNotOptimize(CTZ2TraceMiniature::DrawTiled(&dst, &src, at));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_TiledMiniature)->Arg(120)->Arg(240)->Unit(benchmark::kMicrosecond);

} // namespace
