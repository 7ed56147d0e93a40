// The splash screen on the fake window system: its rectangle on the work area, the captured
// background, drawing, keys, and closing it without ending the program.
#include "framework/widgets/splash/CSplashScreen.h"

#include <gtest/gtest.h>

#include "framework/core/gResult.h"
#include "framework/imaging/CImage.h"
#include "framework/platform/ScreenCapture.h"
#include "framework/shell/CAppWindow.h"
#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/splash/CSplashWindow.h"
#include "tests/framework/shell/ShellDoubles.h"

using platform::FakeNativeWindow;
using platform::ScreenRect;

namespace {

// A window system with two monitors: the main window's is the second one.
class TwoMonitors : public platform::FakeNativeWindows {
public:
    // Any window gets the second monitor's work area, while a null window falls back to the fake's
    // configured primary area.
    ScreenRect WorkArea(const platform::NativeWindow* window, bool wholeMonitor) override
    {
        return window ? second : FakeNativeWindows::WorkArea(window, wholeMonitor);
    }
    ScreenRect second{1920, 0, 3200, 1000};
};

struct SplashFixture : ::testing::Test {
    tztest::ShellServices services;
    TwoMonitors monitors;
    platform::ScopedService<platform::NativeWindows> monitorScope{monitors};
    platform::FakeScreenCapture capture;
    platform::ScopedService<platform::ScreenCapture> captureScope{capture};
    tztest::TestApp app;

    // The primary work area is 1000 x 800, starting at (100, 50); the rectangle cases below are
    // worked against it.
    void SetUp() override { monitors.workArea = {100, 50, 1100, 850}; }
    void TearDown() override
    {
        while (gWindowList().Count() > 0) delete gWindowList()[gWindowList().Count() - 1];
        EXPECT_EQ(gSplashWindow, nullptr);
    }
    // A placement of w x h pixels, centred on both axes through xcnt and ycnt.
    static CWidgetPlacement Centred(float w, float h)
    {
        CWidgetPlacement p;
        p.xsiz = w;
        p.ysiz = h;
        p.xcnt = p.ycnt = 1;
        return p;
    }
    static FakeNativeWindow& Native(CWinWindow* w) { return *static_cast<FakeNativeWindow*>(w->Native()); }
};

// Content of one colour that counts the keys and heartbeats it gets.
class PaintedWidget : public CWidget {
public:
    explicit PaintedWidget(uint32_t c, float w, float h) : colour(c)
    {
        placement.xsiz = w;
        placement.ysiz = h;
        shown = 1;
        EnableEvents(eKeyEvent | eHeartbeatEvent);
    }
    // Locks the target, converts the local rectangle to root coordinates, clips it to the image,
    // then blends the colour over each covered pixel. A failed lock returns kResultNoMemory.
    int32_t Draw(const gCRect* local, CImageBase* image, int32_t) override
    {
        void* data = nullptr;
        if (image->LockAll(&data) != 0) return kResultNoMemory;
        CImage* target = dynamic_cast<CImage*>(image);
        gCRect r = *local;
        LocalToRootRect(r);
        r = r & gCRect{0, 0, target->width, target->height};
        for (int32_t y = r.top; y < r.bottom; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(target->pixels + size_t(y) * size_t(target->strideBytes));
            for (int32_t x = r.left; x < r.right; ++x) row[x] = Over(colour, row[x]);
        }
        (void)image->UnlockAll();
        return 0;
    }
    int32_t OnKeyDown(CWidget** handledBy, int32_t key) override
    {
        keys.push_back(key);
        *handledBy = this;
        return 0;
    }
    int32_t OnHeartbeat() override
    {
        ++heartbeats;
        return 0;
    }
    // Blends each colour channel as (top × a + bottom × (255 − a) + 127) / 255 and forces an
    // opaque result. For example, red 255 at a = 128 over black gives (32640 + 127) / 255 = 128.
    static uint32_t Over(uint32_t top, uint32_t bottom)
    {
        const uint32_t a = top >> 24;
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            out |= ((((top >> shift) & 0xFF) * a + ((bottom >> shift) & 0xFF) * (255 - a) + 127) / 255) << shift;
        return out;
    }

