// The held-button loop: one round per heartbeat tick while the button is held, every way out of it,
// and the capture given up on each of them; a drag on it, from its press to its release.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/widgets/core/gWhileButtonHeld.h"
#include "framework/platform/EventQueue.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CWidget.h"
#include "tests/framework/shell/ShellDoubles.h"

namespace {

// The button stays held for a number of ticks; one tick may fail.
class HeldApp : public tztest::TestApp {
public:
    bool IsPrimaryButtonHeld() override { return !secondary && held > 0; }
    bool IsSecondaryButtonHeld() override { return secondary && held > 0; }
    int32_t RunHeartbeatTick() override
    {
        --held;
        ++ticks;
        return ticks == failingTick ? 7 : 0;
    }

    int32_t held = 0;
    bool secondary = false;
    int32_t ticks = 0;
    int32_t failingTick = 0; // 0: none fails
};

struct HeldCase {
    std::string name;
    int32_t heldTicks = 0;
    CHeldLoop loop;           // backdrop and capture are filled in by the runner when captured is set
    bool captured = true;     // the loop holds the capture for the widget
    bool secondaryHeld = false;
    int32_t stopAtRound = 0;  // 0: the round never stops the loop
    int32_t failingTick = 0;
    bool application = true;
    eHeldEnd end = eHeldEnd::kReleased;
    int32_t rounds = 0;
    int32_t ticks = 0;
};

CHeldLoop With(void (*set)(CHeldLoop&))
{
    CHeldLoop loop;
    set(loop);
    return loop;
}

const HeldCase kCases[] = {
    {"RoundPerTickUntilRelease", 3, {}, true, false, 0, 0, true, eHeldEnd::kReleased, 3, 3},
    {"ReleasedBeforeTheLoopRunsNoRound", 0, {}, true, false, 0, 0, true, eHeldEnd::kReleased, 0, 0},
    {"FirstRoundUnheldRunsOnceForAClick", 0, With([](CHeldLoop& l) { l.firstRoundUnheld = true; }), true, false, 0,
     0, true, eHeldEnd::kReleased, 1, 1},
    {"TickAfterRound", 2, With([](CHeldLoop& l) { l.tickAfterRound = true; }), true, false, 0, 0, true,
     eHeldEnd::kReleased, 2, 2},
    {"RoundStopsTheLoop", 5, {}, true, false, 2, 0, true, eHeldEnd::kStopped, 2, 2},
    {"SharedCaptureStopsTheLoop", 5, With([](CHeldLoop& l) { l.sharedCapture = true; }), true, false, 1, 0, true,
     eHeldEnd::kStopped, 1, 1},
    {"TickFailureStops", 5, With([](CHeldLoop& l) { l.stopOnTickFailure = true; }), true, false, 0, 2, true,
     eHeldEnd::kTickFailed, 1, 2},
    {"TickFailureAfterRoundStops", 5,
     With([](CHeldLoop& l) {
         l.stopOnTickFailure = true;
         l.tickAfterRound = true;
     }),
     true, false, 0, 2, true, eHeldEnd::kTickFailed, 2, 2},
    {"TickFailureIgnored", 3, {}, true, false, 0, 2, true, eHeldEnd::kReleased, 3, 3},
    {"SecondaryButton", 2, With([](CHeldLoop& l) { l.button = eHeldButton::kSecondary; }), true, true, 0, 0, true,
     eHeldEnd::kReleased, 2, 2},
    {"PrimaryLoopIgnoresSecondaryHold", 2, {}, true, true, 0, 0, true, eHeldEnd::kReleased, 0, 0},
    {"NoCapture", 2, {}, false, false, 0, 0, true, eHeldEnd::kReleased, 2, 2},
    {"NoApplication", 2, {}, true, false, 0, 0, false, eHeldEnd::kNoApplication, 0, 0},
};

class WhileButtonHeldTest : public ::testing::TestWithParam<HeldCase> {};

TEST_P(WhileButtonHeldTest, RunsRoundsAndGivesUpTheCapture)
{
    const HeldCase& c = GetParam();
    tztest::ShellServices services;
    std::optional<HeldApp> app;
    if (c.application) {
        app.emplace();
        app->held = c.heldTicks;
        app->secondary = c.secondaryHeld;
        app->failingTick = c.failingTick;
    }
    CBackdrop backdrop;
    CWidget below;
    CWidget widget;
    // A capture already there (a modal pane's) stays below the loop's.
    ASSERT_EQ(backdrop.CaptureWidget(&below), 0);
    CHeldLoop loop = c.loop;
    if (c.captured) {
        loop.backdrop = &backdrop;
        loop.capture = &widget;
    }

    int32_t rounds = 0;
    bool capturedEachRound = true;
    const eHeldEnd end = gWhileButtonHeld(loop, [&] {
        ++rounds;
        CWidget* top = backdrop.captureStack.GetAt(backdrop.captureStack.Count() - 1);
        capturedEachRound = capturedEachRound && top == (c.captured ? &widget : &below);
        return rounds != c.stopAtRound;
    });

    EXPECT_EQ(end, c.end);
    EXPECT_EQ(rounds, c.rounds);
    if (app) {
        EXPECT_EQ(app->ticks, c.ticks);
    }
    EXPECT_TRUE(capturedEachRound);
    if (c.captured) {
        EXPECT_EQ(widget.captureSharesHeartbeat, loop.sharedCapture ? 1 : 0);
    }
    ASSERT_EQ(backdrop.captureStack.Count(), 1);
    EXPECT_EQ(backdrop.captureStack.GetAt(0), &below);
    backdrop.captureStack.Release();
}

INSTANTIATE_TEST_SUITE_P(Cases, WhileButtonHeldTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return info.param.name; });

