#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/ui/layers/CTZ2LayerStack.h"
#include "app/ui/panes/CTZ2Button.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/platform/EventTranslation.h"
#include "framework/platform/InputState.h"
#include "framework/widgets/classes/CImWidget.h"
#include "framework/widgets/classes/CTxWidget.h"
#include "framework/widgets/text/CTextRenderer.h"
#include "tests/app/ui/layers/LayerStackKit.h"

namespace {

using tztest::LayerStackStage;
using tztest::StubCommand;
using tztest::StubLayer;

const StubLayer T{};

constexpr int32_t P = kLayerKindPaint;
constexpr int32_t S1 = kLayerKindGroupOpen;
constexpr int32_t S2 = kLayerKindGroupClosed;
constexpr int32_t E = kLayerKindGroupEnd;

int32_t ListImage(CWidget* w)
{
    auto* im = dynamic_cast<CImWidget*>(w);
    return im ? im->GetListIndex() : -1;
}

TEST(CTZ2LayerStackThumbnails, SizeFollowsThePaintingWithTheWidthClamped)
{
    const struct {
        int32_t w, h, expected;
    } cases[] = {{1000, 100, 400}, {100, 1000, 60}, {800, 600, 80}, {0, 0, 60}, {3000, 0, 60}};
    for (const auto& c : cases) {
        const gCPoint size = CTZ2LayerStack::ThumbnailSizeFor(c.w, c.h);
        EXPECT_EQ(size.x, c.expected) << c.w << " x " << c.h;
        EXPECT_EQ(size.y, 60);
    }
}

TEST(CTZ2LayerStackThumbnails, NewPaintingSetsTheLayerManagersSizeAndRebuildsWhenShown)
{
    LayerStackStage s;
    s.Show({T});
    s.NewPainting(1000, 100);
    EXPECT_EQ(s.list.commands.back(), (StubCommand{kMsgLayerThumbnailSize, 400, 60}));
    EXPECT_EQ(s.pane->thumbnailWidth, 400);
    EXPECT_EQ(s.pane->thumbnailHeight, 60);
    CWidget* thumbnail = s.Child(0, CTZ2LayerStack::kThumbnailId);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->GetWidth(), 400);
    EXPECT_EQ(thumbnail->GetHeight(), 60);
    EXPECT_EQ(s.Entry(0)->GetWidth(), 460);
    // Without a record the message is refused.
    EXPECT_EQ(s.pane->OnMessage(kMsgNewPainting, nullptr, 0, 1), kResultBadParameter);
}

// Before the first painting the thumbnails have no size; the entries must still be built sanely.
TEST(CTZ2LayerStackThumbnails, EntriesBeforeTheFirstPaintingHaveNoNegativeSizes)
{
    LayerStackStage s;
    s.Show({T, T.Named(u"Ink")});
    ASSERT_NE(s.Entry(0), nullptr);
    EXPECT_EQ(s.Entry(0)->GetHeight(), 12);
    EXPECT_EQ(s.Entry(1)->GetHeight(), 23);
    EXPECT_EQ(s.Child(0, CTZ2LayerStack::kThumbnailId)->GetWidth(), 0);
    EXPECT_EQ(s.pane->list->GetHeight(), 35);
}

TEST(CTZ2LayerStackRebuild, EntriesFollowKindsGroupsNamesBlendAndVisibility)
{
    LayerStackStage s;
    s.NewPainting(800, 600);
    // Bottom first: a paint layer, a collapsed group (end, hidden paint layer, start), an open group
    // with a named, hidden, multiplied layer, and a top layer in a classic mode.
    s.Show({T.Blend(3000000217),
            T.Kind(E).In(3).Unlisted(),
            T.In(3).Unlisted(),
            T.Kind(S2).Named(u"Sketch"),
            T.Kind(E).In(6),
            T.In(6).Hidden().Blend(3000000217).Named(u"Wash"),
            T.Kind(S1).Named(u"Colour"),
            T.Blend(3000000234)},
           5);
    EXPECT_EQ(s.pane->entryControls.Count(), 4);
    EXPECT_EQ(s.pane->list->GetChildCount(), 8);

    // Shown entries are stacked top first without gaps; the collapsed group's rows are hidden.
    int32_t y = 0;
    for (int32_t i = 7; i >= 0; --i) {
        CWidget* e = s.Entry(i);
        ASSERT_NE(e, nullptr) << i;
        const bool hidden = i == 1 || i == 2;
        EXPECT_EQ(e->IsShown() != 0, !hidden) << i;
        if (hidden) continue;
        EXPECT_EQ(e->frameRect.top, y) << i;
        y = e->frameRect.bottom;
    }
    EXPECT_EQ(s.pane->list->GetHeight(), y);

    // Heights: named paint layers +23, unnamed +12.
    EXPECT_EQ(s.Entry(5)->GetHeight(), 83);
    EXPECT_EQ(s.Entry(7)->GetHeight(), 72);
    auto* name = dynamic_cast<CTxWidget*>(s.Child(5, CTZ2LayerStack::kNameId));
    ASSERT_NE(name, nullptr);
    gCString text;
    ASSERT_EQ(name->GetTextString(text), 0);
    EXPECT_EQ(text.ToUtf8(), "Wash");
    EXPECT_FALSE(s.Child(7, CTZ2LayerStack::kNameId)->IsShown());

    // Group arrows: open 1, closed 0.
    EXPECT_EQ(ListImage(s.Child(6, CTZ2LayerStack::kGroupArrowId)), 1);
    EXPECT_EQ(ListImage(s.Child(3, CTZ2LayerStack::kGroupArrowId)), 0);

    // Blend indicator: hidden for layer 0 whatever its mode, picture 1 for mode 24, 3 for others.
    EXPECT_FALSE(s.Child(0, CTZ2LayerStack::kBlendIndicatorId)->IsShown());
    CWidget* top = s.Child(7, CTZ2LayerStack::kBlendIndicatorId);
    EXPECT_TRUE(top->IsShown());
    EXPECT_EQ(ListImage(top->GetChild(0)), 1);
    EXPECT_EQ(ListImage(s.Child(5, CTZ2LayerStack::kBlendIndicatorId)->GetChild(0)), 3);

    // Visibility and the current layer.
    EXPECT_EQ(ListImage(s.Child(5, CTZ2LayerStack::kVisibilityId)), 1);
    EXPECT_EQ(ListImage(s.Child(7, CTZ2LayerStack::kVisibilityId)), 0);
    EXPECT_TRUE(s.Child(5, CTZ2LayerStack::kHighlightId)->IsShown());
    EXPECT_FALSE(s.Child(7, CTZ2LayerStack::kHighlightId)->IsShown());
    EXPECT_EQ(s.list.thumbnailDraws, 4);
}

