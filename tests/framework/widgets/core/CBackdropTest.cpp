/*
 * Exercises CBackdrop as the root of a widget tree. It covers flushing dirty rectangles and queued
 * scrolls to the window, reporting draw failures, clipping invalidations, the mouse capture stack,
 * focus notices, the cursor list and the system cursor, rollover, update suspenders and resumers,
 * and the blend procedure guard. Probe logs each event it receives into a shared log as "name
 * event detail". CommandRecorder keeps the commands sent to the application. The fixture makes its
 * window the main window for the test's life and declares the root last, so the root is destroyed
 * before the window, app and services it uses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/imaging/gPixelProc.h"
#include "framework/platform/MessageBoxes.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/gCUpdateResumer.h"
#include "tests/framework/shell/ShellDoubles.h"
#include "tests/framework/widgets/core/PresentingWindow.h"

namespace {

using Log = std::vector<std::string>;

std::string Pt(const gCPoint& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// Records what reaches it; takes presses when asked to.
class Probe : public CWidget {
public:
    // Every eventMask bit is set so that no kind of event is masked off.
    Probe(const char* name, Log* log) : name_(name), log_(log) { eventMask = 0xFFFFFFFFu; }

    int32_t DispatchLButtonDown(CWidget** handledBy, const gCPoint* p) override { return Press("ldown", handledBy, p); }
    int32_t DispatchRButtonDown(CWidget** handledBy, const gCPoint* p) override { return Press("rdown", handledBy, p); }
    int32_t DispatchMouseMove(CWidget** handledBy, const gCPoint* p) override
    {
        Note("move " + Pt(*p));
        return 0;
    }
    int32_t DispatchKeyDown(CWidget** handledBy, int32_t key) override
    {
        Note("key " + std::to_string(key));
        return 0;
    }
    int32_t DispatchHeartbeat() override
    {
        Note("heartbeat");
        return 0;
    }
    int32_t DispatchMessage(uint32_t message, int64_t a, int64_t b) override
    {
        // b is read as a pointer to a gCPoint, or null; the message is logged as its offset from
        // 0xF0000000, with "root" when a equals sender and "?" otherwise.
        const auto* p = reinterpret_cast<const gCPoint*>(b);
        Note("message " + std::to_string(message - 0xF0000000u) + (a == sender ? " root " : " ? ") + (p ? Pt(*p) : ""));
        return 0;
    }

    bool takesPress = false;
    // The value of a that counts as the root; -1 matches no real sender.
    int64_t sender = -1;

private:
    int32_t Press(const char* what, CWidget** handledBy, const gCPoint* p)
    {
        Note(std::string(what) + " " + Pt(*p));
        // Claiming the press through handledBy stops the follow-up message the root otherwise
        // sends.
        if (takesPress) *handledBy = this;
        return 0;
    }
    void Note(const std::string& s) { log_->push_back(name_ + " " + s); }
    std::string name_;
    Log* log_;
};

// Records the application's commands.
class CommandRecorder : public gCCmdTarget {
public:
    int32_t OnCommand(uint32_t message, int64_t a, int64_t b) override
    {
        // Only the message and its first argument are kept; b is ignored.
        seen.push_back({message, a});
        return 0;
    }
    struct Seen {
        uint32_t message;
        int64_t a;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
};

// Turns a pointer into the int64 form used in message arguments, so it can be compared with what
// was sent.
int64_t Arg(const void* p) { return int64_t(reinterpret_cast<intptr_t>(p)); }

struct BackdropTest : ::testing::Test {
    BackdropTest()
    {
        // The destructor clears the main window again, so no pointer to this fixture's window
        // outlives the test.
        CAppBase::SetMainWindow(&window);
        root.window = &window;
    }
    ~BackdropTest() override { CAppBase::SetMainWindow(nullptr); }

    // A root of 40 x 30 with its back buffer, nothing dirty.
    void Size()
    {
        ASSERT_EQ(root.SetSize(40, 30, 0), 0);
        root.frameRect = gCRect{0, 0, 40, 30};
        // Clears whatever SetSize marked dirty, so each test starts with nothing waiting to be
        // presented.
        root.dirtyRegion.Empty();
    }

    // A widget placed in parent's coordinates.
    static CWidget* Place(CWidget* parent, CWidget* child, float x, float y, float w, float h)
    {
        child->placement.xpos = x;
        child->placement.ypos = y;
        child->placement.xsiz = w;
        child->placement.ysiz = h;
        EXPECT_EQ(parent->InsertChild(child, 0), 0);
        child->SetShown(1, 0);
        return child;
    }

    tztest::ShellServices services;
    platform::RecordingMessageBoxes boxes;
    platform::ScopedService<platform::MessageBoxes> boxScope{boxes};
    tztest::TestApp app;
    tztest::PresentingWindow window;
    CBackdrop root;
};

} // namespace

TEST_F(BackdropTest, FlushWaitsForEnableAndSuspensionThenShowsScrollsBeforeRects)
{
    Size();
    const gCRect first{5, 5, 10, 10};
    // Flush is not enabled yet, so even an invalidation that asks for a flush presents nothing.
    root.InvalidateRect(&first, 1);
    EXPECT_TRUE(window.log.empty());
    root.EnableFlush();
    // A guard value of 1 holds the flush back, and the dirty rectangle is kept.
    root.SetGuardValue(1);
    root.Flush();
    EXPECT_TRUE(window.log.empty());
    EXPECT_EQ(root.dirtyRegion.Count(), 1);

    root.SetGuardValue(0);
    ASSERT_EQ(root.QueueScroll(gCRect{0, 0, 10, 10}, gCPoint{3, 0}), 0);
    const gCRect second{20, 20, 25, 25};
    // Argument 0 only marks the rectangle dirty. The explicit Flush then presents the queued
    // scroll first, then the rectangles in the order they were invalidated, all between begin and
    // end.
    root.InvalidateRect(&second, 0);
    root.Flush();
    EXPECT_EQ(window.log, (Log{"begin", "scroll 0 0 10 10 3 0", "present 5 5 10 10", "present 20 20 25 25", "end"}));
    EXPECT_TRUE(root.dirtyRegion.IsEmpty());
    EXPECT_EQ(root.scrollQueue.Count(), 0);
    EXPECT_EQ(root.GetFrameCount(), 1u);

    // A window that cannot be drawn to now shows nothing, and the frame is still done.
    window.log.clear();
    window.drawable = false;
    ASSERT_EQ(root.QueueScroll(gCRect{0, 0, 10, 10}, gCPoint{3, 0}), 0);
    // Argument 1 flushes straight away, which is why the log is checked right after this call.
    root.InvalidateRect(&first, 1);
    EXPECT_EQ(window.log, (Log{"begin"}));
    EXPECT_TRUE(root.dirtyRegion.IsEmpty());
    EXPECT_EQ(root.scrollQueue.Count(), 0);
    EXPECT_EQ(root.GetFrameCount(), 2u);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(BackdropTest, ACompositingErrorIsReportedAndTheFrameDropped)
{
    struct Failing : CWidget {
        // A child whose Draw always fails with code 24.
        int32_t Draw(const gCRect*, CImageBase*, int32_t) override { return 24; }
    };
    Size();
    Place(&root, new Failing, 0, 0, 10, 10);
    root.EnableFlush();
    const gCRect r{0, 0, 10, 10};
    // The failing draw yields exactly one message box and no present line, yet it still empties
    // the dirty region and counts the frame.
    root.InvalidateRect(&r, 1);
    EXPECT_EQ(boxes.shown.size(), 1u);
    for (const std::string& line : window.log) EXPECT_EQ(line.find("present"), std::string::npos);
    EXPECT_TRUE(root.dirtyRegion.IsEmpty());
    EXPECT_EQ(root.GetFrameCount(), 1u);
}

TEST_F(BackdropTest, InvalidateRectKeepsOnlyThePartInsideTheRoot)
{
    root.frameRect = gCRect{0, 0, 40, 30};
    // Each rectangle is cut to the 40 x 30 frame: one wholly outside adds nothing, (-5, -5, 5, 5)
    // keeps (0, 0, 5, 5), and (35, 25, 45, 35) keeps (35, 25, 40, 30).
    const struct {
        gCRect r;
        int32_t count;
        gCRect inside;
    } cases[] = {
        {{50, 50, 60, 60}, 0, {}},
        {{-5, -5, 5, 5}, 1, {0, 0, 5, 5}},
        {{35, 25, 45, 35}, 1, {35, 25, 40, 30}},
    };
    for (const auto& c : cases) {
        // Emptied each time so Count sees only this case's rectangle.
        root.dirtyRegion.Empty();
        root.InvalidateRect(&c.r, 0);
        ASSERT_EQ(root.dirtyRegion.Count(), c.count);
        if (c.count) {
            EXPECT_EQ(root.dirtyRegion.GetRect(0), c.inside);
        }
    }
}

TEST_F(BackdropTest, PressOutsideACapturedPaneIsReportedInItsParentsCoordinates)
{
    Size();
    Log log;
    // The container sits at (5, 5) in the root and the pane at (10, 10) in the container, so the
    // pane covers root (15, 15) to (35, 35) and (50, 50) lies outside it.
    CWidget* container = Place(&root, new CWidget, 5, 5, 100, 100);
    auto* pane = static_cast<Probe*>(Place(container, new Probe("pane", &log), 10, 10, 20, 20));
    pane->sender = Arg(&root);
    ASSERT_EQ(root.CaptureWidget(pane), 0);

    CWidget* handledBy = nullptr;
    // The captured pane still gets the press, in container coordinates: 50 - 5 = 45 on each axis.
    // Unless the pane claims it, the root follows with message 5 for the left button or 7 for the
    // right, with the root as a and the point as b.
    const gCPoint at{50, 50};
    EXPECT_EQ(root.DispatchLButtonDown(&handledBy, &at), 0);
    EXPECT_EQ(root.DispatchRButtonDown(&handledBy, &at), 0);
    pane->takesPress = true;
    EXPECT_EQ(root.DispatchLButtonDown(&handledBy, &at), 0);
    EXPECT_EQ(handledBy, pane);
    EXPECT_EQ(log, (Log{"pane ldown 45,45", "pane message 5 root 45,45", "pane rdown 45,45",
                        "pane message 7 root 45,45", "pane ldown 45,45"}));
    // Pops the capture so the stack is empty when the test ends.
    root.ReleaseCapture();
}

TEST_F(BackdropTest, OnlyTheTopCaptureGetsInputUntilItIsReleased)
{
    Size();
    Log log;
    Probe* lower = static_cast<Probe*>(Place(&root, new Probe("lower", &log), 0, 0, 10, 10));
    Probe* upper = static_cast<Probe*>(Place(&root, new Probe("upper", &log), 0, 0, 10, 10));
    ASSERT_EQ(root.CaptureWidget(lower), 0);
    // Captures stack up, and upper, captured last, is on top.
    ASSERT_EQ(root.CaptureWidget(upper), 0);
    CWidget* handledBy = nullptr;
    const gCPoint at{3, 4};
    EXPECT_EQ(root.DispatchKeyDown(&handledBy, 65), 0);
    EXPECT_EQ(root.DispatchMouseMove(&handledBy, &at), 0);
    // a is 0 here, which differs from upper's sender of -1, hence the "?" in the log line.
    EXPECT_EQ(root.DispatchMessage(0xF0000009u, 0, 0), 0);
    EXPECT_EQ(root.DispatchHeartbeat(), 0);
    // Once upper is released, lower is on top again and takes the next key; further releases on
    // the empty stack change nothing.
    root.ReleaseCapture();
    EXPECT_EQ(root.DispatchKeyDown(&handledBy, 66), 0);
    root.ReleaseCapture();
    root.ReleaseCapture(); // an empty stack stays empty
    EXPECT_EQ(log, (Log{"upper key 65", "upper move 3,4", "upper message 9 ? ", "upper heartbeat", "lower key 66"}));
}

TEST_F(BackdropTest, ASharedCaptureLetsTheHeartbeatReachTheWholeTree)
{
    Size();
    Log log;
    Place(&root, new Probe("other", &log), 0, 0, 10, 10);
    Probe* modal = static_cast<Probe*>(Place(&root, new Probe("modal", &log), 0, 0, 10, 10));
    // A shared capture sets captureSharesHeartbeat, and the heartbeat then reaches the uncaptured
    // sibling as well as the captured widget.
    ASSERT_EQ(root.CaptureWidgetShared(modal), 0);
    EXPECT_EQ(modal->captureSharesHeartbeat, 1);
    EXPECT_EQ(root.DispatchHeartbeat(), 0);
    EXPECT_NE(std::find(log.begin(), log.end(), "other heartbeat"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "modal heartbeat"), log.end());
    root.ReleaseCapture();
}

TEST_F(BackdropTest, FocusChangesAreAnnouncedOnTheApplicationsRoad)
{
    CommandRecorder recorder;
    // Registers the recorder as an application message target so the root's focus commands reach
    // OnCommand.
    ASSERT_EQ(app.AddMessageTarget(&recorder), 0);
    CWidget a, b;
    root.shown = 1;
    // The first call sends 0xF0000001 with the old focus (0, since there is none yet) and
    // 0xF0000000 with &a. Repeating it sends nothing, and the switch to b with last argument 0
    // sends only 0xF0000001 with &a.
    root.SetFocusChain(&a, &a, 1);
    root.SetFocusChain(&a, &a, 1); // no change: nothing sent
    root.SetFocusChain(&b, &b, 0); // the gain is not announced
    EXPECT_EQ(root.focusChild, &b);
    EXPECT_EQ(recorder.seen, (std::vector<CommandRecorder::Seen>{
                                 {0xF0000001u, 0}, {0xF0000000u, Arg(&a)}, {0xF0000001u, Arg(&a)}}));
    root.shown = 0; // a hidden root keeps its focus
    // Nothing is sent and focusedWidget stays b.
    root.SetFocusChain(&a, &a, 1);
    EXPECT_EQ(root.focusedWidget, &b);
    EXPECT_EQ(recorder.seen.size(), 3u);
    app.RemoveMessageTarget(&recorder);
}

TEST_F(BackdropTest, CursorSelectionFindsEntriesByIndexIdAndExactName)
{
    CWidget* arrow = new CWidget;
    arrow->SetID(7);
    ASSERT_EQ(arrow->SetName(gCString(u"arrow")), 0);
    CWidget* hand = new CWidget;
    hand->SetID(9);
    ASSERT_EQ(hand->SetName(gCString(u"hand")), 0);
    ASSERT_EQ(root.AddCursor(arrow, gCPoint{1, 2}), 0);
    ASSERT_EQ(root.AddCursor(hand, gCPoint{3, 4}), 0);
    // AddCursor marks each entry as shared.
    EXPECT_EQ(arrow->GetShared(), 1);

    const gCString upper(u"Arrow"), handName(u"hand");
    // Index 2 is past the two entries, -1 is negative, id 8 is absent, "Arrow" differs in case and
    // a null name matches nothing; each of these returns 6 and leaves no cursor selected.
    EXPECT_EQ(root.SelectCursorAt(2), 6);
    EXPECT_EQ(root.SelectCursorAt(-1), 6);
    EXPECT_EQ(root.SelectCursorById(8), 6);
    EXPECT_EQ(root.SelectCursorByName(&upper), 6);
    EXPECT_EQ(root.SelectCursorByName(nullptr), 6);
    EXPECT_EQ(root.GetCursorWidget(), nullptr);

    // An exact name match selects the entry and copies its hot spot. Selecting by id 7 then
    // switches to arrow, whose parent becomes the root.
    EXPECT_EQ(root.SelectCursorByName(&handName), 0);
    EXPECT_EQ(root.GetCursorWidget(), hand);
    EXPECT_EQ(root.cursorHotSpot, (gCPoint{3, 4}));
    EXPECT_EQ(root.SelectCursorById(7), 0);
    EXPECT_EQ(root.GetCursorWidget(), arrow);
    EXPECT_EQ(arrow->parent, &root);
}

TEST_F(BackdropTest, ReplacedCursorsSurviveAndTheSystemCursorComesBack)
{
    CWidget* listed = new CWidget;
    ASSERT_EQ(root.AddCursor(listed, gCPoint{}), 0);
    // Selecting a widget cursor hides the system cursor.
    ASSERT_EQ(root.SelectCursorAt(0), 0);
    EXPECT_EQ(app.systemCursorShown, 0);
    EXPECT_EQ(root.HideCursor(), 0);
    EXPECT_EQ(root.IsCursorShown(), 0);

    // A null widget and a null hot spot return to the system cursor and show it, and the list
    // entry it replaced is shown again.
    EXPECT_EQ(root.SetCursor(nullptr, nullptr), 0);
    EXPECT_EQ(app.systemCursorShown, 1);
    EXPECT_EQ(root.IsCursorShown(), 1);
    EXPECT_EQ(listed->IsShown(), 1); // shown again for its next use

    // A widget of the caller's, passed again, is not freed.
    CWidget* own = new CWidget;
    const gCPoint spot{0, 0};
    // Passing the same widget a second time keeps it current and parented to the root.
    EXPECT_EQ(root.SetCursor(own, &spot), 0);
    EXPECT_EQ(root.SetCursor(own, &spot), 0);
    EXPECT_EQ(root.GetCursorWidget(), own);
    EXPECT_EQ(own->parent, &root);
    // Replacing it by a list cursor frees it (the leak check sees it otherwise).
    EXPECT_EQ(root.SelectCursorAt(0), 0);
    EXPECT_EQ(root.GetCursorWidget(), listed);
}

TEST_F(BackdropTest, TheCursorFollowsThePointerLessItsHotSpot)
{
    window.origin = gCPoint{100, 50};
    // Pointer (130, 70) less the window origin (100, 50) is local (30, 20); less the hot spot (2,
    // 3) the cursor sits at (28, 17).
    services.input.cursorX = 130;
    services.input.cursorY = 70;
    CWidget* cursor = new CWidget;
    ASSERT_EQ(root.AddCursor(cursor, gCPoint{2, 3}), 0);
    ASSERT_EQ(root.SelectCursorAt(0), 0);
    EXPECT_EQ(cursor->GetPosition(), (gCPoint{28, 17}));
    gCPoint p{28, 17};
    // Only the window origin is added back: (28, 17) becomes (128, 67).
    root.LocalToScreenPoint(p);
    EXPECT_EQ(p, (gCPoint{128, 67}));
}

TEST_F(BackdropTest, ForgottenWidgetsLeaveNoRecord)
{
    // The unique_ptr deletes the widget at the end of the test, so ForgetWidget must remove every
    // record of it, including its capture stack and cursor list entries.
    std::unique_ptr<CWidget> gone(new CWidget);
    root.focusedWidget = gone.get();
    root.rolloverWidget = gone.get();
    ASSERT_EQ(root.CaptureWidget(gone.get()), 0);
    ASSERT_EQ(root.CaptureWidgetShared(gone.get()), 0);
    ASSERT_EQ(root.AddCursor(gone.get(), gCPoint{}), 0);
    root.cursorWidget = gone.get();
    root.ForgetWidget(gone.get());
    EXPECT_EQ(root.focusedWidget, nullptr);
    EXPECT_EQ(root.rolloverWidget, nullptr);
    EXPECT_EQ(root.cursorWidget, nullptr);
    EXPECT_EQ(root.captureStack.Count(), 0);
    EXPECT_EQ(root.cursors.Count(), 0);
}

TEST_F(BackdropTest, RolloverIsTheWidgetUnderThePointerWhileTheApplicationIsActive)
{
    Size();
    window.origin = gCPoint{100, 50};
    // Pointer (105, 55) less origin (100, 50) is (5, 5), inside Solid, whose HitTest always
    // reports a hit.
    services.input.cursorX = 105;
    services.input.cursorY = 55;
    struct Solid : CWidget {
        int32_t HitTest(const gCPoint*) override { return 1; }
    };
    CWidget* under = Place(&root, new Solid, 0, 0, 10, 10);
    (void)root.UpdateRollover(); // only the widget found counts
    EXPECT_EQ(root.GetRolloverWidget(), nullptr); // not enabled
    root.SetRolloverEnabled(1);
    (void)root.UpdateRollover();
    EXPECT_EQ(root.GetRolloverWidget(), under);
    gWindowActive = 1;
    // The active rollover is the rollover widget only while gWindowActive is non-zero; the global
    // is set back to 0 afterwards.
    EXPECT_EQ(root.GetActiveRolloverWidget(), under);
    gWindowActive = 0;
    EXPECT_EQ(root.GetActiveRolloverWidget(), nullptr);
}

TEST_F(BackdropTest, NestedSuspendersRestoreInTurnWhileThereIsAMainWindow)
{
    {
        gCUpdateSuspender outer(&root);
        {
            gCUpdateSuspender inner(&root);
            // The guard stays 1 while either suspender lives and returns to 0 only when the outer
            // one ends.
            EXPECT_EQ(root.GetGuardValue(), 1);
        }
        EXPECT_EQ(root.GetGuardValue(), 1);
    }
    EXPECT_EQ(root.GetGuardValue(), 0);

    // Without a main window the suspender leaves the root alone.
    CAppBase::SetMainWindow(nullptr);
    { gCUpdateSuspender orphan(&root); }
    // With no main window the guard reads 1 after the suspender ends; it does not come back to 0.
    EXPECT_EQ(root.GetGuardValue(), 1);
}

// A resumer inside suspended batches presents the whole window at once (what was held back and what
// an expose missed) and gives the batches their suspension back; on a root that draws it does nothing.
TEST_F(BackdropTest, AResumerDrawsInsideSuspendedBatchesAndHandsTheSuspensionBack)
{
    Size();
    root.EnableFlush();
    {
        // Outside any suspension the resumer presents nothing and leaves the guard at 0.
        const gCUpdateResumer idle(&root);
        EXPECT_TRUE(window.log.empty());
    }
    EXPECT_EQ(root.GetGuardValue(), 0);
    {
        gCUpdateSuspender outer(&root);
        gCUpdateSuspender inner(&root);
        const gCRect held{5, 5, 10, 10};
        // Held back, because two suspenders are active.
        root.InvalidateRect(&held, 1);
        EXPECT_TRUE(window.log.empty());
        {
            const gCUpdateResumer drawing(&root);
            // The whole 40 x 30 window is presented, not just the held rectangle.
            EXPECT_EQ(window.log, (Log{"begin", "present 0 0 40 30", "end"}));
            EXPECT_EQ(root.GetGuardValue(), 0);
            root.InvalidateRect(&held, 1);
            // With the guard at 0 inside the resumer, this invalidation flushes at once and adds
            // three log lines, making 6.
            EXPECT_EQ(window.log.size(), 6u);
        }
        // Leaving the resumer sets the guard back to 1, so the next invalidation is held again and
        // the log stays at 6.
        EXPECT_EQ(root.GetGuardValue(), 1);
        root.InvalidateRect(&held, 1);
        EXPECT_EQ(window.log.size(), 6u);
    }
    EXPECT_EQ(root.GetGuardValue(), 0);
}

TEST(BlendProcGuard, InstallsTheAlphaUnionProceduresAndRestoresTheSavedOnes)
{
    // Saves the current procedures so the test can check they are put back after the scope.
    const gPixelProcFn over = gPixelProc;
    const gPixelProcAlphaFn alpha = gPixelProcAlpha;
    {
        auto owned = std::make_unique<gCBlendProcGuard>();
        EXPECT_EQ(gPixelProc, &gOverPixel);
        EXPECT_EQ(gPixelProcAlpha, &gOverPixelAlpha);
        // The nested guard saves the over procedures the outer guard installed, so its Restore
        // puts those same procedures back.
        gCBlendProcGuard nested;
        nested.Restore();
        EXPECT_EQ(gPixelProc, &gOverPixel); // the nested one put back what it found
        nested.Restore();                   // disarmed: nothing more
        EXPECT_EQ(gPixelProc, &gOverPixel);
    }
    // Destroying the owned guard brings back the procedures that were in place before it.
    EXPECT_EQ(gPixelProc, over);
    EXPECT_EQ(gPixelProcAlpha, alpha);
}
