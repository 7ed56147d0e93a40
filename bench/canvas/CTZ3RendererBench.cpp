// Rendering the canvas: a full-size render of painted layers with relief, and a stroke slice.
#include <benchmark/benchmark.h>

#include <random>

#include "tests/support/CanvasRender.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// A canvas of paint layers, each covered with cells of varied colour, coverage and thickness over
// a paper with a noise grain.
struct PaintedCanvas : testsupport::RenderCanvas {
    explicit PaintedCanvas(int32_t layerCount) : RenderCanvas(kWidth, kHeight)
    {
        std::mt19937 random(7);
        for (int32_t i = 0; i < layerCount; ++i) {
            CLayer* layer = static_cast<CLayer*>(Add(kLayerKindPaint));
            if (i == 0) {
                layer->SetPaperOpacity(1.0f);
                CImage8* grain = new CImage8(128, 128);
                CImNav8 nav(grain, nullptr);
                for (int32_t y = 0; y < nav.height; ++y)
                    for (int32_t x = 0; x < nav.width; ++x) nav.Row(y)[x] = uint8_t(random());
                layer->SetPaperTexture(grain);
            }
            CPaintCellNav nav(layer->GetCells(), nullptr);
            for (int32_t y = 0; y < nav.height; ++y) {
                nav.SeekRow(y);
                for (int32_t x = 0; x < nav.width; ++x) {
                    CPaintCell* cell = nav.NextCellForWrite(true);
                    const uint32_t r = uint32_t(random());
                    cell->colour = ((0x80u | (r >> 25)) << 24) | (r & 0x00FFFFFFu);
                    cell->thickness = uint16_t(((x / 7 + y / 5 + i) & 15) * 600);
                    cell->shine = uint8_t(r >> 9);
                    cell->colourValue = uint8_t(r >> 17);
                }
            }
        }
    }
};

void BM_RenderFull(benchmark::State& state)
{
    PaintedCanvas canvas(int32_t(state.range(0)));
    for (auto _ : state) {
        if (canvas.Render(kRenderAllChecker) != 0) state.SkipWithError("render failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_RenderFull)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_RenderStrokeSlice(benchmark::State& state)
{
    PaintedCanvas canvas(int32_t(state.range(0)));
    for (auto _ : state) {
        canvas.ClearDirty();
        canvas.MarkDirty(800, 400, 1055, 655);
        if (canvas.renderer.RenderCanvas(&canvas.output, &canvas.canvas, 0, kRenderAllChecker, nullptr, 0) != 0)
            state.SkipWithError("render failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_RenderStrokeSlice)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

} // namespace
