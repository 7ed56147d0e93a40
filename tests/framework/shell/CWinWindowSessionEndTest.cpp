// The end-of-session notice at the main window: with the close-application flag the application saves
// its restart state, and the run then ends as after any quit.
#include <gtest/gtest.h>

#include "framework/platform/MessageBoxes.h"
#include "framework/platform/SessionEnd.h"
#include "framework/shell/CWinWindow.h"
#include "tests/framework/shell/ShellDoubles.h"

using platform::Event;

namespace {

// Saves nothing, but quits the way the program's application does.
class RestartApp : public tztest::TestApp {
public:
    int32_t SaveRestartState(int32_t) override
    {
        ++restartSaves;
        (void)CAppWin::Quit();
        return 0;
    }
    int32_t restartSaves = 0;
};

struct SessionEndFixture : ::testing::Test {
    tztest::ShellServices services;
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    RestartApp app;

    void TearDown() override
    {
        while (gWindowList().Count() > 0) delete gWindowList()[gWindowList().Count() - 1];
    }
    CWinWindow* MakeMainWindow()
    {
        if (app.CreateMainWindow(new CBackdrop(), -1, 200, 100, gCString(u"W"), true)) return nullptr;
        return static_cast<CWinWindow*>(CAppBase::GetMainWindow());
    }
};

} // namespace

TEST_F(SessionEndFixture, OnlyTheCloseApplicationFlagSavesTheRestartState)
{
    struct Case {
        uint64_t wParam;
        int64_t lParam;
        bool toWindow; // addressed to the main window, or to none as the platform posts it
        int32_t saves;
    };
    const Case cases[] = {
        {1, 1, true, 1},  {1, 1, false, 1}, // the platform's notice reaches the main window
        {1, 3, true, 1},                    // only bit 0 counts
        {0, 1, true, 0},                    // the session goes on
        {1, 0, true, 0},  {1, 2, false, 0}, // the session ends without closing applications
    };
    for (const Case& c : cases) {
        TearDown();
        app.restartSaves = 0;
        CWinWindow* main = MakeMainWindow();
        ASSERT_NE(main, nullptr);
        Event e;
        e.message = platform::kMsgEndSession;
        e.wParam = c.wParam;
        e.lParam = c.lParam;
        e.window = c.toWindow ? main->NativeId() : 0;
        (void)gClassWindowProc(e);
        EXPECT_EQ(app.restartSaves, c.saves) << c.wParam << " " << c.lParam;
        EXPECT_EQ(CAppBase::GetMainWindow() == nullptr, c.saves == 1) << "the quit closes the main window";
    }
}

TEST_F(SessionEndFixture, WithoutAMainWindowTheApplicationStillSaves)
{
    (void)gClassWindowProc(platform::SessionEndEvent());
    EXPECT_EQ(app.restartSaves, 1);
}

TEST_F(SessionEndFixture, TheRunEndsNormallyAfterTheRestartSave)
{
    app.onStart = [this] { return MakeMainWindow() ? 0 : 99; };
    services.queue.Clear();
    services.queue.Post(platform::SessionEndEvent());
    EXPECT_EQ(app.Run(gCString()), 0);
    EXPECT_EQ(app.restartSaves, 1);
    EXPECT_EQ(CAppBase::GetMainWindow(), nullptr);
    EXPECT_TRUE(boxes.shown.empty());
}
