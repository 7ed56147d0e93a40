// The tablet object: the pressure curve, the pressure markers through hover and strokes with packets
// fed as recorded pen events, the mouse when no tablet exists, and the missing ink collector.
#include <gtest/gtest.h>

#include "framework/platform/Clock.h"
#include "framework/platform/TabletSource.h"
#include "framework/shell/CInkInput.h"
#include "framework/shell/CWinWindow.h"
#include "framework/shell/gCTablet.h"
#include "tests/framework/shell/ShellDoubles.h"

using platform::TabletEventRecord;

TEST(gCTabletCurve, PressureCurveAndShapedResponse)
{
    struct Curve {
        float p, d, want;
    };
    const Curve curves[] = {
        {0.3f, 0.5f, 0.3f},  {1.0f, 0.5f, 1.0f},    // passes through
        {0.8f, 0.25f, 0.5f}, {1.0f, 0.25f, 0.625f}, // scaled by 0.625
        {0.5f, 0.75f, 0.75f}, {0.8f, 0.75f, 1.0f},  // scaled by 1.5, clipped at 1
        {0.5f, 0.0f, 0.125f}, {0.4f, 1.0f, 0.8f},
        {-0.2f, 0.5f, 0.0f}, {-0.2f, 0.25f, 0.0f},  // negative becomes 0
    };
    for (const Curve& c : curves)
        EXPECT_FLOAT_EQ(gCTablet::ApplyPressureCurve(c.p, c.d), c.want) << c.p << " " << c.d;

    struct Response {
        float a, b, want;
    };
    const Response responses[] = {
        {0.5f, 0.5f, 0.5f}, {0.3f, 0.5f, 0.3f}, // sensitivity 0.5 leaves the response
        {0.5f, 0.25f, 0.25f}, {0.5f, 0.75f, 0.75f}, {1.0f, 0.25f, 1.0f}, {0.0f, 0.75f, 0.0f},
    };
    for (const Response& r : responses)
        EXPECT_FLOAT_EQ(gCTablet::ShapedResponse(r.a, r.b), r.want) << r.a << " " << r.b;
}

namespace {

// A pen on valuators 0..4: x and y 0..1000, pressure 0..2000, tilt in degrees.
platform::TabletDevice PenDevice(int32_t id, bool eraser = false)
{
    platform::TabletDevice d;
    d.id = id;
    d.eraser = eraser;
    d.x = {0, 0.0, 1000.0, 0.0};
    d.y = {1, 0.0, 1000.0, 0.0};
    d.pressure = {2, 0.0, 2000.0, 0.0};
    d.tiltX = {3, -64.0, 63.0, 0.0};
    d.tiltY = {4, -64.0, 63.0, 0.0};
    return d;
}

// A source whose cursor information and axes a test may replace.
class ScriptedSource : public platform::FakeTabletSource {
public:
    bool GetCursorInfo(uint32_t cursor, platform::TabletCursorInfo* out) override
    {
        if (!cursorInfo) return FakeTabletSource::GetCursorInfo(cursor, out);
        *out = *cursorInfo;
        return true;
    }
    bool GetDeviceAxes(platform::TabletDeviceAxes* out) override
    {
        if (!FakeTabletSource::GetDeviceAxes(out)) return false;
        if (zeroAltitudeResolution) out->altitudeResolution = 0;
        return true;
    }
    const platform::TabletCursorInfo* cursorInfo = nullptr;
    bool zeroAltitudeResolution = false;
};

// Sleeping moves time on, so a wait that polls with Sleep(0) ends.
class TickingClock : public platform::FakeClock {
public:
    void Sleep(uint32_t ms) override { Advance(ms + 1); }
};

struct TabletFixture : ::testing::Test {
    tztest::ShellServices services;
    ScriptedSource source;
    platform::ScopedService<platform::TabletSource> sourceScope{source};
    tztest::TestApp app;
    CWinWindow* window = nullptr;
    gCPoint origin;

