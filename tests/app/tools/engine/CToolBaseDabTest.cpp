/*
 * Tests how CToolBase splits a stroke segment, its start and its end into dabs, and how far it
 * advances the stroke travel for each. PlacementProbe overrides RenderDab to record each requested
 * dab instead of drawing it, so the tests can inspect the dab kinds and edges. SetUpTurn puts the
 * previous and current head states at a chosen turn before DabStrokeSegment, DabStrokeStart or
 * DabStrokeEnd is called. The tests cover turn thresholds, corner overshoot and head reversal,
 * travel rounding, the start and end caps, the single-tap dot and a zero-size head.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/paint/CPaintCellNav.h"
#include "app/tools/engine/CToolBase.h"
#include "tests/support/DabCellProbe.h"
#include "tests/support/ToolCanvasDouble.h"

namespace {

using testsupport::ToolCanvasDouble;

// One recorded dab: its kind, the start edges (sl, sr) taken from the previous state, the end
// edges (el, er) from the current state, the reversed flag, the stroke length, and the current
// point's pressure.
struct DabSeen {
    int32_t kind = 0;
    gCFPoint sl, sr, el, er;
    int32_t reversed = 0;
    float strokeLength = 0.0f;
    float endPressure = 0.0f;
};

// Records every dab that placement asks for instead of drawing it, and moves the start edges on as a
// successful dab does.
class PlacementProbe : public testsupport::DabCellProbe {
public:
    int32_t RenderDab(CToolCanvas*, CStrokeContext*, gCRect* sweepRect) override
    {
        dabs.push_back({mDabKind, mPreviousDab.mLeftEdge, mPreviousDab.mRightEdge, mCurrentDab.mLeftEdge,
                        mCurrentDab.mRightEdge, mHeadReversed, mStrokeLength, mCurrentDab.mPoint.pressure});
        // The dab is recorded before the failure check, so a failing dab is still counted. With
        // result 7 and failAt 2, the first dab succeeds and the second returns 7.
        if (result && int32_t(dabs.size()) >= failAt) return result;
        const int32_t k = int32_t(dabs.size());
        *sweepRect = {k, k, k + 10, k + 10}; // each dab its own rectangle, to see the union
        // Copying the end edges into the start edges makes the next dab begin where this one
        // ended. The continuity check in TurnsBreakIntoOneTwoOrFourDabs relies on this.
        mPreviousDab.mLeftEdge = mCurrentDab.mLeftEdge;
        mPreviousDab.mRightEdge = mCurrentDab.mRightEdge;
        return 0;
    }
    // The cap factors are fixed per test and default to 1, so caps are neutral unless a test
    // changes them.
    float GetCornerCapFactor() const override { return cornerCap; }
    float GetEndCapFactor() const override { return endCap; }
    float GetStartCapFactor() const override { return startCap; }

    std::vector<DabSeen> dabs;
    int32_t result = 0;
    // The default of 1 means any nonzero result fails on the very first dab.
    int32_t failAt = 1;
    float cornerCap = 1.0f;
    float endCap = 1.0f;
    float startCap = 1.0f;
};

constexpr float kPi = 3.14159265358979f;

// Converts degrees to a unit direction vector. For example, Unit(90) is about (0, 1).
gCFPoint Unit(double degrees)
{
    return {float(std::cos(degrees * kPi / 180.0)), float(std::sin(degrees * kPi / 180.0))};
}
// Rotates a direction a quarter turn, so (1, 0) becomes (0, 1). A left edge at p - normal x 5 then
// lies at (50, 45) for direction +x.
gCFPoint NormalOf(gCFPoint d) { return {-d.y, d.x}; }

void ExpectNear(gCFPoint a, gCFPoint b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
}

// The head's states after one dab along `before` ending at (50, 50), about to draw the next segment
// to (50, 50) + 6 x `after`; w = 5.
void SetUpTurn(PlacementProbe& tool, gCFPoint before, gCFPoint after, int32_t corner = 0, float pressure = 0.5f)
{
    // Head size 10 goes with the half-width 5 used for the edges below.
    tool.headSize = 10.0f;
    const gCFPoint p{50.0f, 50.0f};
    CHeadState& s = tool.Previous();
    CHeadState& e = tool.Current();
    s.mPoint.x = p.x;
    s.mPoint.y = p.y;
    s.mDirection = before;
    s.mNormal = NormalOf(before);
    // Both states share the old edges, so the segment starts exactly where the last dab ended.
    s.mLeftEdge = e.mLeftEdge = p - s.mNormal * 5.0f;
    s.mRightEdge = e.mRightEdge = p + s.mNormal * 5.0f;
    e.mPoint.x = p.x + 6.0f * after.x;
    e.mPoint.y = p.y + 6.0f * after.y;
    e.mPoint.pressure = pressure;
    e.mPoint.corner = corner;
    e.mDirection = after;
    e.mNormal = NormalOf(after);
    // A nonzero segment count marks the stroke as already under way. The tap test resets it to 0
    // to get a dot.
    tool.SegmentCount() = 3;
}

TEST(DabPlacement, TurnsBreakIntoOneTwoOrFourDabs)
{
    const struct {
        double turn;
        size_t dabs;
    } cases[] = {{0.0, 1}, {12.0, 1}, {19.9, 1}, {20.0, 1}, {20.5, 2}, {29.9, 2}, {30.0, 2}, {30.5, 4}, {90.0, 4},
                 {-45.0, 4}};
    for (const auto& c : cases) {
        PlacementProbe tool;
        ToolCanvasDouble canvas;
        SetUpTurn(tool, Unit(0.0), Unit(c.turn));
        gCRect r{};
        ASSERT_EQ(tool.DabStrokeSegment(&canvas, nullptr, &r), 0);
        ASSERT_EQ(tool.dabs.size(), c.dabs) << c.turn;
        // Each dab is preceded by one pickup cycle.
        EXPECT_EQ(tool.pickups, int32_t(c.dabs)) << c.turn;
        // The dabs continue one another and end on the new position's edge.
        for (size_t i = 1; i < tool.dabs.size(); ++i) EXPECT_EQ(tool.dabs[i].sl, tool.dabs[i - 1].el);
        const gCFPoint n = NormalOf(Unit(c.turn));
        const gCFPoint p = tool.Current().mPoint.Position();
        ExpectNear(tool.dabs.back().el, p - n * 5.0f, "left");
        ExpectNear(tool.dabs.back().er, p + n * 5.0f, "right");
        for (const DabSeen& d : tool.dabs) EXPECT_EQ(d.kind, kDabSegment);
        // The reported rectangle is the union of the probe's per-dab rectangles. With four dabs,
        // {1,1,11,11} through {4,4,14,14} give {1,1,14,14}.
        EXPECT_EQ(r, (gCRect{1, 1, int32_t(c.dabs) + 10, int32_t(c.dabs) + 10})) << c.turn;
    }
}

// A 180-degree turn at a flagged corner, with cornerCap 0.5, overshoots 2.5 past the old edge
// along the old direction. The head is then flipped and the return is drawn.
TEST(DabPlacement, SharpCornerOvershootsFlipsTheHeadAndReturns)
{
    PlacementProbe tool;
    ToolCanvasDouble canvas;
    tool.cornerCap = 0.5f;
    SetUpTurn(tool, Unit(0.0), Unit(180.0), 1);
    const gCFPoint oldLeft = tool.Current().mLeftEdge;
    gCRect r{};
    ASSERT_EQ(tool.DabStrokeSegment(&canvas, nullptr, &r), 0);
    ASSERT_EQ(tool.dabs.size(), 2u);
    EXPECT_EQ(tool.dabs[0].kind, kDabOvershoot);
    EXPECT_EQ(tool.dabs[0].reversed, 0);
    ExpectNear(tool.dabs[0].el, oldLeft + gCFPoint{2.5f, 0.0f}, "overshoot past the corner");
    EXPECT_EQ(tool.dabs[1].kind, kDabReturn);
    EXPECT_EQ(tool.dabs[1].reversed, 1);
    // The return starts behind the corner in the new direction (-x) and ends on the new edge.
    ExpectNear(tool.dabs[1].sl, tool.dabs[1].el + gCFPoint{2.5f, 0.0f}, "return start");
    // The reverse flag toggles at each such corner.
    EXPECT_EQ(tool.GetReverseHead(), 1);

    // A second corner flips the head back.
    SetUpTurn(tool, Unit(180.0), Unit(0.0), 1);
    ASSERT_EQ(tool.DabStrokeSegment(&canvas, nullptr, &r), 0);
    EXPECT_EQ(tool.GetReverseHead(), 0);
}

TEST(DabPlacement, StrokeTravelGrowsPerDabWithTiesToEven)
{
    PlacementProbe tool;
    ToolCanvasDouble canvas;
    gCRect r{};
    const struct {
        float pressure;
        int32_t step;
    } cases[] = {{0.5f, 16}, {0.25f, 10}, {1.5f, 36}, {0.0f, 6}};
    for (const auto& c : cases) {
        SetUpTurn(tool, Unit(0.0), Unit(0.0), 0, c.pressure);
        const int32_t before = tool.GetStrokeTravel();
        ASSERT_EQ(tool.DabStrokeSegment(&canvas, nullptr, &r), 0);
        EXPECT_EQ(tool.GetStrokeTravel() - before, c.step) << c.pressure;
    }

    // The first segment adds round(average half-width + 5.5): 5 + 5.5 rounds to 10.
    SetUpTurn(tool, Unit(0.0), Unit(0.0));
    int32_t before = tool.GetStrokeTravel();
    ASSERT_EQ(tool.DabStrokeStart(&canvas, nullptr, &r), 0);
    EXPECT_EQ(tool.GetStrokeTravel() - before, 10);
    before = tool.GetStrokeTravel();
    ASSERT_EQ(tool.DabStrokeEnd(&canvas, nullptr, &r), 0);
    // In this setup, the end of the stroke adds a fixed 500.
    EXPECT_EQ(tool.GetStrokeTravel() - before, 500);

    // A failing dab is returned at once and the travel stays.
    SetUpTurn(tool, Unit(0.0), Unit(60.0));
    tool.dabs.clear();
    tool.result = 7;
    tool.failAt = 2;
    before = tool.GetStrokeTravel();
    EXPECT_EQ(tool.DabStrokeSegment(&canvas, nullptr, &r), 7);
    EXPECT_EQ(tool.dabs.size(), 2u);
    EXPECT_EQ(tool.GetStrokeTravel(), before);
}

TEST(DabPlacement, StartCapBeginsBehindTheFirstPoint)
{
    PlacementProbe tool;
    ToolCanvasDouble canvas;
    // With startCap 2 and half-width 5, the start edges sit 10 behind the first point.
    tool.startCap = 2.0f;
    SetUpTurn(tool, Unit(90.0), Unit(0.0));
    tool.Previous().mPoint.pressure = 0.2f;
    gCRect r{};
    ASSERT_EQ(tool.DabStrokeStart(&canvas, nullptr, &r), 0);
    ASSERT_EQ(tool.dabs.size(), 1u);
    EXPECT_EQ(tool.dabs[0].kind, kDabFirst);
    const gCFPoint p = tool.Current().mPoint.Position();
    // Both edges use the end state's normal (0, 1): a rectangle 2 x 5 behind the point.
    ExpectNear(tool.dabs[0].sl, p - gCFPoint{10.0f, 5.0f}, "start left");
    ExpectNear(tool.dabs[0].sr, p + gCFPoint{-10.0f, 5.0f}, "start right");
    ExpectNear(tool.dabs[0].el, p - gCFPoint{0.0f, 5.0f}, "end left");
    // The previous point is moved back to the cap's start and takes the current pressure.
    EXPECT_EQ(tool.Previous().mPoint.x, p.x - 10.0f);
    EXPECT_EQ(tool.Previous().mPoint.pressure, tool.Current().mPoint.pressure);
}

TEST(DabPlacement, EndCapPushesTheEdgeOnOrNarrowsItForOil)
{
    // Both tools are run with the same end cap to show that oil paint places its end edges
    // differently.
    for (int32_t id : {int32_t(kToolPencil), int32_t(kToolOilPaint)}) {
        PlacementProbe tool;
        ToolCanvasDouble canvas;
        tool.ToolId() = id;
        tool.endCap = 2.0f;
        SetUpTurn(tool, Unit(0.0), Unit(0.0));
        const gCFPoint p = tool.Current().mPoint.Position();
        tool.Current().mLeftEdge = p - gCFPoint{0.0f, 5.0f};
        tool.Current().mRightEdge = p + gCFPoint{0.0f, 5.0f};
        gCRect r{};
        ASSERT_EQ(tool.DabStrokeEnd(&canvas, nullptr, &r), 0);
        ASSERT_EQ(tool.dabs.size(), 1u);
        EXPECT_EQ(tool.dabs[0].kind, kDabEndCap);
        if (id == kToolOilPaint) {
            // Oil paint narrows the end to ±3.5 across at 3.5 ahead, instead of pushing the full
            // ±5 edge 10 ahead.
            ExpectNear(tool.dabs[0].el, p + gCFPoint{3.5f, -3.5f}, "oil left");
            ExpectNear(tool.dabs[0].er, p + gCFPoint{3.5f, 3.5f}, "oil right");
        } else {
            ExpectNear(tool.dabs[0].el, p + gCFPoint{10.0f, -5.0f}, "left");
            ExpectNear(tool.dabs[0].er, p + gCFPoint{10.0f, 5.0f}, "right");
        }
    }
}

TEST(DabPlacement, TapDrawsOneSquareAtThePeakPressure)
{
    const struct {
        float tilt;
        float rotation;
        gCFPoint u; // the square's along axis
    } cases[] = {
        {1.0f, 0.3f, {1.0f, 0.0f}},                   // upright: follows the direction (1, 0)
        {0.5f, 0.0f, {0.0f, -1.0f}},                  // tilted: follows the pen's rotation
        {0.5f, 0.125f, {0.70710678f, -0.70710678f}},
    };
    for (const auto& c : cases) {
        PlacementProbe tool;
        ToolCanvasDouble canvas;
        SetUpTurn(tool, Unit(0.0), Unit(0.0), 0, 0.1f);
        // A segment count of 0 with DabStrokeEnd is treated as a tap and yields a single dot.
        tool.SegmentCount() = 0;
        tool.PeakPressure() = 0.8f;
        tool.Previous().mPoint.tilt = tool.Current().mPoint.tilt = c.tilt;
        tool.Current().mPoint.rotation = c.rotation;
        gCRect r{};
        ASSERT_EQ(tool.DabStrokeEnd(&canvas, nullptr, &r), 0);
        ASSERT_EQ(tool.dabs.size(), 1u);
        const DabSeen& d = tool.dabs[0];
        EXPECT_EQ(d.kind, kDabDot);
        // The dot carries a stroke length of 10000 and the peak pressure rather than the current
        // 0.1.
        EXPECT_EQ(d.strokeLength, 10000.0f);
        EXPECT_EQ(d.endPressure, 0.8f);
        EXPECT_EQ(tool.Previous().mPoint.pressure, 0.8f);
        EXPECT_EQ(tool.pickups, 2); // one before the square, one more with the dab
        const gCFPoint p = tool.Current().mPoint.Position();
        ExpectNear((d.sl + d.sr + d.el + d.er) / 4.0f, p, "centred");
        // The edges span 10 both along and across the square, so dividing by 10 gives unit axes.
        // The across axis is the along axis turned a quarter turn clockwise.
        ExpectNear((d.el - d.sl) / 10.0f, c.u, "along");
        ExpectNear((d.er - d.el) / 10.0f, gCFPoint{c.u.y, -c.u.x}, "across");
    }
}

// This test uses the real DabCellProbe with a cell context, so cell writes would show in calls.
// With head size 0, none occur, yet the travel still grows by 16, matching the pressure 0.5 step.
TEST(DabPlacement, ZeroSizeHeadDrawsNothingButTravels)
{
    testsupport::DabCellProbe tool;
    ToolCanvasDouble canvas;
    CPaintCellMap map;
    ASSERT_EQ(map.SetSize(64, 64), 0);
    CPaintCellNav nav(&map, nullptr);
    CStrokeContext context;
    context.cells = &nav;
    tool.headSize = 0.0f;
    tool.Place({10.0f, 10.0f}, {20.0f, 10.0f}, {1.0f, 0.0f});
    tool.Current().mPoint.pressure = 0.5f;
    gCRect r{};
    ASSERT_EQ(tool.DabStrokeSegment(&canvas, &context, &r), 0);
    EXPECT_TRUE(tool.calls.empty());
    EXPECT_EQ(tool.GetStrokeTravel(), 16);
}

} // namespace
