// The canvas's navigation input driven by a scripted pointer: the wheel, the right-button drag and its
// click threshold, gesture pans, the layer-transform drags of the rotate, zoom and move tools, and the
// colour sampler over the canvas and over a pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "app/canvas/CTZ3Renderer.h"
#include "app/tools/brushes/gToolFactory.h"
#include "framework/core/gMessages.h"
#include "framework/core/gTextIds.h"
#include "framework/imaging/CImNav.h"
#include "framework/platform/Clock.h"
#include "framework/platform/EventTranslation.h"
#include "framework/shell/CWinWindow.h"
#include "tests/support/CanvasDoubles.h"
#include "tests/support/CanvasPointer.h"

using testsupport::PointerStep;

namespace {

constexpr uint32_t kTextTransformTarget = 3000000360u;

// The document controller's part of a zoom: the canvas takes the value it is sent.
class ZoomApplier : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget*, int64_t value, int32_t isCommand) override
    {
        if (message == kMsgZoom && isCommand) {
            zooms.push_back(*reinterpret_cast<const float*>(value));
            canvas->zoom = zooms.back();
        }
        return 0;
    }
    CCanvas* canvas = nullptr;
    std::vector<float> zooms;
};

struct CanvasNavigate : ::testing::Test {
    tztest::ShellServices services;
    // A drag whose pointer rests sleeps on the clock: no test waits for real.
    platform::FakeClock restClock{1000};
    platform::ScopedService<platform::Clock> restClockScope{restClock};
    testsupport::ScriptedApp app;
    testsupport::CanvasTargets targets;
    ZoomApplier controller;
    testsupport::CanvasHostDouble host;
    gCTablet tablet; // no pen: the mouse, as the scripted application reports it
    CTZ3Renderer renderer;
    testsupport::PaintableCanvas paintable{64, 48};
    CCanvas& canvas = paintable.canvas;
    CWidget* handled = nullptr;

    void SetUp() override
    {
        host.tablet = &tablet;
        host.renderer = &renderer;
        canvas.SetHost(&host);
        canvas.canvasRect = {100, 100, 164, 148};
        controller.canvas = &canvas;
        targets.backbone.forwardTo = &controller;
    }
    void Script(std::vector<PointerStep> steps, std::set<int32_t> keys = {})
    {
        app.steps = std::move(steps);
        app.index = 0;
        app.keys = std::move(keys);
        targets.backbone.sent.clear();
        targets.backdrop.sent.clear();
    }
    int32_t Press(CToolBase* tool)
    {
        // The press is where the script's pointer starts.
        return PressAt(tool, app.steps.empty() ? gCPoint{} : gCPoint{app.steps[0].x, app.steps[0].y});
    }
    // A left press at a point of the screen, wherever the script's pointer is by the time it is handled.
    int32_t PressAt(CToolBase* tool, gCPoint onScreen)
    {
        canvas.currentTool = tool;
        paintable.view->ScreenToLocalPoint(onScreen);
        return CCanvas::OnButtonDown(reinterpret_cast<int64_t>(&canvas), paintable.view, &handled, &onScreen);
    }
    // A transform tool aimed at layer 0.
    std::unique_ptr<CToolBase> LayerTool(int32_t id)
    {
        std::unique_ptr<CToolBase> tool = gCreateTool(id);
        EXPECT_EQ(tool->SetProperty(kTextTransformTarget, 0.0f), 0);
        EXPECT_EQ(tool->GetProperty(kTextTransformTarget), 0.0f);
        return tool;
    }
    void ExpectDragEnded()
    {
        EXPECT_EQ(canvas.navigating, 0);
        EXPECT_EQ(paintable.root.captureStack.Count(), 0);
        EXPECT_EQ(targets.backbone.Count(kMsgViewChange), 2);
    }
};