    void SetUp() override
    {
        gPenUseCursorPosition = 1;
        gPenUseInk = 1;
        gPenPressureResponse = 0.5f;
        gPenPressureSensitivity = 0.5f;
        gPenEraser = 0;
        source.devices = {PenDevice(5), PenDevice(6, true)};
        ASSERT_EQ(app.CreateMainWindow(new tztest::RecordingRoot(nullptr), -1, 400, 300, gCString(u"Main"), true), 0);
        window = static_cast<CWinWindow*>(CAppBase::GetMainWindow());
        window->GetScreenOrigin(&origin);
        services.input.cursorX = origin.x + 50;
        services.input.cursorY = origin.y + 60;
        services.queue.Clear();
    }
    void TearDown() override
    {
        while (gWindowList().Count() > 0) delete gWindowList()[gWindowList().Count() - 1];
    }
    // A pointer message for the main window, queued as the window system would.
    void PostPointer(uint32_t message, int32_t x, int32_t y)
    {
        platform::Event e;
        e.message = message;
        e.window = window->NativeId();
        e.x = x;
        e.y = y;
        services.queue.Post(std::move(e));
    }
    gCTablet& Tablet()
    {
        if (!app.GetTabletInput()) {
            EXPECT_EQ(app.CAppBase::CreateTabletInput(), 0);
        }
        return *app.GetTabletInput();
    }
    // One recorded pen event: the tip state, the pressure (0..2000) and the tilt in degrees.
    void Pen(int32_t device, bool tip, double pressure, double tiltX = 0, double tiltY = 0)
    {
        TabletEventRecord e;
        e.kind = tip ? TabletEventRecord::kButtonPress : TabletEventRecord::kButtonRelease;
        e.button = 1;
        e.sourceId = device;
        e.valuatorMask = 0b11111;
        e.values = {500, 250, pressure, tiltX, tiltY};
        source.Feed(e);
    }
    gCPenSample Sample(int32_t* kind)
    {
        gCPenSample s;
        s.tilt = 0.3f;
        s.rotation = 0.2f;
        *kind = Tablet().GetSample(&s);
        return s;
    }
    void DispatchQueued()
    {
        platform::Event m;
        while (services.queue.Peek({}, &m, true)) (void)gClassWindowProc(m);
    }
};

} // namespace

TEST_F(TabletFixture, NoTabletGivesMouseSamples)
{
    source.devices.clear();
    gCTablet& tablet = Tablet();
    EXPECT_EQ(tablet.context, nullptr);
    EXPECT_EQ(tablet.ink, nullptr);
    EXPECT_EQ(tablet.OpenContext(), 2);
    gPenEraser = 1;
    int32_t kind = -1;
    gCPenSample s = Sample(&kind);
    EXPECT_EQ(kind, kPenSampleMouse);
    EXPECT_EQ(s.x, float(origin.x + 50)); // screen coordinates, for the caller to convert
    EXPECT_EQ(s.y, float(origin.y + 60));
    EXPECT_EQ(s.pressure, 0.5f);
    EXPECT_EQ(s.fromTablet, 0);
    EXPECT_EQ(s.tilt, 0.3f); // left as the caller set them
    EXPECT_EQ(s.rotation, 0.2f);
    EXPECT_EQ(gPenEraser, 0);
    gPenPressureSensitivity = 0.25f;
    s = Sample(&kind);
    EXPECT_FLOAT_EQ(s.pressure, 0.25f);
    // The button test is the primary mouse button's.
    services.input.buttons[1] = true;
    EXPECT_TRUE(tablet.IsButtonDown());
    EXPECT_EQ(tablet.FlushInput(), 0);
    // Asked for once only.
    EXPECT_EQ(app.CAppBase::CreateTabletInput(), 0);
    EXPECT_EQ(app.GetTabletInput(), &tablet);
}

