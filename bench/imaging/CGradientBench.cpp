/*
 * Times two gradient operations on a gradient with a black-to-white ramp and two added points:
 * rebuilding its lookup table for each curve argument, and sampling one colour at a stepping
 * position for two lengths.
 */
#include <benchmark/benchmark.h>

#include "framework/imaging/CGradient.h"

namespace {

void BM_GradientBuildTable(benchmark::State& state)
{
    CGradient gradient(0xFF000000u, 0xFFFFFFFFu);
    (void)gradient.SetPoint(0xFFFF0000u, 0.3f);
    (void)gradient.SetPoint(0x8000FF00u, 0.6f);
    // The benchmark argument goes straight to SetCurve, so the three registrations differ only in
    // the curve the table is built with.
    gradient.SetCurve(int32_t(state.range(0)));
    for (auto _ : state) {
        gradient.BuildTable();
        benchmark::DoNotOptimize(gradient.GetTable());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * CGradient::kTableSize);
}
// Linear, eased and spline ramps.
BENCHMARK(BM_GradientBuildTable)->Arg(0)->Arg(-1)->Arg(1);

void BM_GradientSample(benchmark::State& state)
{
    CGradient gradient(0xFF000000u, 0xFFFFFFFFu);
    (void)gradient.SetPoint(0xFFFF0000u, 0.3f);
    const int32_t length = int32_t(state.range(0));
    (void)gradient.GetTable();
    int32_t position = 0;
    uint32_t out = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gradient.Sample(&out, position, length));
        // The position walks 0 to length - 1 and wraps, so with a length of 1000 each position
        // recurs every 1000 iterations.
        if (++position == length) position = 0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
// A table read (short length) and an interpolated sample (long length).
BENCHMARK(BM_GradientSample)->Arg(1000)->Arg(10000);

} // namespace
