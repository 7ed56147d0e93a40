// A real window on SDL's headless video driver: created, fed input through the window system's
// queue, resized and closed, with the window procedure's work read back from the root.
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/platform/EventTranslation.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/shell/CWinWindow.h"
#include "tests/framework/shell/ShellDoubles.h"

namespace {

struct HeadlessFixture : ::testing::Test {
    // Set once before any test in the suite, so SDL opens windows without a display.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

    platform::StderrMessageBoxes boxes;
    // Message boxes go to stderr while the fixture lives.
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    tztest::TestApp app;
    std::vector<std::string> log;

    // Hands every queued message to the window procedure, as the loop does.
    void Drain()
    {
        // Pump moves the native window system's events into the queue before they are read.
        platform::EventQueue::Get().Pump();
        platform::Event e;
        while (platform::EventQueue::Get().Peek({}, &e, true)) (void)gClassWindowProc(e);
    }
    void TearDown() override
    {
        while (gWindowList().Count() > 0) delete gWindowList()[gWindowList().Count() - 1];
    }
};

} // namespace

TEST_F(HeadlessFixture, CreateSendInputResizeAndClose)
{
    // Clears events left by earlier tests so the log below starts clean.
    platform::EventQueue::Get().Clear();
    auto* root = new tztest::RecordingRoot(&log);
    ASSERT_EQ(app.CreateMainWindow(root, -1, 320, 200, gCString(u"Headless"), true), 0);
    auto* window = static_cast<CWinWindow*>(CAppBase::GetMainWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(root->GetWidth(), 320);
    gCString title;
    window->GetTitle(&title);
    EXPECT_EQ(title.ToUtf8(), "Headless");
    Drain();
    // Drops what window creation logged, so the indices below count only the injected input.
    log.clear();

    const uint32_t id = window->NativeId();
    platform::RawInput move;
    move.kind = platform::RawInput::kMotion;
    move.window = id;
    // A negative x is delivered as is, not clipped to the client area.
    move.x = -12;
    move.y = 30;
    ASSERT_TRUE(platform::InjectInput(move));
    platform::RawInput escape;
    escape.kind = platform::RawInput::kKeyDown;
    escape.window = id;
    escape.scancode = platform::kScanEscape;
    ASSERT_TRUE(platform::InjectInput(escape));
    platform::RawInput wheel;
    wheel.kind = platform::RawInput::kWheel;
    wheel.window = id;
    wheel.wheelNotches = 1;
    ASSERT_TRUE(platform::InjectInput(wheel));
    // Two one-notch wheel events; the logged delta is 240.
    ASSERT_TRUE(platform::InjectInput(wheel));
    Drain();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "move -12 30");
    EXPECT_EQ(log[1], "key 27 0");
    // Only the prefix is compared because the last field is the pointer's x.
    EXPECT_EQ(log[2].substr(0, 10), "wheel 240 ");

    EXPECT_EQ(window->SetClientSizeCentred(300, 150, true), 0);
    Drain();
    // Resizing the window reaches the root through SetSize once the queue is drained.
    EXPECT_EQ(root->GetWidth(), 300);
    EXPECT_EQ(root->GetHeight(), 150);

    EXPECT_EQ(app.Quit(), 0);
    EXPECT_EQ(CAppBase::GetMainWindow(), nullptr);
    platform::Event e;
    bool sawQuit = false;
    while (platform::EventQueue::Get().Peek({}, &e, true)) sawQuit |= e.message == platform::kMsgQuit;
    EXPECT_TRUE(sawQuit);
}