// A stroke whose press, moves and release all waited in the queue is read along its moves, though the
// live button is up and the live pointer already far away; other messages stay for their handlers.
// While the button is still down, only the newest queued move counts.
TEST_F(TabletFixture, AMouseStrokeReadsTheQueuedPointer)
{
    source.devices.clear();
    gCTablet& tablet = Tablet();
    const auto post = [&](uint32_t message, int32_t x, int32_t y) { PostPointer(message, x, y); };
    services.input.cursorX = origin.x + 300; // where the pointer is now
    services.input.cursorY = origin.y + 200;
    services.input.buttons[1] = false;
    post(platform::kMsgMouseMove, 60, 70);
    post(platform::kMsgKeyDown, 0, 0);
    post(platform::kMsgMouseMove, 80, 90);
    post(platform::kMsgMouseMove, 120, 100);
    post(platform::kMsgLButtonUp, 130, 100);
    const gCPoint press{origin.x + 50, origin.y + 60};
    tablet.BeginMouseStroke(&press);

    struct Read {
        int32_t x, y;
        bool downAfter;
    };
    const Read reads[] = {{50, 60, true}, {60, 70, true}, {80, 90, true}, {120, 100, false}, {130, 100, false}};
    int32_t kind = -1;
    for (const Read& r : reads) {
        const gCPenSample s = Sample(&kind);
        EXPECT_EQ(kind, kPenSampleMouse);
        EXPECT_EQ(s.x, float(origin.x + r.x)) << r.x;
        EXPECT_EQ(s.y, float(origin.y + r.y)) << r.x;
        EXPECT_EQ(tablet.SampleReplayed(), r.x != 50) << r.x; // the moves, not the press
        EXPECT_EQ(tablet.IsButtonDown(), r.downAfter) << r.x;
    }
    platform::Event m;
    ASSERT_TRUE(services.queue.Peek({}, &m, true));
    EXPECT_EQ(m.message, uint32_t(platform::kMsgKeyDown));
    ASSERT_TRUE(services.queue.Peek({}, &m, true));
    EXPECT_EQ(m.message, uint32_t(platform::kMsgLButtonUp));
    EXPECT_FALSE(services.queue.Peek({}, nullptr, false));
    tablet.EndMouseStroke();
    EXPECT_EQ(Sample(&kind).x, float(origin.x + 300)); // after the stroke: the live pointer

    // Held down: the press, then the newest of the waiting moves, which are all taken.
    services.input.buttons[1] = true;
    tablet.BeginMouseStroke(&press);
    EXPECT_EQ(Sample(&kind).x, float(origin.x + 50));
    post(platform::kMsgMouseMove, 60, 70);
    post(platform::kMsgMouseMove, 90, 75);
    gCPenSample s = Sample(&kind);
    EXPECT_EQ(s.x, float(origin.x + 90));
    EXPECT_EQ(s.y, float(origin.y + 75));
    EXPECT_FALSE(tablet.SampleReplayed()); // live: the stroke keeps its own pace
    EXPECT_FALSE(services.queue.Peek({}, nullptr, false));
    EXPECT_TRUE(tablet.IsButtonDown());
    EXPECT_EQ(Sample(&kind).x, float(origin.x + 90)); // nothing new: where it was
    services.input.buttons[1] = false;
    EXPECT_FALSE(tablet.IsButtonDown());
    tablet.EndMouseStroke();
}