TEST_F(CanvasNavigate, WheelZoomsByTheNotchOrScrollsFortyPixels)
{
    struct Case {
        int32_t dy;
        float zoom;
        bool control;
        int32_t scrolls;
        float wantZoom;
        int32_t wantTop;
    };
    const Case cases[] = {
        {120, 1.0f, false, 0, 1.12f, 100},
        {120, 7.5f, false, 0, 8.0f, 100},   // clamped
        {-120, 0.05f, false, 0, 0.05f, 100}, // already at the bottom: nothing sent
        {120, 1.0f, false, 1, 1.0f, 60},    // scrolls
        {120, 1.0f, true, 1, 1.12f, 100},   // Ctrl zooms whatever the preference
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dy << " " << c.zoom << " " << c.control << " " << c.scrolls);
        Script({}, c.control ? std::set<int32_t>{platform::kVkControl} : std::set<int32_t>{});
        canvas.zoom = c.zoom;
        canvas.canvasRect = {100, 100, 164, 148};
        gWheelScrolls = c.scrolls;
        const gCPoint at{120, 120};
        handled = nullptr;
        EXPECT_EQ(CCanvas::OnWheel(reinterpret_cast<int64_t>(&canvas), paintable.view, &handled, &at, 0, c.dy), 0);
        EXPECT_EQ(handled, paintable.view);
        EXPECT_FLOAT_EQ(canvas.zoom, c.wantZoom);
        EXPECT_EQ(canvas.canvasRect.top, c.wantTop);
        EXPECT_EQ(canvas.canvasRect.bottom - canvas.canvasRect.top, 48);
        const bool changed = c.wantZoom != c.zoom || c.wantTop != 100;
        EXPECT_EQ(targets.backbone.Count(kMsgViewChange), changed ? 2 : 0);
    }
    // The backdrop's scroll keys turn the wheel sideways with no slot for the handling widget.
    Script({}, {});
    gWheelScrolls = 1;
    canvas.canvasRect = {100, 100, 164, 148};
    const gCPoint origin{0, 0};
    EXPECT_EQ(CCanvas::OnWheel(reinterpret_cast<int64_t>(&canvas), paintable.view, nullptr, &origin, -120, 0), 0);
    EXPECT_EQ(canvas.canvasRect.left, 140);
    gWheelScrolls = 0;
}

TEST_F(CanvasNavigate, RightDragStartsBeyondThreePixelsElseItIsAClick)
{
    struct Case {
        int32_t dx, dy;
        bool overView;
        int32_t viewChanges, clicks;
    };
    const Case cases[] = {
        {3, -3, true, 0, 1},
        {4, 0, true, 2, 0},
        {0, -4, true, 2, 0},
        {2, 2, false, 0, 0}, // a click elsewhere is not the canvas's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy << " " << c.overView);
        Script({{120, 120, false, true}, {120 + c.dx, 120 + c.dy, false, true}, {120 + c.dx, 120 + c.dy, false, true}});
        paintable.root.rolloverWidget = c.overView ? paintable.view : nullptr;
        const gCPoint at{120, 120};
        EXPECT_EQ(CCanvas::NavigateDrag(reinterpret_cast<int64_t>(&canvas), paintable.view, &handled, &at), 0);
        EXPECT_EQ(targets.backbone.Count(kMsgViewChange), c.viewChanges);
        EXPECT_EQ(targets.backdrop.Count(kMsgCanvasClick), c.clicks);
        EXPECT_EQ(canvas.navigating, 0);
        EXPECT_EQ(paintable.root.captureStack.Count(), 0);
    }
    paintable.root.rolloverWidget = nullptr;

    // While a button-down is being handled the right button does nothing.
    Script({{120, 120, false, true}, {140, 120, false, true}});
    canvas.acceptsInput = 0;
    const gCPoint at{120, 120};
    EXPECT_EQ(CCanvas::NavigateDrag(reinterpret_cast<int64_t>(&canvas), paintable.view, &handled, &at), 0);
    EXPECT_TRUE(targets.backbone.sent.empty());
    EXPECT_EQ(app.index, 0u);
    canvas.acceptsInput = 1;
}

TEST_F(CanvasNavigate, GesturePanMovesByTheRoundedPanDifferenceOnly)
{
    const auto user = reinterpret_cast<int64_t>(&canvas);
    const gCPoint at{0, 0};
    gCGestureRecord g;
    EXPECT_EQ(CCanvas::OnGesture(user, paintable.view, &handled, &at, &g, kGestureBegin), 0);
    EXPECT_EQ(canvas.navigating, 1);
    struct Step {
        float panX, panY;
        int32_t left, top;
    };
    // Differences 2.5 and 3.5 round to even (2, 4); then 2.0 and 0.
    for (const Step& s : {Step{2.5f, 3.5f, 102, 104}, Step{4.5f, 3.5f, 104, 104}}) {
        g.panX = s.panX;
        g.panY = s.panY;
        EXPECT_EQ(CCanvas::OnGesture(user, paintable.view, &handled, &at, &g, kGestureUpdate), 0);
        EXPECT_EQ(canvas.canvasRect.left, s.left);
        EXPECT_EQ(canvas.canvasRect.top, s.top);
    }
    EXPECT_EQ(canvas.zoom, 1.0f);
    EXPECT_EQ(canvas.rotation, 0.0f);
    EXPECT_EQ(CCanvas::OnGesture(user, paintable.view, &handled, &at, &g, kGestureEnd), 0);
    EXPECT_EQ(canvas.navigating, 0);
    EXPECT_EQ(canvas.canvasRect.left, 104);
    EXPECT_EQ(targets.backbone.Count(kMsgViewChange), 2);
    EXPECT_EQ(handled, paintable.view);
}

