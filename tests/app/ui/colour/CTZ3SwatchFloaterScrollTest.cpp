/*
 * Checks the swatch floater's scrolling, thumb and tab drags, resizing and placement on a staged
 * backdrop. GridStage fills the floater, switches it to grid view and shows it, then reads the
 * viewport height, list top and thumb geometry that the tests compare; OnTrack turns a y on the
 * track into the root point that Walk replays. The drag tests queue pointer steps with Walk or
 * App().steps and then call the floater's static drag handlers directly, which run through those
 * steps, while onTick records state after each one. The placement tests give the backdrop panes
 * that have only a positioned root, then read where the floater's root ends up after a show, a
 * collapse or a layout message.
 */
#include <gtest/gtest.h>

#include "app/ui/colour/CTZ3SwatchFloater.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/effects/CWidgetEffectShadow.h"
#include "tests/app/ui/colour/SwatchFloaterKit.h"

namespace {

using swatchkit::FloaterStage;
using F = CTZ3SwatchFloater;

// A stage whose floater shows n swatches in the grid (ten rows of 40 px for 40 swatches).
struct GridStage : FloaterStage {
    // Fill comes before SetViewMode and Show, so the first build already holds n swatches. The
    // checks use EXPECT because a fatal gtest assertion cannot end a constructor.
    explicit GridStage(int32_t n, const std::string& source = prompttest::ShippedResources()) : FloaterStage(source)
    {
        Fill(n);
        EXPECT_EQ(floater->SetViewMode(kSwatchGrid, 0), kResultSuccess);
        EXPECT_EQ(Show(), kResultSuccess);
    }
    // The viewport is the list's parent. The list top is in that parent's coordinates, so 0 means
    // scrolled to the top and more negative means further down.
    int32_t ViewH() const { return floater->list->parent->GetHeight(); }
    int32_t ListTop() const { return floater->list->frameRect.top; }
    int32_t ThumbTop() const { return floater->thumb->frameRect.top; }
    int32_t ThumbH() const { return floater->thumb->GetHeight(); }
    // The pointer at a point of the thumb's track, as the pointer reports it.
    gCPoint OnTrack(int32_t y) const
    {
        // A fixed x of 2 lies just inside the thumb's parent. The local point is converted to root
        // coordinates in place.
        gCPoint p{2, y};
        floater->thumb->parent->LocalToRootPoint(p);
        return p;
    }
};

// A pane of the main window whose root stands at the given place.
CTZ2Pane* FakePane(CBackdrop* backdrop, gCRect r)
{
    // Only the pane's root is set. It goes into the backdrop, so its rectangle is in backdrop
    // coordinates.
    auto* pane = new CTZ2Pane();
    pane->root = new CWidget();
    (void)pane->root->SetPosition(r.left, r.top, 0);
    (void)pane->root->SetSize(r.right - r.left, r.bottom - r.top, 0);
    EXPECT_EQ(backdrop->InsertChild(pane->root, 0), kResultSuccess);
    return pane;
}

// Eight swatches fit in the viewport, so the thumb stays hidden; 40 and 400 overflow it. The track
// length is the track's height less 5 px at each end, which is why a resting thumb sits at 5. The
// thumb length is the view-to-list ratio of the track, with a floor of 20. For example, a 200 px
// view over a 4000 px list on a 190 px track gives 200*190/4000 = 9, which is raised to 20.
TEST(CTZ3SwatchFloaterScroll, ThumbLengthAndPositionFollowTheList)
{
    struct Case {
        int32_t swatches;
        bool shown;
    };
    for (const Case c : {Case{8, false}, Case{40, true}, Case{400, true}}) {
        GridStage s(c.swatches);
        const int32_t listH = s.floater->list->GetHeight();
        const int32_t track = s.floater->trackLength;
        EXPECT_EQ(track, s.Find(F::kTrackId)->GetHeight() - 10);
        ASSERT_EQ(s.floater->thumb->IsShown() != 0, c.shown) << c.swatches;
        if (!c.shown) continue;
        EXPECT_EQ(s.ThumbH(), std::max(20, s.ViewH() * track / listH)) << c.swatches;
        EXPECT_EQ(s.ThumbTop(), 5);
        // At the end of the list the thumb rests at the end of its track.
        ASSERT_EQ(s.floater->list->SetY(s.ViewH() - listH, 0), kResultSuccess);
        ASSERT_EQ(s.floater->UpdateThumbPosition(0), kResultSuccess);
        EXPECT_EQ(s.ThumbTop(), track - s.ThumbH() + 5) << c.swatches;
    }
}

// With the list scrolled to its end, a height of view+40 puts the top at -40, so the bottom still
// meets the view. A 10 px list is shorter than the view, so its top is pinned to 0 and the thumb
// is hidden.
TEST(CTZ3SwatchFloaterScroll, ShrinkingTheListKeepsNoGapBelowIt)
{
    GridStage s(40);
    ASSERT_EQ(s.floater->list->SetY(s.ViewH() - s.floater->list->GetHeight(), 0), kResultSuccess);
    ASSERT_EQ(s.floater->SetListHeight(s.ViewH() + 40, 0), kResultSuccess);
    EXPECT_EQ(s.ListTop(), -40);
    ASSERT_EQ(s.floater->SetListHeight(10, 0), kResultSuccess);
    EXPECT_EQ(s.ListTop(), 0);
    EXPECT_FALSE(s.floater->thumb->IsShown());
}

// The pointer moves from y 200 to 150 (-50), then to 170 (+20, so -30), then to -800, which would
// pass the end and is held at minTop. onTick records from the second step on and lifts the right
// button near the end. The empty capture stack shows that the drag released its capture.
TEST(CTZ3SwatchFloaterScroll, RightDragScrollsTheListWithinItsEnds)
{
    GridStage s(40);
    const int32_t minTop = s.ViewH() - s.floater->list->GetHeight();
    const gCPoint start{100, 200};
    s.Walk({start, {100, 150}, {100, 170}, {100, -800}});
    s.Input().buttons[platform::kButtonRight] = true;
    std::vector<std::pair<int32_t, int32_t>> seen; // list top, thumb top
    s.App().onTick = [&] {
        if (s.App().index >= 1) seen.emplace_back(s.ListTop(), s.ThumbTop());
        if (s.App().index + 2 == s.App().steps.size()) s.Input().buttons[platform::kButtonRight] = false;
    };
    ASSERT_EQ(F::DragScrollList(gMessageValue(s.floater.get()), s.floater->list, nullptr, nullptr), kResultSuccess);
    seen.emplace_back(s.ListTop(), s.ThumbTop());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, -50);
    EXPECT_EQ(seen[1].first, -30);
    EXPECT_EQ(seen[2].first, minTop);
    EXPECT_EQ(seen[2].second, s.floater->trackLength - s.ThumbH() + 5);
    EXPECT_EQ(s.b.backdrop->captureStack.Count(), 0);
}

