/*
 * Times two blur routines on the same 1920 x 1080 image of pseudo-random words, each called with
 * 40.0f as its second argument, and reports pixels per pass.
 */
#include <benchmark/benchmark.h>

#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gBlurImage.h"

namespace {

void FillPattern(CImage& image)
{
    CImNav nav(&image, nullptr);
    uint32_t seed = 99;
    for (int32_t y = 0; y < nav.height; ++y)
        for (int32_t x = 0; x < nav.width; ++x) nav.Row(y)[x] = seed = seed * 1664525u + 1013904223u;
}

void BM_BlurImage16(benchmark::State& state)
{
    CImage image(1920, 1080);
    FillPattern(image);
    // gBlurImage16 receives false as its third argument, while gBlurImage below receives nullptr.
    for (auto _ : state) benchmark::DoNotOptimize(gBlurImage16(&image, 40.0f, false));
    state.SetItemsProcessed(int64_t(state.iterations()) * 1920 * 1080);
}
BENCHMARK(BM_BlurImage16)->Unit(benchmark::kMillisecond);

void BM_BlurImage(benchmark::State& state)
{
    CImage image(1920, 1080);
    FillPattern(image);
    for (auto _ : state) benchmark::DoNotOptimize(gBlurImage(&image, 40.0f, nullptr));
    state.SetItemsProcessed(int64_t(state.iterations()) * 1920 * 1080);
}
BENCHMARK(BM_BlurImage)->Unit(benchmark::kMillisecond);

} // namespace
