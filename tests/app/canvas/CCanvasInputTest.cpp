// The pen-down handler and the stroke loop, driven by a scripted pen and pointer: the mouse pressure
// curves, the first and last sample rules, the branches that never paint, the undo record and the
// flags restored on every way out, and a real tool painting the canvas's cells.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/paint/CCanvasGuards.h"
#include "app/tools/brushes/gToolFactory.h"
#include "app/tools/cursor/gPressureShaping.h"
#include "framework/core/gMessages.h"
#include "framework/platform/EventTranslation.h"
#include "tests/support/BrushStrokeKit.h"
#include "tests/support/CanvasDoubles.h"
#include "tests/support/CanvasPointer.h"

using testsupport::ScriptedSample;
using testsupport::StrokeRecorder;

namespace {

// Key code placed in the app's held keys so that a press takes the space-drag branch; that case
// expects two view-change messages and no stroke.
constexpr int32_t kVirtualKeySpaceForTest = 32;

// Keeps a copy of every stroke sample the backdrop is shown (the canvas converts it afterwards).
class SampleWatcher : public testsupport::CanvasMessageTarget {
public:
    // Copies the sample that the value points to for kMsgStrokeSample, then forwards every message
    // to the base so that its scripted answers and message counts still apply.
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t value, int32_t isCommand) override
    {
        if (message == kMsgStrokeSample) shown.push_back(*reinterpret_cast<const gCPenSample*>(value));
        return CanvasMessageTarget::OnMessage(message, sender, value, isCommand);
    }
    // Samples in the order the backdrop received them.
    std::vector<gCPenSample> shown;
};

// Each test gets a fresh 64 by 48 paintable canvas, with the watcher as backdrop target and the
// scripted tablet reachable through the host.
struct CanvasInput : ::testing::Test {
    tztest::ShellServices services;
    testsupport::ScriptedApp app;
    testsupport::CanvasTargets targets;
    SampleWatcher backdrop;
    testsupport::CanvasHostDouble host;
    testsupport::ScriptedTablet tablet;
    testsupport::PaintableCanvas paintable{64, 48};
    // Bound after paintable is built, because members are initialised in declaration order.
    CCanvas& canvas = paintable.canvas;

    void SetUp() override
    {
        gSetBackdropTarget(&backdrop);
        host.tablet = &tablet;
        canvas.SetHost(&host);
        // The pressure bias and eraser flag are process-wide, so both SetUp and TearDown reset
        // them. Otherwise a case that changes the bias or turns on the eraser would leak into
        // later tests.
        gPressureBias = 0.5f;
        gPenEraser = 0;
    }
    void TearDown() override
    {
        gPressureBias = 0.5f;
        gPenEraser = 0;
    }
    // A recording tool that logs each begin, continue and end call, with the pressure amount that
    // feeds the mouse curve.
    std::unique_ptr<StrokeRecorder> Tool(int32_t id, float amount = 0.5f)
    {
        auto tool = std::make_unique<StrokeRecorder>(id, &canvas);
        tool->SetPressureAmount(amount);
        return tool;
    }
    // Rewinds the tablet to the first sample, so that loops which script a new stroke each pass
    // replay from the start.
    void Samples(std::vector<ScriptedSample> samples)
    {
        tablet.samples = std::move(samples);
        tablet.next = 0;
    }
    // Four mouse samples along row 10.
    void MouseStroke() { Samples({{10, 10}, {14, 10}, {18, 10}, {22, 10}}); }
    // Calls the static handler with the canvas address passed as an int64 and checks that the view
    // is reported as the handler. The canvas's result code is returned for the test to check.
    int32_t Press()
    {
        CWidget* handled = nullptr;
        const gCPoint at{10, 10};
        const int32_t rc = CCanvas::OnButtonDown(reinterpret_cast<int64_t>(&canvas), paintable.view, &handled, &at);
        EXPECT_EQ(handled, paintable.view);
        return rc;
    }
};