TEST(CTZ2LayerStackRebuild, EmptyListAndRenamesAndEchoes)
{
    LayerStackStage s;
    s.NewPainting(800, 600);
    s.Show(std::vector<StubLayer>());
    EXPECT_EQ(s.pane->list->GetChildCount(), 0);
    EXPECT_EQ(s.pane->list->GetHeight(), 0);

    s.Show({T, T});
    const int32_t below = s.Entry(0)->frameRect.top;
    // A rename echo grows the entry and moves the one below it down; a null name empties it.
    gCString name(u"Glaze");
    LayerNameRecord record{1, &name};
    EXPECT_EQ(s.pane->OnMessage(kMsgLayerName, nullptr, gMessageValue(&record), 1), 0);
    EXPECT_EQ(s.Entry(1)->GetHeight(), 83);
    EXPECT_EQ(s.Entry(0)->frameRect.top, below + 11);
    record.name = nullptr;
    EXPECT_EQ(s.pane->OnMessage(kMsgLayerName, nullptr, gMessageValue(&record), 1), 0);
    EXPECT_EQ(s.Entry(1)->GetHeight(), 72);

    // A visibility echo of -1 refreshes every toggle.
    s.list.layers[0].visible = 0.0f;
    s.list.layers[1].visible = 0.0f;
    LayerValueRecord all{0, -1.0f, 0};
    EXPECT_EQ(s.pane->OnMessage(kMsgLayerVisibility, nullptr, gMessageValue(&all), 1), 0);
    EXPECT_EQ(ListImage(s.Child(0, CTZ2LayerStack::kVisibilityId)), 1);
    EXPECT_EQ(ListImage(s.Child(1, CTZ2LayerStack::kVisibilityId)), 1);

    // The current-layer echo moves the highlight.
    EXPECT_EQ(s.pane->OnMessage(kMsgCurrentLayerChanged, nullptr, 1, 1), 0);
    EXPECT_TRUE(s.Child(1, CTZ2LayerStack::kHighlightId)->IsShown());
    EXPECT_FALSE(s.Child(0, CTZ2LayerStack::kHighlightId)->IsShown());
}

// The columns of a text widget's mask that hold ink, as [first, last]; {-1, -1} without any.
std::pair<int32_t, int32_t> InkedColumns(CTxWidget* label)
{
    std::pair<int32_t, int32_t> span{-1, -1};
    if (!label->mask || (label->mask->IsCompressed() && label->mask->Decompress() != 0)) return span;
    CImNav8 nav(label->mask, nullptr);
    for (int32_t y = 0; y < nav.height; ++y)
        for (int32_t x = 0; x < nav.width; ++x)
            if (nav.Row(y)[x] > 128) {
                if (span.first < 0 || x < span.first) span.first = x;
                span.second = std::max(span.second, x);
            }
    return span;
}

