// The message loop, the tick, the heartbeat thread and the run sequence, on in-process doubles.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "framework/core/CTimeStep.h"
#include "framework/core/gCBasePath.h"
#include "framework/platform/Clock.h"
#include "framework/platform/EventTranslation.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/platform/Shell.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/shell/CModalPump.h"
#include "framework/shell/CWinWindow.h"
#include "framework/shell/gCAppGuards.h"
#include "framework/shell/gCommandLine.h"
#include "tests/framework/shell/ShellDoubles.h"

using platform::Event;
using tztest::RecordingRoot;
using tztest::ShellServices;
using tztest::TestApp;

namespace {

struct LoopFixture : ::testing::Test {
    ShellServices services;
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    TestApp app;
    std::vector<std::string> log;

    void TearDown() override
    {
        while (gWindowList().Count() > 0) delete gWindowList()[gWindowList().Count() - 1];
    }

    CWinWindow* MakeMainWindow()
    {
        auto* root = new RecordingRoot(&log);
        EXPECT_EQ(app.CreateMainWindow(root, -1, 400, 300, gCString(u"Main"), true), 0);
        return static_cast<CWinWindow*>(CAppBase::GetMainWindow());
    }
    void Post(uint32_t message, uint32_t window = 0, uint64_t wParam = 0)
    {
        services.queue.PostMessage(message, wParam, 0, window);
    }
};

int32_t gResolverCalls = 0;
int32_t CountResolver(const Event&)
{
    ++gResolverCalls;
    return 0;
}

} // namespace

