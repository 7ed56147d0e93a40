// Windows on the fake window system: placement maths on a chosen work area, and the window
// procedure's keys, pointer positions and wheel.
#include <gtest/gtest.h>

#include "framework/platform/EventTranslation.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/shell/CWinWindow.h"
#include "tests/framework/shell/ShellDoubles.h"

using platform::Event;

namespace {

// Each test starts with a 400 by 300 main window on a 1000 by 700 work area, whose root logs what
// reaches it.
struct WindowFixture : ::testing::Test {
    tztest::ShellServices services;
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    tztest::TestApp app;
    std::vector<std::string> log;
    tztest::RecordingRoot* root = nullptr;
    CWinWindow* window = nullptr;

    void SetUp() override
    {
        services.windows.workArea = {0, 0, 1000, 700};
        // The monitor is 100 pixels taller than the work area, so a rectangle ending at 800 shows
        // the monitor was used and one ending at 700 the work area.
        services.windows.monitor = {0, 0, 1000, 800};
        root = new tztest::RecordingRoot(&log);
        ASSERT_EQ(app.CreateMainWindow(root, -1, 400, 300, gCString(u"Main"), true), 0);
        window = static_cast<CWinWindow*>(CAppBase::GetMainWindow());
        // Cleared so each test sees only what its own messages produce.
        log.clear();
    }
    void TearDown() override
    {
        while (gWindowList().Count() > 0) delete gWindowList()[gWindowList().Count() - 1];
    }
    platform::FakeNativeWindow& Native() { return *static_cast<platform::FakeNativeWindow*>(window->Native()); }
    // Builds one event addressed to this window by its native id and hands it straight to the
    // window procedure without the queue. The position defaults to 0, 0.
    void Send(uint32_t message, uint64_t wParam, int32_t x = 0, int32_t y = 0)
    {
        Event e;
        e.message = message;
        e.window = window->NativeId();
        e.wParam = wParam;
        e.x = x;
        e.y = y;
        (void)gClassWindowProc(e);
    }
    void Key(int32_t vk) { Send(platform::kMsgKeyDown, uint64_t(vk)); }
};

} // namespace

TEST_F(WindowFixture, CreatedCentredOnTheWorkArea)
{
    // Centred: (1000 - 400) / 2 = 300 across and (700 - 300) / 2 = 200 down.
    EXPECT_EQ(Native().client, (platform::ScreenRect{300, 200, 700, 500}));
    EXPECT_EQ(window->created, 1);
    EXPECT_TRUE(Native().shown);
    EXPECT_EQ(log, std::vector<std::string>{});
    EXPECT_EQ(root->GetWidth(), 400);
}

TEST_F(WindowFixture, SetRectCapsAndShiftsIntoTheArea)
{
    // Frame widths left, top, right, bottom; they decide how far a window is shifted to keep its
    // frame on the area.
    Native().borders = {4, 20, 4, 4};
    struct Case {
        int32_t x, y, w, h;
        platform::ScreenRect client;
        bool framed;
    };
    // First case: pushing the frame to the area's corner puts the client at 4, 20. Second: the
    // client ends 4 inside the right and bottom edges, 1000 - 4 = 996 and 700 - 4 = 696, so left
    // is 996 - 200 = 796.
    const Case cases[] = {
        {-50, -50, 200, 100, {4, 20, 204, 120}, true},     // moved right and down so the frame fits
        {900, 650, 200, 100, {796, 596, 996, 696}, true},  // moved left and up
        {0, 0, 5000, 5000, {0, 0, 1000, 700}, false},      // reduced to the area: no caption, at 0,0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(window->SetRect(c.x, c.y, c.w, c.h, true), 0);
        EXPECT_EQ(Native().client, c.client);
        EXPECT_EQ(Native().framed, c.framed);
    }
    // A zero width is refused with result 1.
    EXPECT_EQ(window->SetRect(0, 0, 0, 10, true), 1);
}

