// Rotater widget: one render of a 256 x 256 picture turned by 30 degrees into a widget one pixel
// larger, at full size and at a reduction that samples the pyramid.
#include <benchmark/benchmark.h>

#include <numbers>

#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CRotaterWidget.h"

namespace {

constexpr int32_t kSide = 256;

// An opaque disc with a soft edge on a transparent ground, coloured across: a typical spinner.
CImage* Picture()
{
    auto* image = new CImage(kSide, kSide);
    CImNav nav(image, nullptr);
    for (int32_t y = 0; y < kSide; ++y) {
        uint32_t* row = nav.Row(y);
        for (int32_t x = 0; x < kSide; ++x) {
            const int32_t dx = x - kSide / 2, dy = y - kSide / 2, d2 = dx * dx + dy * dy;
            const int32_t a = d2 < 110 * 110 ? 255 : d2 < 120 * 120 ? 128 : 0;
            row[x] = uint32_t(a) << 24 | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x40u;
        }
    }
    return image;
}

void Render(benchmark::State& state, float scale)
{
    CRotaterWidget widget;
    widget.angle = std::numbers::pi_v<float> / 6;
    widget.scale = scale;
    if (widget.SetImage(Picture(), 0) || widget.SetSize(kSide + 1, kSide + 1, 0))
        state.SkipWithError("no widget");
    for (auto _ : state) {
        benchmark::DoNotOptimize(widget.Render());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide + 1) * (kSide + 1));
}

void BM_RotaterRender(benchmark::State& state) { Render(state, 1.0f); }
void BM_RotaterRenderReduced(benchmark::State& state) { Render(state, 0.3f); }

} // namespace

BENCHMARK(BM_RotaterRender)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_RotaterRenderReduced)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