TEST_F(CanvasInput, MousePressureFollowsTheToolCurveFirstSampleLaterSamplesAndRepeatsAtTheEnd)
{
    struct Case {
        int32_t tool;
        float amount, bias, first, later;
    };
    // Each row gives the tool, the amount, the bias, and the expected pressure of the first sample
    // and of the middle samples. Chalk at 0.2 is the only row whose first and later pressures
    // differ (0.43 then 0.412). The eraser's 1.5 is clamped to 1 and lands on the same 1.224 as
    // capped chalk.
    const Case cases[] = {
        {kToolOilPaint, 0.3f, 0.5f, 0.47f, 0.47f},
        {kToolOilPaint, 0.8f, 0.5f, 0.9f, 0.9f},
        {kToolChalk, 0.2f, 0.5f, 0.43f, 0.412f},
        {kToolChalk, 0.6f, 0.5f, 1.224f, 1.224f}, // capped
        {kToolPencil, 0.2f, 0.5f, 0.435f, 0.435f},
        {kToolPencil, 0.9f, 0.5f, 1.1942f, 1.1942f},
        {kToolOilPaint, 0.5f, 0.25f, 0.4f, 0.4f}, // B = 0.25
        {kToolEraser, 1.5f, 0.5f, 1.224f, 1.224f}, // amount clamped to 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tool << " " << c.amount << " " << c.bias);
        auto tool = Tool(c.tool, c.amount);
        canvas.currentTool = tool.get();
        gPressureBias = c.bias;
        MouseStroke();
        ASSERT_EQ(Press(), 0);
        // The global shaping value takes the amount clamped to 1, so 1.5 becomes 1 and 0.3 stays
        // 0.3.
        EXPECT_EQ(gPressureShaping, std::min(c.amount, 1.0f));
        ASSERT_EQ(tool->calls.size(), 4u);
        const std::vector<float> p = tool->Pressures();
        EXPECT_FLOAT_EQ(p[0], c.first);
        EXPECT_FLOAT_EQ(p[1], c.later);
        EXPECT_FLOAT_EQ(p[2], c.later);
        EXPECT_EQ(p[3], p[2]); // the button-up sample repeats the previous pressure
        // After the stroke the canvas keeps the last pressure it handed out.
        EXPECT_EQ(canvas.strokePressure, p[3]);
    }
}

// The moves that waited before a queued release are input the hand already made: the tool takes them
// as not live (whole, not at its own pace); a move read while the button is held is live.
TEST_F(CanvasInput, MovesThatWaitedBeforeTheReleaseAreNotLive)
{
    auto tool = Tool(kToolPencil);
    canvas.currentTool = tool.get();
    // The flagged samples are queued behind the release; the first two are read while the button
    // is held.
    Samples({{10, 10}, {14, 10}, {18, 10, 0, kPenSampleMouse, 0, true}, {22, 10, 0, kPenSampleMouse, 0, true},
             {26, 10, 0, kPenSampleMouse, 0, true}});
    ASSERT_EQ(Press(), 0);
    std::string order;
    std::vector<int32_t> live;
    for (const testsupport::StrokeCall& call : tool->calls) {
        order += call.what;
        if (call.what == 'c') live.push_back(call.live);
    }
    // Five samples give one begin, three continues and one end. Only the first continue is live;
    // the two that came from the queue are not.
    EXPECT_EQ(order, "bccce");
    EXPECT_EQ(live, (std::vector<int32_t>{1, 0, 0}));
}

// Tablet pressures reach the tool unchanged. Oil paint keeps 0.9 on its final sample, while the
// pencil's final sample repeats the previous 0.6.
TEST_F(CanvasInput, PenLastSampleKeepsItsPressureExceptForThePencil)
{
    struct Case {
        int32_t tool;
        float end;
    };
    for (const Case& c : {Case{kToolOilPaint, 0.9f}, Case{kToolPencil, 0.6f}}) {
        auto tool = Tool(c.tool);
        canvas.currentTool = tool.get();
        Samples({{10, 10, 0.2f, kPenSampleTablet},
                 {12, 10, 0.4f, kPenSampleTablet},
                 {14, 10, 0.6f, kPenSampleTablet},
                 {16, 10, 0.9f, kPenSampleTablet}});
        ASSERT_EQ(Press(), 0);
        EXPECT_EQ(tool->Pressures(), (std::vector<float>{0.2f, 0.4f, 0.6f, c.end})) << c.tool;
    }
}

