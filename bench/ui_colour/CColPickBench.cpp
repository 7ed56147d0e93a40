// The colour picker's per-pixel work: the arc image (redrawn on every slider pass in the hue-slider
// mode), the slider image, the HLS conversions and the bend of the curved label.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/ui/colour/CColPick.h"
#include "app/ui/colour/gHLS.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"

namespace {

constexpr int32_t kArcSize = 128;

void BM_RenderArc(benchmark::State& state)
{
    CColPick picker;
    picker.mode = int32_t(state.range(0));
    CImage image(kArcSize, kArcSize);
    CImage shape(kArcSize, kArcSize);
    CImNav(&shape, nullptr).Fill(0xFFFFFFFFu);
    for (auto _ : state) {
        picker.hue += 0.001f; // the hue-slider mode's arc follows the hue
        benchmark::DoNotOptimize(picker.PaintArc(&image, &shape));
    }
    state.SetItemsProcessed(state.iterations() * kArcSize * kArcSize);
}
BENCHMARK(BM_RenderArc)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_RenderSlider(benchmark::State& state)
{
    CColPick picker;
    picker.mode = int32_t(state.range(0));
    CImage image(14, kArcSize);
    for (auto _ : state) {
        picker.lightness = picker.lightness > 0.9f ? 0.1f : picker.lightness + 0.01f;
        benchmark::DoNotOptimize(picker.PaintSlider(&image));
    }
    state.SetItemsProcessed(state.iterations() * kArcSize);
}
BENCHMARK(BM_RenderSlider)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_HLSToRGB(benchmark::State& state)
{
    float h = 0.0f;
    for (auto _ : state) {
        h = h > 1.0f ? 0.0f : h + 0.0013f;
        benchmark::DoNotOptimize(gHLSToRGB(h, 0.6f, 0.7f));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HLSToRGB);

void BM_RGBToHLS(benchmark::State& state)
{
    uint32_t c = 0x123456u;
    for (auto _ : state) {
        c += 0x010305u;
        benchmark::DoNotOptimize(gRGBToHLS(c));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RGBToHLS);

// A label of two lines of about 130 x 46 pixels bent into a 112-pixel mask.
void BM_BendLabel(benchmark::State& state)
{
    CImage flat(130, 46);
    {
        CImNav nav(&flat, nullptr);
        for (int32_t y = 0; y < nav.height; ++y)
            for (int32_t x = 0; x < nav.width; ++x) nav.Row(y)[x] = ((x / 3 + y / 5) & 1) ? 0xFF000000u : 0xFFFFFFFFu;
    }
    CImage8 mask(112, 112);
    for (auto _ : state) benchmark::DoNotOptimize(CColPick::BendLabel(&flat, &mask, 112 * 5 / 6));
    state.SetItemsProcessed(state.iterations() * 112 * 112);
}
BENCHMARK(BM_BendLabel)->Unit(benchmark::kMicrosecond);

} // namespace