// A name shows as text in the entry: the label is as large as the name's letters (it is loaded
// without text, at the few pixels a text widget has then), and a name longer than the entry shows is
// cut after a whole letter before the panel's scroll track, which stands over the entry's right end.
TEST(CTZ2LayerStackRebuild, NamesShowWholeInTheirEntries)
{
    LayerStackStage s;
    s.NewPainting(800, 600);
    s.Show({T, T.Named(u"Ink wash")});
    gCString longName(u"A very long layer name that runs on well past the entry's right edge");
    LayerNameRecord renamed{0, &longName};
    ASSERT_EQ(s.pane->OnMessage(kMsgLayerName, nullptr, gMessageValue(&renamed), 1), 0);

    for (int32_t index : {0, 1}) {
        auto* label = dynamic_cast<CTxWidget*>(s.Child(index, CTZ2LayerStack::kNameId));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->IsShown()) << index;
        // The resource's line is 15 pixels; the letters need most of it.
        EXPECT_GE(label->GetHeight(), 10) << index;
        EXPECT_LE(label->frameRect.right, s.Entry(index)->GetWidth()) << index;
        // Left of the track, where the panel shows it, and no letter cut at the label's edge.
        gCPoint labelEnd{label->GetWidth(), 0};
        label->LocalToRootPoint(labelEnd);
        gCPoint trackStart{0, 0};
        s.pane->root->FindById(CTZ2LayerStack::kTrackId)->LocalToRootPoint(trackStart);
        EXPECT_LE(labelEnd.x, trackStart.x) << index;
        gCString shown;
        ASSERT_EQ(label->GetTextString(shown), 0);
        EXPECT_LE(label->GetRenderer()->GetTextWidth(shown), label->GetWidth()) << index;
        // ... and as many letters as fit: one more would not.
        if (index == 0) {
            EXPECT_GT(label->GetRenderer()->GetTextWidth(longName.Left(shown.Length() + 1)), label->GetWidth());
        }
        const auto [first, last] = InkedColumns(label);
        ASSERT_GE(first, 0) << index;
        EXPECT_LE(first, 2) << index;
        // Eight letters are far wider than a dash; the long name fills the room up to a letter.
        EXPECT_GE(last - first, index == 1 ? 35 : label->GetWidth() - 14) << index;
    }
    EXPECT_LT(s.Child(1, CTZ2LayerStack::kNameId)->GetWidth(), s.Child(0, CTZ2LayerStack::kNameId)->GetWidth());
}

// ---- Clicks and menus ----

TEST(CTZ2LayerStackClicks, EntryClickSelectsItsLayer)
{
    LayerStackStage s;
    s.NewPainting(800, 600);
    s.Show({T, T, T});
    s.list.commands.clear();
    EXPECT_EQ(s.pane->OnMessage(kMsgControlReleased, s.Button(2, CTZ2LayerStack::kEntryId), 0, 1), 0);
    ASSERT_EQ(s.list.commands.size(), 1u);
    EXPECT_EQ(s.list.commands[0], (StubCommand{kMsgCurrentLayer, 2, 0}));
}

TEST(CTZ2LayerStackClicks, ButtonsSendTheirCommands)
{
    const struct {
        const char* what;
        int32_t layer, widget;
        bool alt;
        StubCommand expected;
    } cases[] = {
        {"visible layer hides", 0, CTZ2LayerStack::kVisibilityId, false, {kMsgLayerVisibility, 0, 0}},
        {"alt on a visible layer hides the others", 0, CTZ2LayerStack::kVisibilityId, true,
         {kMsgLayerVisibility, 0, -10}},
        {"alt on a hidden layer shows it", 1, CTZ2LayerStack::kVisibilityId, true, {kMsgLayerVisibility, 1, 10}},
        {"open group header closes", 4, CTZ2LayerStack::kGroupPressId, false, {kMsgLayerGroupOpen, 4, 2}},
        {"its end row toggles the same group", 2, CTZ2LayerStack::kGroupEndPressId, false,
         {kMsgLayerGroupOpen, 4, 2}},
    };
    for (const auto& c : cases) {
        LayerStackStage s;
        s.NewPainting(800, 600);
        s.Show({T, T.Hidden(), T.Kind(E).In(4), T.In(4), T.Kind(S1)});
        s.stage.services.input.keys[size_t(platform::kVkMenu)] = c.alt;
        CTZ2Button* button = s.Button(c.layer, c.widget);
        ASSERT_NE(button, nullptr) << c.what;
        s.list.commands.clear();
        EXPECT_EQ(s.pane->OnMessage(kMsgControlReleased, button, 0, 1), 0) << c.what;
        ASSERT_EQ(s.list.commands.size(), 1u) << c.what;
        EXPECT_EQ(s.list.commands[0], c.expected) << c.what;
    }
}

TEST(CTZ2LayerStackClicks, MenusOpenWithTheirTicksAndDisabledItems)
{
    LayerStackStage s;
    s.NewPainting(800, 600);
    s.Show({T, T.Blend(3000000220).Relief(3000000372)});
    // The blend indicator of layer 0 opens nothing; of layer 1 the blend menu with mode and relief ticked.
    s.pane->entryControls.GetAt(0); // keeps the build order honest: top first
    CTZ2Button* bottom = s.Button(0, CTZ2LayerStack::kBlendIndicatorId);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(s.pane->OnControlClicked(bottom), 0);
    EXPECT_TRUE(s.menus.opened.empty());
    EXPECT_EQ(s.pane->OnControlClicked(s.Button(1, CTZ2LayerStack::kBlendIndicatorId)), 0);
    ASSERT_EQ(s.menus.opened.size(), 1u);
    EXPECT_EQ(s.menus.opened[0], CTZ2LayerStack::kBlendMenuId);
    EXPECT_EQ(s.menus.ticked, (std::vector<int64_t>{3000000220, 3000000372}));

    // The panel menu disables merge down on the bottom layer, and flatten too with fewer than two
    // entries.
    CTZ2Button* menuButton = s.Button(-1, CTZ2LayerStack::kMenuButtonId);
    ASSERT_NE(menuButton, nullptr);
    EXPECT_EQ(s.pane->OnControlClicked(menuButton), 0);
    EXPECT_EQ(s.menus.disabled, (std::vector<int64_t>{3000000202}));
    s.Show({T});
    EXPECT_EQ(s.pane->OnControlClicked(menuButton), 0);
    EXPECT_EQ(s.menus.opened.back(), CTZ2LayerStack::kPanelMenuId);
    EXPECT_EQ(s.menus.disabled, (std::vector<int64_t>{3000000203, 3000000202}));
}