TEST_F(CanvasNavigate, RotatingALayerTransformSnapsWithShiftTheViewNever)
{
    // The pivot is the centre of canvasRect (132, 124); the pointer turns from 0 to atan2(32, 38).
    const float turn = std::atan2(32.0f, 38.0f) / 6.2831855f;
    struct Case {
        bool layer, shift;
        float wantTransform, wantRotation;
    };
    const Case cases[] = {
        {true, true, -3.0f / 24.0f, 0.0f},
        {true, false, -turn, 0.0f},
        {false, true, 0.0f, turn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layer << " " << c.shift);
        renderer.ResetTransform();
        canvas.rotation = 0.0f;
        canvas.canvasRect = {100, 100, 164, 148};
        std::unique_ptr<CToolBase> tool = gCreateTool(kToolRotate);
        ASSERT_EQ(tool->SetProperty(kTextTransformTarget, c.layer ? 0.0f : -2.0f), 0);
        Script({{182, 124, true}, {170, 156, true}},
               c.shift ? std::set<int32_t>{platform::kVkShift} : std::set<int32_t>{});
        EXPECT_EQ(Press(tool.get()), 0);
        EXPECT_FLOAT_EQ(renderer.transform.angle, c.wantTransform);
        EXPECT_NEAR(canvas.rotation, c.wantRotation, 1e-6f);
        ExpectDragEnded();
    }
}

TEST_F(CanvasNavigate, ScaleDragAddsOnePerThousandViewPixelsWithinItsRange)
{
    struct Case {
        int32_t dx;
        float zoom, want;
    };
    const Case cases[] = {{1000, 1.0f, 2.0f}, {1000, 2.0f, 1.5f}, {-2000, 1.0f, 0.05f}, {30000, 1.0f, 20.0f}};
    std::unique_ptr<CToolBase> tool = LayerTool(kToolZoom);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.zoom);
        renderer.ResetTransform();
        canvas.zoom = c.zoom;
        Script({{100, 100, true}, {100 + c.dx / 2, 100, true}, {100 + c.dx, 100, true}});
        EXPECT_EQ(Press(tool.get()), 0);
        EXPECT_FLOAT_EQ(renderer.transform.scale, c.want);
        EXPECT_FLOAT_EQ(canvas.zoom, c.zoom); // the view keeps its zoom
        ExpectDragEnded();
    }
}

TEST_F(CanvasNavigate, MoveDragWithShiftMovesTheLayerAlongTheLargerMovement)
{
    struct Case {
        int32_t dx, dy;
        bool shift;
        float x, y;
    };
    const Case cases[] = {
        {30, 10, true, 35, 5}, {10, -30, true, 5, -25}, {20, 20, true, 5, 25}, {30, 10, false, 35, 15},
    };
    std::unique_ptr<CToolBase> tool = LayerTool(kToolMove);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy << " " << c.shift);
        renderer.transform.x = 5.0f;
        renderer.transform.y = 5.0f;
        Script({{100, 100, true}, {100 + c.dx, 100 + c.dy, true}},
               c.shift ? std::set<int32_t>{platform::kVkShift} : std::set<int32_t>{});
        EXPECT_EQ(Press(tool.get()), 0);
        EXPECT_FLOAT_EQ(renderer.transform.x, c.x);
        EXPECT_FLOAT_EQ(renderer.transform.y, c.y);
        EXPECT_EQ(canvas.canvasRect.left, 100); // the view stays
        ExpectDragEnded();
    }
}