TEST_F(CanvasInput, SampleRotationIsRelativeToTheCanvasAndMouseSamplesAreShownInRootCoordinates)
{
    auto tool = Tool(kToolOilPaint);
    canvas.currentTool = tool.get();
    // The view sits inside the root; the mouse reports screen (here: root) positions.
    paintable.view->frameRect = {50, 40, 300, 200};
    canvas.rotation = 0.25f;
    // The third sample uses default fields; only the middle sample reaches the backdrop.
    Samples({{60, 50, 0, kPenSampleMouse, 0.5f}, {61, 50, 0, kPenSampleMouse, 0.5f}, {62, 50}});
    ASSERT_EQ(Press(), 0);
    ASSERT_EQ(backdrop.shown.size(), 1u);
    // The shown position stays 61,50 even though the view's frame starts at 50,40, so no view
    // offset is subtracted from mouse samples.
    EXPECT_EQ(backdrop.shown[0].x, 61.0f);
    EXPECT_EQ(backdrop.shown[0].y, 50.0f);
    EXPECT_FLOAT_EQ(backdrop.shown[0].rotation, 0.25f);
    // Both the shown sample and the tool's first call carry the canvas rotation, not the 0.5 the
    // mouse reported.
    EXPECT_FLOAT_EQ(tool->calls[0].sample.rotation, 0.25f);
}

TEST_F(CanvasInput, SpaceAndAltPressesNeverStroke)
{
    auto tool = Tool(kToolOilPaint);
    canvas.currentTool = tool.get();
    struct Case {
        int32_t key;
        int32_t viewChanges; // the space drag pans
    };
    for (const Case& c : {Case{kVirtualKeySpaceForTest, 2}, Case{platform::kVkMenu, 0}}) {
        SCOPED_TRACE(c.key);
        targets.backbone.sent.clear();
        host.log.clear();
        // One held key plus a scripted drag of three steps with the button down, replayed from
        // step 0 on each pass.
        app.keys = {c.key};
        app.steps = {{10, 10, true}, {20, 10, true}, {30, 10, true}};
        app.index = 0;
        MouseStroke();
        EXPECT_EQ(Press(), 0);
        EXPECT_TRUE(tool->calls.empty());
        EXPECT_EQ(host.Count("undo-open"), 0);
        EXPECT_EQ(backdrop.Count(kMsgStrokeBegins), 0);
        EXPECT_EQ(targets.backbone.Count(kMsgViewChange), c.viewChanges);
        // Whichever branch handled the press, the canvas accepts input again and is no longer
        // navigating.
        EXPECT_EQ(canvas.acceptsInput, 1);
        EXPECT_EQ(canvas.navigating, 0);
    }
}

TEST_F(CanvasInput, NavigationToolsNeverOpenAnUndoRecord)
{
    for (int32_t id : {kToolSampler, kToolMove, kToolRotate, kToolZoom}) {
        auto tool = Tool(id);
        canvas.currentTool = tool.get();
        // With no samples the pen counts as up, so each navigation drag ends straight away.
        Samples({}); // the pen is up: the drags end at once
        EXPECT_EQ(Press(), 0) << id;
        EXPECT_TRUE(tool->calls.empty()) << id;
    }
    // The "undo-" prefix matches both opens and commits, across all four tools.
    EXPECT_EQ(host.Count("undo-"), 0);
    EXPECT_EQ(backdrop.Count(kMsgStrokeBegins), 0);
}

