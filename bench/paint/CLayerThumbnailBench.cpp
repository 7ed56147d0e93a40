// Layer thumbnail: a full render of a dense 4000 x 4000 layer (box filter over every cell), the
// same at a thumbnail larger than the layer's cells per pixel allow (bilinear), and the incremental
// update after one dab, which renders and copies only the dab's part of the thumbnail.
#include <cstdint>
#include <memory>
#include <random>

#include <benchmark/benchmark.h>

#include "app/paint/CLayer.h"
#include "app/paint/CPaintCellNav.h"
#include "framework/imaging/CImage.h"

namespace {

constexpr int32_t kSide = 4000;

void PaintLayerDense(CPaintCellMap& map)
{
    std::mt19937 rng(7);
    CPaintCellNav nav(&map, nullptr);
    for (int32_t y = 0; y < nav.height; ++y) {
        nav.SeekRow(y);
        CPaintCell v;
        for (int32_t x = 0; x < nav.width; ++x) {
            if (rng() % 4 == 0) {
                v.colour = (rng() % 3 == 0 ? 0x80000000u : 0xFF000000u) | (rng() & 0x00FFFFFFu);
                v.thickness = uint16_t(rng() % 2000);
            }
            if (CPaintCell* c = nav.NextCellForWrite(true)) *c = v;
        }
    }
}

CLayer& DenseLayer()
{
    static std::unique_ptr<CLayer> layer = [] {
        auto l = std::make_unique<CLayer>();
        (void)l->SetSize(kSide, kSide);
        PaintLayerDense(l->cells);
        return l;
    }();
    return *layer;
}

class BenchWidget : public CThumbnailWidget {
public:
    BenchWidget(int32_t w, int32_t h) : image(w, h) {}
    CImageBase* GetImage() override { return &image; }
    void InvalidateChildRect(const gCRect*, int32_t) override {}
    CImage image;
};

void BM_ThumbnailFullRender(benchmark::State& state)
{
    CLayer& layer = DenseLayer();
    const int32_t side = int32_t(state.range(0));
    (void)layer.SetThumbnailSize(side, side);
    const gCFPoint size = layer.SizeAsFloats();
    for (auto _ : state) benchmark::DoNotOptimize(layer.RefreshThumbnail(&size));
    // Items are the layer's cells, which every full render covers.
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_ThumbnailFullRender)->Arg(128)->Arg(3600)->Unit(benchmark::kMillisecond);

void BM_ThumbnailUpdateAfterDab(benchmark::State& state)
{
    CLayer& layer = DenseLayer();
    (void)layer.SetThumbnailSize(128, 128);
    BenchWidget widget(128, 128);
    LayerThumbnailUpdate record;
    record.widget = &widget;
    const gCFPoint size = layer.SizeAsFloats();
    gLayerAppearanceChanged = 0;
    (void)layer.UpdateThumbnail(&record, &size);
    const int32_t dab = 64;
    int64_t cells = 0;
    int32_t at = 0;
    for (auto _ : state) {
        // A dab of 64 x 64 cells somewhere along a stroke.
        const gCRect r{at, at, at + dab, at + dab};
        layer.AddDirtyRect(r);
        benchmark::DoNotOptimize(layer.UpdateThumbnail(&record, &size));
        at = (at + 97) % (kSide - dab);
        cells += int64_t(dab) * dab;
    }
    state.SetItemsProcessed(cells);
}
BENCHMARK(BM_ThumbnailUpdateAfterDab)->Unit(benchmark::kMicrosecond);

} // namespace