// The drags of the move, zoom and rotate tools end where the button came up, though the pointer got
// there after the drag's last look (a quick drag): the view pans its whole way, a layer lands where it
// was taken, a turn taken back comes back to its start. A slow drag, whose last look saw the pointer
// come to rest there, ends the same.
TEST_F(CanvasNavigate, AQuickDragEndsWhereTheButtonCameUp)
{
    platform::FakeClock clock{1000}; // a pointer at rest sleeps on it
    platform::ScopedService<platform::Clock> clockScope{clock};
    struct Case {
        const char* what;
        int32_t tool;
        bool layer;
        PointerStep press, through, release;
        float want; // view left, layer offset x, layer scale, view or layer turn
    };
    const Case cases[] = {
        {"pan the view", kToolMove, false, {100, 100}, {125, 125}, {150, 150}, 150.0f},
        {"move a layer", kToolMove, true, {100, 100}, {150, 100}, {200, 100}, 100.0f},
        {"scale a layer", kToolZoom, true, {100, 100}, {600, 100}, {1100, 100}, 2.0f},
        {"turn the view there and back", kToolRotate, false, {182, 124}, {170, 156}, {182, 124}, 0.0f},
        {"turn a layer there and back", kToolRotate, true, {182, 124}, {170, 156}, {182, 124}, 0.0f},
    };
    for (const Case& c : cases) {
        for (bool quick : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (quick ? ", quick" : ", slow"));
            renderer.ResetTransform();
            canvas.rotation = 0.0f;
            canvas.canvasRect = {100, 100, 164, 148};
            std::unique_ptr<CToolBase> tool = LayerTool(c.tool);
            if (!c.layer) ASSERT_EQ(tool->SetProperty(kTextTransformTarget, -2.0f), 0);
            PointerStep press = c.press, through = c.through, release = c.release;
            press.primary = through.primary = true;
            // Quick: the button is up by the time the drag looks at the release's point.
            release.primary = !quick;
            Script({press, through, release});
            EXPECT_EQ(Press(tool.get()), 0);
            const float got = c.tool == kToolRotate ? (c.layer ? renderer.transform.angle : canvas.rotation)
                              : c.tool == kToolZoom ? renderer.transform.scale
                              : c.layer             ? renderer.transform.x
                                                    : float(canvas.canvasRect.left);
            EXPECT_NEAR(got, c.want, 1e-6f);
            if (!c.layer && c.tool == kToolMove) EXPECT_EQ(canvas.canvasRect.top, 150);
            ExpectDragEnded();
        }
    }
}

// While the release waits in the queue its own point ends the drag, not where the pointer went on to
// after it; the release stays for its handler.
TEST_F(CanvasNavigate, AQuickDragEndsAtTheReleasesOwnPoint)
{
    platform::FakeClock clock{1000}; // a pointer at rest sleeps on it
    platform::ScopedService<platform::Clock> clockScope{clock};
    ASSERT_EQ(app.CreateMainWindow(new tztest::RecordingRoot(nullptr), -1, 400, 300, gCString(u"Main"), true), 0);
    auto* window = static_cast<CWinWindow*>(CAppBase::GetMainWindow());
    gCPoint origin;
    window->GetScreenOrigin(&origin);
    platform::Event up;
    up.message = platform::kMsgLButtonUp;
    up.window = window->NativeId();
    up.x = 200 - origin.x;
    up.y = 100 - origin.y;
    services.queue.Post(up);
    std::unique_ptr<CToolBase> tool = LayerTool(kToolMove);
    Script({{100, 100, true}, {150, 100, true}, {230, 100, false}});
    EXPECT_EQ(Press(tool.get()), 0);
    EXPECT_FLOAT_EQ(renderer.transform.x, 100.0f);
    EXPECT_FLOAT_EQ(renderer.transform.y, 0.0f);
    EXPECT_TRUE(services.queue.Peek(platform::EventFilter::Message(platform::kMsgLButtonUp), nullptr, false));
    ExpectDragEnded();
    while (gWindowList().Count() > 0) delete gWindowList()[gWindowList().Count() - 1];
}

// The way of a drag on the screen: the press, a large first move, then small ones to where the button
// comes up (the last point).
std::vector<gCPoint> Way(gCPoint press, gCPoint firstMove, gCPoint release, int32_t smallMoves)
{
    std::vector<gCPoint> way{press, firstMove};
    for (int32_t i = 1; i <= smallMoves; ++i)
        way.push_back({firstMove.x + (release.x - firstMove.x) * i / smallMoves,
                       firstMove.y + (release.y - firstMove.y) * i / smallMoves});
    return way;
}

