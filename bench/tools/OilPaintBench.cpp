// The oil brush's per-cell speed: cells per second of a whole 1000-pixel stroke through the stroke
// driver, pickup and dab engine on a 2000 x 2000 layer with paper grain, at tool sizes 0.5 and 10.
// Compare with BM_RoundDabReference (pixels per second of the simple round-dab engine) run beside it.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "app/tools/brushes/COilPaintNew.h"
#include "devtools/stroke/CStrokeReplay.h"

namespace {

constexpr int32_t kSide = 2000;

// The oil, counting the cells its routine is handed.
class CountingOil : public COilPaintNew {
public:
    // A loaded head over a dab from x0 to x1 along row y, as the stroke driver leaves it mid-stroke.
    void Place(float x0, float x1, float y, float size)
    {
        mHeadResetPending = 1;
        FillHeadColour();
        for (int32_t i = 0; i < kHeadSlots; ++i) mCurrentDab.mHead[i].thickness = uint16_t(300 + 7 * i);
        std::copy(std::begin(mCurrentDab.mHead), std::end(mCurrentDab.mHead), std::begin(mPreviousDab.mHead));
        const float w = size / 2.0f;
        mPreviousDab.mLeftEdge = {x0, y - w};
        mPreviousDab.mRightEdge = {x0, y + w};
        mCurrentDab.mLeftEdge = {x1, y - w};
        mCurrentDab.mRightEdge = {x1, y + w};
        mPreviousDab.mGrainLow = mCurrentDab.mGrainLow = 40;
        mPreviousDab.mGrainHigh = mCurrentDab.mGrainHigh = 90;
        mDabKind = kDabSegment;
    }

    void ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage) override
    {
        ++cells;
        COilPaintNew::ApplyToCell(cell, grain, pos, width, coverage);
    }
    int64_t cells = 0;
};

// arg 0: the tool size in tenths.
void BM_OilStroke(benchmark::State& state)
{
    strokeharness::CReplayOptions options;
    options.width = kSide;
    options.height = kSide;
    strokeharness::CStrokeReplay replay(options); // the layer, its grain and a current colour
    if (replay.Init() != 0) {
        state.SkipWithError("no layer");
        return;
    }
    // A gentle S across the layer, a sample every 4 pixels and 20 ms.
    strokeharness::CPenStroke stroke;
    for (int32_t i = 0; i <= 250; ++i) {
        const float t = float(i) / 250.0f;
        strokeharness::CPenRecord r;
        r.sample = {500.0f + 1000.0f * t, 1000.0f + 40.0f * std::sin(t * 6.2831853f), 0.7f, 1.0f, 0.0f, 1};
        r.timeMs = uint32_t(20 * i);
        stroke.push_back(r);
    }
    CountingOil tool; // made after the harness, whose clock stamps the tool's timers
    tool.SetSize(float(state.range(0)) / 10.0f);
    for (auto _ : state) benchmark::DoNotOptimize(replay.ReplayWith(&tool, stroke));
    state.SetItemsProcessed(tool.cells);
    state.counters["cells/stroke"] = double(tool.cells) / double(state.iterations());
}
// The per-cell routine alone: one 64-cell-long dab of a head state.range(0) cells wide, over paint
// that the first call laid (compare with BM_DabCells, the rasteriser with a trivial routine).
void BM_OilDabCells(benchmark::State& state)
{
    strokeharness::CReplayOptions options;
    options.width = kSide;
    options.height = kSide;
    strokeharness::CStrokeReplay replay(options);
    if (replay.Init() != 0) {
        state.SkipWithError("no layer");
        return;
    }
    CountingOil tool;
    tool.Place(100.3f, 164.3f, 700.4f, float(state.range(0)));
    (void)tool.ForEachDabCell(&replay.Context(), -1, {});
    tool.cells = 0;
    for (auto _ : state) benchmark::DoNotOptimize(tool.ForEachDabCell(&replay.Context(), -1, {}));
    state.SetItemsProcessed(tool.cells);
}
BENCHMARK(BM_OilDabCells)->Arg(40)->Arg(120)->Arg(1000);

BENCHMARK(BM_OilStroke)->Arg(5)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
