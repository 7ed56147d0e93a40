#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/paint/CPaintCellNav.h"
#include "app/tools/engine/CToolBase.h"
#include "framework/imaging/CImage8.h"
#include "tests/support/DabCellProbe.h"
#include "tests/support/PaintCells.h"
#include "tests/support/ToolCanvasDouble.h"

namespace {

using testsupport::CellCall;
using testsupport::DabCellProbe;
using testsupport::ToolCanvasDouble;

constexpr int32_t kGrainSide = 16;

// The paper: grey level x * 16 + y at grain pixel (x, y), so every sample tells where it was read.
int32_t GrainAt(int32_t x, int32_t y) { return (x % kGrainSide) * kGrainSide + y % kGrainSide; }

struct Stroke {
    CPaintCellMap map;
    CImage8 grain{kGrainSide, kGrainSide};
    std::unique_ptr<CPaintCellNav> nav;
    std::unique_ptr<CImNav8> grainNav;
    CStrokeContext context;
    ToolCanvasDouble canvas;
    DabCellProbe tool{&map};

    explicit Stroke(int32_t w = 256, int32_t h = 256) : canvas(w, h)
    {
        EXPECT_EQ(map.SetSize(w, h), 0);
        nav = std::make_unique<CPaintCellNav>(&map, nullptr);
        grainNav = std::make_unique<CImNav8>(&grain, nullptr);
        for (int32_t y = 0; y < kGrainSide; ++y)
            for (int32_t x = 0; x < kGrainSide; ++x) grainNav->Row(y)[x] = uint8_t(GrainAt(x, y));
        context.cells = nav.get();
        context.grain = grainNav.get();
        context.paperFactor = 256;
        context.grainStep = 65536;
    }

    int32_t Dab(gCFPoint from, gCFPoint to, gCRect* sweep = nullptr)
    {
        const float dx = to.x - from.x, dy = to.y - from.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        tool.Place(from, to, len > 0.0f ? gCFPoint{dx / len, dy / len} : gCFPoint{1.0f, 0.0f});
        gCRect r{};
        return tool.RenderDab(&canvas, &context, sweep ? sweep : &r);
    }
};

TEST(DabRendering, GrainArgumentIsThePaperHeightUnderTheCell)
{
    // Whole-cell grain steps read the grain pixels exactly; the paper factor scales them, and a
    // negative factor inverts the paper.
    const struct {
        int32_t paperFactor;
        int32_t (*expected)(int32_t g);
    } cases[] = {
        {256, [](int32_t g) { return g; }},
        {512, [](int32_t g) { return 2 * g; }},
        {0, [](int32_t) { return 0; }},
        {-256, [](int32_t g) { return 255 - g; }},
        {128, [](int32_t g) { return g >> 1; }},
    };
    for (const auto& c : cases) {
        Stroke s;
        s.context.paperFactor = c.paperFactor;
        ASSERT_EQ(s.Dab({40.0f, 50.0f}, {60.0f, 50.0f}), 0);
        ASSERT_FALSE(s.tool.calls.empty());
        for (const CellCall& call : s.tool.calls)
            ASSERT_EQ(call.grain, c.expected(GrainAt(call.x, call.y))) << c.paperFactor << " at " << call.x << "," << call.y;
        if (c.paperFactor == 0) {
            EXPECT_EQ(s.tool.Current().mGrainLow, 0);
            EXPECT_EQ(s.tool.Current().mGrainHigh, 0);
        }
    }
}

TEST(DabRendering, GrainCoordinatesStayExactOnLargeCanvases)
{
    // Two grain pixels per cell: the 16.16 products x * step pass 2^31 near x = 16384.
    Stroke s(20000, 20000);
    s.context.grainStep = 2 * 65536;
    ASSERT_EQ(s.Dab({19970.0f, 19980.0f}, {19990.0f, 19980.0f}), 0);
    ASSERT_FALSE(s.tool.calls.empty());
    for (const CellCall& call : s.tool.calls) ASSERT_EQ(call.grain, GrainAt(2 * call.x, 2 * call.y));
}

TEST(DabRendering, TipGrainRangeIsSharedOnTheFirstDabAndShiftedAfter)
{
    Stroke s;
    ASSERT_EQ(s.tool.Previous().mGrainHigh, -1);
    ASSERT_EQ(s.Dab({40.0f, 50.0f}, {60.0f, 50.0f}), 0);
    const int32_t low = s.tool.Current().mGrainLow, high = s.tool.Current().mGrainHigh;
    EXPECT_LT(low, high);
    EXPECT_EQ(s.tool.Previous().mGrainLow, low);
    EXPECT_EQ(s.tool.Previous().mGrainHigh, high);

    s.tool.Current().mGrainLow = 7;
    s.tool.Current().mGrainHigh = 9;
    ASSERT_EQ(s.Dab({60.0f, 50.0f}, {76.0f, 50.0f}), 0); // one grain repeat further on
    EXPECT_EQ(s.tool.Previous().mGrainLow, 7);
    EXPECT_EQ(s.tool.Previous().mGrainHigh, 9);
    EXPECT_EQ(s.tool.Current().mGrainLow, low); // the same paper under the same tip shape
}

TEST(DabRendering, MaskedCellsAreSkippedAndTheirTileIsBackedUpOnce)
{
    Stroke s;
    CPaintCellMap working;
    ASSERT_EQ(working.SetSize(256, 256), 0);
    CPaintCellNav workingNav(&working, nullptr);
    CImage8 mask(256, 256);
    CImNav8 maskNav(&mask, nullptr);
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x) maskNav.Row(y)[x] = uint8_t(x < 40 ? 255 : (x < 80 ? 128 : 0));
    s.context.workingCells = &workingNav;
    s.context.mask = &maskNav;
    const CPaintCell before = testsupport::MakeCell(0xFF00FF00u, 3);
    ASSERT_TRUE(testsupport::PutCell(s.map, 50, 50, before));