// A turn about pivot far out (so that whole pixels turn it to within a few hundredths of a degree):
// the press at 0 degrees, a first move of 10 and then twenty of 1, to 30.
std::vector<gCPoint> Turn(gCPoint pivot)
{
    constexpr double kRadius = 1000.0;
    std::vector<gCPoint> way;
    for (int32_t degrees : {0, 10})
        way.push_back({pivot.x + int32_t(std::lround(kRadius * std::cos(degrees * M_PI / 180.0))),
                       pivot.y + int32_t(std::lround(kRadius * std::sin(degrees * M_PI / 180.0)))});
    for (int32_t degrees = 11; degrees <= 30; ++degrees)
        way.push_back({pivot.x + int32_t(std::lround(kRadius * std::cos(degrees * M_PI / 180.0))),
                       pivot.y + int32_t(std::lround(kRadius * std::sin(degrees * M_PI / 180.0)))});
    return way;
}

// Every drag runs from where its button went down to where it came up, whatever the program saw of the
// pointer meanwhile: when its first move came before the press was handled (the drag's first look at
// the pointer is after it), and when the whole drag, moves and release, was queued by then (its first
// look finds the button up and the pointer gone on beyond the release). The sampler, by its tool or by
// Alt with another, picks where its button came up; a click of it with no move picks where it went down.
TEST_F(CanvasNavigate, EveryDragRunsFromItsPressToItsRelease)
{
    tztest::QueuedPointerWindow window(app, services);
    ASSERT_TRUE(window.made);
    // The drags follow the pointer in the window's root, whose back buffer the sampler reads where
    // no view is.
    CBackdrop* root = canvas.GetRootBackdrop();
    ASSERT_NE(root, nullptr);
    {
        CImNav nav(root->backBuffer, nullptr);
        ASSERT_TRUE(nav.Row(0));
        nav.Row(40)[50] = 0xFF3366CCu;   // where the sampler's button goes down
        nav.Row(120)[120] = 0xFF112233u; // where the sampler's button comes up
        nav.Row(150)[150] = 0xFF445566u; // where the pointer goes on to
    }
    host.colour = 0xFF00A000u; // what a press off the canvas would give the desk
    const uint32_t desk = root->backgroundColour;
    // The ways below are drawn in the root; the pointer reports them on the screen.
    auto onScreen = [&](std::vector<gCPoint> way) {
        for (gCPoint& p : way) root->LocalToScreenPoint(p);
        return way;
    };
    enum class Press { kTool, kRight, kSpace };
    enum class Measure { kView, kLayerOffset, kLayerScale, kViewTurn, kLayerTurn, kColour, kPressColour };
    struct Case {
        const char* what;
        Press press;
        int32_t tool;
        bool layer;
        std::set<int32_t> keys;
        std::vector<gCPoint> way;
        Measure measure;
        float wantX, wantY; // what the measure gives
    };
    const gCRect place{20, 20, 84, 68}; // the canvas in the view, about its centre (52, 44)
    const std::vector<gCPoint> pan = Way({100, 100}, {140, 124}, {200, 160}, 6);
    const std::vector<gCPoint> turn = Turn(place.Centre());
    const float twelfth = 1.0f / 12.0f; // 30 degrees in turns
    const Case cases[] = {
        {"move tool, view", Press::kTool, kToolMove, false, {}, pan, Measure::kView, 100, 60},
        {"move tool, layer", Press::kTool, kToolMove, true, {}, pan, Measure::kLayerOffset, 100, 60},
        {"zoom tool, layer", Press::kTool, kToolZoom, true, {}, Way({100, 100}, {300, 100}, {600, 100}, 6),
         Measure::kLayerScale, 1.5f, 0},
        {"rotate tool, view", Press::kTool, kToolRotate, false, {}, turn, Measure::kViewTurn, twelfth, 0},
        {"rotate tool, layer", Press::kTool, kToolRotate, true, {}, turn, Measure::kLayerTurn, -twelfth, 0},
        {"right-button pan", Press::kRight, 0, false, {}, pan, Measure::kView, 100, 60},
        {"right button and Alt turn", Press::kRight, 0, false, {platform::kVkMenu}, turn, Measure::kViewTurn,
         twelfth, 0},
        {"space and left pan", Press::kSpace, kToolMove, false, {32}, pan, Measure::kView, 100, 60},
        {"sampler", Press::kTool, kToolSampler, false, {}, Way({50, 40}, {250, 180}, {120, 120}, 6),
         Measure::kColour, 0, 0},
        {"Alt and press, sampling", Press::kTool, kToolMove, false, {platform::kVkMenu},
         Way({50, 40}, {250, 180}, {120, 120}, 6), Measure::kColour, 0, 0},
        // A click of the sampler, no move: the press's own point is sampled.
        {"sampler click", Press::kTool, kToolSampler, false, {}, {{50, 40}, {50, 40}}, Measure::kPressColour, 0, 0},
    };
    for (const Case& c : cases) {
        for (bool queued : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (queued ? ", all queued" : ", first move taken"));
            renderer.ResetTransform();
            canvas.rotation = 0.0f;
            canvas.zoom = 1.0f;
            canvas.canvasRect = place;
            root->backgroundColour = desk;
            std::unique_ptr<CToolBase> tool = c.tool ? gCreateTool(c.tool) : nullptr;
            if (tool) ASSERT_EQ(tool->SetProperty(kTextTransformTarget, c.layer ? 0.0f : -2.0f), 0);
            const bool right = c.press == Press::kRight;
            const std::vector<gCPoint> way = onScreen(c.way);
            const gCPoint release = way.back();
            std::vector<PointerStep> steps;
            if (queued) {
                // The pointer has gone on beyond the release by the time the press is handled.
                for (size_t i = 1; i < way.size(); ++i) window.Post(platform::kMsgMouseMove, way[i]);
                window.Post(right ? platform::kMsgRButtonUp : platform::kMsgLButtonUp, release);
                steps.push_back({release.x + 30, release.y + 30});
            } else {
                // The first move came before the press was handled; the button comes up after the last
                // look at the pointer (a quick release).
                for (size_t i = 1; i + 1 < way.size(); ++i) steps.push_back({way[i].x, way[i].y, !right, right});
                steps.push_back({release.x, release.y});
            }
            Script(steps, c.keys);
            if (right) {
                gCPoint at = way.front();
                paintable.view->ScreenToLocalPoint(at);
                EXPECT_EQ(CCanvas::NavigateDrag(reinterpret_cast<int64_t>(&canvas), paintable.view, &handled, &at), 0);
            } else {
                EXPECT_EQ(PressAt(tool.get(), way.front()), 0);
            }
            switch (c.measure) {
            case Measure::kView:
                EXPECT_EQ(canvas.canvasRect.left - place.left, int32_t(c.wantX));
                EXPECT_EQ(canvas.canvasRect.top - place.top, int32_t(c.wantY));
                break;
            case Measure::kLayerOffset:
                EXPECT_FLOAT_EQ(renderer.transform.x, c.wantX);
                EXPECT_FLOAT_EQ(renderer.transform.y, c.wantY);
                break;
            case Measure::kLayerScale: EXPECT_FLOAT_EQ(renderer.transform.scale, c.wantX); break;
            case Measure::kViewTurn: EXPECT_NEAR(canvas.rotation, c.wantX, 2e-4f); break;
            case Measure::kLayerTurn: EXPECT_NEAR(renderer.transform.angle, c.wantX, 2e-4f); break;
            case Measure::kColour:
            case Measure::kPressColour: {
                std::vector<int64_t> colours;
                for (const testsupport::SentMessage& m : targets.backbone.sent)
                    if (m.message == kMsgColourChanged) colours.push_back(m.value);
                if (c.measure == Measure::kColour) {
                    EXPECT_EQ(colours.empty() ? 0 : colours.back(), 0xFF112233);
                } else {
                    EXPECT_EQ(colours, std::vector<int64_t>{0xFF3366CC}); // where it went down, once
                }
                EXPECT_EQ(root->backgroundColour, desk); // the press was on the canvas
                break;
            }
            }
            EXPECT_EQ(canvas.navigating, 0);
            EXPECT_EQ(paintable.root.captureStack.Count(), 0);
            const bool sampling = c.measure == Measure::kColour || c.measure == Measure::kPressColour;
            EXPECT_EQ(targets.backbone.Count(kMsgViewChange), sampling ? 0 : 2);
            window.Drain();
        }
    }
    canvas.currentTool = nullptr;
}

