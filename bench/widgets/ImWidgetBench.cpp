// Image widget drawing: a 1024 x 768 image blended at an opacity, copied when opaque, and drawn from
// its run-length form.
#include <benchmark/benchmark.h>

#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CImWidget.h"

namespace {

// The artwork and the draw target share this size, so the rect drawn below covers every pixel:
// 1024 x 768 = 786432 items per iteration.
constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

// Mostly transparent with opaque panels and a translucent band: what interface artwork looks like.
CImage* Artwork()
{
    auto* image = new CImage(kWidth, kHeight);
    CImNav nav(image, nullptr);
    // Pixels are opaque wherever x / 128 + y / 96 is a multiple of 3. Otherwise the first 12 rows
    // of each 96-row band get alpha 0x80 with a ramp in bits 8 to 15 (x = 512 gives 512 * 255 /
    // 1024 = 127), and the rest stay fully zero.
    for (int32_t y = 0; y < kHeight; ++y) {
        uint32_t* row = nav.Row(y);
        for (int32_t x = 0; x < kWidth; ++x) {
            uint32_t v = 0;
            if ((x / 128 + y / 96) % 3 == 0) v = 0xFF405060u;
            else if (y % 96 < 12) v = 0x80000000u | uint32_t(x * 255 / kWidth) << 8;
            row[x] = v;
        }
    }
    return image;
}

void DrawImage(benchmark::State& state, bool opaque, bool compressed)
{
    CImWidget widget;
    if (widget.SetImage(Artwork(), 1, 0) != 0) state.SkipWithError("no image");
    widget.SetOpaque(opaque ? 1 : 0);
    // The run-length case is skipped unless compression succeeds and the widget reports the image
    // as compressed, so the third variant never times the plain form.
    if (compressed && (widget.CompressImage() != 0 || !widget.IsImageCompressed()))
        state.SkipWithError("not compressed");
    CImage target(kWidth, kHeight);
    const gCRect all{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        // Draws the whole image at opacity 200 into the same target every iteration. ClobberMemory
        // keeps the writes to target from being dropped.
        benchmark::DoNotOptimize(widget.Draw(&all, &target, 200));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

// The three variants differ only in the opaque flag and in whether the image is compressed first.
void BM_ImWidgetBlend(benchmark::State& state) { DrawImage(state, false, false); }
void BM_ImWidgetOpaqueCopy(benchmark::State& state) { DrawImage(state, true, false); }
void BM_ImWidgetBlendRunLength(benchmark::State& state) { DrawImage(state, false, true); }

} // namespace

BENCHMARK(BM_ImWidgetBlend)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ImWidgetOpaqueCopy)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ImWidgetBlendRunLength)->Unit(benchmark::kMillisecond)->MinTime(1.0);