TEST(CTZ2LayerStackClicks, MenuChoicesSendCommands)
{
    const struct {
        int32_t menu;
        int64_t tag, item;
        std::vector<StubCommand> expected;
    } cases[] = {
        {CTZ2LayerStack::kBlendMenuId, 3, 3000000217, {{kMsgLayerBlendMode, 3, 3000000217}}},
        {CTZ2LayerStack::kMoreBlendMenuId, 2, 3000000230, {{kMsgLayerBlendMode, 2, 3000000230}}},
        {CTZ2LayerStack::kReliefMenuId, 2, 3000000373, {{kMsgLayerReliefCombine, 2, 3000000373}}},
        {CTZ2LayerStack::kPanelMenuId, 9051, 3000000203, {{kMsgFlattenLayers, 0, 0}}},
        {CTZ2LayerStack::kPanelMenuId, 9051, 3000000387, {{kMsgAddLayer, 2, 0}}},
        {CTZ2LayerStack::kPanelMenuId, 9051, 3000000200, {}},
        {-1, 3, 3000000202, {{kMsgMergeLayerDown, 3, 2}}},
        {-1, 0, 3000000202, {}},
        {-1, 1, 3000000201, {{kMsgMoveLayerUp, 1, 2}}},
        {-1, 2, 3000000200, {{kMsgDeleteLayer, 2, 0}}},
        {-1, 0, 3000000206, {{kMsgAddLayer, 0, 0}, {kMsgRedrawAll, 0, 0}}},
        {-1, 2, 3000000204, {{kMsgMoveLayer, 2, 1}}},
        {-1, 0, 3000000204, {}},
        {CTZ2LayerStack::kPanelMenuId, 9051, 3000000206, {{kMsgAddLayer, 0, 0}, {kMsgRedrawAll, 0, 0}}},
    };
    for (const auto& c : cases) {
        LayerStackStage s;
        s.NewPainting(800, 600);
        s.Show({T, T, T, T});
        s.list.commands.clear();
        s.menus.answerId = c.menu;
        s.pane->menuTag = c.tag;
        EXPECT_EQ(s.pane->OnMenuChoice(nullptr, c.item), 0);
        EXPECT_EQ(s.list.commands, c.expected) << c.menu << " " << c.item;
    }
}

TEST(CTZ2LayerStackClicks, PanelMenuMergesTheCurrentLayerDown)
{
    LayerStackStage s;
    s.NewPainting(800, 600);
    s.Show({T, T, T, T}, 2);
    s.list.commands.clear();
    s.menus.answerId = CTZ2LayerStack::kPanelMenuId;
    s.pane->menuTag = 9051;
    EXPECT_EQ(s.pane->OnMenuChoice(nullptr, 3000000202), 0);
    EXPECT_EQ(s.list.commands, (std::vector<StubCommand>{{kMsgMergeLayerDown, 2, 1}}));

    // The bottom layer has nothing to merge into: the row is disabled and does nothing.
    CTZ2Button* menuButton = s.Button(-1, CTZ2LayerStack::kMenuButtonId);
    ASSERT_NE(menuButton, nullptr);
    EXPECT_EQ(s.pane->OnControlClicked(menuButton), 0);
    EXPECT_TRUE(s.menus.disabled.empty());
    s.Show({T, T}, 0);
    s.list.commands.clear();
    EXPECT_EQ(s.pane->OnControlClicked(s.Button(-1, CTZ2LayerStack::kMenuButtonId)), 0);
    EXPECT_EQ(s.menus.disabled, (std::vector<int64_t>{3000000202}));
    EXPECT_EQ(s.pane->OnMenuChoice(nullptr, 3000000202), 0);
    EXPECT_TRUE(s.list.commands.empty());
}

// ---- Dragging groups ----

TEST(CTZ2LayerStackDrag, MoveTargetOfAGroupDrop)
{
    // Group start g = 6, end row e = 3.
    const struct {
        int32_t drop, expected;
    } cases[] = {{6, 6}, {7, 6}, {3, 6}, {5, 6}, {2, 5}, {0, 3}, {8, 7}, {10, 9}};
    for (const auto& c : cases) EXPECT_EQ(CTZ2LayerStack::MoveTarget(6, 3, c.drop), c.expected) << c.drop;
}