// The move, zoom and rotate drags sleep until input comes whenever the pointer has not moved (a held
// button costs no processor time), never after a move; a layer's drag shares the heartbeat with what
// lies below its capture (the transform panel ticks on), a drag of the view keeps it. The waits are the
// clock's sleeps here (the test's queue is not the window system's).
TEST_F(CanvasNavigate, ARestingDragWaitsForInputAndALayersDragSharesTheHeartbeat)
{
    platform::FakeClock clock{1000};
    platform::ScopedService<platform::Clock> clockScope{clock};
    struct Case {
        int32_t tool;
        bool layer;
    };
    const Case cases[] = {{kToolMove, true}, {kToolZoom, true}, {kToolRotate, true},
                          {kToolMove, false}, {kToolZoom, false}, {kToolRotate, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tool << (c.layer ? " on the layer" : " on the view"));
        std::unique_ptr<CToolBase> tool = LayerTool(c.tool);
        if (!c.layer) ASSERT_EQ(tool->SetProperty(kTextTransformTarget, -2.0f), 0);
        // Steps 0, 2 and 3 leave the pointer where it was.
        Script({{130, 120, true}, {140, 120, true}, {140, 120, true}, {140, 120, true}, {150, 126, true}});
        std::vector<uint32_t> ticks; // when each tick came
        std::vector<int32_t> shared; // the top capture's heartbeat sharing at each tick
        app.onTick = [&] {
            ticks.push_back(clock.Milliseconds());
            const gCArray<CWidget*>& stack = paintable.root.captureStack;
            shared.push_back(stack.Count() ? stack.GetAt(stack.Count() - 1)->captureSharesHeartbeat : -1);
        };
        const uint32_t start = clock.Milliseconds();
        EXPECT_EQ(Press(tool.get()), 0);
        app.onTick = nullptr;
        ASSERT_EQ(ticks.size(), 5u);
        // A wait of w follows the ticks of steps 0, 2 and 3: nothing here waits for a tick, so the
        // rest is the longest there is, a second, until input comes (then the heartbeat ticks on).
        const uint32_t w = ticks[1] - ticks[0];
        EXPECT_EQ(w, 1000u);
        const std::vector<uint32_t> expected{start, start + w, start + w, start + 2 * w, start + 3 * w};
        EXPECT_EQ(ticks, expected);
        EXPECT_EQ(clock.Milliseconds(), start + 3 * w); // and none after the last move
        EXPECT_EQ(shared, std::vector<int32_t>(5, c.layer ? 1 : 0));
        ExpectDragEnded();
    }
}

