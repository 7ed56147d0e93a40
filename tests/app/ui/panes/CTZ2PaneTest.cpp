/*
 * Tests for CTZ2Pane, the base of the program's panes, run on a PaneStage loaded from a small
 * resource source. ProbePane logs each hook it receives, with its arguments, and returns answers a
 * test sets. Each test can then read which hooks ran, in what order, and how their answers changed
 * Show, Hide, SetCollapsed and the layout message. NoticeCounter stands as the backbone target and
 * counts the refresh-hover commands a pane sends out. Time moves through stage.Run and stage.Tick,
 * and pointer input through the backdrop's Dispatch calls and the stage app's scripted steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ui/panes/CTZ2Pane.h"
#include "app/ui/panes/CTZ2PanelHost.h"
#include "framework/core/CTimeStep.h"
#include "framework/core/gAlloc.h"
#include "framework/core/gMessages.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/CTransitionWidget.h"
#include "tests/support/PaneKit.h"

namespace {

// A pane root of 200 x 120 at (400, 50) with a 40 x 20 tab at (10, 0), and roots of the other kinds.
constexpr char kSource[] = R"(
wdgt 2002 "pane_tab"
    vsbl 1
    lbdn 1
    opct 1
    xpos 10
    ypos 0
    xsiz 40
    ysiz 20

imwg 2001 "pane_root"
    hrtb 1
    lbdn 1
    xpos 400
    ypos 50
    xsiz 200
    ysiz 120
    colr 0xFF808080
    hier "pane_tab" wdgt

wdgt 2101 "plain_root"
    xsiz 20
    ysiz 20

cowg 2102 "coloured_root"
    xsiz 20
    ysiz 20
    colr 0xFF102030

rrwg 2103 "rounded_root"
    xsiz 20
    ysiz 20
    rrad 4
)";

using Log = std::vector<std::string>;

// True when the entry was logged at least once; Count gives how many times, for hooks that must
// fire exactly once.
bool Has(const Log& log, const std::string& entry) { return std::find(log.begin(), log.end(), entry) != log.end(); }
int Count(const Log& log, const std::string& entry) { return int(std::count(log.begin(), log.end(), entry)); }

// Records every hook with its arguments and answers as told.
class ProbePane : public CTZ2Pane {
public:
    // Defaults to the pane_root resource (2001, an image widget at 400, 50 of 200 x 120); tests
    // that try other kinds or ids overwrite both fields before Create.
    ProbePane()
    {
        resourceId = 2001;
        widgetKind = kPaneImWidget;
    }
    // Panes live as long as their backdrop in the program; here the root leaves with the pane, so
    // that no heartbeat reaches a handler whose pane is gone.
    ~ProbePane() override
    {
        // A failed Create can leave root null or outside any tree, so the root is removed only
        // when it has a parent. When the tab is missing, Create returns 22 but the root is already
        // inserted, and it is removed here.
        if (root && root->parent) (void)root->parent->DeleteChild(root, 0);
    }
    // The create test expects "create" in the log exactly when Create returns 0.
    int32_t OnCreate() override { return Note("create", createAnswer); }
    // Logs nothing; its answer alone decides whether the layout message goes on to OnLayout (0) or
    // is returned as it is (2, 9).
    int32_t HandleMessage(uint32_t message, gCCmdTarget*, int64_t, int32_t) override { return handleAnswer; }
    int32_t OnShowing(int32_t zero, int32_t redraw, int64_t param) override
    {
        // In these tests the first argument arrives as 0 even for an animated Show, so the log
        // reads "showing 0 ...".
        return Note("showing " + Args(zero, redraw, param), showingAnswer);
    }
    int32_t OnShown() override { return Note("shown", 0); }
    int32_t OnHidingVeto(int32_t animate, int32_t redraw, int64_t param) override
    {
        // An answer of 2 keeps the pane shown and Hide returns 0; another nonzero answer keeps it
        // shown and Hide returns that answer.
        return Note("veto " + Args(animate, redraw, param), vetoAnswer);
    }
    // An answer of 3 still hides the pane but skips OnHidden; 9 also skips it and is returned from
    // Hide.
    int32_t OnHiding(int64_t param) override { return Note("hiding " + std::to_string(param), hidingAnswer); }
    int32_t OnHidden() override { return Note("hidden", 0); }
    int32_t OnCollapsing(int32_t collapse, int32_t animate) override
    {
        // An answer of 2 stops the slide, but the collapsed flag has already been set and
        // OnCollapsed is not called.
        return Note("collapsing " + std::to_string(collapse) + " " + std::to_string(animate), collapsingAnswer);
    }
    int32_t OnCollapsed(int32_t collapse) override { return Note("collapsed " + std::to_string(collapse), 0); }
    int32_t OnSlideDone() override { return Note("slide done", 0); }
    int32_t OnLayout(gCPoint size, int32_t flush) override
    {
        return Note("layout " + Args(size.x, size.y, flush), 0);
    }

    // Slides between (400, 50) expanded and the given collapsed place.
    void Slides(float x, float y)
    {
        // The expanded place matches the resource position, so a shown pane starts there; only the
        // coordinates that differ from the collapsed place get a slide.
        expandedX = 400.0f;
        expandedY = 50.0f;
        collapsedX = x;
        collapsedY = y;
    }
    // The placement holds the float position during a slide, while frameRect holds whole pixels;
    // the slide tests compare both.
    float X() const { return root->GetPlacement()->xpos; }
    float Y() const { return root->GetPlacement()->ypos; }

    // Make clears the log after Create, so tests see only the hooks called after creation.
    Log log;
    // 0 lets every step go ahead; tests set one answer at a time to veto a step or fail it.
    int32_t createAnswer = 0, handleAnswer = 0, showingAnswer = 0, vetoAnswer = 0, hidingAnswer = 0,
            collapsingAnswer = 0;

private:
    static std::string Args(int64_t a, int64_t b, int64_t c)
    {
        return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
    }
    int32_t Note(const std::string& what, int32_t answer)
    {
        // Appending and returning the answer lets each hook fit on one line.
        log.push_back(what);
        return answer;
    }
};

// Counts the pane-closing notices that reach the document target.
class NoticeCounter : public gCCmdTarget {
public:
    int32_t OnMessage(uint32_t message, gCCmdTarget* sender, int64_t, int32_t isCommand) override
    {
        // Only command sends are counted. Each show-and-hide cycle in these tests yields one
        // notice.
        if (message == kMsgRefreshHover && isCommand == kMessageCommand) ++notices;
        return 0;
    }
    int32_t notices = 0;
};

struct PaneTest : ::testing::Test {
    // Every pane in these tests sends its notices to this counter; the destructor removes it so
    // that no later test reaches a destroyed target.
    PaneTest() { gSetBackboneTarget(&backbone); }
    ~PaneTest() override { gSetBackboneTarget(nullptr); }

    void Make(ProbePane& p, int32_t modal = 0)
    {
        // Must be set before Create, which reads it.
        p.modal = modal;
        ASSERT_EQ(p.Create(nullptr, nullptr), 0);
        // Drops the "create" entry so that expected logs start with the step under test.
        p.log.clear();
    }
    // Created and shown at once (slides run in the shown root's heartbeat).
    void MakeShown(ProbePane& p)
    {
        Make(p);
        // Shown with no fade and no redraw, so the root's heartbeat, which runs the slides, is
        // live from the first tick.
        ASSERT_EQ(p.Show(0, 0, 0, nullptr), 0);
        p.log.clear();
    }
    CTransitionWidget* Transition() const
    {
        // A pane inserts its transition at the front of the backdrop; the cast gives null when the
        // front child is something else.
        return dynamic_cast<CTransitionWidget*>(stage.backdrop->GetChild(0));
    }

    // Members are destroyed in reverse order: the pane goes first and takes its root out of the
    // stage's backdrop while the backdrop still exists.
    tztest::PaneStage stage{kSource};
    NoticeCounter backbone;
    ProbePane pane;
};

TEST_F(PaneTest, CreateLoadsEachKindIntoTheFrontOfTheBackdrop)
{
    const struct {
        uint32_t kind;
        int32_t id;
        int32_t tab;
        int32_t result;
        bool inserted;
    } cases[] = {
        {kPaneWidget, 2101, -1, 0, true},
        {kPaneImWidget, 2001, 2002, 0, true},
        {kPaneCoWidget, 2102, -1, 0, true},
        {kPaneRoRectWidget, 2103, -1, 0, true},
        {gFourCC("txwg"), 2001, -1, 22, false}, // no such kind
        {kPaneImWidget, -1, -1, 22, false},     // no resource id
        {kPaneImWidget, 2999, -1, 22, false},   // no such resource
        {kPaneImWidget, 2001, 2999, 22, true},  // the tab is missing: the root stays in the tree
    };
    // Each case uses a fresh pane, so a failed case leaves nothing behind for the next one.
    for (const auto& c : cases) {
        ProbePane p;
        p.widgetKind = c.kind;
        p.resourceId = c.id;
        p.tabId = c.tab;
        // A root inserted by Create raises the child count by one; cases that fail before loading
        // leave it unchanged.
        const int32_t before = stage.backdrop->GetChildCount();
        EXPECT_EQ(p.Create(nullptr, nullptr), c.result) << c.id;
        EXPECT_EQ(stage.backdrop->GetChildCount(), before + (c.inserted ? 1 : 0)) << c.id;
        EXPECT_EQ(Has(p.log, "create"), c.result == 0) << c.id;
        // A failed Create leaves no checkable root, so the remaining checks apply only to
        // successes.
        if (c.result != 0) continue;
        // Create puts the root at index 0, in front of all earlier children.
        EXPECT_EQ(stage.backdrop->GetChild(0), p.root);
        EXPECT_EQ(p.root->GetTypeCode(), c.kind);
        // The root resources carry no vsbl line, so each pane begins hidden until Show.
        EXPECT_FALSE(p.IsShown()); // the resource leaves it hidden
        EXPECT_EQ(p.tab != nullptr, c.tab != -1);
    }
}

// Each root kind must stop presses of all three buttons, even where a plain widget would let the
// pointer through to whatever lies behind.
TEST_F(PaneTest, APressInsideAnyPaneEndsAtThePaneNotAtWhatLiesBehind)
{
    // Behind every pane a widget that would take any press, as the canvas does.
    auto* behind = new CWidget();
    (void)behind->EnableEvents(eLButtonEvent | eMButtonEvent | eRButtonEvent);
    (void)behind->SetOpaqueThreshold(1);
    (void)behind->SetTakesFocus(0);
    // Inserted first, the behind widget ends up under every pane root that Create later places at
    // the front.
    ASSERT_EQ(stage.backdrop->InsertChild(behind, 0), 0);
    ASSERT_EQ(behind->SetSize(stage.backdrop->GetWidth(), stage.backdrop->GetHeight(), 0), 0);
    behind->SetShown(1, 0);
    const uint32_t kinds[][2] = {{kPaneWidget, 2101}, {kPaneImWidget, 2001}, {kPaneCoWidget, 2102}, {kPaneRoRectWidget, 2103}};
    for (const auto& kind : kinds) {
        ProbePane p;
        p.widgetKind = kind[0];
        p.resourceId = int32_t(kind[1]);
        ASSERT_EQ(p.Create(nullptr, nullptr), 0);
        // Panes stay hidden after Create, so each root is shown by hand for the presses.
        p.root->SetShown(1, 0);
        (void)p.root->SetTakesFocus(0);
        // Points one pixel inside two opposite corners, so both ends of the frame are tested.
        const gCRect frame = p.root->frameRect;
        // A plain root would let the pointer through everywhere; the pane's frame holds it.
        for (const gCPoint at : {gCPoint{frame.left + 1, frame.bottom - 1}, gCPoint{frame.right - 1, frame.top + 1}}) {
            using Press = int32_t (CWidget::*)(CWidget**, const gCPoint*);
            // Pointer-to-member calls run the same check for the left, middle and right buttons.
            for (Press press : {&CWidget::DispatchLButtonDown, &CWidget::DispatchMButtonDown, &CWidget::DispatchRButtonDown}) {
                CWidget* handledBy = nullptr;
                EXPECT_EQ((stage.backdrop->*press)(&handledBy, &at), 0);
                EXPECT_EQ(handledBy, p.root) << kind[1];
            }
        }
        // The small roots overlap at the origin; hiding this one keeps it from taking presses
        // meant for the next kind.
        p.root->SetShown(0, 0);
    }
}

TEST_F(PaneTest, ImmediateShowAndHideRunEveryHookInsideTheCall)
{
    // A pane that was never created has no root, so Show and Hide both return 2.
    ProbePane none;
    EXPECT_EQ(none.Show(0, 1, 0, nullptr), 2);
    EXPECT_EQ(none.Hide(0, 1, 0), 2);

    Make(pane);
    // Asked without a fade, and asked with one while the backdrop's fades are off.
    const struct {
        int32_t animate;
        int32_t animations;
    } cases[] = {{0, 1}, {1, 0}};
    // Both cases must take the immediate path: no transition appears and every hook runs before
    // Show or Hide returns.
    for (const auto& c : cases) {
        stage.backdrop->animations = c.animations;
        pane.log.clear();
        backbone.notices = 0;
        EXPECT_EQ(pane.Show(c.animate, 1, 77, &backbone), 0);
        EXPECT_TRUE(pane.IsShown());
        EXPECT_EQ(pane.owner, &backbone);
        EXPECT_EQ(pane.Show(c.animate, 1, 78, nullptr), 0); // already shown: nothing
        EXPECT_EQ(pane.Hide(c.animate, 1, 5), 0);
        EXPECT_FALSE(pane.IsShown());
        EXPECT_EQ(pane.Hide(c.animate, 1, 6), 0); // already hidden: nothing
        // The second Show and second Hide add nothing to the log, since the pane was already in
        // that state.
        EXPECT_EQ(pane.log, (Log{"showing 0 1 77", "shown", "veto 0 1 5", "hiding 5", "hidden"}));
        EXPECT_EQ(backbone.notices, 1);
        EXPECT_EQ(stage.TransitionCount(), 0);
    }
}

TEST_F(PaneTest, HookAnswersVetoOrPassUp)
{
    const struct {
        const char* name;
        int32_t showing, veto, hiding;
        int32_t showResult, hideResult;
        bool shownAfterShow, shownAfterHide, hiddenHookRuns;
    } cases[] = {
        {"showing vetoes", 2, 0, 0, 0, 0, false, false, false},
        {"showing fails", 7, 0, 0, 7, 0, false, false, false},
        {"hiding vetoed", 0, 2, 0, 0, 0, true, true, false},
        {"hiding fails", 0, 9, 0, 0, 9, true, true, false},
        {"no OnHidden", 0, 0, 3, 0, 0, true, false, false},
        {"OnHiding fails", 0, 0, 9, 0, 9, true, false, false},
        {"all agree", 0, 0, 0, 0, 0, true, false, true},
    };
    // Each case uses a fresh pane so that answers and notices cannot leak from one case into the
    // next.
    for (const auto& c : cases) {
        ProbePane p;
        Make(p);
        p.showingAnswer = c.showing;
        p.vetoAnswer = c.veto;
        p.hidingAnswer = c.hiding;
        backbone.notices = 0;
        EXPECT_EQ(p.Show(0, 1, 0, nullptr), c.showResult) << c.name;
        EXPECT_EQ(p.IsShown() != 0, c.shownAfterShow) << c.name;
        EXPECT_EQ(Has(p.log, "shown"), c.shownAfterShow) << c.name;
        EXPECT_EQ(p.Hide(0, 1, 0), c.hideResult) << c.name;
        EXPECT_EQ(p.IsShown() != 0, c.shownAfterHide) << c.name;
        EXPECT_EQ(Has(p.log, "hidden"), c.hiddenHookRuns) << c.name;
        // The notice goes out before the veto is asked.
        EXPECT_EQ(backbone.notices, c.shownAfterShow ? 1 : 0) << c.name;
    }
}

TEST_F(PaneTest, AnimatedShowAndHideFadeThroughATransition)
{
    const struct {
        int32_t kind;
        CTransitionProc procedure;
    } cases[] = {
        {kPaneDissolve, &gTransitionNoiseDissolve},
        {kPaneTwist, &gTransitionTwirl},
        {5, nullptr},
    };
    // Kind 5 is not one of the named transitions and gives a transition with no procedure.
    for (const auto& c : cases) {
        ProbePane p;
        Make(p);
        p.transitionKind = c.kind;
        EXPECT_EQ(p.Show(1, 1, 3, nullptr), 0);
        ASSERT_EQ(stage.TransitionCount(), 1);
        CTransitionWidget* t = Transition();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->procedure, c.procedure);
        // The root's extent grown by 30 px, in the backdrop's coordinates.
        EXPECT_EQ(t->frameRect, (gCRect{370, 20, 630, 200}));
        // During the fade-in the root stays hidden under the transition until the fade ends.
        EXPECT_FALSE(p.IsShown());
        EXPECT_EQ(p.log, (Log{"showing 0 1 3"}));
        EXPECT_EQ(stage.backdrop->GetGuardValue(), 0); // flushes suspended only during Show

        // The fade-in lasts 400 ms: after 399 ms the pane is still hidden, and one more ms shows
        // it and removes the transition.
        stage.Run(399);
        EXPECT_FALSE(p.IsShown());
        EXPECT_EQ(stage.TransitionCount(), 1);
        stage.Tick(1);
        EXPECT_TRUE(p.IsShown());
        EXPECT_EQ(stage.TransitionCount(), 0);
        EXPECT_EQ(Count(p.log, "shown"), 1);

        p.log.clear();
        EXPECT_EQ(p.Hide(1, 1, 4), 0);
        EXPECT_FALSE(p.IsShown()); // hidden at once, under the fading snapshot
        ASSERT_EQ(stage.TransitionCount(), 1);
        // The fade-out is always a cross-fade of 250 ms, whatever the transitionKind.
        EXPECT_EQ(Transition()->procedure, &gTransitionCrossFade);
        EXPECT_EQ(p.log, (Log{"veto 1 1 4", "hiding 4"}));
        stage.Run(249);
        EXPECT_FALSE(Has(p.log, "hidden"));
        stage.Tick(1);
        EXPECT_EQ(stage.TransitionCount(), 0);
        EXPECT_EQ(Count(p.log, "hidden"), 1);
        // More time after the fade-out ends must not repeat OnHidden.
        stage.Run(100);
        EXPECT_EQ(Count(p.log, "hidden"), 1);
    }
}

TEST_F(PaneTest, HideDuringTheFadeInLetsTheFadeFinish)
{
    Make(pane);
    ASSERT_EQ(pane.Show(1, 1, 0, nullptr), 0);
    stage.Run(100);
    // Hide returns 0 during the fade-in but does not ask the veto, and after the fade the pane is
    // shown.
    EXPECT_EQ(pane.Hide(1, 1, 0), 0);
    EXPECT_FALSE(Has(pane.log, "veto 1 1 0"));
    stage.Run(300);
    EXPECT_TRUE(pane.IsShown());
    EXPECT_EQ(stage.TransitionCount(), 0);
}

TEST_F(PaneTest, AModalPaneHoldsTheCaptureWhileShown)
{
    CWidget below, above;
    // A capture held beneath the pane, to check that the modal hide pops no further than its own
    // entry.
    ASSERT_EQ(stage.backdrop->CaptureWidget(&below), 0);
    Make(pane, 1);

    // Immediate: the root is pushed exclusive; the hide pops everything above it, and it.
    ASSERT_EQ(pane.Show(0, 1, 0, nullptr), 0);
    EXPECT_EQ(stage.backdrop->CaptureTopWidget(), pane.root);
    // 0 marks an exclusive capture; the fade's capture below reads 1 because it shares the
    // heartbeat.
    EXPECT_EQ(pane.root->captureSharesHeartbeat, 0);
    stage.Tick(10);
    // While the root holds the capture, cursor updates go to it.
    EXPECT_EQ(stage.backdrop->cursorUpdates, (std::vector<CWidget*>{pane.root}));
    ASSERT_EQ(stage.backdrop->CaptureWidget(&above), 0);
    // The hide pops the capture above the root as well as the root itself, leaving only the
    // earlier one.
    ASSERT_EQ(pane.Hide(0, 1, 0), 0);
    EXPECT_EQ(stage.backdrop->captureStack.Count(), 1);
    EXPECT_EQ(stage.backdrop->CaptureTopWidget(), &below);
    stage.backdrop->ReleaseCapture();

    // Animated: the fade holds a shared capture that swallows keys; the root takes over at the end.
    ASSERT_EQ(pane.Show(1, 1, 0, nullptr), 0);
    CTransitionWidget* t = Transition();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(stage.backdrop->CaptureTopWidget(), t);
    EXPECT_EQ(t->captureSharesHeartbeat, 1);
    CWidget* handledBy = nullptr;
    EXPECT_EQ(stage.backdrop->DispatchKeyDown(&handledBy, 'a'), 0);
    // Keys typed during the fade go to the transition, not to the widgets behind it.
    EXPECT_EQ(handledBy, t);
    stage.Run(400);
    EXPECT_EQ(stage.backdrop->captureStack.Count(), 1);
    // At the end of the fade-in the transition's capture is replaced by the root's exclusive one;
    // the stack still holds one entry.
    EXPECT_EQ(stage.backdrop->CaptureTopWidget(), pane.root);
    EXPECT_EQ(pane.root->captureSharesHeartbeat, 0);

    ASSERT_EQ(pane.Hide(1, 1, 0), 0);
    t = Transition();
    ASSERT_NE(t, nullptr);
    // The fade-out's transition takes the root's place on the capture stack, and both are gone
    // once it ends 250 ms later.
    EXPECT_EQ(stage.backdrop->captureStack.Count(), 1);
    EXPECT_EQ(stage.backdrop->CaptureTopWidget(), t);
    stage.Run(250);
    EXPECT_EQ(stage.backdrop->captureStack.Count(), 0);
}

TEST_F(PaneTest, AFadeThatCannotBeHadShowsAndHidesAtOnce)
{
    // Only the transition widget's allocation fails.
    const gAllocFn refuseTransitions = [](size_t bytes) {
        // Refusal goes by byte count, so creating the transition fails and the pane must fall back
        // to the immediate path.
        return bytes == sizeof(CTransitionWidget) ? nullptr : gDefaultAlloc(bytes);
    };
    // The hooks last until the end of the test body, so the fixture's teardown allocates normally.
    gCScopedAllocHooks hooks(refuseTransitions, gDefaultRealloc, gDefaultFree);
    Make(pane, 1);
    EXPECT_EQ(pane.Show(1, 1, 0, nullptr), 0);
    EXPECT_TRUE(pane.IsShown());
    EXPECT_EQ(stage.backdrop->CaptureTopWidget(), pane.root);
    // The fallback makes the pane shown and captured, but OnShown is not called.
    EXPECT_EQ(pane.log, (Log{"showing 0 1 0"})); // OnShown is left out on this road

    EXPECT_EQ(pane.Hide(1, 1, 2), 0);
    EXPECT_FALSE(pane.IsShown());
    EXPECT_EQ(stage.backdrop->captureStack.Count(), 0);
    // After the veto is asked, the fallback hides the pane with no OnHiding or OnHidden call and
    // drops the capture.
    EXPECT_EQ(pane.log, (Log{"showing 0 1 0", "veto 1 1 2"})); // no OnHiding, no OnHidden
    EXPECT_EQ(stage.TransitionCount(), 0);
}

TEST_F(PaneTest, SlidesMoveOnePixelPerOneAndAHalfMillisecondsEased)
{
    // 300 px along x, along y, and diagonally with y the shorter way: every slide ends after
    // 450 ms with exactly one OnSlideDone, also when one coordinate arrives first.
    const struct {
        float x, y;
    } cases[] = {{100.0f, 50.0f}, {400.0f, 350.0f}, {100.0f, 150.0f}};
    for (const auto& c : cases) {
        ProbePane p;
        p.Slides(c.x, c.y);
        MakeShown(p);
        // User objects 0 and 1 on the root are the x and y slides, present only for a coordinate
        // that moves.
        EXPECT_EQ(p.root->GetUserObject(0) != nullptr, c.x != 400.0f);
        EXPECT_EQ(p.root->GetUserObject(1) != nullptr, c.y != 50.0f);
        ASSERT_EQ(p.SetCollapsed(1, 1), 0);
        EXPECT_EQ(p.collapsed, 1);
        // OnCollapsed runs at the start of the slide; its end is reported later through
        // OnSlideDone.
        EXPECT_EQ(p.log, (Log{"collapsing 1 1", "collapsed 1"}));
        std::vector<int> doneAt;
        for (int ms = 1; ms <= 500; ++ms) {
            stage.Tick(1);
            if (ms == 225 && c.x != 400.0f) {
                // From 400 toward 100 over 450 ms, the midpoint 250 is reached at 225 ms, as the
                // easing is symmetric.
                EXPECT_EQ(p.X(), 250.0f); // halfway in time, halfway in space
            }
            // Records the millisecond each new "slide done" appears, so a second report would add
            // a second entry.
            if (Count(p.log, "slide done") > int(doneAt.size())) doneAt.push_back(ms);
        }
        EXPECT_EQ(doneAt, (std::vector<int>{450})) << c.x << "," << c.y;
        EXPECT_EQ(p.X(), c.x);
        EXPECT_EQ(p.Y(), c.y);
        // Once the slide ends, the whole-pixel frame agrees with the float placement.
        EXPECT_EQ(p.root->frameRect.left, int32_t(c.x));
    }
}

TEST_F(PaneTest, CollapseWithoutAnimationOrWithoutSlideOrVetoed)
{
    ProbePane at_once;
    at_once.Slides(100.0f, 50.0f);
    MakeShown(at_once);
    // Without animation the root is placed at the collapsed x before SetCollapsed returns.
    ASSERT_EQ(at_once.SetCollapsed(1, 0), 0);
    EXPECT_EQ(at_once.X(), 100.0f);
    EXPECT_EQ(at_once.root->frameRect.left, 100);

    // Equal places: no animators; the hook runs and the flag is kept, nothing moves.
    ProbePane still;
    Make(still);
    // Without Slides both places are equal, so no x slide is made.
    EXPECT_EQ(still.root->GetUserObject(0), nullptr);
    ASSERT_EQ(still.SetCollapsed(1, 1), 0);
    EXPECT_EQ(still.collapsed, 1);
    EXPECT_EQ(still.log, (Log{"collapsing 1 1"}));

    ProbePane vetoed;
    vetoed.Slides(100.0f, 50.0f);
    MakeShown(vetoed);
    vetoed.collapsingAnswer = 2;
    ASSERT_EQ(vetoed.SetCollapsed(1, 1), 0);
    EXPECT_EQ(vetoed.collapsed, 1);
    stage.Run(500);
    // After the veto the root stays at its expanded x even after 500 ms.
    EXPECT_EQ(vetoed.X(), 400.0f);
    EXPECT_EQ(vetoed.log, (Log{"collapsing 1 1"}));
}

TEST_F(PaneTest, AReleaseWithinFourPixelsOfTheTabTogglesTheCollapse)
{
    // The tab spans x 10..50 of the root; the pointer is read in screen (= backdrop) coordinates.
    const struct {
        int32_t startCollapsed;
        int32_t releaseRight; // past the tab's right edge
        bool toggles;
        // While pressed the root sits 3 px off its place: 403 from 400 expanded, 97 from 100
        // collapsed.
        float nudged;
    } cases[] = {
        {0, 4, true, 403.0f},
        {0, 5, false, 403.0f},
        {1, 4, true, 97.0f},
        {1, 5, false, 97.0f},
    };
    for (const auto& c : cases) {
        ProbePane p;
        p.Slides(100.0f, 50.0f);
        p.tabId = 2002;
        Make(p);
        ASSERT_EQ(p.SetCollapsed(c.startCollapsed, 0), 0);
        ASSERT_EQ(p.Show(0, 0, 0, nullptr), 0);
        p.log.clear();
        const int32_t rootX = int32_t(p.X());
        stage.app.index = 0;
        // The release is measured against the nudged root, where the tab is then.
        const int32_t release = int32_t(c.nudged) + 50 + c.releaseRight;
        // Two held moves at the press point then the release; each step takes one tick of the
        // press loop.
        stage.app.steps = {{rootX + 30, 60, true}, {rootX + 30, 60, true}, {release, 60, false}};
        std::vector<float> during;
        std::vector<CWidget*> captured;
        // Runs on each tick of the press loop, recording where the root is and who holds the
        // capture.
        stage.app.onTick = [&] {
            during.push_back(p.X());
            captured.push_back(stage.backdrop->CaptureTopWidget());
        };
        CWidget* handledBy = nullptr;
        const gCPoint press{rootX + 30, 60};
        ASSERT_EQ(stage.backdrop->DispatchLButtonDown(&handledBy, &press), 0);
        stage.app.onTick = nullptr;
        EXPECT_EQ(handledBy, p.tab);
        EXPECT_EQ(during, (std::vector<float>{c.nudged, c.nudged}));
        EXPECT_EQ(captured, (std::vector<CWidget*>{p.tab, p.tab}));
        // The tab's capture lasts only while the button is held.
        EXPECT_EQ(stage.backdrop->captureStack.Count(), 0);
        EXPECT_EQ(p.collapsed, c.toggles ? 1 - c.startCollapsed : c.startCollapsed);
        stage.Run(500);
        const float home = p.collapsed ? 100.0f : 400.0f;
        EXPECT_EQ(p.X(), home);
        // Only a toggle starts a slide, so only a toggle reports one.
        EXPECT_EQ(Has(p.log, "slide done"), c.toggles);
    }
}

// A press on the tab counts where the button came up, though the pointer went on before the press
// loop's last look at it (or before its first, the release queued with the moves).
TEST_F(PaneTest, ATabPressCountsWhereTheButtonCameUp)
{
    tztest::QueuedPointerWindow window(stage.app, stage.services);
    ASSERT_TRUE(window.made);
    // The tab spans x 10..50 of the root, nudged to x 403 while pressed.
    const struct {
        const char* what;
        int32_t release; // past the nudged tab's right edge
        int32_t beyond;  // where the pointer went on to, likewise
        bool toggles;
    } cases[] = {
        {"released on the tab, the pointer gone off", 4, 200, true},
        {"released off the tab, the pointer back on", 5, -20, false},
    };
    for (const auto& c : cases) {
        for (bool queued : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (queued ? ", all queued" : ", first move taken"));
            ProbePane p;
            p.Slides(100.0f, 50.0f);
            p.tabId = 2002;
            // Into the stage's window: the main window now is the one the drag is queued for.
            ASSERT_EQ(p.Create(nullptr, stage.backdrop), 0);
            ASSERT_EQ(p.SetCollapsed(0, 0), 0);
            ASSERT_EQ(p.Show(0, 0, 0, nullptr), 0);
            // Root x 400 plus 30 puts the press inside the tab, which spans 410..450 before the
            // nudge.
            const gCPoint press{430, 60};
            const int32_t edge = 403 + 50;
            // The press, a 2 px move, then the release; "beyond" is where the pointer rests after
            // the button came up.
            tztest::ScriptBusyDrag(stage.app, window, {press, {press.x + 2, 60}, {edge + c.release, 60}},
                                   {edge + c.beyond, 60}, queued);
            CWidget* handledBy = nullptr;
            ASSERT_EQ(stage.backdrop->DispatchLButtonDown(&handledBy, &press), 0);
            EXPECT_EQ(handledBy, p.tab);
            EXPECT_EQ(p.collapsed, c.toggles ? 1 : 0);
        }
    }
    // Takes out whatever the scripted drags left queued, so nothing reaches a later test.
    window.Drain();
}

TEST_F(PaneTest, TheLayoutMessageReachesOnLayoutOnlyWhenTheHandlerPassesIt)
{
    Make(pane);
    gCPoint size{640, 480};
    const struct {
        uint32_t message;
        int32_t handle;
        int32_t result;
        bool laidOut;
    } cases[] = {
        {kMsgPaneLayout, 0, 0, true},
        {kMsgPaneLayout, 2, 2, false},
        {kMsgPaneLayout, 9, 9, false},
        {kMsgRefreshHover, 0, 0, false},
    };
    for (const auto& c : cases) {
        pane.log.clear();
        pane.handleAnswer = c.handle;
        // With a 0 answer the message carries on to OnLayout with the size and flush 0; other
        // answers are returned unchanged, and other messages never lay out.
        EXPECT_EQ(pane.OnMessage(c.message, nullptr, gMessageValue(&size), kMessageCommand), c.result);
        EXPECT_EQ(pane.log == (Log{"layout 640 480 0"}), c.laidOut);
    }
}


TEST_F(PaneTest, FadesLeaveNothingAroundThePaneOnScreen)
{
    // The window's picture as last presented, without the repaint still pending after a fade.
    ASSERT_EQ(stage.backdrop->SetSize(800, 600, 0), 0);
    // Flushing must be on so that the back buffer holds what was last presented.
    stage.backdrop->EnableFlush();
    Make(pane);
    pane.transitionKind = kPaneDissolve;
    stage.backdrop->Invalidate(1);
    const gCRect area{370, 20, 630, 200}; // the transition's rect
    const gCRect rootRect{400, 50, 600, 170};
    // Copies the back buffer inside the transition's rect, row by row, for comparison.
    auto picture = [&] {
        std::vector<uint32_t> pixels;
        CImNav nav(stage.backdrop->backBuffer, nullptr);
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x) pixels.push_back(nav.Row(y)[x]);
        return pixels;
    };
    const std::vector<uint32_t> before = picture();
    auto expectAsBefore = [&](const char* when, bool outsideRootOnly) {
        const std::vector<uint32_t> now = picture();
        size_t i = 0;
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x, ++i) {
                // After the fade-in the root has been drawn, so only the ring between it and the
                // transition's rect must match.
                if (outsideRootOnly && rootRect.left <= x && x < rootRect.right && rootRect.top <= y &&
                    y < rootRect.bottom)
                    continue;
                ASSERT_EQ(now[i], before[i]) << when << " at " << x << "," << y;
            }
    };

    ASSERT_EQ(pane.Show(1, 1, 0, nullptr), 0);
    stage.Run(500);
    ASSERT_EQ(stage.TransitionCount(), 0);
    expectAsBefore("after the fade-in", true);

    ASSERT_EQ(pane.Hide(1, 1, 0), 0);
    stage.Run(300);
    ASSERT_EQ(stage.TransitionCount(), 0);
    // After the fade-out the whole area, root included, must match the picture taken before the
    // pane was shown.
    expectAsBefore("after the fade-out", false);
}

// A main window for the panels that knows only which pane the host was asked about.
class FakePanelHost : public CTZ2PanelHost {
public:
    // Gives the same pane for any panel asked, so the test can see that calls through PanelHost
    // reach this host.
    CTZ2Pane* FindPanel(ePanel) const override { return toolPicker; }
    CTZ2PopupManager* GetPopupManager() const override { return nullptr; }
    CStringPrompt* GetStringPrompt() const override { return nullptr; }
    bool IsInterfaceHidden() const override { return false; }
    int32_t AddHiddenPane(CTZ2Pane*) override { return 0; }
    int32_t HideOrRestorePanes(int32_t, int32_t, int32_t) override { return 0; }
    int32_t ShowLayerInfo(int32_t, CTZ2Pane*, int32_t, int32_t) override { return 0; }
    int32_t ShowLayerInfoList(int32_t, CTZ2Pane*, int32_t, int32_t) override { return 0; }
    int32_t ShowLayerTransformPanel(int32_t) override { return 0; }
    int32_t ShowFrisketPicker() override { return 0; }
    int32_t ShowFloatingColour(CWidget*, int32_t, CTZ2Pane*, const gCPoint*) override { return 0; }
    int32_t LoadTracingImage() override { return 0; }
    int32_t GetUnitSetting() const override { return 0; }
    void SetUnitSetting(int32_t) override {}
    int32_t GetModifiedAtSavePrompt() const override { return 0; }
    void SetModifiedAtSavePrompt(int32_t) override {}
    void ClearPendingAction() override {}
    CWidget* AddStencilFromFile(const gCFRef*, int32_t, int32_t, int32_t) override { return nullptr; }
    CWidget* AddStencil(int32_t, int32_t) override { return nullptr; }
    int32_t ApplyToAllStencils(int32_t) override { return 0; }
    int32_t StencilIndexOf(const CWidget*) const override { return -1; }
    void SetPlacingNewStencil(int32_t) override {}
    std::vector<gCString> GetStencilNames() const override { return {}; }

    CTZ2Pane* toolPicker = nullptr;
};

// A pane that looks for its host while it is being created.
class HostProbePane : public ProbePane {
public:
    int32_t OnCreate() override
    {
        // Reads the host from inside OnCreate, to check that it is already set at that point of
        // Create.
        hostAtCreate = PanelHost();
        return 0;
    }
    CTZ2PanelHost* hostAtCreate = nullptr;
};

TEST_F(PaneTest, APaneAsksTheHostItWasHandedFromItsCreateOnAndNoneUnderAPlainRoot)
{
    HostProbePane plain;
    ASSERT_EQ(plain.Create(nullptr, nullptr), 0);
    EXPECT_EQ(plain.hostAtCreate, nullptr); // the stage's root is no panel host
    EXPECT_EQ(plain.PanelHost(), nullptr);

    FakePanelHost host;
    host.toolPicker = &plain;
    HostProbePane handed;
    // The host is handed over before Create, and OnCreate then finds it.
    handed.SetPanelHost(&host);
    ASSERT_EQ(handed.Create(nullptr, nullptr), 0);
    EXPECT_EQ(handed.hostAtCreate, &host);
    ASSERT_EQ(handed.PanelHost(), &host);
    EXPECT_EQ(handed.PanelHost()->FindPanel(CTZ2PanelHost::ePanel::kToolPicker), &plain);
}

} // namespace