// A capture pushed during the loop and still held at its end is not the loop's to take away; one the
// round let go already is not let go twice.
TEST(WhileButtonHeld, LetsGoOnlyOfItsOwnCapture)
{
    tztest::ShellServices services;
    HeldApp app;
    CBackdrop backdrop;
    CWidget below;
    CWidget widget;
    CWidget later;
    ASSERT_EQ(backdrop.CaptureWidget(&below), 0);

    app.held = 2;
    CHeldLoop loop{&backdrop, &widget};
    (void)gWhileButtonHeld(loop, [&] { return backdrop.CaptureWidget(&later) != 0; });
    ASSERT_EQ(backdrop.captureStack.Count(), 3);
    EXPECT_EQ(backdrop.captureStack.GetAt(2), &later);

    backdrop.captureStack.Release();
    ASSERT_EQ(backdrop.CaptureWidget(&below), 0);
    app.held = 2;
    (void)gWhileButtonHeld(loop, [&] {
        backdrop.ReleaseCapture();
        return false;
    });
    ASSERT_EQ(backdrop.captureStack.Count(), 1);
    EXPECT_EQ(backdrop.captureStack.GetAt(0), &below);
    backdrop.captureStack.Release();
}

// The pointer of a drag, one step per heartbeat tick: after the last step the button is up and the
// pointer stays where that step left it.
class DragApp : public tztest::TestApp {
public:
    struct Step {
        gCPoint at;
        bool held = false;
    };
    bool IsPrimaryButtonHeld() override { return !secondary && Now().held; }
    bool IsSecondaryButtonHeld() override { return secondary && Now().held; }
    void GetCursorPosition(gCPoint* out) override { *out = Now().at; }
    int32_t RunHeartbeatTick() override
    {
        ++index;
        return 0;
    }
    Step Now() const
    {
        if (index < steps.size()) return steps[index];
        return {steps.empty() ? gCPoint{} : steps.back().at, false};
    }

    std::vector<Step> steps;
    size_t index = 0;
    bool secondary = false;
};

// A drag on the held loop runs from its press to where its button came up, though the pointer has
// gone on beyond by the time the loop looks: when the loop saw the moves but not the release (a quick
// release), and when the whole drag, moves and release, was queued before the loop looked. Either
// button.
TEST(FollowHeldPointer, RunsFromThePressToWhereTheButtonCameUp)
{
    tztest::ShellServices services;
    DragApp app;
    tztest::QueuedPointerWindow window(app, services);
    ASSERT_TRUE(window.made);
    const std::vector<gCPoint> way{{100, 100}, {140, 124}, {150, 130}, {160, 136}}; // press ... release
    const gCPoint beyond = way.back() + gCPoint{30, 30};
    struct Case {
        const char* what;
        eHeldButton button;
        bool allQueued;
    };
    const Case cases[] = {{"primary, quick release", eHeldButton::kPrimary, false},
                          {"primary, all queued", eHeldButton::kPrimary, true},
                          {"secondary, quick release", eHeldButton::kSecondary, false},
                          {"secondary, all queued", eHeldButton::kSecondary, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool secondary = c.button == eHeldButton::kSecondary;
        app.secondary = secondary;
        app.index = 0;
        app.steps.clear();
        if (c.allQueued) {
            for (size_t i = 1; i < way.size(); ++i) window.Post(platform::kMsgMouseMove, way[i]);
        } else {
            for (size_t i = 1; i + 1 < way.size(); ++i) app.steps.push_back({way[i], true});
        }
        window.Post(secondary ? platform::kMsgRButtonUp : platform::kMsgLButtonUp, way.back());
        app.steps.push_back({beyond, false});
        gCPoint moved{};
        gCPoint at = way.front();
        const eHeldEnd end = gFollowHeldPointer({.button = c.button}, way.front(), [&](gCPoint p, gCPoint last) {
            EXPECT_EQ(last, at);
            moved = moved + (p - last);
            at = p;
            return true;
        });
        EXPECT_EQ(end, eHeldEnd::kReleased);
        EXPECT_EQ(at, way.back());
        EXPECT_EQ(moved, way.back() - way.front());
        window.Drain();
    }
}

} // namespace

