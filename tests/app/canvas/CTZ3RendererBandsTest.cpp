// Renders split into row bands on the render pool give the bytes of the one-thread walk, the vector
// paths give the bytes of the plain ones, and a render that does the part in view first and the rest
// in pieces gives the bytes of one whole render, on a random painting with groups, blend modes,
// dissolve, a scaled grain, stencil mixing and bare paper.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "app/canvas/CCanvasPendingRender.h"
#include "app/canvas/CRenderBandPool.h"
#include "app/paint/CLayerBlend.h"
#include "framework/imaging/gSimdLevel.h"
#include "framework/core/gMessages.h"
#include "framework/widgets/core/CWidget.h"
#include "tests/support/CanvasDoubles.h"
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
    // Junk everywhere, so that a pixel no render wrote shows.
    void Spoil()
    {
        CImNav nav(&output, nullptr);
        nav.Fill(0x5A5A5A5Au);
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

TEST(CTZ3RendererBands, ShownFirstThenPiecesGiveTheWholeRender)
{
    PoolThreads keep;
    Painting f;
    const std::vector<uint32_t> whole = f.RenderWith(1, 1, kRenderAllChecker);
    struct Case {
        const char* what;
        gCRect shown;    // the part rendered first
        gCRect drawn;    // a view area drawn meanwhile: its pending cells are taken at once
        int64_t budget;  // cells per piece
        int32_t threads;
    };
    const Case cases[] = {
        {"middle, odd pieces", {101, 77, 388, 300}, {350, 10, 523, 90}, 7001, 1},
        {"one cell at the corner", {0, 0, 1, 1}, {}, 50000, 4},
        {"a strip at the right edge", {kW - 5, 13, kW, kH}, {0, 0, 3, kH}, 1, 3},
        {"outside the canvas", {600, 600, 700, 700}, {100, 100, 101, 101}, 1 << 20, 8},
        {"all of it", {0, 0, kW, kH}, {}, 100, 2},
    };
    for (const Case& c : cases) {
        CRenderBandPool::Shared().SetThreads(c.threads);
        f.Spoil();
        ASSERT_EQ(f.renderer.RenderArea(&f.output, &f.canvas, c.shown), 0) << c.what;
        CCanvasPendingRender pending;
        pending.Set({0, 0, kW, kH}, c.shown);
        std::vector<gCRect> drawn;
        pending.TakeWithin(c.drawn, &drawn);
        for (const gCRect& r : drawn) ASSERT_EQ(f.renderer.RenderArea(&f.output, &f.canvas, r), 0) << c.what;
        gCRect piece{};
        int32_t pieces = 0;
        while (pending.TakeNext(c.budget, &piece)) {
            ASSERT_EQ(f.renderer.RenderArea(&f.output, &f.canvas, piece), 0) << c.what;
            ASSERT_LT(++pieces, 100000) << c.what;
        }
        EXPECT_EQ(f.Pixels(), whole) << c.what;
        // The dirty rows of a stroke are neither read nor changed.
        EXPECT_EQ(f.canvas.dirtyTop, 0x7FFFFFFF) << c.what;
    }
}

TEST(CTZ3RendererBands, PendingPartsCoverTheRestOnce)
{
    const gCRect whole{0, 0, 37, 23};
    CCanvasPendingRender pending;
    pending.Set(whole, {5, 4, 20, 9});
    std::vector<int32_t> seen(size_t(whole.right * whole.bottom), 0);
    const auto mark = [&](const gCRect& r) {
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) ++seen[size_t(y * whole.right + x)];
    };
    mark({5, 4, 20, 9});
    EXPECT_EQ(pending.Pixels(), 37 * 23 - 15 * 5);
    std::vector<gCRect> taken;
    pending.TakeWithin({18, 0, 25, 23}, &taken);
    pending.TakeWithin({-10, 20, 3, 40}, &taken);
    for (const gCRect& r : taken) mark(r);
    gCRect piece{};
    while (pending.TakeNext(11, &piece)) {
        EXPECT_LE(int64_t(piece.right - piece.left) * (piece.bottom - piece.top),
                  std::max<int64_t>(11, piece.right - piece.left));
        mark(piece);
    }
    EXPECT_TRUE(pending.Empty());
    for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], 1) << "cell " << i;
}

