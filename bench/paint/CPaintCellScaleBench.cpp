/*
 * Times how CPaintCellNav scales a cell map into another cell map, and a 32-bit image into a cell
 * map, at several ratios. Each run fills its source once and sizes the destination from the
 * percent argument. Every iteration then makes fresh navigators over source and destination and
 * calls the scale. Items count destination cells.
 */
#include <benchmark/benchmark.h>

#include "app/paint/CPaintCellMap.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"

namespace {

// Side of the source and base of the destination side: at percent 67 the side is 1024 * 67 / 100 =
// 68608 / 100 = 686 under integer division.
constexpr int32_t kSource = 1024;

// A fully painted source map (every tile present).
void FillMap(CPaintCellMap& map, int32_t w, int32_t h)
{
    (void)map.SetSize(w, h);
    // The generator runs in a fixed row-major order from seed 7, so the content is the same on
    // every run.
    CPaintCellNav nav(&map, nullptr);
    uint32_t s = 7;
    for (int32_t y = 0; y < h; ++y) {
        nav.SeekRow(y);
        for (int32_t x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            if (CPaintCell* c = nav.NextCellForWrite(true)) {
                // Setting this bit keeps the top byte of every colour above zero.
                c->colour = s | 0x01000000u;
                c->thickness = uint16_t(s >> 7);
                c->wetness = uint16_t(s >> 3);
            }
        }
    }
}

// Cells into cells: destination side = source x range(0) / 100. 50 halves (area averaging), 67
// is two thirds and 200 doubles (interpolation).
void BM_ScaleFrom(benchmark::State& state)
{
    CPaintCellMap src;
    FillMap(src, kSource, kSource);
    const int32_t side = int32_t(kSource * state.range(0) / 100);
    CPaintCellMap dst;
    (void)dst.SetSize(side, side);
    // The second argument picks the ScaleFrom variant; 67 percent is measured both ways.
    const bool linear = state.range(1) != 0;
    for (auto _ : state) {
        // Navigators hold a row position, so new ones each iteration keep one scale's position out
        // of the next.
        CPaintCellNav from(&src, nullptr);
        CPaintCellNav to(&dst, nullptr);
        benchmark::DoNotOptimize(to.ScaleFrom(from, linear));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}
BENCHMARK(BM_ScaleFrom)
    ->Args({50, 1})
    ->Args({25, 1})
    ->Args({67, 1})
    ->Args({67, 0})
    ->Args({200, 1})
    ->ArgNames({"percent", "linear"})
    ->Unit(benchmark::kMillisecond);

// A 32-bit image into cells.
void BM_ScaleImage(benchmark::State& state)
{
    CImage image(kSource, kSource);
    // One constant colour fills the whole image, unlike the varied cells of the map source.
    CImNav(&image, nullptr).Fill(0xC0806040u);
    const int32_t side = int32_t(kSource * state.range(0) / 100);
    CPaintCellMap dst;
    (void)dst.SetSize(side, side);
    for (auto _ : state) {
        CImNav from(&image, nullptr);
        CPaintCellNav to(&dst, nullptr);
        benchmark::DoNotOptimize(to.ScaleImage(from));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}
BENCHMARK(BM_ScaleImage)->Arg(50)->Arg(67)->Arg(200)->ArgName("percent")->Unit(benchmark::kMillisecond);

} // namespace