// Another button pressed and let go during a quick stroke is not the stroke's end: the stroke reads
// on along its moves to the release of its own button (the right one when the buttons are swapped),
// and the other button's messages stay queued, in order, for their handlers.
TEST_F(TabletFixture, AnotherButtonDoesNotEndAQueuedStroke)
{
    source.devices.clear();
    gCTablet& tablet = Tablet();
    const struct {
        const char* what;
        bool swapped;
        uint32_t down, up, release;
    } cases[] = {
        {"right", false, platform::kMsgRButtonDown, platform::kMsgRButtonUp, platform::kMsgLButtonUp},
        {"middle", false, platform::kMsgMButtonDown, platform::kMsgMButtonUp, platform::kMsgLButtonUp},
        {"left, swapped", true, platform::kMsgLButtonDown, platform::kMsgLButtonUp, platform::kMsgRButtonUp},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        services.input.swapped = c.swapped;
        services.input.buttons = {};
        services.queue.Clear();
        const auto post = [&](uint32_t message, int32_t x, int32_t y) { PostPointer(message, x, y); };
        post(platform::kMsgMouseMove, 60, 70);
        post(c.down, 70, 70);
        post(platform::kMsgMouseMove, 80, 90);
        post(c.up, 85, 90);
        post(platform::kMsgMouseMove, 120, 100);
        post(c.release, 130, 100);
        const gCPoint press{origin.x + 50, origin.y + 60};
        tablet.BeginMouseStroke(&press);
        const int32_t xs[] = {50, 60, 80, 120, 130};
        int32_t kind = -1;
        for (int32_t x : xs) {
            EXPECT_EQ(Sample(&kind).x, float(origin.x + x));
            EXPECT_EQ(tablet.IsButtonDown(), x < 120) << x;
        }
        tablet.EndMouseStroke();
        for (uint32_t left : {c.down, c.up, c.release}) {
            platform::Event m;
            ASSERT_TRUE(services.queue.Peek({}, &m, true));
            EXPECT_EQ(m.message, left);
        }
        EXPECT_FALSE(services.queue.Peek({}, nullptr, false));
    }
    services.input.swapped = false;
}

TEST_F(TabletFixture, AContextThatDidNotOpenLeavesTheMouse)
{
    const uint64_t other = source.Open(99); // the source's one context is taken
    gCTablet& tablet = Tablet();
    ASSERT_NE(tablet.context, nullptr);
    EXPECT_EQ(*tablet.context, 0u);
    tablet.OnActivate(1);
    Pen(5, true, 1000);
    int32_t kind = -1;
    const gCPenSample s = Sample(&kind);
    EXPECT_EQ(kind, kPenSampleMouse);
    EXPECT_EQ(s.pressure, 0.5f);
    EXPECT_EQ(tablet.FlushInput(), 0);
    source.Close(other);
}

TEST_F(TabletFixture, WithoutAMainWindowNothingOpens)
{
    CAppBase::SetMainWindow(nullptr);
    gCTablet tablet;
    EXPECT_EQ(tablet.Initialise(), 0);
    EXPECT_EQ(tablet.OpenContext(), 2);
    EXPECT_EQ(tablet.OpenInk(), 2);
    EXPECT_EQ(tablet.context, nullptr);
    CAppBase::SetMainWindow(window);
}

TEST_F(TabletFixture, InkIsAbsent)
{
    source.devices.clear();
    gCTablet& tablet = Tablet();
    EXPECT_EQ(tablet.OpenInk(), 2);
    EXPECT_EQ(tablet.ink, nullptr);
    gPenUseInk = 0;
    EXPECT_EQ(tablet.OpenInk(), 2);

    CInkInput ink;
    EXPECT_LT(ink.Initialise(window->NativeId()), 0);
    EXPECT_EQ(ink.events.initialising, 0);
    EXPECT_FALSE(ink.IsPenDown());
    gCPenSample s;
    s.pressure = 0.7f;
    int32_t eraser = 5;
    ink.GetSample(&s, &eraser);
    EXPECT_EQ(s.pressure, 0.7f);
    EXPECT_EQ(eraser, 5);
}