TEST(CTZ2LayerStackDrag, DropIndexAndMarkerFollowTheGhost)
{
    LayerStackStage s;
    s.NewPainting(800, 600);
    s.Show({T, T.Kind(E).In(3), T.In(3), T.Kind(S1), T});
    CWidget* layer0 = s.Entry(0);
    CWidget* layer4 = s.Entry(4);
    CWidget* out = nullptr;
    // The upper half of an entry drops above it (its index + 1), the lower half below it.
    EXPECT_EQ(s.pane->DropIndexAt(layer4->frameRect.top + 2, nullptr, &out), 5);
    EXPECT_EQ(out, layer4);
    EXPECT_EQ(s.pane->DropIndexAt(layer4->frameRect.bottom - 2, nullptr, &out), 4);
    EXPECT_EQ(s.pane->DropIndexAt(layer0->frameRect.bottom - 1, nullptr, &out), 0);
    EXPECT_EQ(s.pane->DropIndexAt(layer0->frameRect.bottom + 50, nullptr, &out), 0);
    EXPECT_EQ(out, nullptr);

    // The marker hides over the group's own rows and shows elsewhere; below an entry it sits on its
    // bottom edge.
    CWidget marker;
    (void)marker.SetSize(10, 4, 0);
    CWidget ghost;
    (void)ghost.SetSize(10, 10, 0);
    auto at = [&](int32_t centre) { (void)ghost.SetY(centre - 5, 0); };
    at(s.Entry(2)->frameRect.top + 2);
    EXPECT_EQ(s.pane->UpdateDropMarker(&marker, &ghost, s.pane->list, 0, 3, 1), 0);
    EXPECT_FALSE(marker.IsShown());
    at(layer0->frameRect.bottom - 2);
    EXPECT_EQ(s.pane->UpdateDropMarker(&marker, &ghost, s.pane->list, 0, 3, 1), 0);
    EXPECT_TRUE(marker.IsShown());
    EXPECT_EQ(marker.frameRect.top, layer0->frameRect.bottom - 2);
}

// A group (start 3, end row 1) pressed on its header: a short move is a click, a drag onto the lower
// half of the bottom entry moves the group below it. The drag runs from the press to where the
// button came up also as a busy program finds it: its first move made before the press was handled,
// the button up after the loop's last look at the pointer (or before its first, the moves queued
// too), the pointer gone back to the press since; or its only move made before the press was
// handled, the pointer resting where the button came up (a drag from the press, not from there).
TEST(CTZ2LayerStackDrag, AGroupDraggedPastTheThresholdMovesElseItIsAClick)
{
    CImage* ghostLook = nullptr;
    enum class Script { kSteady, kFirstMoveTaken, kAllQueued, kOnlyMoveEarly };
    // The stub does not move the rows, so the new place (2) still reads as inside the group and
    // scrolling to it asks to reveal it.
    const std::vector<StubCommand> moved{{kMsgMoveLayer, 3, 2}, {kMsgRevealLayer, 2, 0}};
    const struct {
        const char* what;
        int32_t move; // 0: within the 4-pixel threshold
        Script script;
        int32_t result;
        std::vector<StubCommand> expected;
    } cases[] = {
        {"4 px is a click", 0, Script::kSteady, 0, {}},
        {"onto the bottom entry's lower half", 1, Script::kSteady, kResultHandled, moved},
        {"there, the first move taken", 1, Script::kFirstMoveTaken, kResultHandled, moved},
        {"there, all queued", 1, Script::kAllQueued, kResultHandled, moved},
        {"there, its only move early", 1, Script::kOnlyMoveEarly, kResultHandled, moved},
    };
    for (const auto& c : cases) {
        LayerStackStage s;
        s.NewPainting(800, 600);
        s.Show({T, T.Kind(E).In(3), T.In(3), T.Kind(S1), T});
        tztest::QueuedPointerWindow window(s.stage.app, s.stage.services);
        ASSERT_TRUE(window.made);
        ghostLook = gGetImageResource(CTZ2LayerStack::kGhostImageId, nullptr, nullptr);
        ASSERT_NE(ghostLook, nullptr);
        CTZ2Button* header = s.Button(3, CTZ2LayerStack::kGroupPressId);
        ASSERT_NE(header, nullptr);
        const gCPoint press{5, 5};
        gCPoint at = press;
        header->GetWidget()->LocalToScreenPoint(at);
        // The pointer y (in the list, which sits at the view's top) that puts the ghost's centre 3 px
        // above the bottom entry's bottom edge.
        const int32_t target = s.Entry(0)->frameRect.bottom - 3 - ghostLook->height / 2 + press.y;
        gCPoint listOrigin{0, 0};
        s.pane->list->LocalToScreenPoint(listOrigin);
        const int32_t y = c.move ? listOrigin.y + target : at.y + 4;
        if (c.script == Script::kSteady) {
            s.stage.app.steps = {{at.x, at.y, true}, {at.x, y, true}, {at.x, y, true}, {at.x, y, false}};
            s.stage.app.index = 0;
        } else if (c.script == Script::kOnlyMoveEarly) {
            tztest::ScriptBusyDrag(s.stage.app, window, {at, {at.x, y}}, {at.x, y}, false);
        } else {
            tztest::ScriptBusyDrag(s.stage.app, window, {at, {at.x, y - 20}, {at.x, y}}, at,
                                   c.script == Script::kAllQueued);
        }
        s.list.commands.clear();
        const int32_t children = s.pane->list->GetChildCount();
        EXPECT_EQ(s.pane->DragGroup(header, press), c.result) << c.what;
        EXPECT_EQ(s.list.commands, c.expected) << c.what;
        // Neither the ghost nor the marker outlives the press.
        EXPECT_EQ(s.pane->root->FindById(CTZ2LayerStack::kGhostId), nullptr) << c.what;
        EXPECT_EQ(s.pane->root->FindById(CTZ2LayerStack::kMarkerId), nullptr) << c.what;
        EXPECT_EQ(s.pane->list->GetChildCount(), children) << c.what;
        window.Drain();
    }
}