TEST_F(WindowFixture, PositionFractionsAndFrameRects)
{
    // An x of 1.5 is accepted, while a negative x or a y of 1.5 gives 6.
    EXPECT_EQ(window->SetPositionAsFraction(1.5f, 0.5f, true), 0);
    EXPECT_EQ(window->SetPositionAsFraction(-0.1f, 0.5f, true), 6);
    EXPECT_EQ(window->SetPositionAsFraction(1.5f, 1.5f, true), 6);

    struct Case {
        int32_t flags;
        float w, h, x, y;
        gCRect expected;
        int32_t fullScreen;
    };
    // Worked cases. Half of 1000 by 700 is 500 by 350, centred at 250, 175. Position fractions
    // 0.25 and 0.5 give 250 and 350. 1200 by 900 does not fit, so the area is filled and
    // fullScreen is set. An x of -5 moves to 0 with the size kept.
    const Case cases[] = {
        {kPlaceCentreX | kPlaceCentreY | kPlaceSizeFraction, 0.5f, 0.5f, -1, -1, {250, 175, 750, 525}, 0},
        {kPlacePositionFraction, 100, 50, 0.25f, 0.5f, {250, 350, 350, 400}, 0},
        {0, 1200, 900, 10, 10, {0, 0, 1000, 700}, 1},
        {kPlaceFullScreen, -1, -1, -1, -1, {0, 0, 1000, 700}, 1},
        {0, 100, 50, -5, 20, {0, 20, 100, 70}, 0},
    };
    for (const Case& c : cases) {
        const gCRect r = window->ComputeFrameRect(c.flags, c.w, c.h, c.x, c.y);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        // Each call sets fullScreen afresh: the last case brings it back to 0 after two cases that
        // set it.
        EXPECT_EQ(window->fullScreen, c.fullScreen);
    }
    // Covering the whole monitor in full screen takes the monitor, not the work area.
    window->coversWholeMonitor = 1;
    const gCRect whole = window->ComputeFrameRect(kPlaceFullScreen, -1, -1, -1, -1);
    EXPECT_EQ(whole.bottom, 800);
}

TEST_F(WindowFixture, FullScreenCoversTheMonitorThroughTheWindowSystemAndComesBackCentred)
{
    struct Case {
        int32_t coversMonitor;
        int32_t flags;
        float w, h;
        platform::ScreenRect client;
        bool systemFullScreen;
        int32_t fullScreen;
    };
    // Cases run in order on one window, so each centred case also leaves the full screen before
    // it. 922 by 540 comes back at (1000 - 922) / 2 = 39 and (700 - 540) / 2 = 80; 640 by 480
    // comes back at 180, 110. Only when covering the whole monitor is the window system asked for
    // full screen.
    const Case cases[] = {
        {1, kPlaceFullScreen, -1, -1, {0, 0, 1000, 800}, true, 1},
        {1, kPlaceCentreX | kPlaceCentreY, 922, 540, {39, 80, 961, 620}, false, 0},
        {0, kPlaceFullScreen, -1, -1, {0, 0, 1000, 700}, false, 1}, // keeps the panels
        {0, kPlaceCentreX | kPlaceCentreY, 640, 480, {180, 110, 820, 590}, false, 0},
    };
    for (const Case& c : cases) {
        window->coversWholeMonitor = c.coversMonitor;
        EXPECT_EQ(window->SetFullScreen(c.flags, c.w, c.h, kPlaceOpen, kPlaceOpen, true), 0);
        EXPECT_EQ(Native().client, c.client) << c.flags << " " << c.coversMonitor;
        EXPECT_EQ(Native().fullScreen, c.systemFullScreen) << c.flags << " " << c.coversMonitor;
        EXPECT_EQ(window->fullScreen, c.fullScreen);
        // The root is resized to each new client width.
        EXPECT_EQ(root->GetWidth(), c.client.Width());
    }
}

TEST_F(WindowFixture, NeverSizedWindowLeftOpenFillsTheArea)
{
    // A window that was never created or sized, given no size and no flags, fills the work area
    // and counts as full screen.
    CWinWindow fresh;
    const gCRect r = fresh.ComputeFrameRect(0, -1, -1, -1, -1);
    EXPECT_EQ(r.right, 1000);
    EXPECT_EQ(r.bottom, 700);
    EXPECT_EQ(fresh.fullScreen, 1);
}