TEST_F(CanvasNavigate, SamplerOverAPaneSendsItsBackBufferColourAndOffTheCanvasColoursTheDesk)
{
    canvas.canvasRect = {0, 0, 64, 48};
    auto* pane = new CWidget;
    pane->SetShown(1, 0);
    pane->SetOpaqueThreshold(1);
    ASSERT_EQ(paintable.root.InsertChild(pane, 0), 0);
    pane->frameRect = {10, 10, 40, 40};
    {
        CImNav nav(paintable.root.backBuffer, nullptr);
        ASSERT_TRUE(nav.Row(0));
        nav.Row(20)[20] = 0xFF112233u;
    }
    std::unique_ptr<CToolBase> sampler = gCreateTool(kToolSampler);
    // Over the canvas where no pane is (the renderer's sample, never the back buffer's 0 there),
    // then over the pane.
    Script({{50, 30, true}, {20, 20, true}, {20, 20, true}});
    EXPECT_EQ(Press(sampler.get()), 0);
    std::vector<int64_t> colours;
    for (const testsupport::SentMessage& m : targets.backbone.sent)
        if (m.message == kMsgColourChanged) colours.push_back(m.value);
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(std::count(colours.begin(), colours.end(), 0), 0);
    EXPECT_EQ(colours.back(), 0xFF112233);
    EXPECT_EQ(canvas.navigating, 0);
    EXPECT_EQ(paintable.root.captureStack.Count(), 0);

    // A press off the canvas gives the desk the current colour.
    host.colour = 0xFF00A000u;
    Script({{200, 150, true}});
    EXPECT_EQ(Press(sampler.get()), 0);
    EXPECT_EQ(paintable.root.backgroundColour, 0xFF00A000u);
    EXPECT_EQ(targets.backbone.Count(kMsgColourChanged), 0);
}

} // namespace