TEST(CTZ2LayerStackDrag, AutoscrollStepGrowsEveryFifthStepUpToForty)
{
    int32_t step = 4;
    std::vector<int32_t> seen;
    for (int32_t n = 1; n <= 100; ++n) {
        step = CTZ2LayerStack::NextAutoscrollStep(n, step);
        if (n % 5 == 0) seen.push_back(step);
    }
    EXPECT_EQ(seen.front(), 6);
    EXPECT_EQ(seen[1], 8);
    EXPECT_EQ(seen.back(), 40);
    EXPECT_EQ(CTZ2LayerStack::NextAutoscrollStep(4, 4), 4);
}

// ---- Scrolling and size ----

TEST(CTZ2LayerStackScroll, ThumbFillingTheTrackLeavesTheList)
{
    EXPECT_EQ(CTZ2LayerStack::ListYForThumb(5, 5, 100, 300, -40), -40);
    EXPECT_EQ(CTZ2LayerStack::ListYForThumb(5, 105, 100, 300, -40), 0);
    EXPECT_EQ(CTZ2LayerStack::ListYForThumb(105, 105, 100, 300, 0), -200);
    EXPECT_EQ(CTZ2LayerStack::ListYForThumb(55, 105, 100, 300, 0), -100);
}

TEST(CTZ2LayerStackScroll, PanelHeightFollowsTheListWithinTheWindow)
{
    const struct {
        int32_t layers, pickerHeight, expected;
    } cases[] = {
        {1, 0, 120},          // short list: the minimum
        {3, 0, 3 * 72 + 44},  // fits
        {20, 0, 600 - 55},    // long list: the window less 55
        {20, 300, 300},       // never below the colour picker's top
    };
    for (const auto& c : cases) {
        LayerStackStage s;
        CWidget picker;
        (void)picker.SetSize(200, c.pickerHeight, 0);
        if (c.pickerHeight) s.pane->picker = &picker;
        s.NewPainting(800, 600);
        s.Show(std::vector<StubLayer>(size_t(c.layers)));
        EXPECT_EQ(s.pane->root->GetHeight(), c.expected) << c.layers;
        EXPECT_LE(s.pane->root->frameRect.bottom, 600 - c.pickerHeight);
        EXPECT_GE(s.pane->root->frameRect.top, 0);
        EXPECT_FLOAT_EQ(s.pane->collapsedX, 12.0f - float(s.pane->root->GetWidth()));
        // The thumb shows only for a list taller than its view, and is at least 20 high.
        const bool tall = s.pane->list->GetHeight() > s.pane->list->parent->GetHeight();
        EXPECT_EQ(s.pane->scrollThumb->IsShown() != 0, tall) << c.layers;
        if (tall) {
            EXPECT_GE(s.pane->scrollThumb->GetHeight(), 20);
        }
    }
}

TEST(CTZ2LayerStackScroll, ThumbDragAndRightDragScrollTheList)
{
    LayerStackStage s;
    s.NewPainting(800, 600);
    s.Show(std::vector<StubLayer>(20));
    CWidget* list = s.pane->list;
    CWidget* thumb = s.pane->scrollThumb;
    const int32_t viewHeight = list->parent->GetHeight();
    const int32_t minY = viewHeight - list->GetHeight();
    ASSERT_LT(minY, 0);
    ASSERT_TRUE(thumb->IsShown());
    const int32_t trackEnd = thumb->parent->GetHeight() - thumb->GetHeight() - 5;
    auto& app = s.stage.app;

    // The thumb follows the pointer within 5..trackEnd and the list follows the thumb.
    const gCPoint grab{3, 4};
    for (const int32_t dy : {30, 5000, -5000}) {
        gCPoint at = grab;
        thumb->LocalToScreenPoint(at);
        const int32_t expected = std::clamp(thumb->frameRect.top + dy, 5, trackEnd);
        app.steps = {{at.x, at.y, true}, {at.x, at.y + dy, true}, {at.x, at.y + dy, false}};
        app.index = 0;
        EXPECT_EQ(CTZ2LayerStack::OnScrollThumbPressed(gMessageValue(s.pane.get()), thumb, nullptr, &grab), 0);
        EXPECT_EQ(thumb->frameRect.top, expected) << dy;
        EXPECT_EQ(list->frameRect.top, CTZ2LayerStack::ListYForThumb(expected, trackEnd, viewHeight, list->GetHeight(), 0))
            << dy;
        if (expected == trackEnd) EXPECT_EQ(list->frameRect.top, minY);
    }
    EXPECT_EQ(thumb->frameRect.top, 5);
    EXPECT_EQ(list->frameRect.top, 0);

    // The right button drags the list by the pointer's move, within minY..0; the thumb follows. Each
    // pass of the loop waits for a heartbeat (a loop that does not never sees the next step).
    app.secondaryFromSteps = true;
    const struct {
        int32_t dy, expected;
    } drags[] = {{-30, -30}, {-5000, minY}, {5000, 0}};
    for (const auto& d : drags) {
        app.steps = {{0, 100, false, true}, {0, 100 + d.dy, false, true}, {0, 100 + d.dy, false, false}};
        app.index = 0;
        EXPECT_EQ(CTZ2LayerStack::OnListRightPressed(gMessageValue(s.pane.get()), list, nullptr, nullptr), 0);
        EXPECT_EQ(list->frameRect.top, d.expected) << d.dy;
        if (d.expected == minY) EXPECT_EQ(thumb->frameRect.top, s.pane->trackLength - thumb->GetHeight() + 5);
    }

    // A list shorter than its view does not scroll.
    s.Show({T});
    app.steps = {{0, 100, false, true}, {0, 40, false, true}, {0, 40, false, false}};
    app.index = 0;
    EXPECT_EQ(CTZ2LayerStack::OnListRightPressed(gMessageValue(s.pane.get()), list, nullptr, nullptr), 0);
    EXPECT_EQ(list->frameRect.top, 0);
    EXPECT_EQ(app.index, 0u);
}