    uint32_t colour = 0;
    std::vector<int32_t> keys;
    int32_t heartbeats = 0;
};

// The splash window's picture at a client point.
uint32_t Shown(const CSplashWindow* w, int32_t x, int32_t y) { return w->windowImage.Pixel(x, y); }

// Passes no content, so gSplashRect works only from the given placement.
gCRect RectOf(const CWidgetPlacement& p)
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
        CWidgetPlacement p;
        gCRect expected;
    };
    auto make = [](auto edit) {
        CWidgetPlacement p;
        edit(p);
        return p;
    };
    const Case cases[] = {
        {"centred", Centred(400, 300), {400, 300, 800, 600}},
        {"fraction size", make([](auto& p) { p = Centred(0.5f, 0.25f); p.xSizeRelative = p.ySizeRelative = 1; }),
         {350, 350, 850, 550}},
        {"size from area", make([](auto& p) { p.xpos = 10; p.ypos = 20; p.xsiz = 100; p.ysiz = 200; p.xSizeInset = p.ySizeInset = 1; }),
         {110, 70, 1010, 670}},
        {"fraction position", make([](auto& p) { p.xpos = 0.1f; p.ypos = 0.5f; p.xpsr = p.ypsr = 1; p.xsiz = p.ysiz = 50; }),
         {200, 450, 250, 500}},
        {"from right and bottom", make([](auto& p) { p.xpos = 10; p.ypos = 20; p.xpsd = p.ypsd = 1; p.xsiz = 50; p.ysiz = 60; }),
         {1090, 830, 1140, 890}},
        {"right and bottom edges", make([](auto& p) {
             p.xpos = 10; p.ypos = 20; p.xpsd = p.ypsd = 1; p.xgrd = p.ygrd = 1;
             p.xsiz = 50; p.ysiz = 60; }),
         {1040, 770, 1090, 830}},
        {"edges without from-right", make([](auto& p) { p.xpos = 300; p.ypos = 300; p.xgrd = p.ygrd = 1; p.xsiz = 100; p.ysiz = 100; }),
         {300, 250, 400, 350}},
        {"negative size", make([](auto& p) { p.xpos = 10; p.ypos = 20; p.xsiz = -5; p.ysiz = 1200; p.ySizeInset = 1; }),
         {110, 70, 110, 70}},
        {"rounding ties to even", make([](auto& p) { p.xpos = 2.5f; p.ypos = 3.5f; p.xsiz = 10.5f; p.ysiz = 11.5f; }),
         {102, 54, 112, 66}},
        {"larger than the area", Centred(1200, 900), {0, 0, 1200, 900}},
    };
    for (const Case& c : cases) EXPECT_EQ(RectOf(c.p), c.expected) << c.what;

    // Reversed edges are put right; a missing placement is the content's.
    monitors.workArea = {1100, 850, 100, 50};
    CWidget content;
    content.placement = Centred(400, 300);
    gCRect r{};
    gSplashRect(&r, &content, nullptr);
    EXPECT_EQ(r, (gCRect{400, 300, 800, 600}));
}

TEST_F(SplashFixture, RectangleFollowsTheMainWindowsMonitor)
{
    ASSERT_EQ(app.CreateMainWindow(new tztest::RecordingRoot(nullptr), -1, 400, 300, gCString(u"Main"), true), 0);
    EXPECT_NE(dynamic_cast<CAppWindow*>(CAppBase::GetMainWindow()), nullptr);
    // With a main window, the second monitor, 1280 x 1000, is used: left = 1920 + (1280 − 280) / 2
    // = 2420 and top = (1000 − 100) / 2 = 450.
    EXPECT_EQ(RectOf(Centred(280, 100)), (gCRect{2420, 450, 2700, 550}));
}

TEST_F(SplashFixture, CapturedBackgroundIsOpaqueAndShowsThroughTranslucentContent)
{
    auto* content = new PaintedWidget(0x80FF0000u, 200, 100);
    content->placement = Centred(200, 100);
    CSplashScreen* screen = CSplashScreen::Create(content, nullptr, nullptr, true, true);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetTypeCode(), 0x73706C73u);
    // The 200 x 100 content, centred in the primary area, captures the desktop from (500, 400).
    EXPECT_EQ(capture.last, (ScreenRect{500, 400, 700, 500}));
    auto* background = dynamic_cast<CImage*>(screen->backgroundImage);
    ASSERT_NE(background, nullptr);
    void* data = nullptr;
    ASSERT_EQ(background->LockAll(&data), 0);
    const uint32_t desktop = reinterpret_cast<uint32_t*>(background->pixels)[0];
    (void)background->UnlockAll();
    // The captured copy is made opaque, whatever alpha the desktop pixel had.
    EXPECT_EQ(desktop, platform::FakeScreenCapture::Pixel(500, 400) | 0xFF000000u);

    ASSERT_EQ(gSplashWindow, screen->splashWindow);
    FakeNativeWindow& native = Native(gSplashWindow);
    EXPECT_EQ(native.client, (ScreenRect{500, 400, 700, 500}));
    EXPECT_FALSE(native.framed);
    EXPECT_TRUE(native.shown);
    EXPECT_TRUE(native.topmost);
    EXPECT_EQ(native.title, "Splash Screen");
    // Create draws exactly one frame and does not make the splash the application's main window.
    EXPECT_EQ(screen->framesDrawn, 1);
    // Half-transparent red over the desktop copy.
    EXPECT_EQ(Shown(gSplashWindow, 0, 0), PaintedWidget::Over(0x80FF0000u, desktop));
    EXPECT_EQ(CAppBase::GetMainWindow(), nullptr);
    EXPECT_EQ(screen->Close(), 0);
}

