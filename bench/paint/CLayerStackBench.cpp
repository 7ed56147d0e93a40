// Layer stack hot paths: compositing every row of a dense 4000 x 4000 paint layer, and merging two
// dense 4000 x 4000 layers (the merge-down of the layer panel).
#include <cstdint>
#include <random>

#include <benchmark/benchmark.h>

#include "app/paint/CGammaTable.h"
#include "app/paint/CLayer.h"
#include "app/paint/CLayerBlend.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/CMemBlockT.h"

namespace {

constexpr int32_t kSide = 4000;

// Dense paint: every cell painted, colour and materials changing every few cells, partly
// transparent so that the paper and the blends below take part.
void PaintDense(CLayer& layer, uint32_t seed)
{
    std::mt19937 rng(seed);
    CPaintCellNav nav(layer.GetPaintCells(), nullptr);
    for (int32_t y = 0; y < nav.height; ++y) {
        nav.SeekRow(y);
        CPaintCell v;
        for (int32_t x = 0; x < nav.width; ++x) {
            if (rng() % 4 == 0) {
                v.colour = (uint32_t(64 + rng() % 192) << 24) | (rng() & 0x00FFFFFFu);
                v.thickness = uint16_t(rng() % 2000);
                v.wetness = uint16_t(rng() % 4 == 0 ? 0 : 65535);
                v.shine = uint8_t(rng() % 3 * 60);
                v.colourValue = 200;
            }
            if (CPaintCell* c = nav.NextCellForWrite(true)) *c = v;
        }
    }
}

void BM_CompositeRowDenseLayer(benchmark::State& state)
{
    gInitGammaTable();
    CLayer layer;
    if (layer.SetSize(kSide, kSide) != 0) {
        state.SkipWithError("no memory");
        return;
    }
    PaintDense(layer, 7);
    layer.SetBlendMode(int32_t(state.range(0)));
    CMemBlockT<CPixel> row;
    if (!row.SetSize(kSide, true)) {
        state.SkipWithError("no memory");
        return;
    }
    for (auto _ : state) {
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x) row.data[x] = 0xFF808080u;
            (void)layer.CompositeRow(0, y, row.data, 1.0f, layer.GetWidth());
        }
        benchmark::DoNotOptimize(row.data[kSide / 2]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_CompositeRowDenseLayer)->Arg(kLayerBlendNormal)->Arg(kLayerBlendMultiply)->Unit(benchmark::kMillisecond);

void BM_MergeTwoDenseLayers(benchmark::State& state)
{
    gInitGammaTable();
    CLayer lower;
    CLayer upper;
    if (lower.SetSize(kSide, kSide) != 0 || upper.SetSize(kSide, kSide) != 0) {
        state.SkipWithError("no memory");
        return;
    }
    PaintDense(lower, 11);
    PaintDense(upper, 12);
    upper.SetPaperOpacity(0.0f);
    upper.SetOpacity(0.8f);
    upper.SetReliefCombine(1);
    CLayerList list;
    if (list.Add(&lower) != 0 || list.Add(&upper) != 0) {
        state.SkipWithError("no memory");
        return;
    }
    for (auto _ : state) {
        // A new target each time: the layers stay as they are.
        CLayer target;
        if (target.SetSize(kSide, kSide) != 0) {
            state.SkipWithError("no memory");
            break;
        }
        if (target.MergeLayers(list, 0, 1, nullptr) != 0) {
            state.SkipWithError("merge failed");
            break;
        }
        benchmark::DoNotOptimize(target.cells.tiles.data);
    }
    (void)list.SetCount(0);
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_MergeTwoDenseLayers)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