TEST(CTZ2LayerStackScroll, ScrollToLayerBringsItsEntryIntoView)
{
    LayerStackStage s;
    s.NewPainting(800, 600);
    s.Show(std::vector<StubLayer>(20));
    CWidget* view = s.pane->list->parent;
    const int32_t viewHeight = view->GetHeight();
    auto rectOf = [&](int32_t i) {
        gCRect r = s.Entry(i)->frameRect;
        s.pane->list->LocalToParentRect(r);
        return r;
    };
    // Layer 0 lies below the view: its bottom lands on the view's bottom.
    EXPECT_EQ(s.pane->ScrollToLayer(0, 0, 0), 0);
    EXPECT_EQ(rectOf(0).bottom, viewHeight);
    // A fully visible one moves nothing.
    const int32_t listY = s.pane->list->frameRect.top;
    EXPECT_EQ(s.pane->ScrollToLayer(1, 0, 0), 0);
    EXPECT_EQ(s.pane->list->frameRect.top, listY);
    // Layer 19 lies above: its top lands on the view's top.
    EXPECT_EQ(s.pane->ScrollToLayer(19, 0, 0), 0);
    EXPECT_EQ(rectOf(19).top, 0);
    EXPECT_EQ(s.pane->list->frameRect.top, 0);
}

TEST(CTZ2LayerStackScroll, ScrollToAHiddenLayerRevealsItsGroupsFirst)
{
    LayerStackStage s;
    s.NewPainting(800, 600);
    s.Show({T.Kind(E).In(2).Unlisted(), T.In(2).Unlisted(), T.Kind(S2)});
    s.list.commands.clear();
    EXPECT_EQ(s.pane->ScrollToLayer(1, 0, 0), 0);
    EXPECT_TRUE(s.list.commands.empty());
    EXPECT_EQ(s.pane->ScrollToLayer(1, 0, 1), 0);
    ASSERT_EQ(s.list.commands.size(), 1u);
    EXPECT_EQ(s.list.commands[0], (StubCommand{kMsgRevealLayer, 1, 0}));
}

