// The layer transform's preview during a drag: a step shows what the view shows (exactly where it is
// not coarse), and the settled preview is exactly the one a still transform shows, which is what
// applying leaves.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "app/canvas/CRenderBandPool.h"
#include "tests/support/CanvasRender.h"
#include "tests/support/PaintCells.h"

using testsupport::RenderCanvas;

namespace {

constexpr int32_t kW = 301;
constexpr int32_t kH = 263;

// A paper layer with a grain and paint, a group holding a layer of dense paint, and a sparse layer.
struct Painting : RenderCanvas {
    Painting() : RenderCanvas(kW, kH)
    {
        std::mt19937 random(58);
        CLayer* bottom = static_cast<CLayer*>(Add(kLayerKindPaint));
        bottom->SetPaperOpacity(1.0f);
        CImage8* grain = new CImage8(31, 27);
        {
            CImNav8 nav(grain, nullptr);
            for (int32_t y = 0; y < nav.height; ++y)
                for (int32_t x = 0; x < nav.width; ++x) nav.Row(y)[x] = uint8_t(random());
        }
        bottom->SetPaperTexture(grain);
        testsupport::PaintRandom(*bottom->GetCells(), random, false);
        Add(kLayerKindGroupEnd);
        testsupport::PaintRandom(*static_cast<CLayer*>(Add(kLayerKindPaint))->GetCells(), random, true);
        Add(kLayerKindGroupOpen);
        testsupport::PaintRandom(*static_cast<CLayer*>(Add(kLayerKindPaint))->GetCells(), random, false);
    }

    std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> pixels;
        CImNav nav(&output, nullptr);
        for (int32_t y = 0; y < kH; ++y) pixels.insert(pixels.end(), nav.Row(y), nav.Row(y) + kW);
        return pixels;
    }
};

// The pool's thread count for one scope.
struct PoolThreads {
    explicit PoolThreads(int32_t n) : saved(CRenderBandPool::Shared().Threads()) { CRenderBandPool::Shared().SetThreads(n); }
    ~PoolThreads() { CRenderBandPool::Shared().SetThreads(saved); }
    int32_t saved = 1;
};