TEST_F(WindowFixture, KeysBecomeTheirCodes)
{
    struct Case {
        int32_t vk;
        bool control, shift, alt;
        std::vector<std::string> expected;
    };
    using V = std::vector<std::string>;
    // Function keys count up from -248 for F1, so F7 is -248 + 6 = -242 and F20 is -248 + 19 =
    // -229.
    const Case cases[] = {
        {platform::kVkLeft, false, false, false, V{"key -256 0"}},
        {platform::kVkDelete, false, false, false, V{"key 127 0"}},
        {platform::kVkF1 + 6, false, false, false, V{"key -242 0"}},      // F7 (the window then fills the area)
        {platform::kVkF1 + 19, false, false, false, V{"key -229 0"}},     // F20
        {'7', true, false, false, V{"key 55 0"}},                         // Ctrl+digit: the digit
        {platform::kVkOemPlus, true, true, false, V{"key 43 0"}},         // Ctrl+Shift+= : '+'
        {platform::kVkOemPlus, true, false, false, V{"key 61 0"}},
        {'A', true, false, false, V{}},                                   // Ctrl+letter comes as a character
        {'A', false, false, true, V{"key 65 0"}},                         // Alt+letter
        {platform::kVkNumpad0 + 3, false, false, true, V{}},              // Alt+keypad: nothing
    };
    for (const Case& c : cases) {
        log.clear();
        // All three modifiers are set in every case, so no modifier state carries over from the
        // case before.
        services.input.keys[platform::kVkControl] = c.control;
        services.input.keys[platform::kVkShift] = c.shift;
        services.input.keys[platform::kVkMenu] = c.alt;
        Key(c.vk);
        EXPECT_EQ(log, c.expected) << "vk " << c.vk;
    }
    EXPECT_EQ(Native().client.Width(), 1000); // F7 filled the work area
}

TEST_F(WindowFixture, AltF4CancelsAModalPaneElseCloses)
{
    root->SetModal(true);
    // While the root is modal, Alt+F4 reaches it as key 27 and the window stays.
    Send(platform::kMsgSysKeyDown, platform::kVkF4);
    EXPECT_EQ(log, std::vector<std::string>{"key 27 0"});
    ASSERT_EQ(CAppBase::GetMainWindow(), window);

    root->SetModal(false);
    // Without a modal pane, the same keys close the main window and leave a quit message queued.
    Send(platform::kMsgSysKeyDown, platform::kVkF4);
    EXPECT_EQ(CAppBase::GetMainWindow(), nullptr); // closed through the close message
    Event quit;
    EXPECT_TRUE(services.queue.Peek(platform::EventFilter::Message(platform::kMsgQuit), &quit, false));
}

TEST_F(WindowFixture, PointerPositionsStaySignedLeftOfTheWindow)
{
    // Coordinates reach the root as given, negatives included.
    Send(platform::kMsgMouseMove, 0, -20, 5);
    Send(platform::kMsgRButtonDown, 0, -3, -4);
    Send(platform::kMsgLButtonDown, 0, -1, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"move -20 5", "rdown -3 -4", "ldown -1 2"}));
}

TEST_F(WindowFixture, QueuedWheelNotchesArriveAsOneSum)
{
    const uint32_t id = window->NativeId();
    services.queue.PostMessage(platform::kMsgMouseWheel, uint64_t(int64_t(-120)), 0, id);
    services.queue.PostMessage(platform::kMsgMouseWheel, 240, 0, id);
    services.queue.PostMessage(platform::kMsgMouseWheel, 120, 0, id + 1); // another window's notch stays
    // The queued notches for this window are folded into the sent one: -120 + 240 + 120 = 240,
    // logged once.
    Send(platform::kMsgMouseWheel, 120, 310, 205);
    EXPECT_EQ(log, std::vector<std::string>{"wheel 240 10"});
    // Only the other window's notch remains queued.
    EXPECT_EQ(services.queue.Size(), 1u);
}

TEST_F(WindowFixture, ScrollMessagesBecomeTheirKeyCodes)
{
    // Sideways scroll 0 and 1 give -231 and -232, and vertical 0 and 1 give -229 and -230, each
    // logged as a key.
    Send(platform::kMsgHScroll, 0);
    Send(platform::kMsgHScroll, 1);
    Send(platform::kMsgVScroll, 0);
    Send(platform::kMsgVScroll, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"key -231 0", "key -232 0", "key -229 0", "key -230 0"}));
}

TEST_F(WindowFixture, SmallSizesDoNotResizeTheRootAndFailuresQuit)
{
    // A width of 7 leaves the root at 400.
    Send(platform::kMsgSize, platform::kSizeRestored, 7, 100);
    EXPECT_EQ(root->GetWidth(), 400);
    // A sizing result of 5 shows a message box and sets the application's quit flag.
    root->sizeResult = 5;
    Send(platform::kMsgSize, platform::kSizeRestored, 500, 400);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("Window SetSize failed. Offscreen buffer error."), std::string::npos);
    EXPECT_EQ(app.quit, 1);
}

TEST_F(WindowFixture, MessagesWithoutAMainWindowAnswerZero)
{
    // With no main window, messages reach no root.
    CAppBase::SetMainWindow(nullptr);
    Send(platform::kMsgMouseMove, 0, 1, 1);
    EXPECT_TRUE(log.empty());
    CAppBase::SetMainWindow(window);
}
