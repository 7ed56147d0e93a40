#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ToolCanvasDouble.h"
#include "tests/support/ToolProbe.h"

namespace {

using testsupport::CountingClock;
using testsupport::DabCall;
using testsupport::DabRecord;
using testsupport::ToolCanvasDouble;
using testsupport::ToolProbe;

gCPenSample Pen(float x, float y, float pressure = 0.5f, int32_t fromTablet = 1, float tilt = 1.0f)
{
    gCPenSample s;
    s.x = x;
    s.y = y;
    s.pressure = pressure;
    s.tilt = tilt;
    s.fromTablet = fromTablet;
    return s;
}

class StrokeTest : public ::testing::Test {
protected:
    // A whole stroke: pen-down, the moves (one every 20 ms), pen-up. Returns the first error.
    int32_t Stroke(ToolProbe& tool, std::vector<gCPenSample> samples, int32_t live = 1)
    {
        gCPenSample first = samples.front();
        if (int32_t rc = tool.BeginStroke(&canvas, &context, &first)) return rc;
        for (size_t i = 1; i + 1 < samples.size(); ++i) {
            clock.Advance(20);
            if (int32_t rc = tool.ContinueStroke(&canvas, &context, &samples[i], live)) return rc;
        }
        clock.Advance(20);
        return tool.EndStroke(&canvas, &context, &samples.back());
    }

    // Moves to the right, `moves` samples 10 pixels apart after the pen-down, plus the pen-up.
    static std::vector<gCPenSample> Line(int32_t moves, float pressure = 1.0f)
    {
        std::vector<gCPenSample> s;
        for (int32_t i = 0; i <= moves + 1; ++i) s.push_back(Pen(20.0f + 10.0f * float(i), 40.0f, pressure));
        return s;
    }