// The press lies 10 px into the thumb, so a pointer at track y 15 leaves the thumb at its rest of
// 5. A 500 px move overshoots, and the thumb stops at max (track height - thumb - 5) with the list
// at its end.
TEST(CTZ3SwatchFloaterScroll, ThumbDragMovesTheListAndAThumbWithoutTravelMovesNothing)
{
    GridStage s(40);
    const int32_t minTop = s.ViewH() - s.floater->list->GetHeight();
    const gCPoint press{2, 10};
    s.Walk({s.OnTrack(15), s.OnTrack(15 + 500)});
    ASSERT_EQ(F::DragThumb(gMessageValue(s.floater.get()), s.floater->thumb, nullptr, &press), kResultSuccess);
    const int32_t max = s.Find(F::kTrackId)->GetHeight() - s.ThumbH() - 5;
    EXPECT_EQ(s.ThumbTop(), max);
    EXPECT_EQ(s.ListTop(), minTop);
    // The second drag puts the thumb halfway along its travel of max-5. The list top is that
    // fraction of minTop, rounded to nearest. For example, max 105 gives a travel of 100, the
    // thumb moves 50, and the list top becomes minTop/2.
    s.Walk({s.OnTrack(max + 10), s.OnTrack(10 + 5 + (max - 5) / 2)});
    ASSERT_EQ(F::DragThumb(gMessageValue(s.floater.get()), s.floater->thumb, nullptr, &press), kResultSuccess);
    EXPECT_EQ(s.ListTop(), int32_t(std::nearbyint(float((max - 5) / 2) / float(max - 5) * float(minTop))));

    // A thumb as long as its track (left off its rest by a resize): it goes back to the track's top
    // and the list to its own.
    ASSERT_EQ(s.floater->list->SetY(-40, 0), kResultSuccess);
    // With the thumb as long as the track there is no travel, and the drag only puts the thumb at
    // 5 and the list at 0.
    ASSERT_EQ(s.floater->thumb->SetY(8, 0), kResultSuccess);
    ASSERT_EQ(s.floater->thumb->SetHeight(s.floater->trackLength, 0), kResultSuccess);
    s.Walk({s.OnTrack(15), s.OnTrack(40), s.OnTrack(-40)});
    ASSERT_EQ(F::DragThumb(gMessageValue(s.floater.get()), s.floater->thumb, nullptr, &press), kResultSuccess);
    EXPECT_EQ(s.ThumbTop(), 5);
    EXPECT_EQ(s.ListTop(), 0);
}

