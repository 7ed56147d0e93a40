// The dab engine's hot paths: the per-cell rasteriser with a trivial per-cell routine (cells/s), the
// grain measurement under the tip and the head pickup (per dab), and whole strokes through the stroke
// harness's marker tool on a 2000 x 2000 layer with paper grain (pixels of stroke per second).
#include <cmath>
#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/paint/CPaintCellMap.h"
#include "app/paint/CPaintCellNav.h"
#include "app/tools/engine/CToolBase.h"
#include "app/tools/engine/gTipGrainRange.h"
#include "devtools/stroke/CMarkerTool.h"
#include "devtools/stroke/CStrokeReplay.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/CImNav.h"

namespace {

constexpr int32_t kSide = 2000;

// A tool whose per-cell routine only touches the cell, so the rasteriser's own cost shows.
class TrivialTool : public CToolBase {
public:
    explicit TrivialTool(float size) : size_(size) { mToolId = kToolPencil; }
    int32_t Recompute() override { return 0; }
    float GetMinSize() const override { return 1.0f; }
    float GetMaxSize() const override { return 100.0f; }
    float MapSize(float size) const override { return size; }
    float GetActualSize(float) const override { return size_; }
    int32_t PicksUpPaint() const override { return 1; }
    void ApplyToCell(CPaintCell* cell, int32_t grain, const float*, float, int32_t coverage) override
    {
        cell->thickness = uint16_t(cell->thickness + coverage + grain);
        ++cells;
    }
    void OnPickupSample(const CPaintCell* sample, CHeadSample* slot, int32_t) override
    {
        if (sample) slot->colour = sample->colour;
    }

    // The head across a dab from `from` to `to` along x, as placement leaves it.
    void Place(float x0, float x1, float y)
    {
        const float w = size_ / 2.0f;
        mPreviousDab.mPoint.x = x0;
        mCurrentDab.mPoint.x = x1;
        mPreviousDab.mPoint.y = mCurrentDab.mPoint.y = y;
        mPreviousDab.mDirection = mCurrentDab.mDirection = {1.0f, 0.0f};
        mPreviousDab.mNormal = mCurrentDab.mNormal = {0.0f, 1.0f};
        mPreviousDab.mLeftEdge = {x0, y - w};
        mPreviousDab.mRightEdge = {x0, y + w};
        mCurrentDab.mLeftEdge = {x1, y - w};
        mCurrentDab.mRightEdge = {x1, y + w};
    }
    void Pickup(CToolCanvas* canvas, CStrokeContext* context) { PickupCycle(canvas, context); }

    int64_t cells = 0;

private:
    float size_ = 1.0f;
};

// A layer, paper grain and stroke context shared by the per-dab benchmarks.
struct Paper {
    CPaintCellMap map;
    CImage8 grain{128, 128};
    std::unique_ptr<CPaintCellNav> nav;
    std::unique_ptr<CImNav8> grainNav;
    CStrokeContext context;

    Paper()
    {
        (void)map.SetSize(kSide, kSide);
        nav = std::make_unique<CPaintCellNav>(&map, nullptr);
        grainNav = std::make_unique<CImNav8>(&grain, nullptr);
        for (int32_t y = 0; y < 128; ++y)
            for (int32_t x = 0; x < 128; ++x) grainNav->Row(y)[x] = uint8_t((x * 37 + y * 91) & 255);
        context.cells = nav.get();
        context.grain = grainNav.get();
        context.paperFactor = 256;
        context.grainStep = 45000; // not a whole cell: the bilinear grain sample does real work
    }
};

// One 64-cell-long dab of a head state.range(0) cells wide, over cells that already exist.
void BM_DabCells(benchmark::State& state)
{
    Paper paper;
    TrivialTool tool(float(state.range(0)));
    tool.Place(100.3f, 164.3f, 500.4f);
    (void)tool.ForEachDabCell(&paper.context, -1, {});
    tool.cells = 0;
    for (auto _ : state) benchmark::DoNotOptimize(tool.ForEachDabCell(&paper.context, -1, {}));
    state.SetItemsProcessed(tool.cells);
    state.counters["cells/dab"] = double(tool.cells) / double(state.iterations());
}
BENCHMARK(BM_DabCells)->Arg(4)->Arg(16)->Arg(64);

// The paper grain range under a tip of diameter state.range(0).
void BM_TipGrainRange(benchmark::State& state)
{
    Paper paper;
    CGrainSampler grain;
    (void)grain.Set(paper.context.grain, 256, paper.context.grainStep);
    const float w = float(state.range(0)) / 2.0f;
    for (auto _ : state)
        benchmark::DoNotOptimize(gMeasureTipGrain(grain, {500.3f, 600.7f}, {1.0f, 0.0f}, {0.0f, 1.0f}, w, kSide, kSide));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TipGrainRange)->Arg(2)->Arg(10)->Arg(40);

// One pickup cycle (120 slots sampled from painted cells, then smoothed) of a head state.range(0)
// cells long.
void BM_HeadPickup(benchmark::State& state)
{
    Paper paper;
    TrivialTool tool(float(state.range(0)));
    tool.Place(300.0f, 340.0f, 300.5f);
    (void)tool.ForEachDabCell(&paper.context, -1, {});
    strokeharness::CHarnessCanvas canvas(kSide, kSide, 1.0f);
    for (auto _ : state) tool.Pickup(&canvas, &paper.context);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeadPickup)->Arg(10)->Arg(60);

// The marker at a fixed head size.
class FixedMarker : public strokeharness::CMarkerTool {
public:
    explicit FixedMarker(float size) : size_(size) {}
    float GetActualSize(float) const override { return size_; }

private:
    float size_ = 1.0f;
};

// A 1000-pixel stroke, a gentle S across the layer, sampled every 4 pixels at 20 ms, with a head of
// state.range(0) / 10 cells.
void BM_Stroke(benchmark::State& state)
{
    strokeharness::CReplayOptions options;
    options.width = kSide;
    options.height = kSide;
    strokeharness::CStrokeReplay replay(options);
    (void)replay.Init();
    strokeharness::CPenStroke stroke;
    for (int32_t i = 0; i <= 250; ++i) {
        strokeharness::CPenRecord r;
        const float t = float(i) / 250.0f;
        r.sample = {500.0f + 1000.0f * t, 1000.0f + 40.0f * std::sin(t * 6.2831853f), 0.7f, 1.0f, 0.0f, 1};
        r.timeMs = uint32_t(20 * i);
        stroke.push_back(r);
    }
    FixedMarker tool(float(state.range(0)) / 10.0f);
    (void)tool.SetStrokeCount(0);
    for (auto _ : state) {
        CToolBase* t = &tool;
        gCPenSample s = stroke[0].sample;
        (void)t->BeginStroke(&replay.Canvas(), &replay.Context(), &s);
        for (size_t i = 1; i + 1 < stroke.size(); ++i) {
            s = stroke[i].sample;
            (void)t->ContinueStroke(&replay.Canvas(), &replay.Context(), &s, 0);
        }
        s = stroke.back().sample;
        (void)t->EndStroke(&replay.Canvas(), &replay.Context(), &s);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Stroke)->Arg(5)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
