// The splash screen on the fake window system: its rectangle on the work area, the captured
// background, drawing, keys, and closing it without ending the program.
#include "framework/shell/CSplashScreen.h"

#include <gtest/gtest.h>

#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/platform/ScreenCapture.h"
#include "framework/shell/CAppWindow.h"
#include "framework/shell/CSplashWindow.h"
#include "tests/framework/shell/ShellDoubles.h"

using platform::FakeNativeWindow;
using platform::ScreenRect;

namespace {

// A window system with two monitors: the main window's is the second one.
class TwoMonitors : public platform::FakeNativeWindows {
public:
    // Ignores wholeMonitor. Any non-null window gets the second monitor, and a null window falls
    // back to the base double's work area, so rectangles land on the second monitor only once a
    // main window exists.
    ScreenRect WorkArea(const platform::NativeWindow* window, bool wholeMonitor) override
    {
        return window ? second : FakeNativeWindows::WorkArea(window, wholeMonitor);
    }
    // Given as left, top, right, bottom, so it spans 1280 by 1000 pixels.
    ScreenRect second{1920, 0, 3200, 1000};
};

// Members are built in declaration order and destroyed in reverse, so the fake monitors and
// capture are in place before app is made and outlive it.
struct SplashFixture : ::testing::Test {
    tztest::ShellServices services;
    TwoMonitors monitors;
    platform::ScopedService<platform::NativeWindows> monitorScope{monitors};
    platform::FakeScreenCapture capture;
    platform::ScopedService<platform::ScreenCapture> captureScope{capture};
    tztest::TestApp app;

    // This is the work area used while no main window exists: 1000 by 800 pixels with its corner
    // at 100, 50. Every expected rectangle in the first test is worked from it.
    void SetUp() override { monitors.workArea = {100, 50, 1100, 850}; }
    // Always deletes the last listed window. The loop ends only because deleting a window takes it
    // out of gWindowList, and the check after it shows that deleting the splash window also clears
    // gSplashWindow.
    void TearDown() override
    {
        while (gWindowList().Count() > 0) delete gWindowList()[gWindowList().Count() - 1];
        EXPECT_EQ(gSplashWindow, nullptr);
    }
    // Both centre flags are set, so 400 by 300 on the 1000 by 800 area gives left 100 + 300 = 400
    // and top 50 + 250 = 300.
    static gCWidgetPlacement Centred(float w, float h)
    {
        gCWidgetPlacement p;
        p.width = w;
        p.height = h;
        p.centreX = p.centreY = 1;
        return p;
    }
    // Valid only while the fake window system is installed, since the native handle is cast to the
    // fake type without a check.
    static FakeNativeWindow& Native(CWinWindow* w) { return *static_cast<FakeNativeWindow*>(w->Native()); }
};

// Passes no content, so the rectangle comes from the given placement alone.
gCRect RectOf(const gCWidgetPlacement& p)
{
    gCRect r{};
    gSplashRect(&r, nullptr, &p);
    return r;
}

} // namespace

TEST_F(SplashFixture, RectangleOnTheWorkArea)
{
    struct Case {
        const char* what;
        gCWidgetPlacement p;
        gCRect expected;
    };
    // Starts from a default placement and lets the lambda set only the fields a case needs.
    auto make = [](auto edit) {
        gCWidgetPlacement p;
        edit(p);
        return p;
    };
    // Worked cases on the 100, 50, 1100, 850 area. Size from area takes 1000 - 100 = 900 by 800 -
    // 200 = 600. From-right puts the left edge at 1100 - 10 = 1090; adding the right-edge flag
    // makes that the right edge, so left is 1040. Without from-right, the right-edge flag gives
    // right 100 + 300 = 400. A height of 1200 from the area leaves -400, clamped to 0. Ties round
    // to even: 2.5 gives 2, 3.5 gives 4. Centring 1200 by 900 lands at 0, 0, outside the area.
    const Case cases[] = {
        {"centred", Centred(400, 300), {400, 300, 800, 600}},
        {"fraction size", make([](auto& p) { p = Centred(0.5f, 0.25f); p.widthIsFraction = p.heightIsFraction = 1; }),
         {350, 350, 850, 550}},
        {"size from area", make([](auto& p) { p.x = 10; p.y = 20; p.width = 100; p.height = 200; p.widthFromArea = p.heightFromArea = 1; }),
         {110, 70, 1010, 670}},
        {"fraction position", make([](auto& p) { p.x = 0.1f; p.y = 0.5f; p.xIsFraction = p.yIsFraction = 1; p.width = p.height = 50; }),
         {200, 450, 250, 500}},
        {"from right and bottom", make([](auto& p) { p.x = 10; p.y = 20; p.xFromRight = p.yFromBottom = 1; p.width = 50; p.height = 60; }),
         {1090, 830, 1140, 890}},
        {"right and bottom edges", make([](auto& p) {
             p.x = 10; p.y = 20; p.xFromRight = p.yFromBottom = 1; p.xIsRightEdge = p.yIsBottomEdge = 1;
             p.width = 50; p.height = 60; }),
         {1040, 770, 1090, 830}},
        {"edges without from-right", make([](auto& p) { p.x = 300; p.y = 300; p.xIsRightEdge = p.yIsBottomEdge = 1; p.width = 100; p.height = 100; }),
         {300, 250, 400, 350}},
        {"negative size", make([](auto& p) { p.x = 10; p.y = 20; p.width = -5; p.height = 1200; p.heightFromArea = 1; }),
         {110, 70, 110, 70}},
        {"rounding ties to even", make([](auto& p) { p.x = 2.5f; p.y = 3.5f; p.width = 10.5f; p.height = 11.5f; }),
         {102, 54, 112, 66}},
        {"larger than the area", Centred(1200, 900), {0, 0, 1200, 900}},
    };
    for (const Case& c : cases) EXPECT_EQ(RectOf(c.p), c.expected) << c.what;

    // Reversed edges are put right; a missing placement is the content's.
    monitors.workArea = {1100, 850, 100, 50};
    // With a null placement gSplashRect reads the content's own placement, here the same centred
    // 400 by 300, giving the first case's rectangle even from the reversed area.
    tztest::RecordingRoot content(nullptr);
    content.placement = Centred(400, 300);
    gCRect r{};
    gSplashRect(&r, &content, nullptr);
    EXPECT_EQ(r, (gCRect{400, 300, 800, 600}));
}