TEST_F(CanvasInput, ExactlyOneUndoCommitAndTheFlagsComeBackOnEveryWayOut)
{
    struct Case {
        char failAt;
        int32_t answer; // to kMsgStrokeBegins
        int32_t result;
        size_t calls;
        int32_t opens;
    };
    // failAt names the tool operation that returns 13. Failing at begin stops after one call,
    // failing at the first continue after two, and failing at end after all four. Each of these
    // still opens and commits exactly one record. A backdrop answer of 9 to the stroke-begin
    // message cancels the stroke before any record is opened, and that 9 becomes the result.
    const Case cases[] = {
        {0, 0, 0, 4, 1},     // a whole stroke
        {'b', 0, 13, 1, 1},  // the tool fails at each of its operations
        {'c', 0, 13, 2, 1},
        {'e', 0, 13, 4, 1},
        {0, 9, 9, 0, 0},     // the backdrop cancels: no stroke, no record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.failAt ? c.failAt : '-') << " " << c.answer);
        auto tool = Tool(kToolOilPaint);
        tool->failAt = c.failAt;
        tool->failResult = 13;
        canvas.currentTool = tool.get();
        backdrop.answers.clear();
        if (c.answer) backdrop.answers[kMsgStrokeBegins] = c.answer;
        targets.backbone.sent.clear();
        host.log.clear();
        tablet.flushes = 0;
        MouseStroke();

        EXPECT_EQ(Press(), c.result);
        EXPECT_EQ(tool->calls.size(), c.calls);
        EXPECT_EQ(host.Count("undo-open"), c.opens);
        EXPECT_EQ(host.Count("undo-commit"), c.opens);
        // During every tool call the stroke is active and input is blocked; the checks after the
        // loop confirm both flags are restored.
        for (const testsupport::StrokeCall& call : tool->calls) {
            EXPECT_EQ(call.strokeActive, 1);
            EXPECT_EQ(call.acceptsInput, 0);
        }
        EXPECT_EQ(canvas.strokeActive, 0);
        EXPECT_EQ(canvas.acceptsInput, 1);
        EXPECT_EQ(gStrokeNesting, 0);
        const bool whole = c.result == 0;
        // Only a complete stroke flushes the tablet and tells the document target that the stroke
        // ended.
        EXPECT_EQ(tablet.flushes, whole ? 1 : 0);
        EXPECT_EQ(targets.backbone.Count(kMsgStrokeEnded), whole ? 1 : 0);
        if (whole) {
            // The commit is the host's last logged action, after everything else the stroke did.
            EXPECT_EQ(host.log.back(), "undo-commit");
        }
    }
}

TEST_F(CanvasInput, HiddenLayerIsReportedToTheBackdropAndNotPainted)
{
    auto tool = Tool(kToolOilPaint);
    canvas.currentTool = tool.get();
    paintable.PaintLayer(0)->SetVisible(0);
    // Group states are updated after the visibility change and before the press reads them.
    canvas.layers.UpdateGroupStates();
    backdrop.answers[kMsgPaintLayerHidden] = 7;
    MouseStroke();
    // The backdrop's answer to the hidden-layer message, 7, becomes the press result.
    EXPECT_EQ(Press(), 7);
    EXPECT_EQ(backdrop.Count(kMsgPaintLayerHidden), 1);
    EXPECT_TRUE(tool->calls.empty());
    EXPECT_EQ(host.Count("undo-open"), 0);
}

TEST_F(CanvasInput, GroupLayerPaintsTheNearestPaintLayerAndNoPaintLayerPaintsNothing)
{
    auto tool = Tool(kToolOilPaint);
    canvas.currentTool = tool.get();
    CLayerManager& layers = canvas.layers;
    // [0 paint, 1 group end, 2 group start]: an empty group above the paint layer, its header current.
    ASSERT_EQ(layers.InsertLayer(1, kLayerKindGroupEnd), 0);
    ASSERT_EQ(layers.InsertLayer(2, kLayerKindGroupOpen), 0);
    layers.currentIndex = 2;
    MouseStroke();
    ASSERT_EQ(Press(), 0);
    ASSERT_FALSE(tool->calls.empty());
    // The group header is current, but the tool paints the paint layer below it.
    EXPECT_EQ(tool->calls[0].cells, paintable.PaintLayer(0)->GetCells());

    // Only the group's markers left.
    tool->calls.clear();
    layers.DeleteLayer(0);
    ASSERT_EQ(layers.GetCount(), 2);
    layers.currentIndex = 0;
    MouseStroke();
    // With only group markers left, the press succeeds and opens one undo record, yet no tool call
    // is made.
    EXPECT_EQ(Press(), 0);
    EXPECT_TRUE(tool->calls.empty());
    EXPECT_EQ(host.Count("undo-open"), 1);
}

