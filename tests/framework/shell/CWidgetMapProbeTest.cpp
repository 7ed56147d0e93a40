// The widget map and idle lines that whole-program tests wait on: a small tree on the fake window
// system, ticked through the application as the message loop ticks it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "framework/platform/MessageBoxes.h"
#include "framework/shell/CWidgetMapProbe.h"
#include "framework/shell/CWinWindow.h"
#include "framework/widgets/classes/CTransitionWidget.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/support/ResourceBytes.h"
#include "tests/support/WidgetTrees.h"

namespace {

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ProbeFixture : ::testing::Test {
    tztest::ShellServices services;
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    tztest::TestApp app;
    tztest::TempDir dir{"widgetmap"};
    std::filesystem::path map = dir.Path() / "widgets.map";
    CWidgetMapProbe probe{map.string()};
    CBackdrop* root = nullptr;
    CWidget* panel = nullptr;

    void SetUp() override
    {
        services.windows.workArea = {0, 0, 1000, 700};
        root = new CBackdrop();
        ASSERT_EQ(app.CreateMainWindow(root, -1, 400, 300, gCString(u"Main"), true), 0);
        // The window sits centred at (300, 200): the map's rectangles are on the screen.
        panel = AddWidget(root, {10, 20, 110, 60});
        panel->SetID(7);
        AddWidget(panel, {5, 5, 15, 10})->SetID(9);
        AddWidget(root, {0, 0, 50, 50}); // no id: not listed
        CWidget* hidden = AddWidget(root, {200, 100, 300, 200}, 0);
        hidden->SetID(11);
        AddWidget(hidden, {1, 1, 2, 2})->SetID(12); // shown itself, but its parent is not
        CWidgetMapProbe::Install(&probe);
    }
    void TearDown() override
    {
        CWidgetMapProbe::Install(nullptr);
        while (gWindowList().Count() > 0) delete gWindowList()[gWindowList().Count() - 1];
    }
    // Ticks as the message loop does until an idle line comes (at most 20 ticks); the idle lines.
    std::string TickUntilIdle()
    {
        const int64_t before = probe.IdleCount();
        for (int32_t i = 0; i < 20 && probe.IdleCount() == before; ++i) (void)app.RunHeartbeatTick();
        return ReadFile(map.string() + ".idle");
    }
    // A message taken from the queue and handled by the loop.
    void Handle(uint32_t message)
    {
        services.queue.PostMessage(message, 0, 0, static_cast<CWinWindow*>(CAppBase::GetMainWindow())->NativeId());
        ASSERT_EQ(app.PumpMessage(), 0);
    }
};

} // namespace

TEST_F(ProbeFixture, MapListsWidgetsWithIdsAndIsRewrittenOnlyWhenTheTreeChanged)
{
    EXPECT_EQ(TickUntilIdle(), "idle 1 0\n");
    EXPECT_EQ(ReadFile(map),
              "map 1\n"
              "widget 11 0 500 300 100 100\n"
              "widget 12 0 501 301 1 1\n"
              "widget 7 1 310 220 100 40\n"
              "widget 9 1 315 225 10 5\n");

    // Input handled without a change to the tree: a new idle line counting it, the same map.
    Handle(platform::kMsgMouseMove);
    Handle(platform::kMsgLButtonDown);
    Handle(platform::kMsgHScroll); // a notch of the sideways wheel
    Handle(platform::kMsgPaint);   // work, but not input
    EXPECT_EQ(TickUntilIdle(), "idle 1 0\nidle 2 3\n");
    EXPECT_EQ(probe.MapSerial(), 1);

    // A widget moved and one shown: the map is written anew.
    panel->frameRect = {20, 20, 120, 60};
    root->GetChild(0)->shown = 1;
    Handle(platform::kMsgKeyDown);
    EXPECT_EQ(TickUntilIdle(), "idle 1 0\nidle 2 3\nidle 3 4\n");
    EXPECT_EQ(ReadFile(map),
              "map 2\n"
              "widget 11 1 500 300 100 100\n"
              "widget 12 1 501 301 1 1\n"
              "widget 7 1 320 220 100 40\n"
              "widget 9 1 325 225 10 5\n");
    EXPECT_FALSE(std::filesystem::exists(map.string() + ".tmp"));
}

