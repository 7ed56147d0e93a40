/*
 * Times three colour-mixing helpers: PaintCellOver on a row of paint cells, HeadColourOver on
 * head-sized batches of colours, and BiasCurve on values from 0 to 1. MakeColours builds fixed
 * pseudo-random colour sets, and the benchmark argument picks their alpha mix. Every pass works on
 * the same inputs.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/tools/engine/PaintMixing.h"

namespace {

// Colours whose alphas follow `alphaKind`: 0 any alpha (all four paths), 1 partial on both sides (the
// dividing path), 2 opaque destinations (the lerp path).
std::vector<uint32_t> MakeColours(uint32_t seed, size_t n, int32_t alphaKind, bool destination)
{
    std::vector<uint32_t> out(n);
    uint32_t s = seed;
    for (uint32_t& c : out) {
        // A linear congruential step, so each seed gives the same colours on every run.
        s = s * 1664525u + 1013904223u;
        c = s;
        const uint32_t alpha = c >> 24;
        // 1 + alpha % 254 falls in 1..254, never fully clear or opaque; for example, an alpha of
        // 255 becomes 2.
        if (alphaKind == 1) c = (c & 0xFFFFFF) | (1 + alpha % 254) << 24;
        if (alphaKind == 2 && destination) c |= 0xFF000000u;
        if (alphaKind == 2 && !destination) c = (c & 0xFFFFFF) | (1 + alpha % 254) << 24;
    }
    return out;
}

// One row of 4096 cells, as a per-cell routine lays paint.
void BM_PaintCellOver(benchmark::State& state)
{
    // Set up once, outside the timed loop.
    gInitGammaTable();
    const int32_t kind = int32_t(state.range(0));
    // Different seeds, so the source and destination colours differ.
    const std::vector<uint32_t> src = MakeColours(1, 4096, kind, false);
    const std::vector<uint32_t> dst = MakeColours(2, 4096, kind, true);
    std::vector<CPaintCell> cells(dst.size());
    for (auto _ : state) {
        for (size_t i = 0; i < cells.size(); ++i) {
            // Resetting the cell on each pass means every call mixes into the same destination,
            // not into the last pass's result.
            cells[i].colour = dst[i];
            cells[i].shine = uint8_t(i);
            PaintCellOver(&cells[i], src[i], 200, 90);
        }
        benchmark::DoNotOptimize(cells.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(cells.size()));
}
BENCHMARK(BM_PaintCellOver)->Arg(0)->Arg(1)->Arg(2);

// The 120 slots of a head, as the pickup routines mix into them, 32 heads at a time.
void BM_HeadColourOver(benchmark::State& state)
{
    gInitGammaTable();
    const int32_t kind = int32_t(state.range(0));
    // 120 slots times 32 heads gives 3840 colours.
    const std::vector<uint32_t> src = MakeColours(3, 120 * 32, kind, false);
    const std::vector<uint32_t> dst = MakeColours(4, 120 * 32, kind, true);
    std::vector<uint32_t> out(dst.size());
    for (auto _ : state) {
        for (size_t i = 0; i < out.size(); ++i) out[i] = HeadColourOver(dst[i], src[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_HeadColourOver)->Arg(0)->Arg(1)->Arg(2);

void BM_BiasCurve(benchmark::State& state)
{
    std::vector<float> values(4096);
    // The values span 0 to 1 inclusive; i = 4095 gives exactly 1.
    for (size_t i = 0; i < values.size(); ++i) values[i] = float(i) / 4095.0f;
    // The sum carries across passes and is kept alive by DoNotOptimize, so the calls cannot be
    // dropped as unused.
    float sum = 0.0f;
    for (auto _ : state) {
        for (float a : values) sum += BiasCurve(a, 0.7f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values.size()));
}
BENCHMARK(BM_BiasCurve);

} // namespace