TEST(CTZ3SwatchFloaterScroll, WithoutATrackTheThumbStaysOut)
{
    // The changed resources rename the track widget to the thumb's name, so no track widget is
    // found. The track length is 0 and the thumb stays hidden although 400 swatches overflow the
    // view. ScrollIntoView still works: it aligns swatch 399's bottom with the view's bottom.
    GridStage s(400, swatchkit::ChangedResources("hier \"SwatchViewport\" wdgt \"SwatchTrack\" imwg",
                                                 "hier \"SwatchViewport\" wdgt \"SwatchThumb\" imwg"));
    ASSERT_EQ(s.created, kResultSuccess);
    EXPECT_EQ(s.floater->trackLength, 0);
    EXPECT_GT(s.floater->list->GetHeight(), s.ViewH());
    EXPECT_FALSE(s.floater->thumb->IsShown());
    ASSERT_EQ(s.floater->ScrollIntoView(s.SwatchWidget(399), 0), kResultSuccess);
    EXPECT_EQ(s.ListTop(), s.ViewH() - s.SwatchWidget(399)->frameRect.bottom);
}

// The pane is 200 wide in a 1024x768 window, so x is held in 0..824 and y in 0..748, which leaves
// 20 px of the pane on screen. The steps move the pane by the pointer's move from (300, 200): to
// 200, held at 0, held at 824, y held at 748, then y held at 0.
TEST(CTZ3SwatchFloaterScroll, TabDragStaysInTheWindowAndWidensTheShadowMeanwhile)
{
    GridStage s(4);
    CWidget* root = s.floater->root;
    ASSERT_EQ(root->SetPosition(300, 200, 0), kResultSuccess);
    auto* shadow = dynamic_cast<CWidgetEffectShadow*>(root->GetEffectUnder(0));
    ASSERT_NE(shadow, nullptr);
    struct Step {
        gCPoint to;
        gCPoint expected;
    };
    const Step steps[] = {
        {{200, 200}, {200, 200}},  {{-400, 200}, {0, 200}},   {{2000, 200}, {824, 200}},
        {{2000, 2000}, {824, 748}}, {{2000, -900}, {824, 0}},
    };
    s.App().steps.clear();
    s.App().index = 0;
    // The first step repeats the pane's own position, so later steps move it by the pointer's
    // offset from there.
    s.App().steps.push_back({300, 200, true});
    for (const Step& st : steps) s.App().steps.push_back({st.to.x, st.to.y, true});
    std::vector<gCPoint> seen;
    float dragRadius = 0.0f;
    int32_t cursorDuring = -1;
    s.App().onTick = [&] {
        dragRadius = shadow->GetRadius();
        cursorDuring = s.App().systemCursorShown;
    };
    s.App().ShowSystemCursor();
    ASSERT_EQ(F::DragByTab(gMessageValue(s.floater.get()), s.floater->tab, nullptr, nullptr), kResultSuccess);
    // Each pointer step moved the pane by the pointer's move, kept inside the window.
    EXPECT_EQ(root->GetPosition(), (gCPoint{824, 0}));
    // During the drag the shadow's radius is 8. Afterwards it is back to 5 with an offset of (3,
    // 3).
    EXPECT_EQ(dragRadius, 8.0f);
    // The pointer is hidden while the pane moves and comes back after.
    EXPECT_EQ(cursorDuring, 0);
    EXPECT_EQ(s.App().systemCursorShown, 1);
    s.App().onTick = nullptr;
    EXPECT_EQ(shadow->GetRadius(), 5.0f);
    EXPECT_EQ(shadow->GetOffset(), (gCPoint{3, 3}));

    // Step by step.
    for (const Step& st : steps) {
        ASSERT_EQ(root->SetPosition(300, 200, 0), kResultSuccess);
        s.App().steps = {{300, 200, true}, {st.to.x, st.to.y, true}};
        s.App().index = 0;
        ASSERT_EQ(F::DragByTab(gMessageValue(s.floater.get()), s.floater->tab, nullptr, nullptr), kResultSuccess);
        EXPECT_EQ(root->GetPosition(), (gCPoint{std::clamp(st.to.x, 0, 824), std::clamp(st.to.y, 0, 748)}))
            << st.to.x << "," << st.to.y;
    }
    // The slide animators stand where the pane was left.
    s.Run(100);
    EXPECT_EQ(root->GetPosition(), (gCPoint{824, 0}));
}