TEST(CTZ2LayerStackPlace, StoredBottomAndWindowResizeKeepThePanelAboveThePicker)
{
    LayerStackStage s;
    CWidget picker;
    (void)picker.SetSize(200, 200, 0);
    s.pane->picker = &picker;
    s.NewPainting(800, 600);
    s.Show({T});
    const int32_t height = s.pane->root->GetHeight();
    const struct {
        int32_t bottom, expectedTop;
    } cases[] = {{300, 300 - height}, {550, 400 - height}, {height - 10, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(s.pane->RestorePanelBottom(c.bottom), 0);
        EXPECT_EQ(s.pane->root->frameRect.top, c.expectedTop) << c.bottom;
    }

    // 800 -> 400 high: centred at 200 before, at 100 after, unless the picker's top is in the way.
    s.pane->picker = nullptr;
    s.stage.backdrop->frameRect = {0, 0, 800, 800};
    EXPECT_EQ(s.pane->RestorePanelBottom(0), 0); // no picker: nothing moves
    (void)s.pane->root->SetY(200 - height / 2, 0);
    s.stage.backdrop->frameRect = {0, 0, 800, 400};
    gCPoint old{800, 800};
    EXPECT_EQ(s.pane->OnLayout(old, 0), 0);
    EXPECT_EQ(s.pane->root->frameRect.top, 100 - height / 2);
}

TEST(CTZ2LayerStackPlace, TabPressCollapsesAndTabDragMoves)
{
    LayerStackStage s;
    s.NewPainting(800, 600);
    s.Show({T});
    s.stage.backdrop->animations = 0;
    CWidget* tab = s.pane->tab;
    ASSERT_NE(tab, nullptr);
    gCPoint at{tab->GetWidth() / 2, tab->GetHeight() / 2};
    tab->LocalToScreenPoint(at);
    const int32_t top = s.pane->root->frameRect.top;

    // A press that stays within 4 px toggles the collapse.
    s.stage.app.steps = {{at.x, at.y, true}, {at.x, at.y + 3, true}, {at.x, at.y + 3, false}};
    s.stage.app.index = 0;
    EXPECT_EQ(CTZ2LayerStack::OnTabPressed(gMessageValue(s.pane.get()), tab, nullptr, nullptr), 0);
    EXPECT_EQ(s.pane->collapsed, 1);
    EXPECT_EQ(s.pane->root->frameRect.top, top);

    // A longer move drags the panel by the pointer's movement from where it left the 4 px slack, and
    // keeps it collapsed as it was.
    s.stage.app.steps = {{at.x, at.y, true}, {at.x, at.y + 10, true}, {at.x, at.y + 40, true}};
    s.stage.app.index = 0;
    EXPECT_EQ(CTZ2LayerStack::OnTabPressed(gMessageValue(s.pane.get()), tab, nullptr, nullptr), 0);
    EXPECT_EQ(s.pane->collapsed, 1);
    EXPECT_EQ(s.pane->root->frameRect.top, top + 35);
}

// The panel's pointer loops run from the press to where the button came up, as a busy program finds
// them: their first move made before the press was handled, and the button up after the loop's last
// look at the pointer (or before its first, the moves queued too), the pointer gone on since. The tab
// drags the panel the whole way past the slack and a press on it without a drag counts where the
// button came up; the scroll thumb and the right-button drag of the list end where it came up, the
// thumb also when its only move came before the press was handled and the pointer rests there.
TEST(CTZ2LayerStackPlace, PointerLoopsRunFromThePressToWhereTheButtonCameUp)
{
    LayerStackStage s;
    CWidget picker; // none showing: the panel may go down to the window's bottom
    (void)picker.SetSize(200, 0, 0);
    s.pane->picker = &picker;
    s.NewPainting(800, 600);
    s.stage.backdrop->animations = 0;
    tztest::QueuedPointerWindow window(s.stage.app, s.stage.services);
    ASSERT_TRUE(window.made);
    CWidget* tab = s.pane->tab;
    CWidget* list = s.pane->list;
    CWidget* thumb = s.pane->scrollThumb;
    ASSERT_NE(tab, nullptr);
    const int32_t panelTop = 100;
    enum class Loop { kTab, kThumb, kList };
    const struct {
        const char* what;
        Loop loop;
        std::vector<gCPoint> way; // from the press, the last one where the button came up
        gCPoint beyond;           // where the pointer went on to, from the press
        int32_t moved;            // of the panel, the thumb or the list
        bool toggles;
    } cases[] = {
        {"tab, dragged down", Loop::kTab, {{0, 0}, {0, 30}, {0, 40}, {0, 60}}, {0, 90}, 55, false},
        {"tab, dragged up", Loop::kTab, {{0, 0}, {0, -30}, {0, -60}}, {0, -90}, -55, false},
        {"tab, a click, the pointer gone off it", Loop::kTab, {{0, 0}, {2, 0}, {3, 0}}, {300, 0}, 0, true},
        {"tab, released off it, the pointer back on", Loop::kTab, {{0, 0}, {2, 0}, {300, 0}}, {0, 0}, 0, false},
        {"scroll thumb", Loop::kThumb, {{0, 0}, {0, 30}, {0, 40}, {0, 60}}, {0, 90}, 60, false},
        {"scroll thumb, its only move early, resting there", Loop::kThumb, {{0, 0}, {0, 60}}, {0, 60}, 60, false},
        {"right-button drag of the list", Loop::kList, {{0, 0}, {0, -30}, {0, -40}, {0, -60}}, {0, -100}, -60, false},
    };
    for (const auto& c : cases) {
        for (bool queued : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (queued ? ", all queued" : ", first move taken"));
            // A short panel with room to move up and down; a long list to scroll.
            s.Show(std::vector<StubLayer>(c.loop == Loop::kTab ? 4 : 20));
            if (c.loop == Loop::kTab) {
                ASSERT_EQ(s.pane->RestorePanelBottom(panelTop + s.pane->root->GetHeight()), 0);
                ASSERT_EQ(s.pane->root->frameRect.top, panelTop);
                ASSERT_LE(panelTop + s.pane->root->GetHeight() + 90, 600);
            } else {
                ASSERT_TRUE(thumb->IsShown());
                ASSERT_LT(list->parent->GetHeight() - list->GetHeight(), -100);
                ASSERT_GE(thumb->parent->GetHeight() - thumb->GetHeight() - 5, 5 + 90);
            }
            ASSERT_EQ(s.pane->SetCollapsed(0, 0), 0);
            ASSERT_EQ(thumb->SetY(5, 0), 0);
            ASSERT_EQ(list->SetY(0, 0), 0);
            CWidget* pressed = c.loop == Loop::kTab ? tab : c.loop == Loop::kThumb ? thumb : list;
            const gCPoint local{3, 4};
            gCPoint press = local;
            pressed->LocalToScreenPoint(press);
            std::vector<gCPoint> way;
            for (gCPoint d : c.way) way.push_back(press + d);
            const bool right = c.loop == Loop::kList;
            s.stage.app.secondaryFromSteps = right;
            tztest::ScriptBusyDrag(s.stage.app, window, way, press + c.beyond, queued, right);
            const int64_t self = gMessageValue(s.pane.get());
            switch (c.loop) {
            case Loop::kTab:
                EXPECT_EQ(CTZ2LayerStack::OnTabPressed(self, tab, nullptr, &local), 0);
                EXPECT_EQ(s.pane->root->frameRect.top, panelTop + c.moved);
                EXPECT_EQ(s.pane->collapsed, c.toggles ? 1 : 0);
                break;
            case Loop::kThumb:
                EXPECT_EQ(CTZ2LayerStack::OnScrollThumbPressed(self, thumb, nullptr, &local), 0);
                EXPECT_EQ(thumb->frameRect.top, 5 + c.moved);
                break;
            case Loop::kList:
                EXPECT_EQ(CTZ2LayerStack::OnListRightPressed(self, list, nullptr, &local), 0);
                EXPECT_EQ(list->frameRect.top, c.moved);
                break;
            }
        }
    }
    s.stage.app.secondaryFromSteps = false;
    window.Drain();
}

} // namespace