TEST_F(TabletFixture, MarkersThroughHoverAndStroke)
{
    gCTablet& tablet = Tablet();
    ASSERT_NE(tablet.context, nullptr);
    ASSERT_NE(*tablet.context, 0u);
    EXPECT_EQ(gTabletHasTilt, 1);
    int32_t kind = -1;

    // Nothing new: a mouse sample, upright.
    gCPenSample s = Sample(&kind);
    EXPECT_EQ(kind, kPenSampleMouse);
    EXPECT_EQ(s.tilt, 1.0f);
    EXPECT_EQ(s.rotation, 0.0f);
    EXPECT_EQ(s.pressure, 0.5f);

    // Hovering outside a stroke: the cursor with the pen's tilt, and the marker resets.
    Pen(5, false, 300, 45, 0);
    s = Sample(&kind);
    EXPECT_EQ(kind, kPenSampleMouse);
    EXPECT_EQ(s.x, float(origin.x + 50));
    EXPECT_EQ(s.pressure, 0.5f);
    EXPECT_FLOAT_EQ(s.tilt, 0.5f);
    EXPECT_FLOAT_EQ(s.rotation, 0.25f);
    EXPECT_EQ(tablet.pressure, kPenNothingNew);
    s = Sample(&kind);
    EXPECT_EQ(kind, kPenSampleMouse);
    EXPECT_EQ(s.tilt, 1.0f);

    // The tip touches outside a stroke: a pen sample without pressure, at the cursor in client pixels.
    Pen(5, true, 1000);
    s = Sample(&kind);
    EXPECT_EQ(kind, kPenSampleTablet);
    EXPECT_EQ(s.fromTablet, 1);
    EXPECT_EQ(s.pressure, 0.0f);
    EXPECT_EQ(s.x, 50.0f);
    EXPECT_EQ(s.y, 60.0f);

    // In a stroke: the last of several queued packets counts.
    tablet.strokeActive = 1;
    Pen(5, true, 200);
    Pen(5, true, 400);
    Pen(5, true, 1600);
    s = Sample(&kind);
    EXPECT_EQ(kind, kPenSampleTablet);
    EXPECT_NEAR(s.pressure, 0.8f, 1e-4f);
    EXPECT_EQ(services.queue.Size(), 0u);
    // No new packet: the same pen state again.
    s = Sample(&kind);
    EXPECT_EQ(kind, kPenSampleTablet);
    EXPECT_NEAR(s.pressure, 0.8f, 1e-4f);

    // The tablet's own coordinates: scaled to the screen, one pixel left and up, then client pixels.
    gPenUseCursorPosition = 0;
    Pen(5, true, 2000);
    s = Sample(&kind);
    EXPECT_FLOAT_EQ(s.x, 1920.0f * 0.5f - 1.0f - float(origin.x));
    EXPECT_FLOAT_EQ(s.y, 1080.0f * 0.25f - 1.0f - float(origin.y));
    EXPECT_EQ(s.pressure, 1.0f);

    // The end of the stroke drops what is queued.
    Pen(5, true, 100);
    Pen(5, true, 100);
    EXPECT_EQ(tablet.FlushInput(), 2);
    EXPECT_EQ(tablet.strokeActive, 0);
}

TEST_F(TabletFixture, EraserEndAndItsCursor)
{
    gCTablet& tablet = Tablet();
    int32_t kind = -1;
    Pen(6, false, 0);
    (void)Sample(&kind);
    EXPECT_EQ(gPenEraser, 1);
    EXPECT_EQ(tablet.lastCursor, 1);
    Pen(5, false, 0);
    (void)Sample(&kind);
    EXPECT_EQ(gPenEraser, 0);
    EXPECT_EQ(tablet.lastCursor, 0);
    Pen(6, false, 0);
    (void)Sample(&kind); // the hover marker resets; the flag stays
    EXPECT_EQ(gPenEraser, 1);
    (void)Sample(&kind); // nothing new: a mouse sample clears it
    EXPECT_EQ(gPenEraser, 0);
}

TEST_F(TabletFixture, WaitForTheFirstPacketOfAStroke)
{
    gCTablet& tablet = Tablet();
    TickingClock clock;
    platform::ScopedService<platform::Clock> clockScope{clock};
    int32_t kind = -1;
    tablet.waitForPacket = 1;
    (void)Sample(&kind);
    EXPECT_EQ(kind, kPenSampleMouse);
    EXPECT_GE(clock.Milliseconds(), 20u);
    EXPECT_LE(clock.Milliseconds(), 22u);
    EXPECT_EQ(tablet.waitForPacket, 0);

    // A packet already there: no waiting.
    const uint32_t before = clock.Milliseconds();
    tablet.waitForPacket = 1;
    tablet.strokeActive = 1;
    Pen(5, true, 1000);
    (void)Sample(&kind);
    EXPECT_EQ(kind, kPenSampleTablet);
    EXPECT_EQ(clock.Milliseconds(), before);
}