TEST_F(SplashFixture, WithoutADesktopToCopyTheSplashKeepsItsOwnBackground)
{
    // The capture is refused, so the splash must fall back to its own background colour.
    capture.refuse = true;
    auto* content = new PaintedWidget(0x00000000u, 50, 40); // fully transparent content
    content->placement = Centred(50, 40);
    // Here the fifth argument is false, and the window stays hidden until Show; the given title
    // replaces the default.
    CSplashScreen* screen = CSplashScreen::Create(content, "Welcome", nullptr, true, false);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->backgroundImage, nullptr);
    FakeNativeWindow& native = Native(gSplashWindow);
    EXPECT_FALSE(native.shown);
    EXPECT_EQ(native.title, "Welcome");
    const uint32_t own = screen->backgroundColour | 0xFF000000u;
    EXPECT_EQ(Shown(gSplashWindow, 0, 0), own);
    EXPECT_EQ(screen->Show(true), 0);
    EXPECT_TRUE(native.shown);

    // Redrawing blends the content again over a fresh background, not over the last frame.
    content->colour = 0x80000000u;
    screen->Redraw(1);
    screen->Redraw(1);
    EXPECT_EQ(screen->framesDrawn, 3);
    EXPECT_EQ(Shown(gSplashWindow, 10, 10), PaintedWidget::Over(0x80000000u, own));
    EXPECT_EQ(screen->Close(), 0);
}

TEST_F(SplashFixture, FailuresFreeWhatWasMade)
{
    monitors.refuseCreate = true;
    auto* content = new PaintedWidget(0xFF00FF00u, 50, 40);
    content->placement = Centred(50, 40);
    // A refused native window makes Create return null and leaves no window in the list.
    EXPECT_EQ(CSplashScreen::Create(content, nullptr, nullptr, false, true), nullptr);
    EXPECT_EQ(gWindowList().Count(), 0);
    content->placement = Centred(0, 40); // no size at all
    monitors.refuseCreate = false;
    // A zero-width placement also fails, and the content is never adopted (it has no parent), so
    // the test still owns it.
    EXPECT_EQ(CSplashScreen::Create(content, nullptr, nullptr, false, true), nullptr);
    EXPECT_EQ(gWindowList().Count(), 0);
    EXPECT_EQ(content->parent, nullptr);
    delete content; // never taken
}

TEST_F(SplashFixture, ClosingTheSplashDoesNotQuitAndOnlyItsOwnerClosesIt)
{
    ASSERT_EQ(app.CreateMainWindow(new tztest::RecordingRoot(nullptr), -1, 400, 300, gCString(u"Main"), true), 0);
    CWindowBase* main = CAppBase::GetMainWindow();
    // The first pass closes through the owner only; the second sends a close message first.
    for (int viaMessage = 0; viaMessage < 2; ++viaMessage) {
        auto* content = new PaintedWidget(0xFF00FF00u, 50, 40);
        content->placement = Centred(50, 40);
        CSplashScreen* screen = CSplashScreen::Create(content, nullptr, nullptr, false, true);
        ASSERT_NE(screen, nullptr);
        if (viaMessage) {
            // A close request (Alt+F4) leaves the splash to its owner, who still holds the screen.
            platform::Event close;
            close.message = platform::kMsgClose;
            close.window = gSplashWindow->NativeId();
            (void)gClassWindowProc(close);
            EXPECT_NE(gSplashWindow, nullptr);
            EXPECT_EQ(screen->splashWindow, gSplashWindow);
        }
        EXPECT_EQ(screen->Close(), 0);
        EXPECT_EQ(gSplashWindow, nullptr);
        // Closing the splash posts no quit message, leaves the main window in place and leaves
        // exactly one window.
        EXPECT_FALSE(services.queue.Peek(platform::EventFilter::Message(platform::kMsgQuit), nullptr, false));
        EXPECT_EQ(app.quit, 0);
        EXPECT_EQ(CAppBase::GetMainWindow(), main);
        EXPECT_EQ(gWindowList().Count(), 1);
    }
}

TEST_F(SplashFixture, KeysAndHeartbeatGoToTheContent)
{
    auto* content = new PaintedWidget(0xFF00FF00u, 50, 40);
    content->placement = Centred(50, 40);
    CSplashScreen* screen = CSplashScreen::Create(content, nullptr, nullptr, false, true);
    ASSERT_NE(screen, nullptr);
    // The content needs focus before the splash window forwards characters to it.
    content->ClaimFocus(0);
    app.heartbeatEnabled = 1;
    gSplashWindow->OnChar(kKeyF11);
    gSplashWindow->OnChar('a');
    // The content sees exactly one heartbeat after these calls.
    EXPECT_EQ(gSplashWindow->UpdateCursor(), 0);
    EXPECT_EQ(content->keys, (std::vector<int32_t>{kKeyF11, 'a'}));
    EXPECT_EQ(content->heartbeats, 1);
    EXPECT_EQ(app.heartbeatEnabled, 1); // F11 is no window key here
    EXPECT_EQ(screen->Close(), 0);
}
