// A real pencil stroke on a real canvas through a guiding ruler: the stroke keeps to its side of the
// ruler's edge, in a plain view and in a mirrored one; and the entry points of stroke masking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/paint/CLayer.h"
#include "app/paint/CPaintCellNav.h"
#include "app/tools/brushes/gToolFactory.h"
#include "framework/platform/Clock.h"
#include "tests/app/ui/stencils/FrisketManagerDesk.h"
#include "tests/support/BrushStrokeKit.h"
#include "tests/support/CanvasDoubles.h"

namespace {

using frisket::Desk;

// The canvas's host forwarding the stencil hooks to the manager, as the document controller does.
class StencilHost : public testsupport::CanvasHostDouble {
public:
    void SnapPointOutOfStencil(gCFPoint& point) override { stencils->SnapPointOutOfStencil(point); }
    int32_t ConstrainStrokePoint(const gCFPoint& point, gCArray<gCFPoint>& points) override
    {
        return stencils->ConstrainStrokePoint(point, points);
    }
    CStrokeStencils* stencils = nullptr;
};

struct PaintedRows {
    int32_t above = 0;  // rows above the ruler's band
    int32_t inside = 0; // well inside the band
    int32_t below = 0;
};

PaintedRows StrokeAcrossARuler(int32_t flip)
{
    tztest::ShellServices services;
    testsupport::ScriptedApp app;
    Desk desk(400, 300, 1000, 800);
    CCanvas& canvas = desk.Canvas();
    canvas.flipX = flip;
    StencilHost host;
    testsupport::ScriptedTablet tablet;
    host.tablet = &tablet;
    host.stencils = &desk.manager;
    canvas.SetHost(&host);
    // A level ruler centred on the window's left edge at row 150: its band covers rows 118 to 182 and
    // reaches 182 pixels into the window, where the stroke crosses it; its mirror image would not.
    CFrisketWidget* ruler = desk.Ruler(2, 0, 150);
    EXPECT_NE(ruler, nullptr);
    EXPECT_EQ(canvas.stencilsActive, 1);

    testsupport::ScopedToolColour colour(0xFF2040C0u);
    std::unique_ptr<CToolBase> pencil = gCreateTool(kToolPencil);
    canvas.currentTool = pencil.get();
    // Down and a little to the right, from above the ruler to well below it, ending short of the
    // ruler's far end (a stroke may slide around an end).
    for (int32_t i = 0; i <= 60; ++i)
        tablet.samples.push_back({40.0f + float(i), 80.0f + 3.0f * float(i), 0.8f, kPenSampleTablet});
    CWidget* handled = nullptr;
    const gCPoint at{40, 80};
    EXPECT_EQ(CCanvas::OnButtonDown(reinterpret_cast<int64_t>(&canvas), desk.paintable.view, &handled, &at), 0);
    canvas.currentTool = nullptr;
    canvas.SetHost(nullptr);

    PaintedRows rows;
    CPaintCellNav cells(desk.paintable.PaintLayer(0)->GetCells(), nullptr);
    for (int32_t y = 0; y < 300; ++y) {
        bool painted = false;
        for (int32_t x = 0; x < 400 && !painted; ++x) {
            cells.Seek(x, y);
            const CPaintCell* cell = cells.NextCell();
            painted = cell && cell->Alpha() != 0;
        }
        if (!painted) continue;
        if (y < 110) ++rows.above;
        else if (y > 125 && y < 175) ++rows.inside;
        else if (y > 190) ++rows.below;
    }
    return rows;
}

TEST(FrisketStroke, AStrokeKeepsToItsSideOfAGuidingRuler)
{
    for (int32_t flip = 0; flip <= 1; ++flip) {
        const PaintedRows rows = StrokeAcrossARuler(flip);
        EXPECT_GT(rows.above, 15) << flip;
        EXPECT_EQ(rows.inside, 0) << flip;
        EXPECT_EQ(rows.below, 0) << flip;
    }
}

// A quick mouse stroke along row 80 from column 40 to its release at column 240 (its moves all come
// within the input interval), with or without a ruler lying far below it at row 250: the rightmost
// painted column of each painted row.
std::vector<int32_t> QuickStrokeRightEdges(bool ruler)
{
    tztest::ShellServices services;
    // No time passes during the stroke, however busy the machine: every move comes within the
    // input interval in both strokes.
    platform::FakeClock clock{1000};
    platform::ScopedService<platform::Clock> useClock{clock};
    testsupport::ScriptedApp app;
    Desk desk(400, 300, 1000, 800);
    CCanvas& canvas = desk.Canvas();
    StencilHost host;
    testsupport::ScriptedTablet tablet;
    host.tablet = &tablet;
    host.stencils = &desk.manager;
    canvas.SetHost(&host);
    if (ruler) EXPECT_NE(desk.Ruler(2, 200, 250), nullptr);
    EXPECT_EQ(canvas.stencilsActive, ruler ? 1 : 0);

    testsupport::ScopedToolColour colour(0xFF2040C0u);
    std::unique_ptr<CToolBase> pencil = gCreateTool(kToolPencil);
    canvas.currentTool = pencil.get();
    for (int32_t i = 0; i <= 20; ++i) tablet.samples.push_back({40.0f + 10.0f * float(i), 80.0f, 0.0f, kPenSampleMouse});
    CWidget* handled = nullptr;
    const gCPoint at{40, 80};
    EXPECT_EQ(CCanvas::OnButtonDown(reinterpret_cast<int64_t>(&canvas), desk.paintable.view, &handled, &at), 0);
    canvas.currentTool = nullptr;
    canvas.SetHost(nullptr);

    std::vector<int32_t> edges;
    CPaintCellNav cells(desk.paintable.PaintLayer(0)->GetCells(), nullptr);
    for (int32_t y = 0; y < 300; ++y) {
        int32_t right = -1;
        for (int32_t x = 0; x < 400; ++x) {
            cells.Seek(x, y);
            const CPaintCell* cell = cells.NextCell();
            if (cell && cell->Alpha() != 0) right = x;
        }
        if (right >= 0) edges.push_back(right);
    }
    return edges;
}

// A ruler far from a quick stroke leaves the stroke as it is without one: it reaches its release.
TEST(FrisketStroke, AQuickStrokeFarFromARulerReachesItsRelease)
{
    const std::vector<int32_t> plain = QuickStrokeRightEdges(false);
    const std::vector<int32_t> beside = QuickStrokeRightEdges(true);
    ASSERT_FALSE(plain.empty());
    EXPECT_GE(*std::max_element(plain.begin(), plain.end()), 238);
    EXPECT_EQ(beside, plain);
}

// A stroke through the manager, one call per move of the given size from start towards end, over a
// stroke mask that place() makes: where it comes to rest, whether every point it was given lay on a
// free pixel of the mask, and the first blocked row below the start's column in the mask.
struct MaskedStroke {
    gCFPoint rest{};
    bool allFree = true;
    int32_t edgeRow = -1;
};

MaskedStroke StrokeOver(const std::function<void(Desk&)>& place, gCFPoint start, gCFPoint end, float moveSize)
{
    Desk desk(400, 300, 1000, 800);
    place(desk);
    MaskedStroke out;
    const auto blocked = [&](gCFPoint canvasPoint) {
        // The canvas lies at the window's origin at zoom 1: the mask pixel is the point plus half a pixel.
        return desk.StrokeMaskAt(int32_t(canvasPoint.x + 0.5f), int32_t(canvasPoint.y + 0.5f)) >= 128;
    };
    for (int32_t y = int32_t(start.y); y < 300 && out.edgeRow < 0; ++y)
        if (blocked({start.x, float(y)})) out.edgeRow = y;
    gCFPoint at = start;
    desk.manager.SnapPointOutOfStencil(at);
    out.rest = at;
    const gCFPoint way = end - start;
    const float length = std::sqrt(way.x * way.x + way.y * way.y);
    for (float gone = moveSize;; gone += moveSize) {
        const float f = std::min(gone, length) / length;
        gCArray<gCFPoint> points;
        EXPECT_EQ(desk.manager.ConstrainStrokePoint(start + way * f, points), 0);
        for (int32_t i = 0; i < points.Count(); ++i) {
            out.allFree = out.allFree && !blocked(points[i]);
            out.rest = points[i];
        }
        if (gone >= length) break;
    }
    return out;
}

// A stroke driven into a ruler comes to rest beside its edge whatever the size of its moves (one pixel
// at a time or a flick of a few large ones), never on it: straight in, and at a slant, where it slides
// along the edge to beside where it was aimed.
TEST(FrisketStroke, AStrokeIntoARulerRestsBesideItsEdgeForMovesOfAnySize)
{
    struct Case {
        const char* what;
        gCFPoint start, end;
    };
    const Case cases[] = {
        {"straight in", {200.0f, 40.0f}, {200.0f, 170.0f}},
        {"at a slant", {100.0f, 60.0f}, {234.0f, 127.0f}},
    };
    for (const Case& c : cases) {
        for (float moveSize : {1.0f, 5.0f, 20.0f, 60.0f}) {
            SCOPED_TRACE(testing::Message() << c.what << ", moves of " << moveSize);
            const MaskedStroke stroke = StrokeOver(
                [](Desk& desk) { EXPECT_NE(desk.Ruler(2, 200, 150), nullptr); }, // level, over rows 118 to 182
                c.start, c.end, moveSize);
            ASSERT_GT(stroke.edgeRow, int32_t(c.start.y));
            EXPECT_TRUE(stroke.allFree);
            // On the last free row above the edge or the one above it: within a pencil's tip.
            const int32_t row = int32_t(stroke.rest.y + 0.5f);
            EXPECT_LT(row, stroke.edgeRow);
            EXPECT_GE(row, stroke.edgeRow - 2);
            EXPECT_NEAR(stroke.rest.x, c.end.x, 1.5f);
        }
    }
}

// A move that slides along an edge and past its end goes on to its point, in one move as in many.
TEST(FrisketStroke, AStrokeThatSlidesOffAnEdgeGoesOnToItsPoint)
{
    // A block over rows 50 to 79 from the left to column 99; the stroke is aimed past its corner.
    auto block = [](Desk& desk) {
        CImNav8 nav(&desk.host.mask, nullptr);
        for (int32_t y = 50; y < 80; ++y)
            for (int32_t x = 0; x < 100; ++x) nav.Row(y)[x] = 255;
    };
    const gCFPoint end{130.0f, 60.0f};
    for (float moveSize : {1.0f, 5.0f, 20.0f, 100.0f}) {
        SCOPED_TRACE(moveSize);
        const MaskedStroke stroke = StrokeOver(block, {60.0f, 40.0f}, end, moveSize);
        EXPECT_TRUE(stroke.allFree);
        EXPECT_EQ(stroke.rest.x, end.x);
        EXPECT_EQ(stroke.rest.y, end.y);
    }
}

TEST(FrisketStroke, WithoutAStrokeMaskPointsPassUnchanged)
{
    Desk desk(400, 300, 1000, 800);
    desk.host.mask.Free();
    gCFPoint p{10.0f, 20.0f};
    desk.manager.SnapPointOutOfStencil(p);
    EXPECT_EQ(p, (gCFPoint{10.0f, 20.0f}));
    gCArray<gCFPoint> points;
    EXPECT_EQ(desk.manager.ConstrainStrokePoint(p, points), 0);
    EXPECT_EQ(points.Count(), 0);
}

TEST(FrisketStroke, FreePositionsComeBackOneByOne)
{
    Desk desk(400, 300, 1000, 800);
    gCFPoint start{20.0f, 20.0f};
    desk.manager.SnapPointOutOfStencil(start);
    for (float x : {25.0f, 31.5f, 40.0f}) {
        gCArray<gCFPoint> points;
        ASSERT_EQ(desk.manager.ConstrainStrokePoint({x, 20.0f}, points), 0);
        ASSERT_EQ(points.Count(), 1);
        EXPECT_EQ(points[0], (gCFPoint{x, 20.0f}));
    }
}

TEST(FrisketStroke, EverythingBlockedSendsTheStartFarAwayAndStopsTheStroke)
{
    Desk desk(400, 300, 1000, 800);
    {
        CImNav8 nav(&desk.host.mask, nullptr);
        nav.Fill(255);
    }
    gCFPoint start{20.0f, 20.0f};
    desk.manager.SnapPointOutOfStencil(start);
    EXPECT_EQ(desk.manager.GetLastPoint(), (gCFPoint{kNoFreePoint, kNoFreePoint}));
    EXPECT_EQ(start, desk.manager.ViewToCanvas(gCFPoint{kNoFreePoint - 0.5f, kNoFreePoint - 0.5f}));
    gCArray<gCFPoint> points;
    ASSERT_EQ(desk.manager.ConstrainStrokePoint({30.0f, 20.0f}, points), 0);
    EXPECT_EQ(points.Count(), 0);
}

TEST(FrisketStroke, AStencilMovedOverTheLastPointPushesItOut)
{
    Desk desk(400, 300, 1000, 800);
    gCFPoint start{20.0f, 20.0f};
    desk.manager.SnapPointOutOfStencil(start);
    {
        // A block over the last point, free from column 26 on.
        CImNav8 nav(&desk.host.mask, nullptr);
        for (int32_t y = 10; y < 30; ++y)
            for (int32_t x = 10; x < 26; ++x) nav.Row(y)[x] = 255;
    }
    gCArray<gCFPoint> points;
    ASSERT_EQ(desk.manager.ConstrainStrokePoint({100.0f, 100.0f}, points), 0);
    ASSERT_EQ(points.Count(), 1);
    // Window pixel 26, back in canvas pixels (half a pixel less).
    EXPECT_GE(points[0].x, 25.5f);
    EXPECT_LT(points[0].x, 26.5f);
}

} // namespace
