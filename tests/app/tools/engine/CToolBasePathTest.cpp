#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "framework/platform/Clock.h"
#include "tests/support/ToolCanvasDouble.h"
#include "tests/support/ToolProbe.h"

namespace {

using testsupport::ToolCanvasDouble;
using testsupport::ToolProbe;

struct In {
    float x, y;
    float pressure = 0.5f;
    int32_t corner = 0;
};

void SetPoints(ToolProbe& tool, const std::vector<In>& points)
{
    tool.Points().Release();
    for (const In& p : points) {
        CStrokePoint s;
        s.x = p.x;
        s.y = p.y;
        s.pressure = p.pressure;
        s.corner = p.corner;
        ASSERT_EQ(tool.Points().Add(s), 0);
    }
}

std::vector<In> Line(int32_t count, float step, float pressure = 0.5f)
{
    std::vector<In> points;
    for (int32_t i = 0; i < count; ++i) points.push_back({i * step, 0.0f, pressure});
    return points;
}

// Runs the path until the input is used up; the newest path point of each return of 1.
std::vector<CStrokePoint> Drain(ToolProbe& tool, ToolCanvasDouble& canvas)
{
    std::vector<CStrokePoint> out;
    for (int32_t guard = 0; guard < 10000 && tool.PrepareSegment(&canvas) == 1; ++guard) {
        out.push_back(tool.Path()[2]);
        // The first point stays the one before the current span.
        EXPECT_LT(tool.PathPosition(), 2.0f);
    }
    return out;
}

class PathTest : public ::testing::Test {
protected:
    platform::FakeClock clock;
    platform::ScopedService<platform::Clock> useClock{clock};
    ToolCanvasDouble canvas;
};

TEST_F(PathTest, ThreePointsProduceNothing)
{
    ToolProbe tool;
    SetPoints(tool, Line(3, 10.0f));
    EXPECT_EQ(tool.PrepareSegment(&canvas), 0);
    EXPECT_EQ(tool.Points().Count(), 3);
}

// Where the spline through evenly spaced points is a straight line (away from the first and last
// points), path points lie one spacing apart; the spacing shrinks with the square of the zoom down to
// the tool's floor.
TEST_F(PathTest, SpacingAlongAStraightRun)
{
    const struct {
        int32_t tool;
        float zoom;
        float spacing; // at zoom 1
        float want;
    } cases[] = {
        {kToolPencil, 1.0f, 4.0f, 4.0f},     {kToolPencil, 0.5f, 4.0f, 4.0f},
        {kToolPencil, 2.0f, 8.0f, 2.0f},     {kToolOilPaint, 2.0f, 8.0f, 2.0f},
        {kToolPencil, 4.0f, 8.0f, 0.5f},     {kToolPencil, 8.0f, 8.0f, 0.5f},
        {kToolOilPaint, 4.0f, 8.0f, 1.1f},   {kToolPaletteKnife, 4.0f, 8.0f, 1.1f},
    };
    for (const auto& c : cases) {
        ToolProbe tool(c.tool);
        tool.spacingOffset = c.spacing;
        canvas.zoom = c.zoom;
        SetPoints(tool, Line(8, 10.0f));
        const std::vector<CStrokePoint> made = Drain(tool, canvas);
        int32_t checked = 0;
        for (size_t k = 1; k < made.size(); ++k) {
            if (made[k - 1].x < 10.0f || made[k].x > 50.0f) continue;
            EXPECT_NEAR(made[k].x - made[k - 1].x, c.want, 1e-4) << c.tool << " zoom " << c.zoom << " at " << k;
            EXPECT_EQ(made[k].y, 0.0f);
            ++checked;
        }
        EXPECT_GT(checked, 5) << c.tool << " zoom " << c.zoom;
        EXPECT_EQ(tool.Points().Count(), 3) << "the walk keeps the point before its span";
    }
}

TEST_F(PathTest, PressureAlongASpanSetsSpacingAndPointPressure)
{
    ToolProbe tool;
    tool.sizeFollowsPressure = true;
    tool.spacingFactor = 0.25f;
    tool.spacingOffset = 1.0f;
    SetPoints(tool, {{0, 0, 0.2f}, {40, 0, 0.2f}, {80, 0, 0.8f}, {120, 0, 0.8f}, {160, 0, 0.8f}});
    const std::vector<CStrokePoint> made = Drain(tool, canvas);
    int32_t checked = 0;
    for (size_t k = 1; k < made.size(); ++k) {
        if (made[k - 1].x < 40.0f || made[k].x > 80.0f) continue;
        const float expected = 0.2f + 0.6f * (made[k].x - 40.0f) / 40.0f;
        EXPECT_NEAR(made[k].pressure, expected, 1e-5) << k;
        EXPECT_NEAR(made[k].x - made[k - 1].x, tool.MapSize(tool.GetActualSize(made[k - 1].pressure)), 1e-3) << k;
        ++checked;
    }
    EXPECT_GT(checked, 3);
}

// Corner flags on the span's end and on the point after it (turns at both ends), or a stencil edge
// being followed, straighten the span: its path points lie on the chord instead of the bulging spline.
TEST_F(PathTest, CornersAndStencilEdgesStraightenTheSpan)
{
    const struct {
        int32_t endCorner, nextCorner, stencil;
        bool straight;
    } cases[] = {{0, 0, 0, false}, {1, 0, 0, false}, {0, 1, 0, false}, {1, 1, 0, true}, {0, 0, 1, true}};
    for (const auto& c : cases) {
        ToolProbe tool;
        tool.spacingOffset = 3.0f;
        SetPoints(tool, {{0, 10}, {10, 0}, {20, 0, 0.5f, c.endCorner}, {20, -10, 0.5f, c.nextCorner}});
        tool.PathPosition() = 1.0f;
        tool.FollowingStencil() = c.stencil;
        ASSERT_EQ(tool.PrepareSegment(&canvas), 1);
        const CStrokePoint p = tool.Path()[2];
        EXPECT_GT(p.x, 10.0f);
        EXPECT_LT(p.x, 20.0f);
        if (c.straight) EXPECT_EQ(p.y, 0.0f) << c.endCorner << c.nextCorner << c.stencil;
        else EXPECT_NE(p.y, 0.0f) << c.endCorner << c.nextCorner;
    }
}

// The pen turns back: once a segment has been drawn, the newest path point is marked, the middle
// point is not smoothed while the corner is in the path, and the head turns straight to the oldest
// path point.
TEST_F(PathTest, ReversalMarksACorner)
{
    for (int32_t segments : {0, 1}) {
        ToolProbe tool;
        tool.spacingOffset = 4.0f;
        tool.SegmentCount() = segments;
        SetPoints(tool, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {30, 0}, {20, 0}, {10, 0}, {0, 0}});
        bool sawCorner = false;
        CStrokePoint newest;
        while (tool.PrepareSegment(&canvas) == 1) {
            const CStrokePoint* path = tool.Path();
            if (path[2].corner && !sawCorner) {
                sawCorner = true;
                EXPECT_EQ(path[1].x, newest.x) << "no midpoint smoothing beside a corner";
                const gCFPoint d = tool.Current().mDirection;
                const float dx = path[0].x - tool.Current().mPoint.x;
                const float dy = path[0].y - tool.Current().mPoint.y;
                const float length = std::sqrt(dx * dx + dy * dy);
                if (length > 0.0f) {
                    EXPECT_NEAR(d.x, dx / length, 1e-6);
                }
            }
            newest = path[2];
        }
        EXPECT_EQ(sawCorner, segments == 1);
    }
}