// A layer change on a canvas larger than its view: the view's part is rendered at once, the rest
// piece by piece, and the image ends as a whole render leaves it.
TEST(CTZ3RendererBands, LayerChangeRendersTheViewFirst)
{
    PoolThreads keep;
    CRenderBandPool::Shared().SetThreads(2);
    Painting f;
    const std::vector<uint32_t> whole = f.RenderWith(2, 1, kRenderAllChecker);
    f.Spoil();
    testsupport::CanvasHostDouble host;
    host.renderer = &f.renderer;
    CWidget view;
    (void)view.SetSize(200, 150, 0);
    // The canvas borrows the fixture's image and a view for the test's length only.
    struct Borrow {
        CCanvas& canvas;
        ~Borrow()
        {
            canvas.view = nullptr;
            canvas.image = nullptr;
            canvas.SetHost(nullptr);
        }
    } borrow{f.canvas};
    f.canvas.SetHost(&host);
    f.canvas.view = &view;
    f.canvas.image = &f.output;
    f.canvas.zoom = 1.0f;
    f.canvas.canvasRect = {-50, -40, kW - 50, kH - 40}; // cells 50..249 x 40..189 in view
    // This canvas is small: split it all the same, in small pieces.
    f.canvas.shownFirstMinRest = 0;
    f.canvas.pendingStepPixels = 5000;
    ASSERT_EQ(f.canvas.OnMessage(kMsgRedrawAll, nullptr, 0, 1), 0);
    ASSERT_TRUE(f.canvas.HasPendingRender());
    const std::vector<uint32_t> first = f.Pixels();
    for (int32_t y = 40; y < 190; ++y)
        for (int32_t x = 50; x < 250; ++x)
            ASSERT_EQ(first[size_t(y * kW + x)], whole[size_t(y * kW + x)]) << x << "," << y;
    EXPECT_EQ(first[size_t((kH - 1) * kW + kW - 1)], 0x5A5A5A5Au);
    // The view, scrolled, draws an area that shows pending cells: they are rendered before it draws.
    EXPECT_NE(first[size_t(200 * kW + 220)], whole[size_t(200 * kW + 220)]);
    EXPECT_EQ(f.canvas.RenderPendingUnder({150, 150, 200, 170}), 0);
    EXPECT_EQ(f.Pixels()[size_t(200 * kW + 220)], whole[size_t(200 * kW + 220)]);
    int32_t steps = 0;
    while (f.canvas.HasPendingRender()) {
        EXPECT_EQ(f.canvas.RenderPendingStep(), 0);
        ASSERT_LT(++steps, 1000);
    }
    EXPECT_GT(steps, 10);
    EXPECT_EQ(f.Pixels(), whole);
}

// The canvas cells under a view area hold every cell the view reads there, at any zoom, turn and
// mirroring: each view pixel's canvas point and its right and lower neighbours lie inside.
TEST(CTZ3RendererBands, CanvasAreaUnderAViewAreaHoldsWhatItShows)
{
    CCanvas canvas;
    CWidget view;
    (void)view.SetSize(300, 200, 0);
    canvas.view = &view;
    canvas.width = 800;
    canvas.height = 600;
    struct Case {
        const char* what;
        float zoom;
        float turns;
        int32_t flipX, flipY;
        gCRect area;
    };
    const Case cases[] = {
        {"100 %", 1.0f, 0.0f, 0, 0, {0, 0, 300, 200}},
        {"zoomed in, mirrored", 3.0f, 0.0f, 1, 0, {17, 9, 120, 77}},
        {"zoomed out, turned", 0.37f, 0.13f, 0, 1, {0, 0, 300, 200}},
        {"turned a quarter, both mirrored", 1.5f, 0.25f, 1, 1, {200, 150, 260, 199}},
        {"far out: a view pixel averages many cells", 0.1f, 0.0f, 0, 0, {130, 80, 160, 120}},
    };
    for (const Case& c : cases) {
        canvas.zoom = c.zoom;
        canvas.rotation = c.turns;
        canvas.flipX = c.flipX;
        canvas.flipY = c.flipY;
        const int32_t w = int32_t(800 * c.zoom), h = int32_t(600 * c.zoom);
        canvas.canvasRect = {150 - w / 2, 100 - h / 2, 150 - w / 2 + w, 100 - h / 2 + h};
        const gCRect under = canvas.CanvasAreaUnder(c.area);
        for (int32_t y = c.area.top; y < c.area.bottom; ++y)
            for (int32_t x = c.area.left; x < c.area.right; ++x) {
                // Below 100 % the pixel's whole box of cells, else its centre and the next cells.
                const float reach = c.zoom < 1.0f ? 0.5f : 0.0f;
                for (const gCFPoint corner : {gCFPoint{0.5f - reach, 0.5f - reach}, gCFPoint{0.5f + reach, 0.5f + reach}}) {
                    gCFPoint p{float(x) + corner.x, float(y) + corner.y};
                    canvas.ViewToCanvas(p);
                    const int32_t cx = int32_t(std::floor(p.x)), cy = int32_t(std::floor(p.y));
                    if (cx < -1 || cy < -1 || cx > 800 || cy > 600) continue; // off the canvas
                    ASSERT_LE(under.left, std::max(cx, 0)) << c.what << " at " << x << "," << y;
                    ASSERT_LE(under.top, std::max(cy, 0)) << c.what << " at " << x << "," << y;
                    ASSERT_GE(under.right, std::min(cx + 2, 800)) << c.what << " at " << x << "," << y;
                    ASSERT_GE(under.bottom, std::min(cy + 2, 600)) << c.what << " at " << x << "," << y;
                }
            }
    }
    canvas.view = nullptr;
}