TEST_F(LoopFixture, TickWithModeFlagOffSkipsWindowWorkButCounts)
{
    MakeMainWindow();
    log.clear();
    app.ClearModeFlag();
    EXPECT_EQ(app.OnHeartbeat(0), kTickSkipped);
    EXPECT_EQ(app.RunHeartbeatTick(), 0);
    EXPECT_EQ(app.idles, 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(app.tickCounter, 2);

    app.SetModeFlag();
    EXPECT_EQ(app.OnHeartbeat(0), 0);
    EXPECT_EQ(app.idles, 1);
    EXPECT_EQ(log, std::vector<std::string>{"heartbeat 0 0"});
}

TEST_F(LoopFixture, WindowMadeDuringTickWaitsForTheNextTick)
{
    MakeMainWindow();
    app.SetModeFlag();
    std::vector<std::string> secondLog;
    CWinWindow* second = nullptr;
    app.onIdle = [&] {
        if (second) return;
        second = new CWinWindow();
        second->SetRootWidget(new RecordingRoot(&secondLog), false);
    };
    EXPECT_EQ(app.OnHeartbeat(0), 0);
    EXPECT_TRUE(secondLog.empty());
    EXPECT_EQ(app.OnHeartbeat(0), 0);
    EXPECT_EQ(secondLog, std::vector<std::string>{"heartbeat 0 0"});
    delete second;
}

TEST_F(LoopFixture, HookAnsweringOneEndsTheLoopAndQuitDrainsTheRest)
{
    CWinWindow* main = MakeMainWindow();
    const uint32_t id = main->NativeId();
    app.hook = [](const Event& m) { return m.message == 0x0400u ? 1 : 0; };
    Post(platform::kMsgMouseMove, id);
    Post(0x0400);
    EXPECT_EQ(app.RunMessageLoop(), 1);
    EXPECT_EQ(CAppBase::GetMainWindow(), nullptr); // the loop destroyed the window

    // After the quit message the rest is dispatched once more but not offered to the hook.
    main = MakeMainWindow();
    log.clear();
    app.hooked.clear();
    app.hook = nullptr;
    app.quit = 0;
    services.queue.PostQuit(0);
    Post(platform::kMsgLButtonDown, main->NativeId());
    EXPECT_EQ(app.RunMessageLoop(), 0);
    EXPECT_EQ(log, std::vector<std::string>{"ldown 0 0"});
    EXPECT_TRUE(app.hooked.empty());
}

TEST_F(LoopFixture, LookupAnswerGoesToTheResolver)
{
    gResolverCalls = 0;
    gSetResolverDispatch(CountResolver);
    Post(platform::kMsgLookupAnswer, 0);
    Post(platform::kMsgMouseMove, 0);
    services.queue.PostQuit(0);
    EXPECT_EQ(app.RunMessageLoop(), 0);
    gSetResolverDispatch(nullptr);
    EXPECT_EQ(gResolverCalls, 1);
}

// Waits up to two seconds for the heartbeat thread to have posted count heartbeats.
bool WaitForHeartbeats(TestApp& app, int64_t count)
{
    for (int i = 0; i < 2000 && app.heartbeatsPosted.load() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return app.heartbeatsPosted.load() >= count;
}

// The heartbeat sleeps while no tick is due, still beats for a tick that falls due while the loop
// waits, and stops at once even while it sleeps.
TEST_F(LoopFixture, HeartbeatSleepsUntilATickIsDue)
{
    app.running.store(1);
    app.tickPending.store(0);
    app.StartHeartbeat();
    ASSERT_TRUE(WaitForHeartbeats(app, 1)); // a start is work
    services.queue.Clear();

    app.ScheduleHeartbeat(CAppBase::kNoTickDue);
    app.tickPending.store(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(app.heartbeatsPosted.load(), 1);
    EXPECT_EQ(services.queue.Size(), 0u);

    const auto asked = std::chrono::steady_clock::now();
    app.ScheduleHeartbeat(30);
    ASSERT_TRUE(WaitForHeartbeats(app, 2));
    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(30));
    platform::Event m;
    ASSERT_TRUE(services.queue.Peek({}, &m, true));
    EXPECT_EQ(m.message, uint32_t(platform::kMsgTimer));
    EXPECT_EQ(m.wParam, platform::kHeartbeatTimerId);

    app.ScheduleHeartbeat(CAppBase::kNoTickDue);
    app.tickPending.store(0);
    const auto stopping = std::chrono::steady_clock::now();
    app.StopHeartbeat();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(1));
    EXPECT_EQ(app.heartbeatAlive.load(), 0);
}

// When the next tick is due: at once after a message and while a tween moves; none once the
// interface had its moment after the last message and every animation came to rest.
TEST_F(LoopFixture, NextTickDueFollowsMessagesAndAnimations)
{
    platform::FakeClock clock{1000};
    platform::ScopedService<platform::Clock> useClock{clock};
    app.NoteActivity();
    EXPECT_EQ(app.NextTickDue(), 0u);
    clock.Advance(CAppBase::kActivityTicksMs);
    EXPECT_EQ(app.NextTickDue(), CAppBase::kNoTickDue);

    // A message handled by the loop is activity; the heartbeat's own is not.
    Post(platform::kMsgMouseMove, 0);
    EXPECT_EQ(app.PumpMessage(), 0);
    EXPECT_EQ(app.NextTickDue(), 0u);
    clock.Advance(CAppBase::kActivityTicksMs);
    services.queue.PostMessage(platform::kMsgTimer, platform::kHeartbeatTimerId, 0);
    EXPECT_EQ(app.PumpMessage(), 0);
    EXPECT_EQ(app.NextTickDue(), CAppBase::kNoTickDue);

    {
        CTimeStep fade(0.0f, 1.0f, 100.0f, 0.5f, 1);
        EXPECT_EQ(app.NextTickDue(), 0u);
        clock.Advance(200 + gCAnimated::kEndGraceMs + 1);
        EXPECT_EQ(app.NextTickDue(), CAppBase::kNoTickDue);
    }

    // A window's root asks for its own work: the soonest wish counts.
    CWinWindow* main = MakeMainWindow();
    auto* root = static_cast<RecordingRoot*>(main->root);
    root->heartbeatDue = 40;
    EXPECT_EQ(app.NextTickDue(), 40u);
    root->heartbeatDue = 0;
    EXPECT_EQ(app.NextTickDue(), 0u);
}

// A dialog that dropped the pointer's moves gives the interface its ticks when it closes, as input
// would: else a button that rose under the pointer stays up until the next input, wherever the
// pointer went meanwhile.
TEST_F(LoopFixture, TheInterfaceTicksAfterADialogThatDroppedInput)
{
    platform::FakeClock clock{1000};
    platform::ScopedService<platform::Clock> useClock{clock};
    app.NoteActivity();
    {
        CModalPump pump;
        clock.Advance(CAppBase::kActivityTicksMs + 200);
        Post(platform::kMsgMouseMove, 0);
        pump.Step();
        EXPECT_EQ(app.NextTickDue(), CAppBase::kNoTickDue);
    }
    EXPECT_EQ(app.NextTickDue(), 0u);
}

TEST_F(LoopFixture, HeartbeatDoesNotPileUpWhileTheUiThreadIsBusy)
{
    app.running.store(1);
    app.tickPending.store(0); // the UI thread took the last heartbeat, then stays busy
    app.StartHeartbeat();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(services.queue.Size(), 1u);
    EXPECT_EQ(app.heartbeatsPosted.load(), 1);

    // Each pump takes one heartbeat and lets the thread post the next.
    app.SetModeFlag();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(app.PumpMessage(), 0);
    app.StopHeartbeat();
    EXPECT_GE(app.tickCounter, 3);
    EXPECT_LE(services.queue.Size(), 1u);
    EXPECT_EQ(app.heartbeatAlive.load(), 0);
}

// A tick after which nothing is due is the last one: the thread goes on only with the due time the
// loop publishes after handling it, however long the rest of that pump takes.
TEST_F(LoopFixture, NoTickFollowsATickThatSaidNoneIsDue)
{
    platform::FakeClock clock{1000};
    platform::ScopedService<platform::Clock> useClock{clock};
    app.running.store(1);
    app.StartHeartbeat();
    ASSERT_TRUE(WaitForHeartbeats(app, 1)); // a start is work
    clock.Advance(CAppBase::kActivityTicksMs); // and nothing happened since
    app.hook = [](const Event& m) {
        if (m.message == platform::kMsgTimer) std::this_thread::sleep_for(std::chrono::milliseconds(40));
        return 0;
    };
    EXPECT_EQ(app.PumpMessage(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(app.heartbeatsPosted.load(), 1);
    EXPECT_EQ(services.queue.Size(), 0u);

    // The next message is work again: ticks follow it.
    app.hook = nullptr;
    Post(platform::kMsgMouseMove, 0);
    EXPECT_EQ(app.PumpMessage(), 0);
    EXPECT_TRUE(WaitForHeartbeats(app, 2));
    app.StopHeartbeat();
}

// A loop run inside a tick's handler (a prompt that waits for its answer) still gets ticks before
// any input comes, and the thread never has two ticks queued.
TEST_F(LoopFixture, ALoopInsideATickStillGetsTicks)
{
    app.running.store(1);
    app.SetModeFlag();
    app.StartHeartbeat();
    ASSERT_TRUE(WaitForHeartbeats(app, 1));
    int32_t depth = 0;
    int64_t innerTicks = -1;
    app.onIdle = [&] {
        if (depth > 0) return;
        ++depth;
        const int64_t before = app.tickCounter;
        for (int i = 0; i < 3; ++i) {
            EXPECT_LE(services.queue.Size(), 1u);
            EXPECT_EQ(app.PumpMessage(), 0);
        }
        innerTicks = app.tickCounter - before;
        --depth;
    };
    // Should no tick come, input ends the wait: the count then shows it.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int i = 0; i < 3 && !done.load(); ++i) Post(platform::kMsgMouseMove, 0);
    });
    EXPECT_EQ(app.PumpMessage(), 0);
    done.store(true);
    watchdog.join();
    EXPECT_EQ(innerTicks, 3);
    app.StopHeartbeat();
}

// The heartbeat posts while the loop handles what came before the tick it posted last: that tick is
// still queued, so no second one joins it.
TEST_F(LoopFixture, AHeartbeatDuringAPumpNeverQueuesASecondTick)
{
    app.SetModeFlag();
    const auto queuedTicks = [this] {
        int32_t ticks = 0;
        platform::Event m;
        std::vector<platform::Event> all;
        while (services.queue.Peek({}, &m, true)) all.push_back(m);
        for (const platform::Event& e : all) {
            ticks += e.message == platform::kMsgTimer && e.wParam == platform::kHeartbeatTimerId;
            services.queue.Post(e);
        }
        return ticks;
    };
    Post(platform::kMsgMouseMove, 0);
    ASSERT_TRUE(app.PostTick());
    int32_t ticksDuringPump = -1;
    bool postedDuringPump = true;
    app.hook = [&](const Event& m) {
        if (m.message != platform::kMsgMouseMove) return 0;
        postedDuringPump = app.PostTick();
        ticksDuringPump = queuedTicks();
        return 0;
    };
    EXPECT_EQ(app.PumpMessage(), 0);
    EXPECT_FALSE(postedDuringPump);
    EXPECT_EQ(ticksDuringPump, 1);
    EXPECT_EQ(app.heartbeatsPosted.load(), 1);
    // The tick taken, the next post goes through.
    EXPECT_EQ(queuedTicks(), 0);
    EXPECT_TRUE(app.PostTick());
}

// A root that notes, with each key it gets, whether Ctrl, Shift and Alt were down for it.
class ModifierRoot : public RecordingRoot {
public:
    using RecordingRoot::RecordingRoot;
    int32_t DispatchKeyDown(CWidget** h, int32_t code) override
    {
        CAppBase* app = CAppBase::Get();
        std::string seen = "key " + std::to_string(code);
        if (app->IsControlDown()) seen += " ctrl";
        if (app->IsShiftDown()) seen += " shift";
        if (app->IsAltDown()) seen += " alt";
        keys.push_back(seen);
        return RecordingRoot::DispatchKeyDown(h, code);
    }
    std::vector<std::string> keys;
};

// A chord typed while the program was busy is handled after the user has let go of it: its handler
// still sees the modifiers the keyboard held for the key (Ctrl+Q quits only with Ctrl down). A key the
// program posts itself follows the keyboard as it is.
TEST_F(LoopFixture, AKeyHandledLateSeesTheModifiersOfItsKey)
{
    auto* root = new ModifierRoot(&log);
    ASSERT_EQ(app.CreateMainWindow(root, -1, 400, 300, gCString(u"Main"), true), 0);
    const uint32_t id = static_cast<CWinWindow*>(CAppBase::GetMainWindow())->NativeId();
    const auto letter = [](char c) { return platform::kScanA + (c - 'a'); };
    struct Case {
        const char* name;
        char letter;
        uint32_t modifiers;
        std::string seen;
    };
    const Case cases[] = {
        {"Ctrl+Q", 'q', platform::kModControl, "key 17 ctrl"},
        {"Ctrl+Shift+Z", 'z', platform::kModControl | platform::kModShift, "key 26 ctrl shift"},
        {"q alone", 'q', 0, "key 113"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->keys.clear();
        std::vector<Event> typed;
        platform::RawInput down;
        down.window = id;
        down.scancode = letter(c.letter);
        down.keycode = c.letter;
        down.modifiers = c.modifiers;
        platform::TranslateInput(down, &typed);
        if (c.modifiers == 0) {
            platform::RawInput text;
            text.kind = platform::RawInput::kText;
            text.window = id;
            text.text = std::string(1, c.letter);
            platform::TranslateInput(text, &typed);
        }
        platform::RawInput up = down;
        up.kind = platform::RawInput::kKeyUp;
        up.modifiers = 0;
        platform::TranslateInput(up, &typed);
        for (Event& e : typed) services.queue.Post(std::move(e));
        // Everything was let go of before the program came to the keys; Alt is down by now.
        services.input.keys.fill(false);
        services.input.keys[platform::kVkMenu] = true;
        EXPECT_EQ(app.PumpMessage(), 0);
        EXPECT_EQ(root->keys, std::vector<std::string>{c.seen});
    }
    root->keys.clear();
    services.input.keys[platform::kVkControl] = true;
    services.queue.PostMessage(platform::kMsgChar, 17, 0, id);
    EXPECT_EQ(app.PumpMessage(), 0);
    EXPECT_EQ(root->keys, std::vector<std::string>{"key 17 ctrl alt"});
    services.input.keys.fill(false);
}

TEST_F(LoopFixture, RunFailureRoads)
{
    struct Case {
        int32_t initialise, start, tablet, stop;
        int32_t expected, stops;
        bool windowLeft;
    };
    const Case cases[] = {
        {9, 0, 0, 0, 9, 0, false},   // Initialise fails: no stop, its code
        {0, 7, 0, 0, 0, 1, false},   // OnStart fails: reported, stop's code
        {0, 0, 8, 0, 0, 1, false},   // tablet fails after the window was made: window destroyed
        {0, 0, 0, 11, 11, 1, false}, // the loop ends normally, OnStop fails: its code
    };
    for (const Case& c : cases) {
        boxes.shown.clear();
        TestApp run;
        run.initialiseResult = c.initialise;
        run.startResult = c.start;
        run.tabletResult = c.tablet;
        run.stopResult = c.stop;
        run.onStart = [&run, &c] {
            if (run.CreateMainWindow(new CBackdrop(), -1, 200, 100, gCString(u"W"), true)) return 99;
            return c.start;
        };
        services.queue.Clear();
        services.queue.PostQuit(0);
        EXPECT_EQ(run.Run(gCString(u"\"a\"")), c.expected);
        EXPECT_EQ(run.stops, c.stops);
        EXPECT_EQ(CAppBase::GetMainWindow() != nullptr, c.windowLeft);
        const bool failed = c.initialise || c.start || c.tablet || c.stop;
        EXPECT_EQ(!boxes.shown.empty(), failed);
        EXPECT_EQ(run.heartbeatAlive.load(), 0);
    }
}

// Where the system does not name the program's folder, the run reads nothing (not even the
// resources of the current folder, which may be anyone's): one message, and it ends before its
// initialisation.
TEST_F(LoopFixture, WithoutItsFolderTheProgramReadsNothingAndSaysSoOnce)
{
    platform::FakeShell shell;
    shell.executableFolder = "";
    platform::ScopedService<platform::Shell> shellScope{shell};
    gCPathBases::Reset();
    EXPECT_TRUE(gCFRelative(gCString(u"Resources:system.grf"), kPathBaseProgram).GetFullPath().IsEmpty());
    TestApp run;
    run.initialiseResult = 9; // reached, the run would end with 9
    EXPECT_EQ(run.Run(gCString(u"\"a\"")), CAppBase::kExitNoProgramFolder);
    EXPECT_EQ(run.stops, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("current folder"), std::string::npos) << boxes.shown[0].text;
    EXPECT_EQ(run.heartbeatAlive.load(), 0);
}

TEST(CommandLine, QuotesTrimsAndEscapes)
{
    EXPECT_EQ(gQuoteCommandLine({}).ToUtf8(), "");
    EXPECT_EQ(gQuoteCommandLine({" a b\t", "", "c\r\n"}).ToUtf8(), "\"a b\" \"\" \"c\"");
    const std::vector<std::string> tricky{"say \"hi\"", "dir\\", "-rm"};
    const gCString line = gQuoteCommandLine(tricky);
    EXPECT_EQ(line.ToUtf8(), "\"say \\\"hi\\\"\" \"dir\\\\\" \"-rm\"");
    const std::vector<gCString> back = gSplitCommandLine(line);
    ASSERT_EQ(back.size(), tricky.size());
    for (size_t i = 0; i < tricky.size(); ++i) EXPECT_EQ(back[i].ToUtf8(), tricky[i]);
}

TEST_F(LoopFixture, CursorBracketAndGuards)
{
    // The widget cursor is a widget the root draws over its tree.
    CBackdrop* root = gBackdropOf(MakeMainWindow());
    const gCPoint hotSpot{};
    ASSERT_EQ(root->SetCursor(new CWidget(), &hotSpot), 0);
    // End without Begin does nothing; a second Begin keeps the first one's state.
    app.ShowWidgetCursor();
    app.EndSystemCursor();
    EXPECT_EQ(app.systemCursorShown, 0);
    app.BeginSystemCursor();
    EXPECT_EQ(app.systemCursorShown, 1);
    EXPECT_EQ(app.IsWidgetCursorShown(), 0);
    app.BeginSystemCursor();
    app.EndSystemCursor();
    EXPECT_EQ(app.IsWidgetCursorShown(), 1);
    EXPECT_EQ(services.windows.cursorCount, -1);

    app.SetModeFlag();
    {
        gCHeartbeatPause outer;
        {
            gCHeartbeatPause inner;
            EXPECT_EQ(app.heartbeatEnabled, 0);
        }
        EXPECT_EQ(app.heartbeatEnabled, 0);
    }
    EXPECT_EQ(app.heartbeatEnabled, 1);

    app.ShowWidgetCursor();
    EXPECT_EQ(app.IsWidgetCursorShown(), 1);
    {
        gCCursorGuard guard;
        EXPECT_EQ(app.IsWidgetCursorShown(), 0);
        EXPECT_EQ(app.systemCursorShown, 0);
    }
    EXPECT_EQ(app.IsWidgetCursorShown(), 1);
    {
        gCSystemCursorGuard guard;
        EXPECT_EQ(services.windows.cursorCount, 0);
    }
    EXPECT_EQ(services.windows.cursorCount, -1);
}
