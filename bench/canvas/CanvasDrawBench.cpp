// Drawing the canvas into a full-HD view area at the common zooms, unrotated and rotated.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/canvas/CCanvas.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"

namespace {

// Every case draws into this full-HD area, and the items counted per iteration are its 1920 x 1080
// = 2,073,600 pixels, whatever the zoom.
constexpr int32_t kViewW = 1920;
constexpr int32_t kViewH = 1080;

// A 3000 x 2000 canvas placed so that the view area lies over it (and, zoomed out, around it).
void DrawCanvas(benchmark::State& state, float zoom, float rotation)
{
    const int32_t w = 3000, h = 2000;
    auto image = std::make_unique<CImage>(w, h);
    {
        // The navigator lives only in this block, so it is gone before the canvas draws from the
        // image.
        CImNav nav(image.get(), nullptr);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) nav.Row(y)[x] = 0xFF000000u | uint32_t(x * 7) << 16 | uint32_t(y * 3) << 8 | uint32_t(x ^ y);
    }
    CImage target(kViewW, kViewH);
    CCanvas canvas;
    canvas.image = image.get();
    canvas.width = w;
    canvas.height = h;
    canvas.zoom = zoom;
    canvas.rotation = rotation;
    // Scaled size rounded to the nearest pixel: zoom 0.25 gives 750 x 500, zoom 2 gives 6000 x
    // 4000.
    const int32_t cw = int32_t(float(w) * zoom + 0.5f), ch = int32_t(float(h) * zoom + 0.5f);
    // Centred in the view: at zoom 2, left = (1920 - 6000) / 2 = -2040 and top = -1460, so the
    // canvas overhangs every edge; at 0.25, left 585 and top 290 leave a margin all round.
    const int32_t left = (kViewW - cw) / 2, top = (kViewH - ch) / 2;
    canvas.canvasRect = {left, top, left + cw, top + ch};
    const int32_t g = 9;
    // The shadow is the canvas rect moved 2 right and down and grown by g on each side, so it is
    // cw + 18 wide and ch + 18 high, the sizes given to the two shadow arrays.
    canvas.shadowRect = {left + 2 - g, top + 2 - g, left + cw + 2 + g, top + ch + 2 + g};
    (void)canvas.shadowColumns.SetSize(cw + 2 * g, false);
    (void)canvas.shadowRows.SetSize(ch + 2 * g, false);
    for (int32_t i = 0; i < canvas.shadowColumns.count; ++i) canvas.shadowColumns.data[i] = 65536;
    // 0x60 * 257 repeats the byte in both halves of 16 bits: 0x6060, or 24672.
    for (int32_t i = 0; i < canvas.shadowRows.count; ++i) canvas.shadowRows.data[i] = 0x60 * 257;

    const gCRect area{0, 0, kViewW, kViewH};
    for (auto _ : state) {
        // Only a rotation of exactly zero takes the unrotated path; 0.1 selects DrawRotated.
        const int32_t rc = rotation == 0.0f ? canvas.DrawUnrotated(area, &target) : canvas.DrawRotated(area, &target);
        benchmark::DoNotOptimize(rc);
        // Makes the writes into target count as observable, so the drawing cannot be dropped as
        // unused.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kViewW) * kViewH);
    // Clears the pointer to the image that the unique_ptr owns, so canvas no longer refers to it
    // when it is destroyed.
    canvas.image = nullptr;
}

void BM_DrawUnrotatedZoom1(benchmark::State& state) { DrawCanvas(state, 1.0f, 0.0f); }
void BM_DrawUnrotatedZoom2(benchmark::State& state) { DrawCanvas(state, 2.0f, 0.0f); }
void BM_DrawUnrotatedZoomQuarter(benchmark::State& state) { DrawCanvas(state, 0.25f, 0.0f); }
void BM_DrawRotatedZoom1(benchmark::State& state) { DrawCanvas(state, 1.0f, 0.1f); }
void BM_DrawRotatedZoomQuarter(benchmark::State& state) { DrawCanvas(state, 0.25f, 0.1f); }

} // namespace

BENCHMARK(BM_DrawUnrotatedZoom1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawUnrotatedZoom2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawUnrotatedZoomQuarter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawRotatedZoom1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawRotatedZoomQuarter)->Unit(benchmark::kMillisecond);
