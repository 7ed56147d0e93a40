// Rendering the canvas: a full-size render of painted layers with relief, a stroke slice, and the
// preview and the apply of a layer transform.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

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

// The whole preview after a turn, as a flip, a history step or a drag at rest shows it: each step
// moves the layer by a pixel (the canvas is not in a drag, so everything is transformed and rendered).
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

// The cell walk alone of such a step, into the preview map of the step before (one thread).
void BM_TransformCellsInPlace(benchmark::State& state)
{
    PaintedCanvas painted(1, 0.5f, kBigWidth, kBigHeight);
    const CPaintCellMap& from = *painted.Paint(0)->GetCells();
    CPaintCellMap to;
    float record[6] = {-0.05f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (auto _ : state) {
        record[2] += 1.0f;
        if (CLayer::TransformCells(from, &to, record, kBigWidth, kBigHeight) != 0) state.SkipWithError("failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kBigWidth) * kBigHeight);
}
BENCHMARK(BM_TransformCellsInPlace)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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

// The drag steps the transform panel asks for, on 1 and 8 threads (run without pinning): a dense
// 4000 x 3000 or 1920 x 1080 layer in a 1600 x 900 view, either at the zoom that fits the canvas into it
// (the whole canvas in view, coarse where the zoom is 1/2 or less) or at 100 % (only what the view
// shows). Each step moves the turned layer by a pixel. Wall time is what counts.
void BM_TransformPreviewStepOnThreads(benchmark::State& state)
{
    const bool big = state.range(0) == 0;
    const int32_t w = big ? kBigWidth : kWidth;
    const int32_t h = big ? kBigHeight : kHeight;
    PaintedCanvas painted(1, 0.5f, w, h);
    CTZ3Renderer& renderer = painted.renderer;
    renderer.transform.angle = 0.05f;
    const bool actualSize = state.range(1) != 0;
    const gCRect visible = actualSize ? gCRect{w / 2 - 800, h / 2 - 450, w / 2 + 800, h / 2 + 450} : gCRect{0, 0, w, h};
    const float fit = std::min(1600.0f / float(w), 900.0f / float(h));
    const int32_t coarse = actualSize ? 1 : CTZ3Renderer::CoarseFactor(fit);
    CRenderBandPool::Shared().SetThreads(int32_t(state.range(2)));
    float x = 0.0f;
    for (auto _ : state) {
        renderer.transform.x = (x += 1.0f);
        if (renderer.PreviewTransform(&painted.output, &painted.canvas, 0, &visible, coarse) != 0)
            state.SkipWithError("preview failed");
        benchmark::ClobberMemory();
    }
    CRenderBandPool::Shared().SetThreads(1);
    state.SetItemsProcessed(state.iterations() * int64_t(visible.right - visible.left) * (visible.bottom - visible.top));
    state.SetLabel(std::string(big ? "4000x3000" : "1920x1080") + (actualSize ? " at 100 %" : " fitting the window"));
}
BENCHMARK(BM_TransformPreviewStepOnThreads)
    ->ArgsProduct({{0, 1}, {0, 1}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// Drag steps that throw the layer a long way to and fro at 100 % (a quick drag across the view): each
// step lets go of the tiles where the layer was in view and needs tiles where it lands, which the
// preview keeps from one step for the next instead of touching fresh memory.
void BM_TransformPreviewStepAcrossTiles(benchmark::State& state)
{
    PaintedCanvas painted(1, 0.5f, kBigWidth, kBigHeight);
    CTZ3Renderer& renderer = painted.renderer;
    const gCRect visible{1200, 1050, 2800, 1950};
    CRenderBandPool::Shared().SetThreads(int32_t(state.range(0)));
    int64_t step = 0;
    for (auto _ : state) {
        renderer.transform.x = (step++ % 2) != 0 ? 300.0f : -300.0f;
        if (renderer.PreviewTransform(&painted.output, &painted.canvas, 0, &visible) != 0)
            state.SkipWithError("preview failed");
        benchmark::ClobberMemory();
    }
    CRenderBandPool::Shared().SetThreads(1);
    state.SetItemsProcessed(state.iterations() * int64_t(visible.right - visible.left) * (visible.bottom - visible.top));
}
BENCHMARK(BM_TransformPreviewStepAcrossTiles)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The pointer at rest: a drag step, then the preview made whole and exact, on 1 and 8 threads. Arg 0:
// one dense 4000 x 3000 layer after a rough step over the middle (1600 x 900 cells, as at 100 %).
// Arg 1: the painting the program is measured with, two dense 4000 x 3000 layers, the top one dragged
// at window fit in a 1920 x 1080 view (a coarse step, the zoom being below 1/2), the whole canvas in
// view.
void BM_TransformSettleOnThreads(benchmark::State& state)
{
    const bool atFit = state.range(0) != 0;
    PaintedCanvas painted(atFit ? 2 : 1, 0.5f, kBigWidth, kBigHeight);
    CTZ3Renderer& renderer = painted.renderer;
    renderer.transform.angle = 0.05f;
    const gCRect visible = atFit ? gCRect{0, 0, kBigWidth, kBigHeight} : gCRect{1200, 1050, 2800, 1950};
    const int32_t coarse =
        atFit ? CTZ3Renderer::CoarseFactor(std::min(1920.0f / float(kBigWidth), 1080.0f / float(kBigHeight))) : 1;
    const int32_t target = atFit ? 1 : 0;
    CRenderBandPool::Shared().SetThreads(int32_t(state.range(1)));
    float x = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        renderer.transform.x = (x += 1.0f);
        if (renderer.PreviewTransform(&painted.output, &painted.canvas, target, &visible, coarse) != 0)
            state.SkipWithError("preview failed");
        state.ResumeTiming();
        if (renderer.SettleTransformPreview(&painted.output, &painted.canvas) != 0) state.SkipWithError("settle failed");
        benchmark::ClobberMemory();
    }
    CRenderBandPool::Shared().SetThreads(1);
    state.SetItemsProcessed(state.iterations() * int64_t(kBigWidth) * kBigHeight);
    state.SetLabel(atFit ? "two layers at window fit" : "one layer, the middle in view");
}
BENCHMARK(BM_TransformSettleOnThreads)->ArgsProduct({{0, 1}, {1, 8}})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The pointer at rest after a coarse drag at a zoom of 1/2 on the same painting, arg 2 0: in a 1024 x
// 768 view (a quarter of the canvas in view); 1: in a 1920 x 1080 view (69 % of the canvas in view).
// Arg 0 0: the first settle step, after which the view shows the exact preview; 1: every step and then
// the rest of the pixels, which the program renders a piece a tick (the whole exact preview, as the
// settle made it at once before).
void BM_TransformSettleInViewOnThreads(benchmark::State& state)
{
    PaintedCanvas painted(2, 0.5f, kBigWidth, kBigHeight);
    CTZ3Renderer& renderer = painted.renderer;
    renderer.transform.angle = 0.05f;
    const bool whole = state.range(0) != 0;
    const bool wide = state.range(2) != 0;
    testsupport::CanvasHostDouble host;
    host.renderer = &renderer;
    CWidget view;
    const int32_t vw = wide ? 1920 : 1024, vh = wide ? 1080 : 768;
    (void)view.SetSize(vw, vh, 0);
    CCanvas& canvas = painted.canvas;
    canvas.SetHost(&host);
    canvas.view = &view;
    canvas.image = &painted.output;
    canvas.zoom = 0.5f;
    const int32_t cw = int32_t(float(kBigWidth) * canvas.zoom), ch = int32_t(float(kBigHeight) * canvas.zoom);
    canvas.canvasRect = {(vw - cw) / 2, (vh - ch) / 2, (vw - cw) / 2 + cw, (vh - ch) / 2 + ch};
    const gCRect visible = CTZ3Renderer::VisibleCanvasArea(canvas);
    CRenderBandPool::Shared().SetThreads(int32_t(state.range(1)));
    float x = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        renderer.transform.x = (x += 1.0f);
        if (renderer.PreviewTransform(&painted.output, &canvas, 1, &visible, CTZ3Renderer::CoarseFactor(canvas.zoom)) != 0)
            state.SkipWithError("preview failed");
        state.ResumeTiming();
        if (renderer.SettleTransformPreview(&painted.output, &canvas) != 0) state.SkipWithError("settle failed");
        if (whole && (renderer.SettleTransformPreview(&painted.output, &canvas) != 0 || canvas.FinishPendingRender() != 0))
            state.SkipWithError("the rest failed");
        benchmark::ClobberMemory();
    }
    CRenderBandPool::Shared().SetThreads(1);
    canvas.pendingRender.Clear();
    canvas.view = nullptr;
    canvas.image = nullptr;
    canvas.SetHost(nullptr);
    state.SetLabel(std::string(whole ? "the whole exact preview" : "the part in view exact") +
                   (wide ? ", 69 % in view" : ", a quarter in view"));
}
BENCHMARK(BM_TransformSettleInViewOnThreads)->ArgsProduct({{0, 1}, {1, 8}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// One frame of a layer drag at window fit as the program makes it: the drag step's preview of a
// dense 4000 x 3000 layer (coarse, the zoom being below 1/2) and the view drawing the canvas into a
// 1920 x 1080 window, on 1 and 8 threads. Wall time is what counts.
void BM_TransformDragFrameOnThreads(benchmark::State& state)
{
    PaintedCanvas painted(1, 0.5f, kBigWidth, kBigHeight);
    CTZ3Renderer& renderer = painted.renderer;
    renderer.transform.angle = 0.05f;
    testsupport::CanvasHostDouble host;
    host.renderer = &renderer;
    CCanvas& canvas = painted.canvas;
    canvas.SetHost(&host);
    canvas.image = &painted.output; // the picture the view draws
    constexpr int32_t kViewW = 1920;
    constexpr int32_t kViewH = 1080;
    canvas.zoom = std::min(float(kViewW) / float(kBigWidth), float(kViewH) / float(kBigHeight));
    const int32_t cw = int32_t(float(kBigWidth) * canvas.zoom), ch = int32_t(float(kBigHeight) * canvas.zoom);
    canvas.canvasRect = {(kViewW - cw) / 2, (kViewH - ch) / 2, (kViewW - cw) / 2 + cw, (kViewH - ch) / 2 + ch};
    const gCRect visible{0, 0, kBigWidth, kBigHeight};
    const gCRect area{0, 0, kViewW, kViewH};
    CImage target(kViewW, kViewH);
    CRenderBandPool::Shared().SetThreads(int32_t(state.range(0)));
    float x = 0.0f;
    for (auto _ : state) {
        renderer.transform.x = (x += 1.0f);
        if (renderer.PreviewTransform(&painted.output, &canvas, 0, &visible, CTZ3Renderer::CoarseFactor(canvas.zoom)) != 0)
            state.SkipWithError("preview failed");
        if (canvas.DrawUnrotated(area, &target) != 0) state.SkipWithError("draw failed");
        benchmark::ClobberMemory();
    }
    CRenderBandPool::Shared().SetThreads(1);
    canvas.image = nullptr;
    canvas.SetHost(nullptr);
    state.SetItemsProcessed(state.iterations() * int64_t(kViewW) * kViewH);
}
BENCHMARK(BM_TransformDragFrameOnThreads)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Applying the transform with the layer's rows in bands on 1 and 8 threads (run without pinning).
void BM_TransformApplyOnThreads(benchmark::State& state)
{
    PaintedCanvas painted(1, 0.5f, kBigWidth, kBigHeight);
    float record[6] = {0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    CRenderBandPool::Shared().SetThreads(int32_t(state.range(0)));
    for (auto _ : state) {
        if (painted.canvas.layers.ApplyTransform(record, 0) != 0) state.SkipWithError("transform failed");
        benchmark::ClobberMemory();
    }
    CRenderBandPool::Shared().SetThreads(1);
    state.SetItemsProcessed(state.iterations() * int64_t(kBigWidth) * kBigHeight);
}
BENCHMARK(BM_TransformApplyOnThreads)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
