// The generated discs of the dial and the radial selector: one whole picture per iteration.
#include <benchmark/benchmark.h>

#include "app/ui/panes/CTZ2PieWidget.h"
#include "app/ui/panes/CTZ3RadWidget.h"
#include "framework/core/gSinCosTable.h"

namespace {

// Each rebuild covers 50 x 50 = 2500 pixels, the figure the item count uses.
constexpr int32_t kSide = 50;

template <class Disc>
void Rebuild(benchmark::State& state, Disc& disc)
{
    // The disc is sized once, before timing; a nonzero SetSize result counts as failure and marks
    // the run as an error.
    if (disc.SetSize(kSide, kSide, 0)) state.SkipWithError("cannot size the disc");
    for (auto _ : state) {
        benchmark::DoNotOptimize(disc.RebuildImage());
        benchmark::ClobberMemory();
    }
    // Items are pixels, so the reported rate reads as pixels rebuilt per second.
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

void BM_PieRebuildImage(benchmark::State& state)
{
    CTZ2PieWidget pie;
    pie.value = 0.63f;
    Rebuild(state, pie);
}

void BM_RadialRebuildImage(benchmark::State& state)
{
    gInitSinCosTable();
    CTZ3RadWidget disc;
    // With the argument 999 the selected index is 333 and the hovered one 499; with 5 they are 1
    // and 2, by integer division.
    if (disc.SetCount(int32_t(state.range(0)), 0)) state.SkipWithError("bad count");
    disc.SetSelected(int32_t(state.range(0)) / 3, 0);
    disc.SetHoverIndex(int32_t(state.range(0)) / 2, 0);
    Rebuild(state, disc);
}

} // namespace

BENCHMARK(BM_PieRebuildImage)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_RadialRebuildImage)->Arg(5)->Arg(999)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