TEST_F(ProbeFixture, IdleComesOnlyAfterWorkAndNotWhileWorkWaitsOrAFadeShows)
{
    (void)TickUntilIdle();
    // Nothing happened: ticks write nothing.
    EXPECT_EQ(TickUntilIdle(), "idle 1 0\n");

    // A message waiting in the queue, a frame on every tick and a transition on screen each keep the
    // program busy.
    services.queue.PostMessage(platform::kMsgKeyDown, 0, 0, 0);
    probe.OnFrame();
    EXPECT_EQ(TickUntilIdle(), "idle 1 0\n");
    ASSERT_EQ(app.PumpMessage(), 0);
    for (int32_t i = 0; i < 20; ++i) {
        probe.OnPointerRead(i, 2 * i);
        probe.OnFrame();
        (void)app.RunHeartbeatTick();
    }
    EXPECT_EQ(ReadFile(map.string() + ".idle"), "idle 1 0\n");
    CTransitionWidget* fade = AddWidget<CTransitionWidget>(root, {0, 0, 10, 10});
    EXPECT_EQ(TickUntilIdle(), "idle 1 0\n");
    EXPECT_EQ(root->DeleteChild(fade, 0), 0);
    EXPECT_EQ(TickUntilIdle(), "idle 1 0\nidle 2 1\n");

    // Every frame was logged with a time and the pointer position last read before it.
    std::istringstream frames(ReadFile(map.string() + ".frames"));
    std::string word;
    int64_t time = 0, previous = 0;
    int32_t x = 0, y = 0, count = 0;
    while (frames >> word >> time >> x >> y) {
        EXPECT_EQ(word, "frame");
        EXPECT_GE(time, previous);
        previous = time;
        ++count;
    }
    EXPECT_GE(count, 21);
    EXPECT_EQ(x, 19);
    EXPECT_EQ(y, 38);
}

TEST_F(ProbeFixture, PointerReadsAreWrittenOncePerPointTheyReach)
{
    // A loop that follows the held pointer reads it on every tick: only a read at a new point is news.
    for (const gCPoint p : {gCPoint{5, 6}, gCPoint{5, 6}, gCPoint{7, 6}, gCPoint{7, 6}, gCPoint{7, 6}, gCPoint{5, 6}})
        probe.OnPointerRead(p.x, p.y);
    EXPECT_EQ(ReadFile(map.string() + ".pointer"), "pointer 5 6\npointer 7 6\npointer 5 6\n");
    // The frames carry the last read as before.
    probe.OnFrame();
    std::istringstream frames(ReadFile(map.string() + ".frames"));
    std::string word;
    int64_t time = 0;
    int32_t x = 0, y = 0;
    ASSERT_TRUE(frames >> word >> time >> x >> y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
}

// The probe never asks for a tick: busy after a frame, the program still sleeps as long as it would
// without the map, and going to sleep is the quiet point the idle line marks. A message waiting
// keeps it busy through the rest.
TEST_F(ProbeFixture, ABusyProbeWantsNoTickAndIdlesWhenTheProgramRests)
{
    (void)TickUntilIdle();
    probe.OnFrame();
    (void)app.RunHeartbeatTick(); // the tick that showed the frame
    ASSERT_TRUE(probe.Busy());
    services.queue.PostMessage(platform::kMsgKeyDown, 0, 0, 0);
    EXPECT_EQ(app.NextTickWanted(), CAppBase::kNoTickDue);
    EXPECT_TRUE(probe.Busy());
    EXPECT_EQ(ReadFile(map.string() + ".idle"), "idle 1 0\n");

    // The key handled and a frame shown with no tick after them (a handler that ran long): the
    // program goes to sleep, and that is quiet too.
    ASSERT_EQ(app.PumpMessage(), 0);
    probe.OnFrame();
    EXPECT_EQ(app.NextTickWanted(), CAppBase::kNoTickDue);
    EXPECT_FALSE(probe.Busy());
    EXPECT_EQ(ReadFile(map.string() + ".idle"), "idle 1 0\nidle 2 1\n");
}
