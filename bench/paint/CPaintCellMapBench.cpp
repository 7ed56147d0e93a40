// Cell map hot paths: the plane codec over a dense 4000 x 4000 map (estimate + encode, decode) and
// the masked blend of one tile.
#include <cstdint>
#include <random>

#include <benchmark/benchmark.h>

#include "app/paint/CPaintCellMap.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/core/gCMemFile.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/CImNav.h"

namespace {

constexpr int32_t kSide = 4000;

// Dense paint with the texture of real strokes: colours and materials change every few cells.
void PaintDense(CPaintCellMap& map)
{
    std::mt19937 rng(99);
    CPaintCellNav nav(&map, nullptr);
    for (int32_t y = 0; y < nav.height; ++y) {
        nav.SeekRow(y);
        CPaintCell v;
        for (int32_t x = 0; x < nav.width; ++x) {
            if (rng() % 4 == 0) {
                v.colour = 0xFF000000u | (rng() & 0x00FFFFFFu);
                v.thickness = uint16_t(rng() % 2000);
                v.wetness = uint16_t(rng() % 4 == 0 ? 0 : 65535);
                v.shine = uint8_t(rng() % 3 * 60);
                v.colourValue = 200;
            }
            if (CPaintCell* c = nav.NextCellForWrite(true)) *c = v;
        }
    }
}

CPaintCellMap& DenseMap()
{
    static CPaintCellMap* map = [] {
        auto* m = new CPaintCellMap;
        (void)m->SetSize(kSide, kSide);
        PaintDense(*m);
        return m;
    }();
    return *map;
}

int64_t CellBytes() { return int64_t(kSide) * kSide * int64_t(sizeof(CPaintCell)); }

void BM_PlaneEstimateAndEncode(benchmark::State& state)
{
    CPaintCellMap& map = DenseMap();
    gCMemFile out;
    const auto encode = [&] {
        (void)out.Rewind();
        for (int32_t ch = 0; ch < kCellChannelCount; ++ch) {
            int32_t runLength = 0;
            benchmark::DoNotOptimize(map.EstimateChannelSize(ch, &runLength));
            if (map.SaveChannel(&out, ch, runLength == 0) != 0) state.SkipWithError("save failed");
        }
    };
    encode(); // warm: the output has grown to its size once, so the loop measures coding, not growth
    for (auto _ : state) encode();
    state.SetBytesProcessed(state.iterations() * CellBytes());
    state.counters["planeBytes"] = double(out.GetPosition());
}
BENCHMARK(BM_PlaneEstimateAndEncode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlaneDecode(benchmark::State& state)
{
    CPaintCellMap& map = DenseMap();
    gCMemFile planes;
    for (int32_t ch = 0; ch < kCellChannelCount; ++ch) {
        int32_t runLength = 0;
        (void)map.EstimateChannelSize(ch, &runLength);
        (void)map.SaveChannel(&planes, ch, runLength == 0);
    }
    CPaintCellMap back;
    const auto decode = [&] {
        (void)planes.Rewind();
        for (int32_t ch = 0; ch < kCellChannelCount; ++ch)
            if (back.LoadChannel(&planes, ch, true) != 0) state.SkipWithError("load failed");
    };
    decode(); // warm: the tiles exist, so the loop measures decoding, not first touch of fresh tiles
    for (auto _ : state) decode();
    state.SetBytesProcessed(state.iterations() * CellBytes());
}
BENCHMARK(BM_PlaneDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BlendMaskedTile(benchmark::State& state)
{
    CPaintCellMap dst, src;
    (void)dst.SetSize(128, 128);
    (void)src.SetSize(128, 128);
    PaintDense(dst);
    PaintDense(src);
    CImage8 mask(128, 128);
    CImNav8 m(&mask, nullptr);
    std::mt19937 rng(5);
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 128; ++x) m.Row(y)[x] = uint8_t(rng());
    CPaintCellMap::CPaintCellTile* d = dst.GetTile(0, true);
    CPaintCellMap::CPaintCellTile* s = src.GetTile(0, true);
    for (auto _ : state) benchmark::DoNotOptimize(d->BlendMasked(s, &m));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(CPaintCellMap::kTileBytes));
}
BENCHMARK(BM_BlendMaskedTile);

} // namespace