TEST(CTZ3RendererTransform, ADragStepShowsTheViewAndTheSettledPreviewIsTheStillOne)
{
    struct Case {
        const char* name;
        int32_t target;  // a paint layer, a group's start marker, or every layer
        gCRect visible;  // what the view shows
        int32_t coarse;
        int32_t threads;
    };
    const Case cases[] = {
        {"a layer at 100 %, part of the canvas in view", 0, {40, 33, 211, 150}, 1, 1},
        {"a group at 100 % on four threads", 3, {0, 100, 180, 263}, 1, 4},
        {"every layer, the whole canvas in view at a third", -1, {0, 0, kW, kH}, 3, 1},
        {"a layer in view at a quarter, partly off the view, on four threads", 0, {-20, 10, 250, 300}, 4, 4},
        {"a group at a half, the view on a corner", 3, {150, 120, 301, 263}, 2, 1},
        {"the whole canvas in view at 100 %", 2, {0, 0, kW, kH}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PoolThreads threads(c.threads);
        Painting p;
        CTZ3Renderer& renderer = p.renderer;
        renderer.transform.angle = 0.07f;
        renderer.transform.scale = 1.2f;
        renderer.transform.x = 5.5f;
        renderer.transform.y = -3.0f;
        renderer.transform.flag0 = 1;

        // The still preview, as a history step or a flip shows it.
        ASSERT_EQ(renderer.PreviewTransform(&p.output, &p.canvas, c.target, nullptr), 0);
        EXPECT_FALSE(renderer.IsTransformPreviewRough());
        const std::vector<uint32_t> still = p.Pixels();
        int32_t moved = 0;
        for (int32_t i = 0; i < p.canvas.layers.GetCount(); ++i)
            moved += p.Paint(i) && renderer.CellsToRender(p.Paint(i)) != p.Paint(i)->GetCells();
        EXPECT_EQ(moved, c.target == -1 ? 3 : 1);

        // The layers as they are, then the drag's last step towards the same record.
        renderer.transform.x = 0.0f;
        ASSERT_EQ(renderer.PreviewTransform(&p.output, &p.canvas, c.target, nullptr), 0);
        renderer.transform.x = 5.5f;
        ASSERT_EQ(renderer.PreviewTransform(&p.output, &p.canvas, c.target, &c.visible, c.coarse), 0);
        const bool whole = c.coarse == 1 && c.visible.left <= 0 && c.visible.top <= 0 && c.visible.right >= kW &&
                           c.visible.bottom >= kH;
        EXPECT_EQ(renderer.IsTransformPreviewRough(), !whole);
        if (c.coarse == 1) {
            // Where the view looks, the step is already exact.
            const std::vector<uint32_t> step = p.Pixels();
            const gCRect shown = c.visible & gCRect{0, 0, kW, kH};
            int32_t differing = 0;
            for (int32_t y = shown.top; y < shown.bottom; ++y)
                for (int32_t x = shown.left; x < shown.right; ++x)
                    differing += step[size_t(y * kW + x)] != still[size_t(y * kW + x)];
            EXPECT_EQ(differing, 0);
        } else {
            // Coarse, yet the same picture: each channel's mean over the shown part stays close.
            const std::vector<uint32_t> step = p.Pixels();
            const gCRect shown = c.visible & gCRect{0, 0, kW, kH};
            for (int32_t shift : {0, 8, 16}) {
                double coarseSum = 0.0, stillSum = 0.0;
                for (int32_t y = shown.top; y < shown.bottom; ++y)
                    for (int32_t x = shown.left; x < shown.right; ++x) {
                        coarseSum += double((step[size_t(y * kW + x)] >> shift) & 0xFF);
                        stillSum += double((still[size_t(y * kW + x)] >> shift) & 0xFF);
                    }
                const double n = double(shown.right - shown.left) * double(shown.bottom - shown.top);
                EXPECT_NEAR(coarseSum / n, stillSum / n, 12.0) << "channel at bit " << shift;
            }
        }

        // At rest: the still preview to the byte, and the cells applying will leave.
        ASSERT_EQ(renderer.SettleTransformPreview(&p.output, &p.canvas), 0);
        EXPECT_FALSE(renderer.IsTransformPreviewRough());
        EXPECT_TRUE(p.Pixels() == still);
        float record[6];
        renderer.GetLayerRecord(record);
        for (int32_t i = 0; i < p.canvas.layers.GetCount(); ++i) {
            CLayer* layer = p.Paint(i);
            if (!layer || renderer.CellsToRender(layer) == layer->GetCells()) continue;
            CPaintCellMap applied;
            ASSERT_EQ(CLayer::TransformCells(*layer->GetCells(), &applied, record, kW, kH), 0);
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x)
                    ASSERT_TRUE(testsupport::SameCell(testsupport::CellAt(*renderer.CellsToRender(layer), x, y),
                                                      testsupport::CellAt(applied, x, y)))
                        << i << ": " << x << "," << y;
        }
    }
}

TEST(CTZ3RendererTransform, TheCoarseFactorNeverMakesAPixelLargerThanTheViewsOwn)
{
    struct Case {
        float zoom;
        int32_t factor;
    };
    const Case cases[] = {{2.0f, 1}, {1.0f, 1}, {0.6f, 1}, {0.5f, 2}, {0.34f, 2}, {0.3f, 3}, {0.25f, 4},
                          {0.05f, 20}, {0.02f, CTZ3Renderer::kMaxCoarse}, {0.0f, 1}};
    for (const Case& c : cases) EXPECT_EQ(CTZ3Renderer::CoarseFactor(c.zoom), c.factor) << c.zoom;
}

} // namespace