// The root stands at y 100 and starts each case 300 tall. +50 gives 350. +2000 stops at the window
// bottom, 768-100 = 668. -2000 stops at the 180 minimum. -100 gives 200. The press is answered
// with kPaneVeto, the pointer is hidden while resizing, and afterwards the list has no gap below
// it.
TEST(CTZ3SwatchFloaterScroll, ResizeKeepsBetweenTheMinimumAndTheWindowBottom)
{
    GridStage s(40);
    CWidget* root = s.floater->root;
    ASSERT_EQ(root->SetPosition(100, 100, 0), kResultSuccess);
    CTZ2Control* grip = s.ControlOf(F::kGripBottomId);
    ASSERT_NE(grip, nullptr);
    struct Case {
        int32_t dy;
        int32_t height;
    };
    int32_t cursorDuring = -1;
    s.App().onTick = [&] { cursorDuring = s.App().systemCursorShown; };
    for (const Case c : {Case{50, 350}, Case{2000, 668}, Case{-2000, 180}, Case{-100, 200}}) {
        ASSERT_EQ(root->SetHeight(300, 0), kResultSuccess);
        s.App().steps = {{500, 500, true}, {500, 500 + c.dy, true}};
        s.App().index = 0;
        s.App().ShowSystemCursor();
        EXPECT_EQ(s.floater->OnMessage(kMsgControlPressed, grip, 0, 1), kPaneVeto);
        EXPECT_EQ(root->GetHeight(), c.height) << c.dy;
        EXPECT_EQ(cursorDuring, 0) << c.dy;
        EXPECT_EQ(s.App().systemCursorShown, 1) << c.dy;
        EXPECT_EQ(s.floater->trackLength, s.Find(F::kTrackId)->GetHeight() - 10);
        EXPECT_LE(s.ListTop(), 0);
        EXPECT_GE(s.floater->list->frameRect.bottom, std::min(s.ViewH(), s.floater->list->GetHeight()));
    }
    s.App().onTick = nullptr;
}

// The first show places the pane, 200 by 300, up and left of the colour picker's corner (800,
// 568), overlapping it by 50: (650, 318). kPlacedValue marks the pane as placed, so the next show
// keeps the position it was given.
TEST(CTZ3SwatchFloaterScroll, FirstShowingSitsBesideTheColourPickerAndLaterOnesStay)
{
    FloaterStage s;
    s.b.backdrop->colourPicker = FakePane(s.b.backdrop, {800, 568, 1024, 768});
    ASSERT_EQ(s.Show(), kResultSuccess);
    EXPECT_EQ(s.floater->root->GetUserValue(F::kPlacedValue), 1);
    EXPECT_EQ(s.floater->root->GetPosition(), (gCPoint{800 - 200 + 50, 568 - 300 + 50}));
    ASSERT_EQ(s.floater->Hide(0, 0, 0), kResultSuccess);
    ASSERT_EQ(s.floater->root->SetPosition(10, 20, 0), kResultSuccess);
    s.floater->SetSlideTargets({10, 20});
    ASSERT_EQ(s.Show(), kResultSuccess);
    EXPECT_EQ(s.floater->root->GetPosition(), (gCPoint{10, 20}));
}