TEST_F(SplashFixture, RectangleFollowsTheMainWindowsMonitor)
{
    // Once a main window exists, the work area comes from its monitor, the second one.
    ASSERT_EQ(app.CreateMainWindow(new tztest::RecordingRoot(nullptr), -1, 400, 300, gCString(u"Main"), true), 0);
    EXPECT_NE(dynamic_cast<CAppWindow*>(CAppBase::GetMainWindow()), nullptr);
    // Centred 280 by 100 on it: left 1920 + (1280 - 280) / 2 = 2420, top (1000 - 100) / 2 = 450.
    EXPECT_EQ(RectOf(Centred(280, 100)), (gCRect{2420, 450, 2700, 550}));
}

TEST_F(SplashFixture, CapturedBackgroundIsOpaqueAndShowsThroughTranslucentContent)
{
    // The top byte is the alpha, about half of full, so the captured desktop shows through the
    // red.
    auto* content = new CPlainBackdrop(0x80FF0000u);
    content->placement = Centred(200, 100);
    CSplashScreen* screen = CSplashScreen::Create(content, nullptr, nullptr, true, true);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetTypeCode(), 0x73706C73u);
    // The capture covers exactly the splash rectangle: 200 by 100 centred on the area at 100, 50
    // gives 500, 400 to 700, 500.
    EXPECT_EQ(capture.last, (ScreenRect{500, 400, 700, 500}));
    ASSERT_NE(screen->background, nullptr);
    void* data = nullptr;
    // The background's pixels are read only between LockAll and UnlockAll.
    ASSERT_EQ(screen->background->LockAll(&data), 0);
    const uint32_t desktop = reinterpret_cast<uint32_t*>(screen->background->pixels)[0];
    (void)screen->background->UnlockAll();
    // The captured pixel is made opaque by setting its top byte, whatever alpha the capture gave.
    EXPECT_EQ(desktop, platform::FakeScreenCapture::Pixel(500, 400) | 0xFF000000u);

    ASSERT_EQ(gSplashWindow, screen->window);
    FakeNativeWindow& native = Native(gSplashWindow);
    EXPECT_EQ(native.client, (ScreenRect{500, 400, 700, 500}));
    EXPECT_FALSE(native.framed);
    EXPECT_TRUE(native.shown);
    EXPECT_TRUE(native.topmost);
    EXPECT_EQ(native.title, "Splash Screen");
    // Creating the screen draws exactly one frame.
    EXPECT_EQ(screen->framesDrawn, 1);
    // Half-transparent red over the desktop copy (0xF4, 0x90, 0x33 at 500, 400).
    EXPECT_EQ(native.firstPixel, 0xFFFA4819u);
    // The splash window does not become the application's main window.
    EXPECT_EQ(CAppBase::GetMainWindow(), nullptr);
    EXPECT_EQ(screen->Close(), 0);
}