TEST_F(TabletFixture, PressureButtonOfTheCursor)
{
    struct Case {
        uint8_t pressureButton;
        int32_t mapSize;
        uint8_t mapped; // map entry of the pressure button
        int32_t button; // the button pressed, 1-based
        bool pressed;   // the pressure button counts as pressed
    };
    const Case cases[] = {
        {0, 32, 0, 1, true},     // the tip
        {2, 32, 0, 1, true},     // the map names the tip for logical button 2
        {2, 2, 0, 1, false},     // map too short: button 2 itself, which is up
        {0xFF, 32, 0, 1, false}, // no pressure button: bit 31, up
        {0xFF, 32, 0, 32, true}, // bit 31 pressed
    };
    // Half pressure on an axis of 0..65535; the press mark lies at 535.
    const float p = 32767.0f;
    for (const Case& c : cases) {
        platform::TabletCursorInfo info;
        info.pressureButton = c.pressureButton;
        for (size_t i = 0; i < info.buttonMap.size(); ++i) info.buttonMap[i] = uint8_t(i);
        info.buttonMap[c.pressureButton % 32] = c.mapped;
        info.buttonMapSize = c.mapSize;
        info.pressMark = 535;
        source.cursorInfo = &info;
        gCTablet tablet;
        ASSERT_EQ(tablet.Initialise(), 0);
        TabletEventRecord e;
        e.kind = TabletEventRecord::kButtonPress;
        e.button = c.button;
        e.sourceId = 5;
        e.valuatorMask = 0b100;
        e.values[2] = 1000;
        for (int32_t stroke = 0; stroke < 2; ++stroke) {
            tablet.strokeActive = stroke;
            source.devices[0].buttons = 0;
            source.Feed(e);
            platform::Event m;
            ASSERT_TRUE(services.queue.Peek({}, &m, true));
            tablet.OnPacket(m.wParam, m.lParam);
            const float want = !stroke ? (c.pressed ? 0.0f : kPenOutsideStroke)
                                       : (c.pressed ? (p - 535.0f) / (65535.0f - 535.0f) : p / 65535.0f);
            EXPECT_FLOAT_EQ(tablet.pressure, want) << int(c.pressureButton) << " " << c.button << " " << stroke;
        }
    }
    source.cursorInfo = nullptr;
}

TEST_F(TabletFixture, ZeroOrientationResolutionMeansUpright)
{
    source.zeroAltitudeResolution = true;
    gCTablet& tablet = Tablet();
    EXPECT_EQ(gTabletHasTilt, 0);
    Pen(5, false, 100, 40, 30);
    DispatchQueued();
    EXPECT_EQ(tablet.tilt, 1.0f);
    EXPECT_EQ(tablet.rotation, 0.0f);
}

TEST_F(TabletFixture, TheMainWindowForwardsPacketsActivationAndChanges)
{
    gCTablet& tablet = Tablet();
    Pen(5, false, 100);
    DispatchQueued();
    EXPECT_EQ(tablet.pressure, kPenOutsideStroke);

    // Deactivated: the context drops the pen's events; activated again: they come.
    services.queue.PostMessage(platform::kMsgNcActivate, 0, 0, window->NativeId());
    DispatchQueued();
    Pen(5, false, 100);
    EXPECT_EQ(services.queue.Size(), 0u);
    services.queue.PostMessage(platform::kMsgNcActivate, 1, 0, window->NativeId());
    DispatchQueued();
    Pen(5, false, 100);
    EXPECT_EQ(services.queue.Size(), 1u);

    // A change of the devices reads the cursor again.
    platform::TabletCursorInfo info;
    info.pressureButton = 7;
    source.cursorInfo = &info;
    source.AnnounceInfoChange();
    DispatchQueued();
    EXPECT_EQ(tablet.pressureButton, 7);
    source.cursorInfo = nullptr;
}
