/*
 * Exercises the radial selector control on a dial tree. Each Selector pools a five-row text list
 * under kMenu, attaches the control with a five-segment setup naming that menu, and then gives it
 * a menus double so that popups are recorded rather than shown. Tests drive presses, drags, value
 * messages, popup answers and hover heartbeats. They then read the disc's selected and hover
 * fields and the values the owner recorded, which show what the selector reported.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/ui/panes/CTZ2PopupManager.h"
#include "app/ui/panes/CTZ3RadSelectorControl.h"
#include "app/ui/panes/CTZ3RadWidget.h"
#include "framework/core/gResult.h"
#include "framework/shell/CTextList.h"
#include "tests/app/ui/panes/DialKit.h"

namespace {

constexpr int32_t kMenu = 9100;
constexpr int32_t kFirstItem = 700;

// Records each open request instead of showing a menu. Every call replaces the ticked ids, and
// opened keeps all resource ids in order.
class MenusDouble : public CTZ3ChoiceMenus {
public:
    int32_t OpenMenu(const COpenMenuRequest& request) override
    {
        opened.push_back(request.resourceId);
        at = gCPoint{request.x, request.y};
        owner = request.owner;
        tickedIds.clear();
        // checkedIds may be null; the loop condition guards it, and tickedIds is then left empty.
        for (int32_t i = 0; request.checkedIds && i < request.checkedIds->Count(); ++i)
            tickedIds.push_back(int32_t((*request.checkedIds)[i]));
        return 0;
    }
    // Only openMenu maps to kMenu, so an answer from any other target looks like another menu's to
    // the selector.
    int32_t MenuIdOf(gCCmdTarget* menu) const override { return menu == &openMenu ? kMenu : 1; }

    std::vector<int32_t> opened;
    std::vector<int32_t> tickedIds;
    gCPoint at{};
    gCCmdTarget* owner = nullptr;
    gCCmdTarget openMenu; // stands for the open popup menu
};

struct Selector : tztest::DialTree {
    CTZ3RadSelectorControl selector;
    MenusDouble menus;
    Selector()
    {
        // The choices' names: five rows with ids 700 to 704, pooled as the popup manager finds them.
        auto* list = new CTextList;
        for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(list->Add(gCString(u"choice"), kFirstItem + i), 0);
        list->SetID(kMenu);
        EXPECT_EQ(app.AddResource(kPoolTextLists, list), 0);
        CTZ2DialSetup setup;
        setup.segmentCount = 5;
        setup.menuId = kMenu;
        // Attach must succeed before SetMenus and before Disc is used, since radWidget is only
        // read afterwards.
        EXPECT_EQ(selector.Attach(control, &owner, &setup, -1), kResultSuccess);
        selector.SetMenus(&menus);
    }
    CTZ3RadWidget& Disc() { return *selector.radWidget; }
};

} // namespace

// A missing setup record makes Attach answer kResultBadParameter. A good attach removes the
// readout child and places the disc at (2, 14).
TEST(CTZ3RadSelectorControl, SetUpNeedsItsRecordAndDropsTheReadout)
{
    {
        tztest::DialTree tree;
        CTZ3RadSelectorControl selector;
        EXPECT_EQ(selector.Attach(tree.control, &tree.owner, nullptr, -1), kResultBadParameter);
    }
    Selector s;
    EXPECT_EQ(s.selector.GetKind(), kControlRadialSelector);
    EXPECT_EQ(s.Disc().count, 5);
    EXPECT_EQ(s.selector.nameTextId, 4140);
    EXPECT_EQ(s.control->FindById(kDialReadoutId), nullptr);
    EXPECT_EQ(s.Disc().GetPosition(), (gCPoint{2, 14}));
}

TEST(CTZ3RadSelectorControl, APressAtTheVeryTopSelectsTheLastSegment)
{
    Selector s;
    // (25, 1) lies at the top of the disc, where the angle is a whole turn. That folds to the last
    // segment, 4.
    const gCPoint top = tztest::DialTree::RootOf(s.selector.radWidget, gCPoint{25, 1});
    s.app.Press(top, {});
    EXPECT_EQ(s.PressAt(top), s.selector.radWidget);
    EXPECT_EQ(s.Disc().selected, 4);
    EXPECT_EQ(s.owner.values, (std::vector<float>{4.0f}));
    // Dragging on to the right reports each new segment as it is reached (not the one it starts on),
    // and nothing at the release.
    s.owner.values.clear();
    // With five segments each covers a fifth of the turn. Fractions 0.1 and 0.15 both fall in
    // segment 0 and 0.3 in segment 1, so only 0 and then 1 are reported.
    s.app.Press(top, {tztest::DialTree::OnDisc(s.selector.radWidget, 0.1f), tztest::DialTree::OnDisc(s.selector.radWidget, 0.15f),
                      tztest::DialTree::OnDisc(s.selector.radWidget, 0.3f)});
    EXPECT_EQ(s.PressAt(top), s.selector.radWidget);
    EXPECT_EQ(s.owner.values, (std::vector<float>{0.0f, 1.0f}));
}

TEST(CTZ3RadSelectorControl, TheValueMessageRoundsAndClamps)
{
    struct Case {
        float value;
        int32_t selected;
    };
    // 2.4 rounds down to 2 and 2.6 up to 3. 7, -3 and 1e20 clamp to 0 or 4, and setting by message
    // never reports to the owner.
    for (const Case& c : {Case{7.0f, 4}, Case{-3.0f, 0}, Case{2.4f, 2}, Case{2.6f, 3}, Case{1e20f, 4}}) {
        Selector s;
        float v = c.value;
        ASSERT_EQ(s.selector.OnMessage(kMsgControlValue, nullptr, gMessageValue(&v), kMessageCommand), 0);
        EXPECT_EQ(s.Disc().selected, c.selected) << c.value;
        float read = -1.0f;
        ASSERT_EQ(s.selector.OnMessage(kMsgControlValue, nullptr, gMessageValue(&read), kMessageQuery), 0);
        EXPECT_EQ(read, float(c.selected));
        EXPECT_TRUE(s.owner.values.empty());
    }
}

TEST(CTZ3RadSelectorControl, DraggingTheIconUpFiftyPixelsFromTheFirstOfFiveSelectsTheThird)
{
    Selector s;
    // A movement this large turns the press into a drag. The selection climbs a segment at a time
    // with a report per move, and no menu opens.
    s.PressArea({-2, -5, -30, -55});
    EXPECT_EQ(s.Disc().selected, 2);
    // Every movement once dragging reports, also when the selection stays.
    EXPECT_EQ(s.owner.values, (std::vector<float>{0.0f, 1.0f, 2.0f}));
    EXPECT_TRUE(s.menus.opened.empty());
}

TEST(CTZ3RadSelectorControl, AClickOnTheIconOpensTheMenuWithTheChoiceTickedAndTheAnswerSelects)
{
    Selector s;
    s.Disc().SetSelected(3, 0);
    // A small movement counts as a click, so the menu is requested at (127, 172) with 703 ticked
    // and the selector as owner.
    s.PressArea({1, -4});
    ASSERT_EQ(s.menus.opened, (std::vector<int32_t>{kMenu}));
    EXPECT_EQ(s.menus.tickedIds, (std::vector<int32_t>{kFirstItem + 3}));
    EXPECT_EQ(s.menus.at, (gCPoint{127, 172}));
    EXPECT_EQ(s.menus.owner, &s.selector);

    struct Case {
        gCCmdTarget* menu;
        int64_t item;
        int32_t selected;
        size_t reports;
    };
    // The cases run in order on one selector. Only an id from the list, answered by the menu that
    // maps to kMenu, selects and reports, so the final case makes the second report.
    const Case cases[] = {
        {&s.menus.openMenu, kFirstItem + 1, 1, 1}, // a row of the list
        {&s.menus.openMenu, 12345, 1, 1},          // an id the list does not hold
        {nullptr, -1, 1, 1},                       // closed without a choice
        {&s.owner, kFirstItem + 4, 1, 1},          // another menu's answer
        {&s.menus.openMenu, kFirstItem, 0, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.selector.OnMessage(kMsgPopupItemChosen, c.menu, c.item, kMessageCommand), 0);
        EXPECT_EQ(s.Disc().selected, c.selected) << c.item;
        EXPECT_EQ(s.owner.values.size(), c.reports) << c.item;
    }
    EXPECT_EQ(s.owner.values, (std::vector<float>{1.0f, 0.0f}));
}

TEST(CTZ3RadSelectorControl, HoverTintsTheSegmentUnderThePointerAndClearsItOnceFaded)
{
    Selector s;
    CTZ3RadWidget& disc = s.Disc();
    // The fake clock advances before each heartbeat, so the fade moves by elapsed clock time.
    const auto beat = [&](uint32_t ms) {
        s.clock.Advance(ms);
        (void)disc.DispatchHeartbeat();
    };
    // Fraction 0.5 is the bottom of the disc, inside segment 2's range of 0.4 to 0.6.
    s.app.cursor = tztest::DialTree::OnDisc(&disc, 0.5f); // bottom: segment 2
    s.root.rollover = &disc;
    beat(0);
    EXPECT_EQ(disc.hover, 2);
    EXPECT_EQ(disc.highlightColour >> 24, 0u);
    // After 255 ms of rollover the highlight reaches full opacity.
    beat(255);
    EXPECT_EQ(disc.highlightColour, 0xFFA9C240u);
    // Once rollover is cleared the tint fades back out. Hover stays 2 while fading and becomes -1
    // only when the alpha reaches 0.
    s.root.rollover = nullptr;
    beat(0);
    beat(200);
    EXPECT_EQ(disc.hover, 2); // still fading
    beat(55);
    EXPECT_EQ(disc.highlightColour >> 24, 0u);
    EXPECT_EQ(disc.hover, -1);
}
