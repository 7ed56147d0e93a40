// Renders split into row bands on the render pool give the bytes of the one-thread walk, and the
// vector paths give the bytes of the plain ones, on a random painting with groups, blend modes,
// dissolve, a scaled grain, stencil mixing and bare paper.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "app/canvas/CRenderBandPool.h"
#include "app/paint/CLayerBlend.h"
#include "framework/imaging/gSimdLevel.h"
#include "tests/support/CanvasRender.h"
#include "tests/support/RandomPixels.h"

using testsupport::RenderCanvas;

namespace {

// Odd sizes, large enough to be split into bands, with spans across tile edges.
constexpr int32_t kW = 523;
constexpr int32_t kH = 541;

// Random cells over part of a layer: alphas 0 and 255 often, thickness, shine and material.
void Scatter(CLayer* layer, const gCRect& rect, RandomPixels& random)
{
    CPaintCellNav nav(layer->GetCells(), &rect);
    for (int32_t y = 0; y < nav.height; ++y) {
        nav.SeekRow(y);
        for (int32_t x = 0; x < nav.width; ++x) {
            CPaintCell* cell = nav.NextCellForWrite(true);
            const uint32_t r = random.Next();
            cell->colour = random.Pixel();
            cell->thickness = uint16_t(r & 0x3FFF);
            cell->shine = uint8_t(r >> 16);
            cell->colourValue = uint8_t(r >> 24);
        }
    }
}

struct Painting : RenderCanvas {
    Painting() : RenderCanvas(kW, kH)
    {
        RandomPixels random;
        CLayer* bottom = static_cast<CLayer*>(Add(kLayerKindPaint));
        bottom->SetPaperOpacity(1.0f);
        bottom->SetGrainScale(0.7f); // interpolated grain
        CImage8* grain = new CImage8(37, 29);
        {
            CImNav8 nav(grain, nullptr);
            for (int32_t y = 0; y < nav.height; ++y)
                for (int32_t x = 0; x < nav.width; ++x) nav.Row(y)[x] = uint8_t(random.Next());
        }
        bottom->SetPaperTexture(grain);
        Scatter(bottom, {3, 5, 300, 400}, random);
        // A normal group at 60 % holding a multiply layer, then a pass-through group holding a
        // dissolve layer, then a screen layer that adds its relief.
        Add(kLayerKindGroupEnd);
        CLayer* multiply = static_cast<CLayer*>(Add(kLayerKindPaint));
        multiply->SetBlendMode(kLayerBlendMultiply);
        Scatter(multiply, {100, 77, 501, 333}, random);
        CLayerBase* group = Add(kLayerKindGroupOpen);
        group->SetOpacity(0.6f);
        Add(kLayerKindGroupEnd);
        CLayer* dissolve = static_cast<CLayer*>(Add(kLayerKindPaint));
        dissolve->SetBlendMode(kLayerBlendDissolve);
        dissolve->SetOpacity(0.7f);
        Scatter(dissolve, {250, 130, 523, 541}, random);
        CLayerBase* pass = Add(kLayerKindGroupOpen);
        pass->SetBlendMode(kLayerBlendPassThrough);
        pass->SetOpacity(0.5f);
        CLayer* screen = static_cast<CLayer*>(Add(kLayerKindPaint));
        screen->SetBlendMode(kLayerBlendScreen);
        screen->SetReliefCombine(kChannelOpAdd);
        screen->SetPaperOpacity(0.4f);
        Scatter(screen, {0, 200, 200, 541}, random);
        canvas.layers.UpdateGroupStates();
        // The stencil mask mixes the working layer into the current (top) layer.
        Scatter(canvas.layers.workingLayer, {40, 180, 460, 300}, random);
        CImNav8 nav(&mask, nullptr);
        for (int32_t y = 0; y < nav.height; ++y)
            for (int32_t x = 0; x < nav.width; ++x) nav.Row(y)[x] = uint8_t(random.Pixel() >> 24);
        UseMask();
        canvas.layers.currentIndex = canvas.layers.GetCount() - 1;
    }

    // The pixels of one render with a number of threads.
    std::vector<uint32_t> RenderWith(int32_t threads, int32_t full, int32_t layerIndex, int32_t upTo = 0)
    {
        CRenderBandPool::Shared().SetThreads(threads);
        {
            CImNav nav(&output, nullptr);
            nav.Fill(0x5A5A5A5Au);
        }
        EXPECT_EQ(renderer.RenderCanvas(&output, &canvas, full, layerIndex, nullptr, upTo), 0);
        return Pixels();
    }
};

struct PoolThreads {
    int32_t saved = CRenderBandPool::Shared().Threads();
    ~PoolThreads() { CRenderBandPool::Shared().SetThreads(saved); }
};

} // namespace

TEST(CTZ3RendererBands, BandsGiveTheBytesOfOneThread)
{
    PoolThreads keep;
    Painting f;
    struct Case {
        const char* what;
        int32_t layerIndex;
        int32_t upTo;
    };
    const Case cases[] = {
        {"all over the checkerboard", kRenderAllChecker, 0},
        {"all without it", kRenderAllPlain, 0},
        {"the dissolve layer alone", 4, 0},
        {"up to the multiply layer inside its group", 2, 1},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> one = f.RenderWith(1, 1, c.layerIndex, c.upTo);
        for (int32_t threads : {2, 3, 8}) EXPECT_EQ(f.RenderWith(threads, 1, c.layerIndex, c.upTo), one) << c.what << threads;
    }
    // A large dirty area is split too; rows outside it stay as they were.
    f.ClearDirty();
    f.MarkDirty(7, 11, 519, 530);
    const std::vector<uint32_t> one = f.RenderWith(1, 0, kRenderAllChecker);
    EXPECT_EQ(f.RenderWith(4, 0, kRenderAllChecker), one);
    EXPECT_EQ(one[0], 0x5A5A5A5Au);
}

TEST(CTZ3RendererBands, VectorPathsGiveTheBytesOfPlainOnes)
{
    PoolThreads keep;
    Painting f;
    const eSimdLevel level = gSimdLevel();
    gSetSimdLevel(kSimdNone);
    const std::vector<uint32_t> plain = f.RenderWith(1, 1, kRenderAllChecker);
    gSetSimdLevel(kSimdAvx2);
    const std::vector<uint32_t> vector = f.RenderWith(1, 1, kRenderAllChecker);
    gSetSimdLevel(level);
    EXPECT_EQ(vector, plain);
}

TEST(CTZ3RendererBands, PoolRunsEveryBandOnce)
{
    PoolThreads keep;
    CRenderBandPool& pool = CRenderBandPool::Shared();
    for (int32_t threads : {1, 2, 5}) {
        pool.SetThreads(threads);
        for (int32_t bands : {1, 3, 17}) {
            std::vector<std::atomic<int32_t>> runs(static_cast<size_t>(bands));
            std::atomic<int32_t> badSlot{0};
            pool.Run(bands, [&](int32_t band, int32_t slot) {
                runs[size_t(band)].fetch_add(1);
                if (slot < 0 || slot >= threads) badSlot.fetch_add(1);
            });
            for (const auto& n : runs) EXPECT_EQ(n.load(), 1) << threads << " threads, " << bands << " bands";
            EXPECT_EQ(badSlot.load(), 0);
        }
    }
}
