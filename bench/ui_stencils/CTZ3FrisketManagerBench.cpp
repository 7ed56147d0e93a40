// The stencil manager's work per pen event and per stencil change, on a 1920 x 1080 window showing a
// canvas of the same size at zoom 1: a 100 px edge walk along a turned ruler, the start of a stroke
// moved off a ruler and off a window that is blocked everywhere, the stroke mask rebuilt over the whole
// window with two stencils, the working layer committed over 64 tiles, and one step of a stencil drag
// (a move, and a turn, each with the window's dirty areas drawn).
// Goals: an edge-walk event under 20 us, a snap under 50 us (15 ms with nothing free), the whole
// stroke mask under 4 ms, a committed tile under 40 us, a drag step well inside a 16 ms frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/canvas/CCanvas.h"
#include "app/paint/CLayer.h"
#include "app/paint/CPaintCellMap.h"
#include "app/ui/stencils/CTZ3FrisketManager.h"
#include "framework/core/gMessages.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage8.h"
#include "framework/widgets/core/CBackdrop.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

class MaskHost : public CTZ3FrisketManager::CHost {
public:
    explicit MaskHost(CWidget* r) : root(r), mask(kWidth, kHeight) {}
    CImage8* GetStencilMask() override { return &mask; }
    CWidget* GetStencilRoot() override { return root; }
    CWidget* root;
    CImage8 mask;
};

// A main window with its canvas view and host layer, a canvas of w x h and the manager.
struct Window {
    explicit Window(int32_t w = kWidth, int32_t h = kHeight) : host(&root)
    {
        (void)root.SetSize(kWidth, kHeight, 0);
        root.frameRect = {0, 0, kWidth, kHeight};
        root.SetShown(1, 0);
        view = new CWidget;
        view->SetShown(1, 0);
        (void)root.InsertChild(view, 0);
        view->frameRect = {0, 0, kWidth, kHeight};
        layer = new CWidget;
        layer->SetID(CTZ3FrisketManager::kHostLayerId);
        layer->SetShown(1, 0);
        (void)root.InsertChild(layer, 0);
        layer->frameRect = {0, 0, kWidth, kHeight};
        canvas.view = view;
        canvas.width = w;
        canvas.height = h;
        canvas.canvasRect = {0, 0, w, h};
        canvas.image = new CImage(w, h, kImageHeap);
        canvas.workMask = new CImage8(w, h);
        (void)canvas.Init();
        (void)canvas.layers.ResetForCanvas(w, h, nullptr);
        (void)canvas.layers.SetWorkingLayerSize(w, h);
        manager.SetHost(&host);
        manager.SetCanvas(&canvas);
    }
    ~Window() { canvas.view = nullptr; }
    CFrisketWidget* Ruler(int32_t mode, int32_t x, int32_t y, float turns)
    {
        auto* ruler = dynamic_cast<CFrisketWidget*>(
            manager.AddStencil(nullptr, CTZ3FrisketManager::eStencilKind::kRuler, mode, x, y));
        CFrisketWidget::RotationRecord record{ruler, turns};
        (void)manager.OnMessage(kMsgStencilRotation, nullptr, gMessageValue(&record), 1);
        return ruler;
    }

    CBackdrop root;
    CWidget* view = nullptr;  // owned by root
    CWidget* layer = nullptr; // owned by root
    CCanvas canvas;
    MaskHost host;
    CTZ3FrisketManager manager; // destroyed before the widget tree
};

void EdgeWalkAlongATurnedRuler(benchmark::State& state)
{
    Window w;
    const float turns = 30.0f / 360.0f;
    (void)w.Ruler(2, kWidth / 2, kHeight / 2, turns);
    const float a = turns * 6.2831855f;
    const gCFPoint along{std::cos(a), std::sin(a)};
    const gCFPoint across{-along.y, along.x};
    // Just outside the ruler's upper long edge (65 px thick), 300 px left of its centre.
    const gCFPoint centre{kWidth / 2.0f, kHeight / 2.0f};
    const gCFPoint start = centre - along * 300.0f - across * 36.0f;
    gCArray<gCFPoint> points;
    int64_t events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gCFPoint first = start;
        w.manager.SnapPointOutOfStencil(first);
        state.ResumeTiming();
        // Ten 100 px jumps along the edge, each aimed a little into the ruler.
        for (int32_t i = 1; i <= 10; ++i) {
            points.Release();
            const gCFPoint target = start + along * (100.0f * float(i)) + across * 10.0f;
            benchmark::DoNotOptimize(w.manager.ConstrainStrokePoint(target, points));
        }
        events += 10;
    }
    state.counters["per_event"] = benchmark::Counter(double(events), benchmark::Counter::kIsRate |
                                                                        benchmark::Counter::kInvert);
}
BENCHMARK(EdgeWalkAlongATurnedRuler)->Unit(benchmark::kMicrosecond)->Iterations(100);