namespace {

// A loop whose first round runs though the button is up already takes the moves that waited and the
// release's point, not the pointer that has gone on beyond; a loop that reports on every pass hears a
// round in which the pointer stayed.
TEST(FollowHeldPointer, AnUnheldFirstRoundTakesTheQueuedWayAndEveryRoundIsHeard)
{
    tztest::ShellServices services;
    DragApp app;
    tztest::QueuedPointerWindow window(app, services);
    ASSERT_TRUE(window.made);
    const gCPoint press{100, 100};
    window.Post(platform::kMsgMouseMove, {120, 100});
    window.Post(platform::kMsgMouseMove, {90, 100});
    window.Post(platform::kMsgLButtonUp, {95, 104});
    app.steps = {{{300, 300}, false}};
    std::vector<gCPoint> seen;
    const eHeldEnd end = gFollowHeldPointer({.firstRoundUnheld = true}, press, [&](gCPoint p, gCPoint) {
        seen.push_back(p);
        return true;
    });
    EXPECT_EQ(end, eHeldEnd::kReleased);
    EXPECT_EQ(seen, (std::vector<gCPoint>{{120, 100}, {90, 100}, {95, 104}}));
    window.Drain();

    // Two rounds without a move (the second finds the button up where it was): one call each, p == last.
    app.index = 0;
    app.steps = {{press, true}, {press, true}, {press, false}};
    std::vector<std::pair<gCPoint, gCPoint>> calls;
    (void)gFollowHeldPointer({.everyRound = true}, press, [&](gCPoint p, gCPoint last) {
        calls.emplace_back(p, last);
        return true;
    });
    EXPECT_EQ(calls.size(), 2u);
    for (const auto& [p, last] : calls) EXPECT_EQ(p, last);
}

// The slack a press leaves before it is a drag: the way counts point by point, a way that went out
// and came back has left it, and it is left one pixel beyond the slack on the line the pointer took,
// however far the first point seen beyond went.
TEST(HeldSlack, IsLeftWhereTheWayCrossedItsEdge)
{
    using eAxes = CHeldSlack::eAxes;
    const gCPoint press{100, 100};
    struct Case {
        const char* what;
        int32_t slack;
        eAxes axes;
        std::vector<gCPoint> way;
        bool left;
        gCPoint exit;
    };
    const Case cases[] = {
        {"within", 4, eAxes::kEither, {{104, 100}, {96, 96}, {100, 104}}, false, press},
        {"a large first move right", 4, eAxes::kEither, {{130, 100}}, true, {105, 100}},
        {"a large first move up", 4, eAxes::kVertical, {{100, 60}}, true, {100, 95}},
        {"out and back", 2, eAxes::kHorizontal, {{110, 100}, {100, 100}}, true, {103, 100}},
        {"sideways does not count on the vertical axis", 4, eAxes::kVertical, {{160, 102}}, false, press},
        {"along the line from the last point inside", 10, eAxes::kEither, {{104, 100}, {104, 120}}, true, {104, 111}},
        {"diagonal: the axis that crosses first", 10, eAxes::kEither, {{130, 120}}, true, {111, 107}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHeldSlack slack(press, c.slack, c.axes);
        bool taken = false;
        for (gCPoint p : c.way) taken = slack.Take(p);
        EXPECT_EQ(slack.Left(), c.left);
        EXPECT_EQ(taken, c.left);
        EXPECT_EQ(slack.Exit(), c.exit);
    }
}

} // namespace