// A tool that steps along the curve and lays dabs while the pen rests gets a path point at the
// resting position once more than 3 ms have passed since the last one.
TEST_F(PathTest, RestingPenOnTheCurveWalk)
{
    const struct {
        uint32_t waitMs;
        int32_t skipsResting;
        int32_t want;
    } cases[] = {{3, 0, 0}, {4, 0, 1}, {50, 1, 0}};
    for (const auto& c : cases) {
        ToolProbe tool;
        tool.stepsAlongCurve = 1;
        tool.skipsRestingDabs = c.skipsResting;
        SetPoints(tool, {{5, 5}, {5, 5}, {5, 5}, {5, 5}});
        tool.DabTimer().Reset();
        clock.Advance(c.waitMs);
        EXPECT_EQ(tool.PrepareSegment(&canvas), c.want) << c.waitMs;
        if (c.want) {
            EXPECT_EQ(tool.Path()[2].x, 5.0f);
            EXPECT_EQ(tool.Path()[2].y, 5.0f);
            // The timer restarts with each path point.
            EXPECT_EQ(tool.PrepareSegment(&canvas), 0);
        }
    }
}

TEST_F(PathTest, CurveWalkPlacesPointsOneSpacingApartAlongTheCurve)
{
    ToolProbe tool;
    tool.stepsAlongCurve = 1;
    tool.skipsRestingDabs = 1;
    tool.spacingOffset = 3.0f;
    SetPoints(tool, Line(8, 10.0f));
    const std::vector<CStrokePoint> made = Drain(tool, canvas);
    int32_t checked = 0;
    for (size_t k = 1; k < made.size(); ++k) {
        if (made[k - 1].x < 10.0f || made[k].x > 50.0f) continue;
        EXPECT_NEAR(made[k].x - made[k - 1].x, 3.0f, 0.05f) << k;
        ++checked;
    }
    EXPECT_GT(checked, 8);
}

// At high zoom on a very long span the walk's step is far below a float's precision near the end of
// the span; the walk still reaches the end.
TEST_F(PathTest, CurveWalkOnALongSpanAtHighZoomFinishes)
{
    ToolProbe tool;
    tool.stepsAlongCurve = 1;
    tool.skipsRestingDabs = 1;
    tool.spacingOffset = 1.0e9f;
    canvas.zoom = 64.0f;
    SetPoints(tool, Line(5, 100000.0f));
    tool.PathPosition() = std::nextafter(2.0f, 0.0f);
    EXPECT_EQ(tool.PrepareSegment(&canvas), 0);
    EXPECT_GE(tool.PathPosition(), 1.0f);
}

} // namespace