// The first gap runs from the tool picker's right edge (100) to the toolbox's left edge; the
// second runs from the toolbox's right edge to the colour picker's left edge. In every case the
// parked x is the chosen gap's centre less half the pane: for 350..800 that is 575-100 = 475. A
// gap narrower than 200 is skipped. The pane parks with its top 20 px above the bottom, and
// expandedX keeps the left edge so that expanding restores it.
TEST(CTZ3SwatchFloaterScroll, CollapsingParksInAGapBetweenThePanesAtTheBottom)
{
    struct Case {
        const char* what;
        int32_t left;
        int32_t toolboxLeft;
        int32_t toolboxRight;
        int32_t colourLeft;
        int32_t parkedX;
    };
    // The tool picker ends at 100; the pane is 200 wide.
    const Case cases[] = {
        {"inside the first gap", 150, 400, 500, 800, 150},
        {"inside the second gap", 550, 400, 500, 800, 550},
        {"from the toolbox's left edge on: the second gap", 450, 400, 500, 800, 550},
        {"from there, the second gap too narrow: the first", 450, 400, 500, 650, 150},
        {"left of the toolbox: the first gap", 10, 400, 500, 800, 150},
        {"left of it, the first gap too narrow: the second", 10, 250, 350, 800, 475},
    };
    for (const Case& c : cases) {
        FloaterStage s;
        s.b.backdrop->toolPicker = FakePane(s.b.backdrop, {0, 700, 100, 768});
        s.b.backdrop->toolbox = FakePane(s.b.backdrop, {c.toolboxLeft, 700, c.toolboxRight, 768});
        s.b.backdrop->colourPicker = FakePane(s.b.backdrop, {c.colourLeft, 568, 1024, 768});
        ASSERT_EQ(s.Show(), kResultSuccess);
        ASSERT_EQ(s.floater->root->SetPosition(c.left, 300, 0), kResultSuccess);
        ASSERT_EQ(s.floater->SetCollapsed(1, 0), kResultSuccess);
        EXPECT_EQ(s.floater->root->GetPosition(), (gCPoint{c.parkedX, 768 - 20})) << c.what;
        EXPECT_EQ(s.floater->expandedX, float(c.left)) << c.what;
        ASSERT_EQ(s.floater->SetCollapsed(0, 0), kResultSuccess);
        EXPECT_EQ(s.floater->root->GetPosition(), (gCPoint{c.left, 300})) << c.what;
    }
    // Without the other panes the window's edges stand in for them.
    FloaterStage s;
    ASSERT_EQ(s.Show(), kResultSuccess);
    ASSERT_EQ(s.floater->root->SetPosition(900, 300, 0), kResultSuccess);
    ASSERT_EQ(s.floater->SetCollapsed(1, 0), kResultSuccess);
    EXPECT_EQ(s.floater->root->GetPosition(), (gCPoint{1024 / 2 - 100, 748}));
}

// The pane's centre keeps its fraction of the window. At (600, 400) the centre (700, 550) maps to
// (1400, 1100) in 2048x1536, so the top-left is (1300, 950). At (10, 10) the centre (110, 160)
// maps to (55, 80), which would put the top-left at (-45, -70), so it is held at (0, 0). At (820,
// 10) the left edge would be 709, which is held at 900-200 = 700.
TEST(CTZ3SwatchFloaterScroll, AWindowResizeKeepsTheCentreAtItsFraction)
{
    struct Case {
        gCPoint at;
        gCPoint size;
        gCPoint expected;
    };
    const Case cases[] = {
        {{600, 400}, {2048, 1536}, {1300, 950}},
        {{400, 500}, {1024, 600}, {400, 600 - 300 + 20}}, // may reach 20 px below the bottom
        {{10, 10}, {512, 384}, {0, 0}},
        {{820, 10}, {900, 768}, {700, 10}},
    };
    for (const Case& c : cases) {
        FloaterStage s;
        ASSERT_EQ(s.Show(), kResultSuccess);
        ASSERT_EQ(s.floater->root->SetPosition(c.at.x, c.at.y, 0), kResultSuccess);
        gCPoint previous{1024, 768};
        ASSERT_EQ(s.b.backdrop->SetSize(c.size.x, c.size.y, 0), kResultSuccess);
        // The window's old size reaches the floater through the message value as a pointer to a
        // point.
        ASSERT_EQ(s.floater->OnMessage(kMsgPaneLayout, nullptr, gMessageValue(&previous), 1), kResultSuccess);
        EXPECT_EQ(s.floater->root->GetPosition(), c.expected) << c.at.x << "," << c.at.y;
        s.Run(100);
        EXPECT_EQ(s.floater->root->GetPosition(), c.expected);
    }
    // A hidden floater stays where it is.
    FloaterStage s;
    ASSERT_EQ(s.floater->root->SetPosition(600, 400, 0), kResultSuccess);
    gCPoint previous{1024, 768};
    ASSERT_EQ(s.b.backdrop->SetSize(2048, 1536, 0), kResultSuccess);
    ASSERT_EQ(s.floater->OnMessage(kMsgPaneLayout, nullptr, gMessageValue(&previous), 1), kResultSuccess);
    EXPECT_EQ(s.floater->root->GetPosition(), (gCPoint{600, 400}));
}

} // namespace
