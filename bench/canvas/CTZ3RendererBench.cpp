// Rendering the canvas: a full-size render of painted layers with relief, and a stroke slice.
#include <benchmark/benchmark.h>

#include "app/canvas/CRenderBandPool.h"
#include "bench/canvas/PaintedCanvas.h"

namespace {

using benchcanvas::PaintedCanvas;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// The figures of one thread: the render pool is told to use the caller alone.
struct OneThread {
    OneThread() { CRenderBandPool::Shared().SetThreads(1); }
};
const OneThread kOneThread;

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

// A grain scale between whole texels: the grain is interpolated.
void BM_RenderFullScaledGrain(benchmark::State& state)
{
    PaintedCanvas canvas(1, 0.7f);
    for (auto _ : state) {
        if (canvas.Render(kRenderAllChecker) != 0) state.SkipWithError("render failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_RenderFullScaledGrain)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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

// The whole canvas of a 4000 x 3000 painting of four layers, split into row bands over 1, 2 and 8
// threads (run it without pinning to one core). Wall time is what counts.
void BM_RenderLargeOnThreads(benchmark::State& state)
{
    static PaintedCanvas canvas(4, 0.5f, 4000, 3000);
    CRenderBandPool::Shared().SetThreads(int32_t(state.range(0)));
    for (auto _ : state) {
        if (canvas.Render(kRenderAllChecker) != 0) state.SkipWithError("render failed");
        benchmark::ClobberMemory();
    }
    CRenderBandPool::Shared().SetThreads(1);
    state.SetItemsProcessed(state.iterations() * 4000 * 3000);
}
BENCHMARK(BM_RenderLargeOnThreads)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A new painting's empty canvas: paper alone in every layer.
void BM_RenderEmptyPaper(benchmark::State& state)
{
    testsupport::RenderCanvas canvas(kWidth, kHeight);
    for (int32_t i = 0; i < 2; ++i) {
        CLayer* layer = static_cast<CLayer*>(canvas.Add(kLayerKindPaint));
        layer->SetPaperOpacity(i == 0 ? 1.0f : 0.0f);
    }
    for (auto _ : state) {
        if (canvas.Render(kRenderAllChecker) != 0) state.SkipWithError("render failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_RenderEmptyPaper)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