TEST_F(SplashFixture, WithoutADesktopToCopyTheSplashKeepsItsOwnBackground)
{
    // With the capture refused, no background image is kept, and the first pixel shows
    // CPlainBackdrop::kDefaultColour behind the transparent content.
    capture.refuse = true;
    auto* content = new CPlainBackdrop(0x00000000u); // fully transparent content
    content->placement = Centred(50, 40);
    // The last argument, false, leaves the window hidden until Show(true).
    CSplashScreen* screen = CSplashScreen::Create(content, "Welcome", nullptr, true, false);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->background, nullptr);
    FakeNativeWindow& native = Native(gSplashWindow);
    EXPECT_FALSE(native.shown);
    EXPECT_EQ(native.title, "Welcome");
    EXPECT_EQ(native.firstPixel, CPlainBackdrop::kDefaultColour);
    EXPECT_EQ(screen->Show(true), 0);
    EXPECT_TRUE(native.shown);

    // Redrawing blends the content again over a fresh background, not over the last frame.
    content->offscreen->pixels[3] = 0x80; // the first pixel becomes half-transparent black
    screen->Redraw(1);
    screen->Redraw(1);
    // One frame comes from Create, plus one for each Redraw.
    EXPECT_EQ(screen->framesDrawn, 3);
    EXPECT_EQ(native.firstPixel, 0xFF1E2328u);
    EXPECT_EQ(screen->Close(), 0);
}

TEST_F(SplashFixture, FailuresFreeWhatWasMade)
{
    // The native window cannot be made, so Create fails and leaves no window in the list.
    monitors.refuseCreate = true;
    auto* content = new CPlainBackdrop();
    content->placement = Centred(50, 40);
    EXPECT_EQ(CSplashScreen::Create(content, nullptr, nullptr, false, true), nullptr);
    EXPECT_EQ(gWindowList().Count(), 0);
    content->placement = Centred(0, 40); // no size at all
    monitors.refuseCreate = false;
    // Even with window creation allowed again, a zero width makes Create return null without a
    // window.
    EXPECT_EQ(CSplashScreen::Create(content, nullptr, nullptr, false, true), nullptr);
    EXPECT_EQ(gWindowList().Count(), 0);
    delete content; // never taken

    // Content that cannot take the size: the window made for it goes, the content stays ours.
    auto* refusing = new tztest::RecordingRoot(nullptr);
    refusing->placement = Centred(50, 40);
    // The content's sizing step fails after the window exists; Create then deletes that window but
    // not the content, which the test frees.
    refusing->sizeResult = kResultNoMemory;
    EXPECT_EQ(CSplashScreen::Create(refusing, nullptr, nullptr, false, true), nullptr);
    EXPECT_EQ(gWindowList().Count(), 0);
    delete refusing;
}

TEST_F(SplashFixture, ClosingTheSplashDoesNotQuit)
{
    ASSERT_EQ(app.CreateMainWindow(new tztest::RecordingRoot(nullptr), -1, 400, 300, gCString(u"Main"), true), 0);
    CWindowBase* main = CAppBase::GetMainWindow();
    // The first pass closes through Close and the second through a close message to the window
    // procedure; both must leave the program running.
    for (int viaMessage = 0; viaMessage < 2; ++viaMessage) {
        auto* content = new CPlainBackdrop();
        content->placement = Centred(50, 40);
        CSplashScreen* screen = CSplashScreen::Create(content, nullptr, nullptr, false, true);
        ASSERT_NE(screen, nullptr);
        if (viaMessage) {
            platform::Event close;
            close.message = platform::kMsgClose;
            // Addressed by the splash window's native id, so the window procedure routes it to the
            // splash.
            close.window = gSplashWindow->NativeId();
            (void)gClassWindowProc(close);
        } else {
            EXPECT_EQ(screen->Close(), 0);
        }
        EXPECT_EQ(gSplashWindow, nullptr);
        // Neither path posts a quit message or sets the application's quit flag.
        EXPECT_FALSE(services.queue.Peek(platform::EventFilter::Message(platform::kMsgQuit), nullptr, false));
        EXPECT_EQ(app.quit, 0);
        EXPECT_EQ(CAppBase::GetMainWindow(), main);
        // Only the main window is left in the list.
        EXPECT_EQ(gWindowList().Count(), 1);
    }
}

TEST_F(SplashFixture, KeysAndHeartbeatGoToTheContent)
{
    std::vector<std::string> log;
    auto* content = new tztest::RecordingRoot(&log);
    content->placement = Centred(50, 40);
    CSplashScreen* screen = CSplashScreen::Create(content, nullptr, nullptr, false, true);
    ASSERT_NE(screen, nullptr);
    // With the heartbeat on, UpdateCursor hands the content a heartbeat, logged last.
    app.heartbeatEnabled = 1;
    gSplashWindow->OnChar(kKeyF11);
    gSplashWindow->OnChar('a');
    EXPECT_EQ(gSplashWindow->UpdateCursor(), 0);
    // The first entry is the size given during Create. F11 arrives as key code -238 and 'a' as 97.
    EXPECT_EQ(log, (std::vector<std::string>{"size 50 40", "key -238 0", "key 97 0", "heartbeat 0 0"}));
    EXPECT_EQ(app.heartbeatEnabled, 1); // F11 is no window key here
    EXPECT_EQ(screen->Close(), 0);
}