    CountingClock clock;
    platform::ScopedService<platform::Clock> useClock{clock};
    ToolCanvasDouble canvas{400, 200};
    CStrokeContext context;
};

// A pen-down and pen-up at one spot: one end cap at the pen-down position with the firmest pressure of
// the stroke; the end sample's position and pressure are not used.
TEST_F(StrokeTest, TapDrawsOneDot)
{
    ToolProbe tool;
    ASSERT_EQ(Stroke(tool, {Pen(50, 50, 0.3f), Pen(50, 50, 0.8f), Pen(50, 50, 0.6f), Pen(90, 10, 0.1f)}), 0);
    ASSERT_EQ(tool.dabs.size(), 1u);
    const DabRecord& dot = tool.dabs[0];
    EXPECT_EQ(dot.call, DabCall::End);
    EXPECT_EQ(dot.to.x, 50.0f);
    EXPECT_EQ(dot.to.y, 50.0f);
    EXPECT_EQ(dot.to.pressure, 0.8f);
    EXPECT_EQ(tool.PeakPressure(), 0.8f);
}

// A tool that steps along the curve and does not skip resting dabs keeps laying dabs where the pen
// rests.
TEST_F(StrokeTest, RestingPenLaysDabsForCurveTools)
{
    ToolProbe tool;
    tool.stepsAlongCurve = 1;
    std::vector<gCPenSample> samples(8, Pen(50, 50, 0.5f));
    ASSERT_EQ(Stroke(tool, samples), 0);
    EXPECT_GE(tool.Count(DabCall::Start), 1);
    EXPECT_GE(tool.Count(DabCall::Segment), 1);
    for (const DabRecord& d : tool.dabs) EXPECT_EQ(d.to.x, 50.0f);
}

// A stroke that presses harder after landing starts at the firmest pressure reached before its first
// dab, not at the landing pressure.
TEST_F(StrokeTest, FirstDabsTakeThePeakPressure)
{
    ToolProbe tool;
    std::vector<gCPenSample> samples = Line(8, 0.5f);
    samples[0].pressure = 0.2f;
    samples[1].pressure = 0.9f;
    ASSERT_EQ(Stroke(tool, samples), 0);
    ASSERT_GE(tool.dabs.size(), 2u);
    EXPECT_EQ(tool.dabs[0].call, DabCall::Start);
    EXPECT_EQ(tool.dabs[0].to.pressure, 0.9f);
}

TEST_F(StrokeTest, MouseSamplesAreStoredHalfwayToThePointer)
{
    ToolProbe tool;
    gCPenSample down = Pen(0, 0, 0.5f, 0);
    ASSERT_EQ(tool.BeginStroke(&canvas, &context, &down), 0);
    for (float want : {5.0f, 7.5f}) {
        clock.Advance(20);
        gCPenSample move = Pen(10, 0, 0.5f, 0);
        ASSERT_EQ(tool.ContinueStroke(&canvas, &context, &move, 1), 0);
        EXPECT_EQ(move.x, want);
        EXPECT_EQ(tool.LastPoint().x, want);
        EXPECT_EQ(tool.Points()[tool.Points().Count() - 1].x, want);
    }
}

// A point is stored when it moved more than one view pixel and 18 ms have passed (or the pen jumped
// more than 5 pixels, or the sample is not live).
TEST_F(StrokeTest, InputFilter)
{
    const struct {
        float zoom, move;
        uint32_t waitMs;
        int32_t live;
        bool stored;
    } cases[] = {
        {4.0f, 0.5f, 20, 1, false},   {4.0f, 0.51f, 20, 1, true}, {0.5f, 1.41f, 20, 1, false},
        {0.5f, 1.42f, 20, 1, true},   {1.0f, 4.0f, 17, 1, false}, {1.0f, 4.0f, 18, 1, true},
        {1.0f, 5.1f, 0, 1, true},     {1.0f, 4.0f, 0, 0, true},
    };
    for (const auto& c : cases) {
        ToolProbe tool;
        canvas.zoom = c.zoom;
        gCPenSample down = Pen(100, 100);
        ASSERT_EQ(tool.BeginStroke(&canvas, &context, &down), 0);
        clock.Advance(c.waitMs);
        gCPenSample move = Pen(100 + c.move, 100);
        ASSERT_EQ(tool.ContinueStroke(&canvas, &context, &move, c.live), 0);
        EXPECT_EQ(tool.Points().Count(), c.stored ? 2 : 1) << c.zoom << " " << c.move << " " << c.waitMs;
    }
}

// The path is held back so the input piles up: the 41st waiting point is dropped.
class HoldingTool : public ToolProbe {
public:
    int32_t PrepareSegment(CToolCanvas*) override { return 0; }
};

TEST_F(StrokeTest, AtMostFortyPointsWait)
{
    HoldingTool tool;
    gCPenSample down = Pen(0, 0);
    ASSERT_EQ(tool.BeginStroke(&canvas, &context, &down), 0);
    for (int32_t i = 1; i <= 45; ++i) {
        clock.Advance(20);
        gCPenSample move = Pen(float(i) * 3.0f, 0);
        ASSERT_EQ(tool.ContinueStroke(&canvas, &context, &move, 1), 0);
    }
    EXPECT_EQ(tool.Points().Count(), 40);
    EXPECT_EQ(tool.InputCount(), 45);
}

// A stored point where the pen turned back by more than a right angle carries the corner flag; a
// point back on the same spot as the one two before does not (no turn can be measured).
TEST_F(StrokeTest, StoredPointsMarkSharpTurns)
{
    const struct {
        float backTo;
        int32_t corner;
    } cases[] = {{12.0f, 1}, {0.0f, 1}, {10.0f, 0}, {25.0f, 0}};
    for (const auto& c : cases) {
        HoldingTool tool;
        gCPenSample down = Pen(0, 0);
        ASSERT_EQ(tool.BeginStroke(&canvas, &context, &down), 0);
        for (float x : {10.0f, 20.0f, c.backTo}) {
            clock.Advance(20);
            gCPenSample move = Pen(x, 0);
            ASSERT_EQ(tool.ContinueStroke(&canvas, &context, &move, 1), 0);
        }
        ASSERT_EQ(tool.Points().Count(), 4);
        EXPECT_EQ(tool.Points()[3].corner, c.corner) << c.backTo;
        EXPECT_EQ(tool.Points()[2].corner, 0);
    }
}

// The tail segment to the middle path point is drawn only after more than three continue calls.
TEST_F(StrokeTest, TailNeedsMoreThanThreeSamples)
{
    for (int32_t moves : {3, 4, 6}) {
        ToolProbe tool;
        tool.spacingOffset = 2.0f;
        ASSERT_EQ(Stroke(tool, Line(moves)), 0);
        ASSERT_GE(tool.dabs.size(), 2u) << moves;
        const DabRecord& end = tool.dabs.back();
        const DabRecord& before = tool.dabs[tool.dabs.size() - 2];
        EXPECT_EQ(end.call, DabCall::End);
        EXPECT_EQ(end.to.x, end.path[2].x);
        const bool tail = before.to.x == before.path[1].x && before.to.x != before.path[0].x;
        EXPECT_EQ(tail, moves > 3) << moves;
    }
}

// A mouse stroke as the canvas drives it: the press, a first sample at the press, the moves along
// y = 40 with the given gaps between them, and the release at the last move.
std::vector<DabRecord> MouseStroke(CountingClock& clock, ToolCanvasDouble& canvas, CStrokeContext& context,
                                   const std::vector<float>& xs, const std::vector<uint32_t>& gapsMs,
                                   int32_t toolId = kToolPencil)
{
    ToolProbe tool(toolId);
    gCPenSample down = Pen(20, 40, 0.5f, 0);
    EXPECT_EQ(tool.BeginStroke(&canvas, &context, &down), 0);
    clock.Advance(20);
    gCPenSample first = Pen(20, 40, 0.5f, 0);
    EXPECT_EQ(tool.ContinueStroke(&canvas, &context, &first, 1), 0);
    for (size_t i = 0; i < xs.size(); ++i) {
        clock.Advance(gapsMs[i % gapsMs.size()]);
        gCPenSample move = Pen(xs[i], 40, 0.5f, 0);
        EXPECT_EQ(tool.ContinueStroke(&canvas, &context, &move, 1), 0);
    }
    clock.Advance(gapsMs[0]);
    gCPenSample up = Pen(xs.empty() ? 20.0f : xs.back(), 40, 0.5f, 0);
    EXPECT_EQ(tool.EndStroke(&canvas, &context, &up), 0);
    return tool.dabs;
}

// A stroke whose pointer moved is drawn out at the release however quick the moves came (the input
// interval drops most of them, and they are taken at the release): its dabs run without a gap from
// the press to as far as the same moves fed slowly reach, and for the oil paint, whose end tapers,
// they are the slow stroke's dabs at the slow stroke's pressures. A tap stays one dot.
TEST_F(StrokeTest, QuickMouseStrokesAreDrawnWhole)
{
    const std::vector<float> eight = {30, 40, 50, 60, 70, 80, 90, 100};
    const struct {
        const char* what;
        std::vector<float> xs;
        std::vector<uint32_t> gapsMs;
        bool dot;
        bool allDropped; // every move came within the input interval of the first sample
    } cases[] = {
        {"eight moves 5 and 8 ms apart", eight, {5, 8}, false, false},
        {"eight moves 2 ms apart", eight, {2}, false, true},
        {"one move, dropped", {50}, {5}, false, true},
        {"two moves, the second dropped", {40, 70}, {18, 5}, false, false},
        {"one long move, kept", {300}, {20}, false, false},
        {"a quick tap", {20, 20, 20}, {5, 8}, true, true},
    };
    for (const auto& c : cases) {
        const std::vector<DabRecord> quick = MouseStroke(clock, canvas, context, c.xs, c.gapsMs);
        ASSERT_FALSE(quick.empty()) << c.what;
        EXPECT_EQ(quick.back().call, DabCall::End) << c.what;
        if (c.dot) {
            EXPECT_EQ(quick.size(), 1u) << c.what;
            EXPECT_EQ(quick[0].to.x, 20.0f) << c.what;
            continue;
        }
        const std::vector<DabRecord> slow = MouseStroke(clock, canvas, context, c.xs, {20});
        EXPECT_EQ(quick.front().call, DabCall::Start) << c.what;
        EXPECT_LE(quick.front().to.x, 24.0f) << c.what;
        EXPECT_NEAR(quick.back().to.x, slow.back().to.x, 4.0f) << c.what;
        EXPECT_GT(quick.back().to.x, c.xs.back() - 8.0f) << c.what;
        // Each dab sweeps on from where the one before ended, forwards along the line, in steps of
        // about the probe's spacing (4 pixels; the end cap reaches over two path points).
        for (size_t i = 1; i < quick.size(); ++i) {
            EXPECT_FLOAT_EQ(quick[i].from.x, quick[i - 1].to.x) << c.what << ", dab " << i;
            EXPECT_GT(quick[i].to.x, quick[i].from.x) << c.what << ", dab " << i;
            EXPECT_LE(quick[i].to.x - quick[i].from.x, 8.5f) << c.what << ", dab " << i;
            EXPECT_FLOAT_EQ(quick[i].to.y, 40.0f) << c.what << ", dab " << i;
        }
        // The oil paint tapers only its last few dabs, to about 95 % of the pressure (0.5 here), as
        // the slow stroke does; moves that all came within the interval give the slow stroke's dabs.
        const std::vector<DabRecord> quickOil = MouseStroke(clock, canvas, context, c.xs, c.gapsMs, kToolOilPaint);
        const std::vector<DabRecord> slowOil = MouseStroke(clock, canvas, context, c.xs, {20}, kToolOilPaint);
        for (const std::vector<DabRecord>* oil : {&quickOil, &slowOil})
            for (size_t i = 0; i < oil->size(); ++i)
                EXPECT_GT((*oil)[i].to.pressure, 0.45f) << c.what << ", oil dab " << i << " of " << oil->size();
        if (!c.allDropped) continue;
        ASSERT_EQ(quickOil.size(), slowOil.size()) << c.what;
        for (size_t i = 0; i < quickOil.size(); ++i) {
            EXPECT_EQ(quickOil[i].call, slowOil[i].call) << c.what << ", oil dab " << i;
            EXPECT_FLOAT_EQ(quickOil[i].to.x, slowOil[i].to.x) << c.what << ", oil dab " << i;
            EXPECT_FLOAT_EQ(quickOil[i].to.pressure, slowOil[i].to.pressure) << c.what << ", oil dab " << i;
        }
    }
}

// A stencil that lies away from the path (its positions are the pointer's own) leaves a mouse stroke
// as it is without one: quick or slow, the stroke ends at its release dab for dab, its last point not
// drawn back towards the move before it.
TEST_F(StrokeTest, AStencilAwayFromTheStrokeLeavesItsEnd)
{
    std::vector<float> xs;
    for (float x = 30.0f; x <= 220.0f; x += 10.0f) xs.push_back(x);
    const struct {
        const char* what;
        std::vector<uint32_t> gapsMs;
    } cases[] = {{"moves 2 ms apart", {2}}, {"moves 5 and 8 ms apart", {5, 8}}, {"moves 20 ms apart", {20}}};
    for (const auto& c : cases) {
        for (int32_t toolId : {kToolPencil, kToolOilPaint}) {
            SCOPED_TRACE(testing::Message() << c.what << ", tool " << toolId);
            canvas.stencilsActive = 0;
            const std::vector<DabRecord> plain = MouseStroke(clock, canvas, context, xs, c.gapsMs, toolId);
            canvas.stencilsActive = 1;
            canvas.constrainCalls = 0;
            const std::vector<DabRecord> stencilled = MouseStroke(clock, canvas, context, xs, c.gapsMs, toolId);
            canvas.stencilsActive = 0;
            EXPECT_GE(canvas.constrainCalls, int32_t(xs.size()));
            ASSERT_FALSE(plain.empty());
            EXPECT_GT(plain.back().to.x, xs.back() - 8.0f);
            ASSERT_EQ(stencilled.size(), plain.size());
            for (size_t i = 0; i < plain.size(); ++i) {
                EXPECT_EQ(stencilled[i].call, plain[i].call) << "dab " << i;
                EXPECT_FLOAT_EQ(stencilled[i].to.x, plain[i].to.x) << "dab " << i;
                EXPECT_FLOAT_EQ(stencilled[i].to.y, plain[i].to.y) << "dab " << i;
                EXPECT_FLOAT_EQ(stencilled[i].to.pressure, plain[i].to.pressure) << "dab " << i;
            }
        }
    }
}

TEST_F(StrokeTest, LiveSamplesYieldOncePerCall)
{
    for (int32_t live : {0, 1}) {
        ToolProbe tool;
        clock.sleeps = 0;
        ASSERT_EQ(Stroke(tool, Line(5), live), 0);
        EXPECT_EQ(clock.sleeps, live ? 5 : 0);
    }
}

TEST_F(StrokeTest, StrokeCountAndNoiseSeed)
{
    ToolProbe tool;
    (void)tool.SetStrokeCount(6);
    ASSERT_EQ(Stroke(tool, Line(5)), 0);
    EXPECT_EQ(tool.GetStrokeCount(), 7);
    EXPECT_EQ(tool.GetNoiseSeed(), 7);
    EXPECT_EQ(tool.Points().Count(), 0);
    EXPECT_EQ(tool.GetStrokeLength(), 0.0f);

    (void)tool.SetStrokeCount(INT32_MAX); // the count never goes negative
    ASSERT_EQ(Stroke(tool, Line(2)), 0);
    EXPECT_EQ(tool.GetStrokeCount(), 0);
    EXPECT_EQ(tool.GetNoiseSeed(), 0);
}

// Each painting call renders the union of its dab rectangles once and clears the dirty rows; the
// cursor moves with the kept sample (flushed when nothing was painted); a preview moves no cursor.
TEST_F(StrokeTest, RenderingAndCursor)
{
    for (int32_t preview : {0, 1}) {
        ToolProbe tool;
        canvas.preview = preview;
        canvas.rendered.clear();
        canvas.cursorFlushes.clear();
        gCPenSample down = Pen(20, 40);
        ASSERT_EQ(tool.BeginStroke(&canvas, &context, &down), 0);
        const int32_t resetsAfterBegin = canvas.resetCount;
        int32_t painting = 0;
        for (int32_t i = 1; i <= 6; ++i) {
            clock.Advance(20);
            const size_t before = tool.dabs.size();
            gCPenSample move = Pen(20.0f + 10.0f * float(i), 40);
            ASSERT_EQ(tool.ContinueStroke(&canvas, &context, &move, 1), 0);
            if (tool.dabs.size() == before) continue;
            ++painting;
            // The rendered rectangle holds every dab of the call.
            const gCRect& r = canvas.rendered.back();
            for (size_t k = before; k < tool.dabs.size(); ++k) {
                EXPECT_LE(r.left, int32_t(tool.dabs[k].to.x) - 2);
                EXPECT_GE(r.right, int32_t(tool.dabs[k].to.x) + 3);
            }
        }
        EXPECT_GT(painting, 0);
        EXPECT_EQ(int32_t(canvas.rendered.size()), painting);
        EXPECT_EQ(canvas.resetCount - resetsAfterBegin, painting);
        if (preview) {
            EXPECT_TRUE(canvas.cursorFlushes.empty());
        } else {
            ASSERT_EQ(canvas.cursorFlushes.size(), 6u);
            EXPECT_EQ(canvas.cursorFlushes.front(), 1); // nothing painted yet
            EXPECT_EQ(canvas.cursorFlushes.back(), 0);
        }
    }
}

TEST_F(StrokeTest, FirstErrorEndsTheStroke)
{
    const struct {
        const char* name;
        int32_t dabFailsAt, renderResult, stencilResult;
        int32_t want;
    } cases[] = {
        {"first dab", 1, 0, 0, 5},
        {"later dab", 3, 0, 0, 5},
        {"render", 0, 10, 0, 10},
        {"stencil", 0, 0, 6, 6},
    };
    for (const auto& c : cases) {
        ToolProbe tool;
        tool.dabResult = c.dabFailsAt ? 5 : 0;
        tool.failAtDab = c.dabFailsAt;
        canvas.renderResult = c.renderResult;
        canvas.constrainResult = c.stencilResult;
        canvas.stencilsActive = c.stencilResult != 0;
        EXPECT_EQ(Stroke(tool, Line(8)), c.want) << c.name;
        EXPECT_EQ(tool.FollowingStencil(), 0) << c.name;
        EXPECT_EQ(tool.GetStrokeCount(), 0) << c.name;
    }
}

// The oil paint lays each of the last path points at a shrinking share of its pressure: 0.95, then f
// x (f + 0.0499) for each one after; other tools keep the pressure.
TEST_F(StrokeTest, OilTaperSeries)
{
    for (int32_t id : {int32_t(kToolOilPaint), int32_t(kToolPencil)}) {
        ToolProbe tool(id);
        tool.spacingOffset = 3.0f;
        ASSERT_EQ(Stroke(tool, Line(10, 1.0f)), 0);
        std::vector<float> tapered;
        for (const DabRecord& d : tool.dabs)
            if (d.to.pressure != 1.0f) tapered.push_back(d.to.pressure);
        if (id != kToolOilPaint) {
            EXPECT_TRUE(tapered.empty());
            continue;
        }
        ASSERT_GE(tapered.size(), 3u);
        float f = 0.95f;
        for (float p : tapered) {
            EXPECT_EQ(p, f);
            f = (f + 0.0499f) * f;
        }
        EXPECT_EQ(tool.dabs.back().call, DabCall::End);
    }
}

TEST_F(StrokeTest, HeadIsResetOnlyWhenPendingOrFirstStroke)
{
    const struct {
        int32_t strokes, pending;
        uint32_t want;
    } cases[] = {{0, 0, 0u}, {3, 1, 0u}, {3, 0, 0xFF112233u}};
    for (const auto& c : cases) {
        ToolProbe tool;
        (void)tool.SetStrokeCount(c.strokes);
        tool.HeadResetPending() = c.pending;
        tool.Current().mHead[5].colour = 0xFF112233;
        gCPenSample down = Pen(10, 10);
        ASSERT_EQ(tool.BeginStroke(&canvas, &context, &down), 0);
        EXPECT_EQ(tool.Current().mHead[5].colour, c.want);
        EXPECT_EQ(tool.Previous().mHead[5].colour, c.want);
        EXPECT_EQ(tool.headFills, 1);
        EXPECT_EQ(tool.HeadResetPending(), 0);
    }
}

// With stencils active each sample is replaced by the positions along the stencil edge: all but the
// last go through the driver as points of their own, with pressure spread from the last point, and do
// not move the cursor.
TEST_F(StrokeTest, StencilEdgePointsAreReplayed)
{
    HoldingTool tool;
    canvas.stencilsActive = 1;
    canvas.stencilPoints = {{30, 10}, {30, 20}, {30, 30}};
    gCPenSample down = Pen(10, 10, 0.2f);
    ASSERT_EQ(tool.BeginStroke(&canvas, &context, &down), 0);
    ASSERT_EQ(canvas.maskedPoints.size(), 1u);
    tool.SegmentCount() = 1; // keep the peak pressure rule out of the way
    clock.Advance(20);
    gCPenSample move = Pen(40, 40, 0.8f);
    ASSERT_EQ(tool.ContinueStroke(&canvas, &context, &move, 1), 0);
    EXPECT_EQ(canvas.constrainCalls, 1);
    EXPECT_EQ(canvas.cursorFlushes.size(), 1u);
    ASSERT_EQ(tool.Points().Count(), 4);
    const float pressures[] = {0.4f, 0.6f, 0.8f};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tool.Points()[i + 1].x, 30.0f);
        EXPECT_EQ(tool.Points()[i + 1].y, 10.0f * float(i + 1));
        EXPECT_NEAR(tool.Points()[i + 1].pressure, pressures[i], 1e-6);
    }
    EXPECT_EQ(tool.FollowingStencil(), 0);
}

