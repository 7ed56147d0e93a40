// The dry media (pencil, crayon, chalk): cells per second of a 1000-pixel stroke on a 2000 x 2000
// layer with paper grain, at tool sizes 0.5 and 10, and of the per-cell routine alone. Compare with
// BM_RoundDabReference/200 on the same core.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/tools/brushes/CChalkNew.h"
#include "app/tools/brushes/CCrayonNew.h"
#include "app/tools/brushes/CPencilNew.h"
#include "devtools/stroke/CStrokeReplay.h"

namespace {

constexpr int32_t kSide = 2000;

// Counts the cells the tool's routine visits, then lets it paint them. It also sets up one ordinary
// dab over a band of grain for calling the routine directly.
template <class Tool> class Counted : public Tool {
public:
    void PlainDab()
    {
        (void)this->Recompute();
        for (CHeadState* s : {&this->mPreviousDab, &this->mCurrentDab}) {
            s->mPoint.pressure = 0.7f;
            s->mGrainLow = 40;
            s->mGrainHigh = 200;
            for (CHeadSample& h : s->mHead) h = CHeadSample{0xE0305080u, 0, 0, 200, 40};
        }
        this->mDabKind = kDabSegment;
    }
    void ApplyToCell(CPaintCell* cell, int32_t grain, const float* pos, float width, int32_t coverage) override
    {
        ++cells;
        Tool::ApplyToCell(cell, grain, pos, width, coverage);
    }
    int64_t cells = 0;
};

// A gentle S across the layer, 1000 pixels long, sampled every 4 pixels, a tilted pen turning slowly
// (so a soft pencil lies on its side).
strokeharness::CPenStroke BenchStroke()
{
    strokeharness::CPenStroke stroke;
    for (int32_t i = 0; i <= 250; ++i) {
        strokeharness::CPenRecord r;
        const float t = float(i) / 250.0f;
        r.sample = {500.0f + 1000.0f * t, 1000.0f + 40.0f * std::sin(t * 6.2831853f), 0.7f, 0.6f, 0.1f * t, 1};
        r.timeMs = uint32_t(20 * i);
        stroke.push_back(r);
    }
    return stroke;
}

// state.range(0): tool size in tenths. The same layer takes every stroke, so later strokes paint over
// earlier ones, as on a real canvas.
template <class Tool> void BM_DryMediaStroke(benchmark::State& state, float softness)
{
    strokeharness::CReplayOptions options;
    options.width = kSide;
    options.height = kSide;
    strokeharness::CStrokeReplay replay(options); // also the current colour
    if (replay.Init() != 0) {
        state.SkipWithError("no layer");
        return;
    }
    const strokeharness::CPenStroke stroke = BenchStroke();
    Counted<Tool> tool;
    tool.ResetToDefaults();
    tool.SetSize(float(state.range(0)) / 10.0f);
    if (softness > 0.0f) (void)tool.SetProperty(CPencilNew::kSoftnessProperty, softness);
    for (auto _ : state) {
        CToolBase* t = &tool;
        gCPenSample s = stroke[0].sample;
        (void)t->TrackPointer(&replay.Canvas(), &s);
        (void)t->BeginStroke(&replay.Canvas(), &replay.Context(), &s);
        for (size_t i = 1; i + 1 < stroke.size(); ++i) {
            s = stroke[i].sample;
            (void)t->ContinueStroke(&replay.Canvas(), &replay.Context(), &s, 0);
        }
        s = stroke.back().sample;
        (void)t->EndStroke(&replay.Canvas(), &replay.Context(), &s);
    }
    state.SetItemsProcessed(tool.cells);
}

// The per-cell routine alone over 4096 cells of one row of a dab 60 cells long, over paint.
template <class Tool> void BM_DryMediaCells(benchmark::State& state)
{
    strokeharness::CReplayOptions options; // the current colour
    strokeharness::CStrokeReplay replay(options);
    Counted<Tool> tool;
    tool.PlainDab();
    std::vector<CPaintCell> cells(4096);
    std::vector<float> pos(cells.size() * 2);
    for (size_t i = 0; i < cells.size(); ++i) {
        pos[2 * i] = float(i % 64) / 63.0f;
        pos[2 * i + 1] = float(i % 61) / 60.0f;
    }
    for (auto _ : state) {
        for (size_t i = 0; i < cells.size(); ++i) {
            cells[i] = CPaintCell{0xC0806040u, 300, 20000, 100, 50};
            tool.ApplyToCell(&cells[i], int32_t(i * 37 & 255), &pos[2 * i], 60.0f, 256);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(tool.cells);
}
BENCHMARK_TEMPLATE(BM_DryMediaCells, CPencilNew);
BENCHMARK_TEMPLATE(BM_DryMediaCells, CCrayonNew);
BENCHMARK_TEMPLATE(BM_DryMediaCells, CChalkNew);

void BM_PencilStroke(benchmark::State& state) { BM_DryMediaStroke<CPencilNew>(state, 0.0f); }
void BM_SoftPencilStroke(benchmark::State& state) { BM_DryMediaStroke<CPencilNew>(state, 0.9f); }
void BM_CrayonStroke(benchmark::State& state) { BM_DryMediaStroke<CCrayonNew>(state, 0.0f); }
void BM_ChalkStroke(benchmark::State& state) { BM_DryMediaStroke<CChalkNew>(state, 0.0f); }
BENCHMARK(BM_PencilStroke)->Arg(5)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SoftPencilStroke)->Arg(5)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_CrayonStroke)->Arg(5)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ChalkStroke)->Arg(5)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