    ASSERT_EQ(s.Dab({30.0f, 50.0f}, {70.0f, 50.0f}), 0);
    ASSERT_FALSE(s.tool.calls.empty());
    for (const CellCall& call : s.tool.calls) ASSERT_GE(call.x, 40);
    EXPECT_EQ(uint32_t(testsupport::CellAt(s.map, 50, 50).colour), s.tool.paint);
    // The working layer keeps the cells as they were before the stroke touched the tile...
    EXPECT_TRUE(testsupport::SameCell(testsupport::CellAt(working, 50, 50), before));
    // ... and a second dab over the same tile does not copy it again.
    ASSERT_EQ(s.Dab({70.0f, 50.0f}, {30.0f, 50.0f}), 0);
    EXPECT_TRUE(testsupport::SameCell(testsupport::CellAt(working, 50, 50), before));

    // Unmasked cells (mask 0) in another tile leave the working layer alone.
    ASSERT_EQ(s.Dab({150.0f, 50.0f}, {170.0f, 50.0f}), 0);
    EXPECT_EQ(working.tiles.data[1], nullptr);
}

TEST(DabRendering, ResultsAndTheStartEdges)
{
    Stroke s;
    gCRect sweep{};
    ASSERT_EQ(s.Dab({40.0f, 50.0f}, {60.0f, 50.0f}, &sweep), 0);
    EXPECT_EQ(sweep.left, 39);
    EXPECT_EQ(sweep.top, 44);
    EXPECT_EQ(sweep.right, 61);
    EXPECT_EQ(sweep.bottom, 56);
    ASSERT_EQ(s.canvas.undoRects.size(), 1u);
    EXPECT_EQ(s.canvas.undoRects[0], sweep);
    EXPECT_EQ(s.tool.Previous().mLeftEdge, s.tool.Current().mLeftEdge);
    EXPECT_EQ(s.tool.Previous().mRightEdge, s.tool.Current().mRightEdge);

    // Wholly off the cells: the rectangle is still reported, nothing is drawn, the edges stay.
    s.tool.calls.clear();
    ASSERT_EQ(s.Dab({-60.0f, -50.0f}, {-40.0f, -50.0f}, &sweep), 0);
    EXPECT_TRUE(s.tool.calls.empty());
    EXPECT_EQ(sweep.right, -39);
    EXPECT_NE(s.tool.Previous().mLeftEdge, s.tool.Current().mLeftEdge);
    EXPECT_EQ(s.canvas.undoRects.size(), 1u);

    // A head of no size measures and draws nothing.
    s.tool.headSize = 0.0f;
    sweep = {};
    ASSERT_EQ(s.Dab({40.0f, 50.0f}, {60.0f, 50.0f}, &sweep), 0);
    EXPECT_TRUE(s.tool.calls.empty());
    EXPECT_EQ(sweep, gCRect{});

    // Without paper grain the dab fails with 5 and the start edges stay where they were.
    s.tool.headSize = 10.0f;
    s.context.grain = nullptr;
    ASSERT_EQ(s.Dab({40.0f, 50.0f}, {60.0f, 50.0f}), 5);
    EXPECT_NE(s.tool.Previous().mLeftEdge, s.tool.Current().mLeftEdge);
    EXPECT_TRUE(s.tool.calls.empty());
}

