// Rendering the canvas: a full-size render of painted layers with relief, a stroke slice, and the
// preview and the apply of a layer transform.
#include <benchmark/benchmark.h>

#include "app/canvas/CRenderBandPool.h"
#include "bench/canvas/PaintedCanvas.h"
#include "framework/widgets/core/CWidget.h"
#include "tests/support/CanvasDoubles.h"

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

// A layer's opacity changed on the 4000 x 3000 painting of four layers, shown at 100 % in a
// 1920 x 1080 view: the render up to the first frame of the view (the part in view; the rest is left
// for later ticks), and the whole canvas (the same, then every piece left), over 1, 2 and 8 threads
// (run it without pinning to one core). Wall time is what counts.
struct LayerChangeView {
    explicit LayerChangeView(PaintedCanvas& p) : painted(p)
    {
        host.renderer = &painted.renderer;
        (void)view.SetSize(kWidth, kHeight, 0);
        CCanvas& canvas = painted.canvas;
        canvas.SetHost(&host);
        canvas.view = &view;
        canvas.image = &painted.output;
        canvas.zoom = 1.0f;
        const int32_t left = (kWidth - canvas.width) / 2, top = (kHeight - canvas.height) / 2;
        canvas.canvasRect = {left, top, left + canvas.width, top + canvas.height};
    }
    ~LayerChangeView()
    {
        painted.canvas.pendingRender.Clear();
        painted.canvas.view = nullptr;
        painted.canvas.image = nullptr;
        painted.canvas.SetHost(nullptr);
    }
    // The opacity of the second layer from the top, between two values.
    void ChangeLayer()
    {
        CLayer* layer = painted.Paint(2);
        layer->SetOpacity(layer->GetOpacity() == 0.5f ? 0.6f : 0.5f);
        painted.canvas.layers.UpdateGroupStates();
    }
    PaintedCanvas& painted;
    testsupport::CanvasHostDouble host;
    CWidget view;
};

void BM_LayerChangeFirstFrameOnThreads(benchmark::State& state)
{
    static PaintedCanvas painted(4, 0.5f, 4000, 3000);
    LayerChangeView change(painted);
    CRenderBandPool::Shared().SetThreads(int32_t(state.range(0)));
    for (auto _ : state) {
        change.ChangeLayer();
        if (painted.canvas.RenderAllShownFirst() != 0) state.SkipWithError("render failed");
        benchmark::ClobberMemory();
        state.PauseTiming();
        painted.canvas.pendingRender.Clear();
        state.ResumeTiming();
    }
    CRenderBandPool::Shared().SetThreads(1);
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_LayerChangeFirstFrameOnThreads)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_LayerChangeWholeOnThreads(benchmark::State& state)
{
    static PaintedCanvas painted(4, 0.5f, 4000, 3000);
    LayerChangeView change(painted);
    CRenderBandPool::Shared().SetThreads(int32_t(state.range(0)));
    for (auto _ : state) {
        change.ChangeLayer();
        if (painted.canvas.RenderAllShownFirst() != 0 || painted.canvas.FinishPendingRender() != 0)
            state.SkipWithError("render failed");
        benchmark::ClobberMemory();
    }
    CRenderBandPool::Shared().SetThreads(1);
    state.SetItemsProcessed(state.iterations() * 4000 * 3000);
}
BENCHMARK(BM_LayerChangeWholeOnThreads)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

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

// The layer transform of a dense 4000 x 3000 layer: one drag step of the preview (the transformed
// cells made and the whole canvas rendered through them), the same render without a transform, and
// applying the transform to the layer.
constexpr int32_t kBigWidth = 4000;
constexpr int32_t kBigHeight = 3000;

// A drag step of the move tool after a turn: each step moves the layer by a pixel.
void BM_TransformPreviewStep(benchmark::State& state)
{
    PaintedCanvas painted(1, 0.5f, kBigWidth, kBigHeight);
    CTZ3Renderer& renderer = painted.renderer;
    renderer.transform.angle = 0.05f;
    const gCRect whole{0, 0, kBigWidth, kBigHeight};
    float x = 0.0f;
    for (auto _ : state) {
        renderer.transform.x = (x += 1.0f);
        if (renderer.OnTransformChanged(&painted.output, &painted.canvas, whole, 0, 0) != 0)
            state.SkipWithError("preview failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBigWidth) * kBigHeight);
}
BENCHMARK(BM_TransformPreviewStep)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same full render with no transform shown: what a drag step cost before the preview existed.
void BM_RenderWithoutTransform(benchmark::State& state)
{
    PaintedCanvas painted(1, 0.5f, kBigWidth, kBigHeight);
    for (auto _ : state) {
        if (painted.Render(kRenderAllChecker) != 0) state.SkipWithError("render failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBigWidth) * kBigHeight);
}
BENCHMARK(BM_RenderWithoutTransform)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The transform applied to the layer through the layer stack (without a history to record into).
void BM_TransformApply(benchmark::State& state)
{
    PaintedCanvas painted(1, 0.5f, kBigWidth, kBigHeight);
    // Each pass turns the layer by half about the canvas centre: every cell stays on the layer.
    float record[6] = {0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (auto _ : state) {
        if (painted.canvas.layers.ApplyTransform(record, 0) != 0) state.SkipWithError("transform failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBigWidth) * kBigHeight);
}
BENCHMARK(BM_TransformApply)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