TEST_F(StrokeTest, TrackPointerTurnsTheHeadWithThePen)
{
    ToolProbe tool;
    gCPenSample at = Pen(10, 10);
    for (float x : {10.0f, 20.0f, 30.0f, 40.0f}) {
        at.x = x;
        ASSERT_EQ(tool.TrackPointer(&canvas, &at), 0);
    }
    EXPECT_NEAR(tool.GetStrokeDirection().x, 1.0f, 1e-6);
    EXPECT_NEAR(tool.GetStrokeDirection().y, 0.0f, 1e-6);
    EXPECT_EQ(tool.GetPenSample().x, 40.0f);

    // Moves below 0.901 view pixels keep the direction; a tilted pen that never moved points right.
    at.y = 10.5f;
    ASSERT_EQ(tool.TrackPointer(&canvas, &at), 0);
    EXPECT_NEAR(tool.GetStrokeDirection().y, 0.0f, 1e-6);
    ToolProbe tilted;
    gCPenSample lean = Pen(5, 5, 0.5f, 1, 0.5f);
    ASSERT_EQ(tilted.TrackPointer(&canvas, &lean), 0);
    ASSERT_EQ(tilted.TrackPointer(&canvas, &lean), 0);
    EXPECT_EQ(tilted.GetStrokeDirection(), (gCFPoint{1.0f, 0.0f}));
}

TEST_F(StrokeTest, AirbrushFlipsItsHeadWhereThePenTurnsBack)
{
    ToolProbe tool(kToolAirbrush);
    gCPenSample at = Pen(0, 0);
    for (float x : {0.0f, 10.0f, 20.0f}) {
        at.x = x;
        ASSERT_EQ(tool.TrackPointer(&canvas, &at), 0);
    }
    EXPECT_EQ(tool.GetReverseHead(), 0);
    at.x = 12.0f;
    ASSERT_EQ(tool.TrackPointer(&canvas, &at), 0);
    EXPECT_EQ(tool.GetReverseHead(), 1);
    EXPECT_NEAR(tool.GetStrokeDirection().x, -1.0f, 1e-6);
}

} // namespace
