// The layer transform's preview during a drag: a step shows what the view shows (exactly where it is
// not coarse, the moved painting sampled at the view's scale where it is), and the settled preview is
// exactly the picture of the painting with the transform applied.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <vector>

#include "app/canvas/CRenderBandPool.h"
#include "framework/core/gAlloc.h"
#include "tests/support/CanvasRender.h"
#include "tests/support/PaintCells.h"
#include "tests/support/CanvasDoubles.h"
#include "tests/support/PendingPieces.h"
#include "framework/widgets/core/CWidget.h"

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

// The painting with the record applied to the target's paint layers (as OK leaves it), rendered whole.
std::vector<uint32_t> AppliedPicture(const float record[6], const std::vector<int32_t>& moved)
{
    Painting applied;
    for (int32_t i : moved) EXPECT_EQ(applied.Paint(i)->Transform(record, kW, kH), 0) << i;
    EXPECT_EQ(applied.Render(kRenderAllChecker), 0);
    return applied.Pixels();
}

TEST(CTZ3RendererTransform, ADragStepShowsTheViewAndTheSettledPreviewIsTheAppliedPicture)
{
    struct Case {
        const char* name;
        int32_t target;  // a paint layer, a group's start marker, or every layer
        std::vector<int32_t> moved; // the paint layers the target covers
        gCRect visible;  // what the view shows
        int32_t coarse;
        int32_t threads;
    };
    const Case cases[] = {
        {"a layer at 100 %, part of the canvas in view", 0, {0}, {40, 33, 211, 150}, 1, 1},
        {"a group at 100 % on four threads", 3, {2}, {0, 100, 180, 263}, 1, 4},
        {"every layer, the whole canvas in view at a third", -1, {0, 2, 4}, {0, 0, kW, kH}, 3, 1},
        {"a layer in view at a quarter, partly off the view, on four threads", 0, {0}, {-20, 10, 250, 300}, 4, 4},
        {"a group at a half, the view on a corner", 3, {2}, {150, 120, 301, 263}, 2, 1},
        {"the whole canvas in view at 100 %", 2, {2}, {0, 0, kW, kH}, 1, 1},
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
        float record[6];
        renderer.GetLayerRecord(record);
        const std::vector<uint32_t> applied = AppliedPicture(record, c.moved);

        // The layers as they are, then the drag's last step towards the record.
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
                    differing += step[size_t(y * kW + x)] != applied[size_t(y * kW + x)];
            EXPECT_EQ(differing, 0);
        }

        // At rest: the applied picture to the byte, from the cells applying will leave.
        ASSERT_EQ(renderer.SettleTransformPreview(&p.output, &p.canvas), 0);
        EXPECT_FALSE(renderer.IsTransformPreviewRough());
        int32_t differing = 0;
        const std::vector<uint32_t> settled = p.Pixels();
        for (size_t i = 0; i < settled.size(); ++i) differing += settled[i] != applied[i];
        EXPECT_EQ(differing, 0);
        int32_t previewed = 0;
        for (int32_t i = 0; i < p.canvas.layers.GetCount(); ++i)
            previewed += p.Paint(i) && renderer.CellsToRender(p.Paint(i)) != p.Paint(i)->GetCells();
        EXPECT_EQ(previewed, int32_t(c.moved.size()));
    }
}

