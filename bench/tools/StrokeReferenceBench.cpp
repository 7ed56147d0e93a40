// Whole strokes of the painting tools against a reference dab library: a straight 1016-pixel stroke,
// the tool 10 and 40 pixels wide, over a band of wet paint or on an empty layer (its cells allocated
// during the stroke), beside round dabs of the same radius over the same path drawn by the reference
// library. Each tool benchmark times the reference in the same run and reports ratio = reference time
// / tool time (higher is better). Only the stroke itself is timed, in CPU time of the thread (the
// machine may be busy); the layer is made afresh outside the timing for every stroke, so each one
// meets the same paint.
#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/paint/CPaintCellNav.h"
#include "devtools/stroke/CStrokeReplay.h"

#ifdef TINTORA_BENCH_MYPAINT
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>
extern "C" void omp_set_num_threads(int);
#endif

namespace {

constexpr int32_t kSide = 2000;
constexpr float kStartX = 500.0f;
constexpr float kLength = 1016.0f;
constexpr float kY = 1000.0f;
constexpr float kPressure = 0.7f;

// Seconds of CPU time the calling thread has used.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

strokeharness::CPenStroke StraightStroke()
{
    strokeharness::CPenStroke stroke;
    const int32_t steps = int32_t(kLength / 4.0f);
    for (int32_t i = 0; i <= steps; ++i) {
        strokeharness::CPenRecord r;
        r.sample = {kStartX + kLength * float(i) / float(steps), kY, kPressure, 1.0f, 0.0f, 1};
        r.timeMs = uint32_t(8 * i);
        stroke.push_back(r);
    }
    return stroke;
}

// The tool size at which the tool lays a stroke `width` pixels wide at the benchmark's pressure.
float SizeForWidth(CToolBase* tool, float width)
{
    float lo = 0.01f, hi = 10.0f;
    tool->SetStrokeLength(1000.0f); // past a young stroke's growth
    for (int32_t i = 0; i < 40; ++i) {
        const float mid = (lo + hi) / 2.0f;
        tool->SetSize(mid);
        (tool->GetActualSize(kPressure) < width ? lo : hi) = mid;
    }
    tool->SetStrokeLength(0.0f);
    return (lo + hi) / 2.0f;
}

// Wet, thick paint in a band under the whole path.
void LayWetPaint(CPaintCellMap* map, float width)
{
    CPaintCellNav nav(map, nullptr);
    const int32_t top = int32_t(kY - width), bottom = int32_t(kY + width);
    const int32_t left = int32_t(kStartX - width), right = int32_t(kStartX + kLength + width);
    CPaintCell paint;
    paint.colour = 0xFFB03020u;
    paint.thickness = 900;
    paint.wetness = 65535;
    paint.shine = 200;
    paint.colourValue = 100;
    for (int32_t y = top; y < bottom; ++y) {
        nav.SeekRow(y);
        for (int32_t x = 0; x < right; ++x) {
            CPaintCell* cell = nav.NextCellForWrite(x >= left);
            if (cell && x >= left) *cell = paint;
        }
    }
}

#ifdef TINTORA_BENCH_MYPAINT
// Seconds of one reference stroke: round dabs of the radius, two per radius along the path.
double ReferenceStroke(MyPaintSurface* surface, float radius)
{
    const double t0 = ThreadSeconds();
    mypaint_surface_begin_atomic(surface);
    const float step = radius / 2.0f;
    for (float x = kStartX; x <= kStartX + kLength; x += step)
        (void)mypaint_surface_draw_dab(surface, x, kY, radius, 0.2f, 0.3f, 0.6f, 1.0f, 0.8f, 1.0f, 1.0f, 0.0f, 0.0f,
                                       0.0f);
    mypaint_surface_end_atomic(surface, nullptr);
    return ThreadSeconds() - t0;
}

// The fastest of a few reference strokes over paint (wet) or on a fresh surface.
double ReferenceSeconds(float radius, bool overPaint)
{
    omp_set_num_threads(1);
    double best = 1e9;
    for (int32_t run = 0; run < 7; ++run) {
        MyPaintFixedTiledSurface* fixed = mypaint_fixed_tiled_surface_new(kSide, kSide);
        MyPaintSurface* surface = mypaint_fixed_tiled_surface_interface(fixed);
        if (overPaint) (void)ReferenceStroke(surface, radius);
        best = std::min(best, ReferenceStroke(surface, radius));
        mypaint_surface_unref(surface);
    }
    return best;
}
#endif

// args: the tool name index, the width in pixels, 1 for wet paint under the stroke (0: empty layer).
const char* const kTools[] = {"oil", "knife", "pen", "crayon", "pencil", "chalk", "eraser"};

void BM_ToolStroke(benchmark::State& state)
{
    const std::string name = kTools[state.range(0)];
    const float width = float(state.range(1));
    const bool wet = state.range(2) != 0;
    const strokeharness::CPenStroke stroke = StraightStroke();
    strokeharness::CReplayOptions options;
    options.width = kSide;
    options.height = kSide;
    options.tool = name;
    double total = 0.0;
    for (auto _ : state) {
        strokeharness::CStrokeReplay replay(options);
        if (replay.Init() != 0) {
            state.SkipWithError("no layer");
            return;
        }
        CToolBase* tool = replay.Tool();
        tool->SetSize(SizeForWidth(tool, width));
        if (wet) LayWetPaint(replay.Layer().GetCells(), width);
        const double t0 = ThreadSeconds();
        benchmark::DoNotOptimize(replay.Replay(stroke));
        const double seconds = ThreadSeconds() - t0;
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.SetLabel(name + (wet ? " over wet paint" : " on an empty layer"));
#ifdef TINTORA_BENCH_MYPAINT
    const double reference = ReferenceSeconds(width / 2.0f, wet);
    state.counters["reference_ms"] = reference * 1000.0;
    state.counters["ratio"] = reference / (total / double(state.iterations()));
#endif
}

void ToolArgs(benchmark::internal::Benchmark* b)
{
    for (int64_t tool = 0; tool < int64_t(std::size(kTools)); ++tool)
        for (int64_t width : {10, 40})
            for (int64_t wet : {1, 0}) b->Args({tool, width, wet});
}
BENCHMARK(BM_ToolStroke)->Apply(ToolArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace
