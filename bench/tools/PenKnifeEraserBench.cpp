// The ink pen's, palette knife's and eraser's per-cell speed: cells per second of a whole 1000-pixel
// stroke through the stroke driver, pickup and dab engine on a 2000 x 2000 layer with paper grain and
// wet paint under the stroke, at tool sizes 0.5 and 10; and of the per-cell routines alone, one dab
// rasterised over that paint. Compare with BM_RoundDabReference (pixels per second of the simple
// round-dab engine) run beside it.
#include <cmath>
#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "app/paint/CPaintCellNav.h"
#include "app/tools/brushes/CEraserNew.h"
#include "app/tools/brushes/CPaletteKnifeNew.h"
#include "app/tools/brushes/CPenNew.h"
#include "devtools/stroke/CStrokeReplay.h"

namespace {

constexpr int32_t kSide = 2000;

// The tool, counting the cells its routine is handed.
template <class Tool> class Counting : public Tool {
public:
    void ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage) override
    {
        ++cells;
        Tool::ApplyToCell(cell, grain, pos, width, coverage);
    }
    int64_t cells = 0;

    // One ordinary dab 64 cells long along x with a head `length` cells long that carries paint, at
    // pressure 0.7 over a grain range 20..180.
    void PlaceDab(float length)
    {
        const CHeadSample paint{0xFF203060u, 40, 100, 50, 80};
        for (int32_t i = 0; i < kHeadSlots; ++i) this->mPreviousDab.mHead[i] = this->mCurrentDab.mHead[i] = paint;
        const float y = 1000.4f, x0 = 900.3f, x1 = 964.3f, w = length / 2.0f;
        for (CHeadState* h : {&this->mPreviousDab, &this->mCurrentDab}) {
            h->mPoint.pressure = 0.7f;
            h->mPoint.y = y;
            h->mDirection = {1.0f, 0.0f};
            h->mNormal = {0.0f, 1.0f};
            h->mGrainLow = 20;
            h->mGrainHigh = 180;
        }
        this->mPreviousDab.mPoint.x = x0;
        this->mCurrentDab.mPoint.x = x1;
        this->mPreviousDab.mLeftEdge = {x0, y - w};
        this->mPreviousDab.mRightEdge = {x0, y + w};
        this->mCurrentDab.mLeftEdge = {x1, y - w};
        this->mCurrentDab.mRightEdge = {x1, y + w};
        this->mDabKind = kDabSegment;
        (void)this->GetActualSize(0.7f);
    }
};

// A band of thick wet paint across the middle of the layer, for the tools to ink, spread and erase.
void PaintBand(CPaintCellMap* map, const gCRect& band = {0, 400, kSide, 1600})
{
    CPaintCell paint;
    paint.colour = 0xFFC08040u;
    paint.thickness = 600;
    paint.wetness = 65535;
    paint.shine = 120;
    paint.colourValue = 60;
    CPaintCellNav nav(map, &band);
    nav.Fill(&paint);
}

// The layer of the harness with its grain, the band of paint and a current colour.
struct PaintedLayer {
    strokeharness::CReplayOptions options;
    std::unique_ptr<strokeharness::CStrokeReplay> replay;

    PaintedLayer()
    {
        options.width = kSide;
        options.height = kSide;
        replay = std::make_unique<strokeharness::CStrokeReplay>(options);
        if (replay->Init() != 0) replay.reset();
        else PaintBand(replay->Layer().GetCells());
    }
};

// arg 0: the head length in cells. The paint under the dab is laid again, untimed, before each pass,
// so that every pass meets the same cells (an eraser would otherwise soon work on empty ones).
template <class Tool> void BM_BrushDab(benchmark::State& state)
{
    PaintedLayer layer;
    if (!layer.replay) {
        state.SkipWithError("no layer");
        return;
    }
    Counting<Tool> tool;
    tool.PlaceDab(float(state.range(0)));
    const gCRect under{880, 900, 990, 1100};
    for (auto _ : state) {
        state.PauseTiming();
        PaintBand(layer.replay->Layer().GetCells(), under);
        state.ResumeTiming();
        benchmark::DoNotOptimize(tool.ForEachDabCell(&layer.replay->Context(), -1, {}));
    }
    state.SetItemsProcessed(tool.cells);
}
BENCHMARK(BM_BrushDab<CPenNew>)->Name("BM_PenDab")->Arg(16)->Arg(64);
BENCHMARK(BM_BrushDab<CPaletteKnifeNew>)->Name("BM_KnifeDab")->Arg(16)->Arg(64);
BENCHMARK(BM_BrushDab<CEraserNew>)->Name("BM_EraserDab")->Arg(16)->Arg(64);

// arg 0: the tool size in tenths.
template <class Tool> void BM_BrushStroke(benchmark::State& state)
{
    strokeharness::CReplayOptions options;
    options.width = kSide;
    options.height = kSide;
    strokeharness::CStrokeReplay replay(options); // the layer, its grain and a current colour
    if (replay.Init() != 0) {
        state.SkipWithError("no layer");
        return;
    }
    PaintBand(replay.Layer().GetCells());
    // A gentle S across the layer, a sample every 4 pixels.
    strokeharness::CPenStroke stroke;
    for (int32_t i = 0; i <= 250; ++i) {
        const float t = float(i) / 250.0f;
        strokeharness::CPenRecord r;
        r.sample = {500.0f + 1000.0f * t, 1000.0f + 40.0f * std::sin(t * 6.2831853f), 0.7f, 1.0f, 0.0f, 1};
        stroke.push_back(r);
    }
    Counting<Tool> tool;
    tool.SetSize(float(state.range(0)) / 10.0f);
    CToolBase* t = &tool;
    for (auto _ : state) {
        gCPenSample s = stroke[0].sample;
        (void)t->BeginStroke(&replay.Canvas(), &replay.Context(), &s);
        for (size_t i = 1; i + 1 < stroke.size(); ++i) {
            s = stroke[i].sample;
            (void)t->ContinueStroke(&replay.Canvas(), &replay.Context(), &s, 0);
        }
        s = stroke.back().sample;
        (void)t->EndStroke(&replay.Canvas(), &replay.Context(), &s);
    }
    state.SetItemsProcessed(tool.cells);
    state.counters["cells/stroke"] = double(tool.cells) / double(state.iterations());
    state.counters["head"] = tool.GetActualSize(0.7f);
}
BENCHMARK(BM_BrushStroke<CPenNew>)->Name("BM_PenStroke")->Arg(5)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BrushStroke<CPaletteKnifeNew>)->Name("BM_KnifeStroke")->Arg(5)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BrushStroke<CEraserNew>)->Name("BM_EraserStroke")->Arg(5)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