// A coarse drag step on a painting of plain shapes, against the coarse picture made another way: the
// record applied exactly to the moved layers, every layer's cells taken at the middle of each block
// of k x k (their heights divided by k, the blocks lying k cells apart), and that canvas rendered.
TEST(CTZ3RendererTransform, ACoarseStepIsThePaintingMovedThenSampledAtTheViewsScale)
{
    constexpr int32_t kSW = 300; // a multiple of every factor below
    constexpr int32_t kSH = 255;
    // Two layers of overlapping rectangles with relief, the top one inside a group.
    const auto build = [](testsupport::RenderCanvas& r) {
        CLayer* bottom = static_cast<CLayer*>(r.Add(kLayerKindPaint));
        r.Add(kLayerKindGroupEnd);
        CLayer* top = static_cast<CLayer*>(r.Add(kLayerKindPaint));
        r.Add(kLayerKindGroupOpen);
        if (r.canvas.width != kSW) return; // the coarse canvas: its cells come from the sampling
        testsupport::RenderCanvas::Fill(bottom, {20, 30, 170, 120}, 0xFF2050A0u, 900, 40);
        testsupport::RenderCanvas::Fill(bottom, {150, 60, 280, 230}, 0xC0D08020u, 300);
        testsupport::RenderCanvas::Fill(top, {60, 10, 120, 200}, 0xFF10A040u, 1500, 200);
        testsupport::RenderCanvas::Fill(top, {100, 150, 260, 190}, 0x80E02060u, 0);
        testsupport::RenderCanvas::Fill(top, {10, 200, 40, 250}, 0xFFFFFFFFu, 60000, 255);
    };
    struct Case {
        const char* name;
        int32_t target;
        std::vector<int32_t> moved;
        TransformState state;
        int32_t k;
        gCRect visible;
    };
    const Case cases[] = {
        {"a layer moved and flipped across, a third", 2, {2}, {0.0f, 1.0f, 37.0f, -21.0f, 1, 0}, 3, {0, 0, kSW, kSH}},
        {"the group turned a quarter, a fifth", 3, {2}, {0.25f, 1.0f, 10.0f, 5.0f, 0, 0}, 5, {0, 0, kSW, kSH}},
        {"every layer doubled and flipped up, a third", -1, {0, 2}, {0.0f, 2.0f, -12.0f, 9.0f, 0, 1}, 3,
         {0, 0, kSW, kSH}},
        {"a layer moved, the view on part of the canvas", 2, {2}, {0.0f, 1.0f, -40.0f, 30.0f, 0, 0}, 3,
         {60, 45, 240, 210}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::RenderCanvas p(kSW, kSH);
        build(p);
        p.renderer.SetTransform(c.state);
        ASSERT_EQ(p.renderer.PreviewTransform(&p.output, &p.canvas, c.target, &c.visible, c.k), 0);
        ASSERT_TRUE(p.renderer.IsTransformPreviewRough());

        float record[6];
        p.renderer.GetLayerRecord(record);
        static constexpr float kStill[6] = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        const auto coarsePicture = [&](const float* movedBy) {
            testsupport::RenderCanvas coarse(kSW / c.k, kSH / c.k);
            build(coarse);
            for (int32_t i = 0; i < p.canvas.layers.GetCount(); ++i) {
                CLayer* layer = p.Paint(i);
                if (!layer) continue;
                const bool moved = std::find(c.moved.begin(), c.moved.end(), i) != c.moved.end();
                CPaintCellMap exact;
                EXPECT_EQ(CLayer::TransformCells(*layer->GetCells(), &exact, moved ? movedBy : kStill, kSW, kSH), 0);
                for (int32_t y = 0; y < coarse.canvas.height; ++y)
                    for (int32_t x = 0; x < coarse.canvas.width; ++x) {
                        CPaintCell cell = testsupport::CellAt(exact, x * c.k + c.k / 2, y * c.k + c.k / 2);
                        cell.thickness = uint16_t(cell.thickness / c.k);
                        if (!cell.IsBlank()) testsupport::PutCell(*coarse.Paint(i)->GetCells(), x, y, cell);
                    }
            }
            EXPECT_EQ(coarse.Render(kRenderAllChecker), 0);
            return coarse.Pixels();
        };
        const std::vector<uint32_t> expected = coarsePicture(record);
        const std::vector<uint32_t> unmoved = coarsePicture(kStill);

        // Every coarse pixel the view shows.
        CImNav shown(&p.renderer.coarseImage, nullptr);
        const int32_t cw = kSW / c.k;
        ASSERT_EQ(shown.width, cw);
        ASSERT_EQ(shown.height, kSH / c.k);
        const gCRect part{c.visible.left / c.k, c.visible.top / c.k, c.visible.right / c.k, c.visible.bottom / c.k};
        int32_t differing = 0;
        int32_t changed = 0; // the moved shapes show elsewhere than the still ones
        for (int32_t y = part.top; y < part.bottom; ++y)
            for (int32_t x = part.left; x < part.right; ++x) {
                differing += shown.Row(y)[x] != expected[size_t(y * cw + x)];
                changed += expected[size_t(y * cw + x)] != unmoved[size_t(y * cw + x)];
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(changed, 100);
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

// Tile buffers allocated while counting.
std::atomic<int32_t> gTileAllocations{0};
void* CountTiles(size_t bytes)
{
    if (bytes == size_t(CPaintCellMap::kTileBytes)) gTileAllocations.fetch_add(1);
    return gDefaultAlloc(bytes);
}

// Drag steps that move the painting across tile borders let go of tiles where it was and need them
// where it lands: the later steps take the ones let go of, cleared, and allocate none; the transform's
// end frees them.
TEST(CTZ3RendererTransform, DragStepsKeepThePreviewsTilesForTheNextStep)
{
    Painting p;
    CTZ3Renderer& renderer = p.renderer;
    struct Step {
        float x = 0.0f;
        float y = 0.0f;
        std::vector<uint32_t> shown;
    };
    std::vector<Step> steps{{3.0f, 0.0f, {}},    // the first step makes its tiles
                            {131.0f, 0.0f, {}},  // a tile to the right: the left column is let go of
                            {3.0f, 0.0f, {}},    // back: it comes from the kept ones
                            {3.0f, 128.0f, {}},  // down
                            {131.0f, 128.0f, {}},
                            {3.0f, 60.0f, {}}}; // kept tiles again, painted from their 61st row on
    int32_t laterAllocations = 0;
    {
        gCScopedAllocHooks counting(CountTiles, gDefaultRealloc, gDefaultFree);
        for (size_t i = 0; i < steps.size(); ++i) {
            if (i == 1) {
                EXPECT_GT(gTileAllocations.load(), 0);
                gTileAllocations.store(0);
            }
            renderer.transform.x = steps[i].x;
            renderer.transform.y = steps[i].y;
            EXPECT_EQ(renderer.PreviewTransform(&p.output, &p.canvas, 3, nullptr), 0);
            steps[i].shown = p.Pixels();
        }
        laterAllocations = gTileAllocations.load();
    }
    EXPECT_EQ(laterAllocations, 0);
    // Kept tiles come back cleared: every step shows exactly the painting moved there.
    for (const Step& s : steps) {
        renderer.transform.x = s.x;
        renderer.transform.y = s.y;
        float record[6];
        renderer.GetLayerRecord(record);
        const std::vector<uint32_t> applied = AppliedPicture(record, {2});
        ASSERT_EQ(s.shown.size(), applied.size());
        int32_t differing = 0;
        for (size_t i = 0; i < applied.size(); ++i) differing += s.shown[i] != applied[i];
        EXPECT_EQ(differing, 0) << "the step to " << s.x << ", " << s.y;
    }
    renderer.transform.x = 131.0f;
    renderer.transform.y = 128.0f;
    EXPECT_EQ(renderer.PreviewTransform(&p.output, &p.canvas, 3, nullptr), 0);
    EXPECT_EQ(renderer.previewTiles.Count(), 5u); // the first column and the first row
    renderer.ClearTransformPreview();
    EXPECT_EQ(renderer.previewTiles.Count(), 0u);
}

// The coarse steps of a drag in a view zoomed out keep their tiles the same way: moved across the
// coarse tiles' borders, the later steps allocate none, and each shows what a coarse step of a
// renderer without any kept tiles shows.
TEST(CTZ3RendererTransform, CoarseDragStepsKeepTheirTilesForTheNextStep)
{
    constexpr int32_t k = 2;
    constexpr float kTile = float(CPaintCellMap::kTileSize * k); // a coarse tile's side on the canvas
    const gCRect visible{0, 0, kW, kH};
    const gCPoint steps[] = {{3, 0}, {3 + 128, 0}, {3, 0}, {3, 128}, {3 + 128, 128}, {3, 60}};
    const auto step = [&](CTZ3Renderer& renderer, Painting& painting, const gCPoint& at) {
        renderer.transform.x = float(at.x) / 128.0f * kTile;
        renderer.transform.y = float(at.y) / 128.0f * kTile;
        EXPECT_EQ(renderer.PreviewTransform(&painting.output, &painting.canvas, 3, &visible, k), 0);
        EXPECT_TRUE(renderer.IsTransformPreviewRough());
        std::vector<uint32_t> shown;
        CImNav nav(&renderer.coarseImage, nullptr);
        for (int32_t y = 0; y < nav.height; ++y) shown.insert(shown.end(), nav.Row(y), nav.Row(y) + nav.width);
        return shown;
    };
    Painting p;
    std::vector<std::vector<uint32_t>> shown;
    int32_t laterAllocations = 0;
    size_t mostKept = 0;
    {
        gCScopedAllocHooks counting(CountTiles, gDefaultRealloc, gDefaultFree);
        gTileAllocations.store(0);
        for (size_t i = 0; i < std::size(steps); ++i) {
            if (i == 1) {
                EXPECT_GT(gTileAllocations.load(), 0);
                gTileAllocations.store(0);
            }
            shown.push_back(step(p.renderer, p, steps[i]));
            mostKept = std::max(mostKept, p.renderer.previewTiles.Count());
        }
        laterAllocations = gTileAllocations.load();
    }
    EXPECT_EQ(laterAllocations, 0);
    EXPECT_GT(mostKept, 0u); // the steps did let tiles go, and took them again
    for (size_t i = 0; i < std::size(steps); ++i) {
        Painting fresh;
        const std::vector<uint32_t> expected = step(fresh.renderer, fresh, steps[i]);
        ASSERT_EQ(shown[i].size(), expected.size());
        int32_t differing = 0;
        for (size_t j = 0; j < expected.size(); ++j) differing += shown[i][j] != expected[j];
        EXPECT_EQ(differing, 0) << "the step to " << steps[i].x << ", " << steps[i].y << " coarse cells";
    }
}

// At rest after a drag the preview settles the part the view shows first, exact, then the rest: every
// moved cell at once and the pixels outside the view as pieces of the canvas's pending render. Only a
// view that shows the whole canvas gets the whole at once.
TEST(CTZ3RendererTransform, AtRestThePartInViewIsExactFirstThenTheRestFollows)
{
    struct Case {
        const char* name;
        float zoom;
        gCRect canvasRect; // where the canvas lies in the view
        int32_t viewW, viewH;
        int32_t coarse;    // the drag step's
        int32_t stepsToWhole; // settle steps until the preview is no longer rough
        bool restPending;     // pixels outside the view left for later
    };
    const Case cases[] = {
        {"a coarse step at a half, the view on a corner", 0.5f, {-40, -30, 111, 102}, 100, 80, 2, 2, true},
        {"a step at 100 %, the view on the middle", 1.0f, {-60, -50, 241, 213}, 150, 120, 1, 1, true},
        {"a coarse step at a half, most of the canvas in view", 0.5f, {0, 0, 151, 132}, 140, 120, 2, 2, true},
        {"a coarse step a little under a half, three quarters of the canvas in view", 0.48f, {0, -16, 145, 110},
         145, 94, 2, 2, true},
        {"a coarse step at a half, the whole canvas in view", 0.5f, {4, 3, 155, 135}, 160, 140, 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Painting p;
        CWidget view;
        ASSERT_EQ(view.SetSize(c.viewW, c.viewH, 0), 0);
        // The canvas shows through the view into the painting's own output, its pieces rendered by
        // the same renderer.
        testsupport::CanvasHostDouble host;
        host.renderer = &p.renderer;
        struct Bound {
            CCanvas& canvas;
            ~Bound() { canvas.view = nullptr, canvas.image = nullptr, canvas.SetHost(nullptr); }
        } bound{p.canvas};
        p.canvas.SetHost(&host);
        p.canvas.view = &view;
        p.canvas.image = &p.output;
        p.canvas.zoom = c.zoom;
        p.canvas.canvasRect = c.canvasRect;
        p.canvas.shownFirstMinRest = 0; // this small canvas counts as a large painting
        CTZ3Renderer& renderer = p.renderer;
        renderer.transform.angle = 0.03f;
        renderer.transform.x = 7.5f;
        renderer.transform.y = -4.0f;
        float record[6];
        renderer.GetLayerRecord(record);
        const std::vector<uint32_t> applied = AppliedPicture(record, {0});

        // Junk where nothing rendered since the drag's step.
        const gCRect shown = CTZ3Renderer::VisibleCanvasArea(p.canvas);
        ASSERT_EQ(renderer.PreviewTransform(&p.output, &p.canvas, 0, &shown, c.coarse), 0);
        ASSERT_TRUE(renderer.IsTransformPreviewRough());
        if (c.coarse > 1) CImNav(&p.output, nullptr).Fill(testsupport::kUnrenderedPixel);
        const auto inView = [&](int32_t i) {
            const int32_t x = i % kW, y = i / kW;
            return x >= shown.left && x < shown.right && y >= shown.top && y < shown.bottom;
        };
        const auto differing = [&](bool view) {
            const std::vector<uint32_t> now = p.Pixels();
            int32_t n = 0;
            for (int32_t i = 0; i < kW * kH; ++i) n += inView(i) == view && now[size_t(i)] != applied[size_t(i)];
            return n;
        };

        for (int32_t step = 1; step <= c.stepsToWhole; ++step) {
            bool viewChanged = false;
            ASSERT_EQ(renderer.SettleTransformPreview(&p.output, &p.canvas, &viewChanged), 0);
            // Only a coarse picture's place is taken by the exact one; the rest is out of view.
            EXPECT_EQ(viewChanged, step == 1 && c.coarse > 1) << "step " << step;
            int32_t factor = 0;
            EXPECT_EQ(renderer.CoarsePicture(&factor), nullptr) << "step " << step;
            EXPECT_EQ(differing(true), 0) << "the part in view after step " << step;
            EXPECT_EQ(renderer.IsTransformPreviewRough(), step < c.stepsToWhole) << "step " << step;
        }
        EXPECT_EQ(p.canvas.HasPendingRender(), c.restPending);
        if (c.restPending) {
            EXPECT_GT(differing(false), 0) << "the rest was rendered at once";
        }
        ASSERT_EQ(p.canvas.FinishPendingRender(), 0);
        EXPECT_EQ(differing(false), 0) << "the rest, once its pieces are rendered";
        EXPECT_EQ(differing(true), 0);
    }
}

} // namespace