void SnapOffARuler(benchmark::State& state)
{
    Window w;
    (void)w.Ruler(2, kWidth / 2, kHeight / 2, 0.1f);
    for (auto _ : state) {
        gCFPoint p{kWidth / 2.0f + 40.0f, kHeight / 2.0f + 5.0f};
        w.manager.SnapPointOutOfStencil(p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(SnapOffARuler)->Unit(benchmark::kMicrosecond);

void SnapWithEverythingBlocked(benchmark::State& state)
{
    Window w;
    {
        CImNav8 nav(&w.host.mask, nullptr);
        nav.Fill(255);
    }
    for (auto _ : state) {
        gCFPoint p{100.0f, 100.0f};
        w.manager.SnapPointOutOfStencil(p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(SnapWithEverythingBlocked)->Unit(benchmark::kMillisecond);

void RebuildTheWholeStrokeMask(benchmark::State& state)
{
    Window w;
    (void)w.Ruler(2, 700, 500, 0.05f);
    (void)w.Ruler(1, 1100, 600, 0.3f);
    const gCRect all{0, 0, kWidth, kHeight};
    for (auto _ : state) benchmark::DoNotOptimize(w.manager.RebuildViewMask(all, all));
}
BENCHMARK(RebuildTheWholeStrokeMask)->Unit(benchmark::kMillisecond);

void CommitSixtyFourTiles(benchmark::State& state)
{
    Window w(1024, 1024);
    CPaintCellMap* work = w.canvas.layers.workingLayer->GetCells();
    {
        CImNav8 mask(w.canvas.workMask, nullptr);
        for (int32_t y = 0; y < mask.height; ++y)
            for (int32_t x = 0; x < mask.width; ++x)
                mask.Row(y)[x] = state.range(0) ? 255 : uint8_t((x + y) & 1 ? 255 : 128);
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t i = 0; i < work->TileCount(); ++i) {
            CPaintCellMap::CPaintCellTile* tile = work->GetTile(i, false);
            CPaintCellMap::CPaintCellTileNav nav(tile);
            for (int32_t y = 0; y < nav.height; ++y)
                for (int32_t x = 0; x < nav.width; ++x) nav.Cell(x, y)->colour = 0xFF204080u;
        }
        w.canvas.workingLayerActive = 1;
        state.ResumeTiming();
        benchmark::DoNotOptimize(w.manager.CommitWorkingLayer());
    }
    state.counters["per_tile"] =
        benchmark::Counter(double(state.iterations()) * 64.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// 0: every other cell blended by half (the worst case), 1: every cell covered (copied).
BENCHMARK(CommitSixtyFourTiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One round of a drag's loop on a 600 x 450 image stencil in a mode that masks both: the stencil moves
// 3 px (0) or turns by a degree (1, its picture drawn again), and the window draws what changed.
void DragStep(benchmark::State& state)
{
    Window w;
    auto* stencil = dynamic_cast<CFrisketWidget*>(w.manager.AddStencil(
        new CImage8(600, 450), CTZ3FrisketManager::eStencilKind::kImage, 1, kWidth / 2, kHeight / 2));
    if (!stencil) {
        state.SkipWithError("no stencil");
        return;
    }
    (void)stencil->SetScale(1.0f, 0, 1);
    // As a drag begins: the stencil lifts (its shadow takes the quarter-resolution look) and its
    // change notices wait for the end.
    stencil->SetLifted(1);
    (void)stencil->SetSuspended(1, 0);
    w.root.RenderDirtyRects();
    const gCFPoint start = stencil->position;
    int64_t step = 0;
    for (auto _ : state) {
        ++step;
        if (state.range(0) == 0) {
            const gCFPoint to = start + gCFPoint{float(step & 1) * 3.0f, 0.0f};
            benchmark::DoNotOptimize(stencil->SetPosition(&to, 1));
        } else {
            benchmark::DoNotOptimize(stencil->SetRotation(float(step % 360) / 360.0f, 1, 1));
        }
        w.root.RenderDirtyRects();
    }
}
BENCHMARK(DragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