TEST_F(CanvasInput, NoLayerAnswersFiveAndNoToolOpensNothing)
{
    // Removing the only layer makes the press answer 5 without touching the tool.
    canvas.layers.DeleteLayer(0);
    auto tool = Tool(kToolOilPaint);
    canvas.currentTool = tool.get();
    MouseStroke();
    EXPECT_EQ(Press(), 5);
    canvas.currentTool = nullptr;
    (void)canvas.layers.InsertLayer(0, kLayerKindPaint);
    MouseStroke();
    EXPECT_EQ(Press(), 0);
    // Across both presses, neither the empty stack nor the missing tool opened a record or began a
    // stroke.
    EXPECT_EQ(host.Count("undo-"), 0);
    EXPECT_EQ(backdrop.Count(kMsgStrokeBegins), 0);
}

TEST_F(CanvasInput, EraserEndStrokesWithTheEraserTool)
{
    auto pen = Tool(kToolPencil);
    auto eraser = Tool(kToolEraser, 0.2f);
    canvas.currentTool = pen.get();
    canvas.SetEraserTool(eraser.get());
    // The eraser end diverts the whole stroke from the current pencil to the eraser tool.
    gPenEraser = 1;
    MouseStroke();
    ASSERT_EQ(Press(), 0);
    EXPECT_TRUE(pen->calls.empty());
    ASSERT_EQ(eraser->calls.size(), 4u);
    // An eraser amount of 0.2 yields 0.43, the same first pressure as chalk at 0.2 in the curve
    // test.
    EXPECT_FLOAT_EQ(eraser->calls[0].sample.pressure, 0.43f); // the eraser's own amount and curve
}

TEST_F(CanvasInput, RealPencilPaintsTheCurrentLayersCells)
{
    testsupport::ScopedToolColour colour(0xFF2040C0u);
    std::unique_ptr<CToolBase> pencil = gCreateTool(kToolPencil);
    ASSERT_TRUE(pencil);
    canvas.currentTool = pencil.get();
    std::vector<ScriptedSample> samples;
    // Twenty-five samples run from x 8 to 56 in steps of 2 along row 20, each at pressure 0.8.
    for (int32_t x = 8; x <= 56; x += 2) samples.push_back({float(x), 20.0f, 0.8f, kPenSampleTablet});
    Samples(samples);
    ASSERT_EQ(Press(), 0);

    CPaintCellNav cells(paintable.PaintLayer(0)->GetCells(), nullptr);
    int32_t painted = 0;
    // Of the 41 cells from 12 to 52, more than 30 must have nonzero alpha; a missing cell counts
    // as unpainted.
    for (int32_t x = 12; x <= 52; ++x) {
        cells.Seek(x, 20);
        const CPaintCell* cell = cells.NextCell();
        painted += cell && cell->Alpha() != 0;
    }
    EXPECT_GT(painted, 30);
    // A cell twenty rows below the stroke must be absent or transparent.
    cells.Seek(32, 40);
    const CPaintCell* far = cells.NextCell();
    EXPECT_TRUE(!far || far->Alpha() == 0);
    EXPECT_EQ(host.Count("undo-commit"), 1);
}

TEST(CanvasStencilHooks, WithoutStencilsAPointStandsForItself)
{
    CCanvas canvas;
    gCArray<gCFPoint> points;
    for (float x : {1.0f, 2.0f, 3.0f}) ASSERT_EQ(points.Add({x, x}), 0);
    // The point may be one of the array's own elements.
    ASSERT_EQ(canvas.ConstrainToStencil(points[1], points), 0);
    ASSERT_EQ(points.Count(), 1);
    EXPECT_EQ(points.Capacity(), 1);
    EXPECT_EQ(points[0], (gCFPoint{2.0f, 2.0f}));

    gCFPoint p{5.0f, 6.0f};
    // MaskStroke leaves the point unchanged.
    canvas.MaskStroke(p);
    EXPECT_EQ(p, (gCFPoint{5.0f, 6.0f}));
}

} // namespace