TEST(DabRendering, CrossingEdgesPaintOnlyTheOuterTriangle)
{
    // A head moving along +x turns about a point of its start edge near one end: the end far from
    // the pivot sweeps forward and only the triangle it sweeps is painted.
    const struct {
        gCFPoint el, er;
        float pivotY;
        bool rightSide; // the triangle C, SR, ER
    } cases[] = {
        {{49.0f, 45.27f}, {54.0f, 53.93f}, 47.0f, true},
        {{54.0f, 46.07f}, {49.0f, 54.73f}, 53.0f, false},
    };
    for (const auto& c : cases) {
        Stroke s;
        s.tool.Place({50.0f, 50.0f}, {50.0f, 50.0f}, {1.0f, 0.0f});
        s.tool.Current().mLeftEdge = c.el;
        s.tool.Current().mRightEdge = c.er;
        gCRect r{};
        ASSERT_EQ(s.tool.RenderDab(&s.canvas, &s.context, &r), 0);
        ASSERT_FALSE(s.tool.calls.empty()) << c.rightSide;
        for (const CellCall& call : s.tool.calls) {
            if (c.rightSide) ASSERT_GE(call.y, c.pivotY - 1.0f);
            else ASSERT_LE(call.y, c.pivotY + 1.0f);
        }
    }
}

TEST(DabRendering, StrokeLengthFollowsTheEndEdgeCentre)
{
    Stroke s;
    s.tool.SegmentCount() = 0;
    ASSERT_EQ(s.Dab({40.0f, 50.0f}, {60.0f, 50.0f}), 0);
    EXPECT_EQ(s.tool.GetStrokeLength(), 0.0f); // the first dab starts the measure
    s.tool.SegmentCount() = 1;
    ASSERT_EQ(s.Dab({60.0f, 50.0f}, {60.0f, 62.0f}), 0);
    EXPECT_FLOAT_EQ(s.tool.GetStrokeLength(), 12.0f);

    // The paint tube measures only the dabs it sweeps, from the unset marker of a new stroke.
    Stroke tube;
    tube.tool.ToolId() = kToolTube;
    tube.tool.PrevEdgeCentre() = {-2000000000.0f, 0.0f};
    ASSERT_EQ(tube.Dab({40.0f, 50.0f}, {60.0f, 50.0f}), 0);
    ASSERT_EQ(tube.Dab({-90.0f, 50.0f}, {-80.0f, 50.0f}), 0);
    ASSERT_EQ(tube.Dab({60.0f, 50.0f}, {70.0f, 50.0f}), 0);
    EXPECT_FLOAT_EQ(tube.tool.GetStrokeLength(), 10.0f);
}

TEST(DabRendering, ExtendDirtyRowsClampsToTheCanvas)
{
    Stroke s(100, 80);
    const gCRect r{-5, 70, 20, 95};
    s.tool.ExtendDirtyRows(&s.canvas, &r);
    CCanvasDirtyRows* d = s.canvas.GetDirtyRows();
    EXPECT_EQ(d->top, 70);
    EXPECT_EQ(d->bottom, 79);
    for (int32_t y = 70; y < 80; ++y) {
        EXPECT_EQ(d->rowMinX[y], 0);
        EXPECT_EQ(d->rowMaxX[y], 20);
    }
    EXPECT_EQ(d->rowMaxX[69], -1);
    const gCRect wider{50, 75, 200, 76};
    s.tool.ExtendDirtyRows(&s.canvas, &wider);
    EXPECT_EQ(d->rowMinX[75], 0);
    EXPECT_EQ(d->rowMaxX[75], 99);
    EXPECT_EQ(d->top, 70);
    EXPECT_EQ(s.canvas.dirtyLeft, 0);
    EXPECT_EQ(s.canvas.dirtyRight, 99);
}

} // namespace
