#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CTextList.h"
#include "tests/app/ui/panes/PopupKit.h"

using popuptest::Answer;
using popuptest::PopupStage;

namespace {

constexpr int32_t kMain = 7001;
constexpr int32_t kRecent = 7002;

std::u16string U(const gCString& s) { return std::u16string(s.View()); }

} // namespace

TEST(CTZ2PopupManager, OpensTheFirstMenuWithEverySubmenuLoadedAndAnswersTheChosenItemOnce)
{
    PopupStage s;
    ASSERT_EQ(s.Open(kMain, 100, 50), kResultSuccess);
    ASSERT_EQ(s.manager.GetOpenCount(), 1);
    EXPECT_TRUE(s.manager.GetLayer()->IsShown());
    EXPECT_EQ(s.stage.backdrop->CaptureTopWidget(), s.manager.GetLayer());
    // The first menu, then its submenus depth first: also the one a skipped row names.
    ASSERT_EQ(s.manager.GetLoadedCount(), 3);
    EXPECT_EQ(s.manager.GetLoadedMenu(0)->GetResourceId(), kMain);
    EXPECT_EQ(s.manager.GetLoadedMenu(1)->GetResourceId(), kRecent);
    EXPECT_EQ(s.manager.GetLoadedMenu(2)->GetResourceId(), kRecent);
    EXPECT_EQ(PopupStage::LayerRect(s.Menu(0)).TopLeft(), (gCPoint{100, 50}));

    // Up from nothing takes the last item; Enter chooses it.
    EXPECT_EQ(s.Key(kPopupKeyUp), 0);
    EXPECT_EQ(s.Key(kPopupKeyEnter), 0);
    CTZ2PopupMenu* first = s.owner.answers.empty() ? nullptr : s.owner.answers[0].menu;
    EXPECT_EQ(s.owner.answers, (std::vector<Answer>{{first, kMain, 3000000103}}));
    EXPECT_FALSE(s.manager.IsOpen());
    EXPECT_FALSE(s.manager.GetLayer()->IsShown());
    EXPECT_EQ(s.stage.backdrop->CaptureTopWidget(), nullptr);
    EXPECT_EQ(s.manager.GetLoadedCount(), 0);
    // Keys after the end reach nothing of the popup.
    EXPECT_EQ(s.Key(kPopupKeyEscape), 0);
    EXPECT_EQ(s.owner.answers.size(), 1u);
}

TEST(CTZ2PopupManager, RefusesAPopupWithoutOwnerOrWithAMissingSubmenu)
{
    PopupStage s;
    COpenMenuRequest request;
    request.resourceId = kMain;
    EXPECT_EQ(s.manager.OpenMenu(request), kResultCreateFailed);
    // A skipped row still names its submenu, and a missing one fails the whole popup.
    EXPECT_EQ(s.Open(7004, 10, 10), kResultResourceNotFound);
    EXPECT_EQ(s.Open(9999, 10, 10), kResultResourceNotFound);
    EXPECT_EQ(s.manager.GetLoadedCount(), 0);
    EXPECT_FALSE(s.manager.IsOpen());
    EXPECT_FALSE(s.manager.GetLayer()->IsShown());
    EXPECT_EQ(s.stage.backdrop->CaptureTopWidget(), nullptr);
    EXPECT_TRUE(s.owner.answers.empty());
}

TEST(CTZ2PopupManager, SubmenusNamingThemselvesOrAnAncestorAreNotFollowedAndTheDepthStopsAtEight)
{
    PopupStage s;
    ASSERT_EQ(s.Open(7010, 10, 10), kResultSuccess);
    ASSERT_EQ(s.manager.GetLoadedCount(), 2);
    EXPECT_EQ(U(s.manager.GetLoadedMenu(0)->GetName()), u"Loop");
    EXPECT_EQ(U(s.manager.GetLoadedMenu(1)->GetName()), u"LoopChild");
    // "Back>Loop" opens nothing new: the first menu is already open.
    EXPECT_EQ(s.Key(kPopupKeyDown), 0);
    EXPECT_EQ(s.Key(kPopupKeyDown), 0);
    EXPECT_EQ(s.Key(kPopupKeyRight), 0);
    ASSERT_EQ(s.manager.GetOpenCount(), 2);
    EXPECT_EQ(s.Key(kPopupKeyDown), 0);
    EXPECT_EQ(s.Key(kPopupKeyRight), 0);
    EXPECT_EQ(s.manager.GetOpenCount(), 2);

    ASSERT_EQ(s.Open(7021, 10, 10), kResultSuccess);
    ASSERT_EQ(s.manager.GetLoadedCount(), CTZ2PopupManager::kMaxMenuDepth);
    EXPECT_EQ(U(s.manager.GetLoadedMenu(7)->GetName()), u"Deep8");
}

TEST(CTZ2PopupManager, KeyboardWalkWrapsAndEntersAndLeavesSubmenus)
{
    PopupStage s;
    ASSERT_EQ(s.Open(kMain, 100, 50), kResultSuccess);
    CTZ2PopupMenu* main = s.Menu(0);
    auto current = [&](CTZ2PopupMenu* menu) {
        CTZ2Control* item = menu->GetCurrentItem();
        return item ? PopupStage::LabelOf(item) : std::u16string(u"(none)");
    };
    EXPECT_EQ(s.Key(kPopupKeyDown), 0);
    EXPECT_EQ(current(main), u"Open");
    // The keyboard's highlight is at once and held; the heartbeat pauses.
    EXPECT_EQ(main->GetItem(0)->GetWidget()->GetOpacity(), 90);
    EXPECT_EQ(s.manager.GetLayer()->GetEventMask() & eHeartbeatEvent, 0u);
    EXPECT_EQ(s.Key(kPopupKeyDown), 0);
    EXPECT_EQ(current(main), u"Recent");
    EXPECT_EQ(main->GetItem(0)->GetWidget()->GetOpacity(), 0);

    EXPECT_EQ(s.Key(kPopupKeyRight), 0);
    ASSERT_EQ(s.manager.GetOpenCount(), 2);
    CTZ2PopupMenu* recent = s.Menu(1);
    EXPECT_EQ(recent->GetResourceId(), kRecent);
    EXPECT_EQ(current(recent), u"(none)");
    EXPECT_EQ(s.Key(kPopupKeyDown), 0);
    EXPECT_EQ(current(recent), u"First");
    // Left closes the submenu; the parent goes on from the item that opened it.
    EXPECT_EQ(s.Key(kPopupKeyLeft), 0);
    EXPECT_EQ(s.manager.GetOpenCount(), 1);
    EXPECT_FALSE(recent->GetRoot()->IsShown());
    // Left again never closes the first menu.
    EXPECT_EQ(s.Key(kPopupKeyLeft), 0);
    EXPECT_EQ(s.manager.GetOpenCount(), 1);
    for (const char16_t* expected : {u"Print...", u"Open"}) {
        EXPECT_EQ(s.Key(kPopupKeyDown), 0);
        EXPECT_EQ(current(main), expected);
    }
    EXPECT_EQ(s.Key(kPopupKeyUp), 0);
    EXPECT_EQ(current(main), u"Print...");

    // The pointer moving over a menu takes over: the keyboard's highlight goes, the heartbeat is back.
    gCPoint over = main->GetRoot()->frameRect.Centre();
    CWidget* handledBy = nullptr;
    EXPECT_EQ(s.stage.backdrop->DispatchMouseMove(&handledBy, &over), 0);
    EXPECT_EQ(main->GetItem(2)->GetState(), kPressIdle);
    EXPECT_NE(s.manager.GetLayer()->GetEventMask() & eHeartbeatEvent, 0u);
    // The next key starts from the item whose submenu was open last.
    EXPECT_EQ(current(main), u"Recent");

    // A text id above 2^31 comes back whole.
    EXPECT_EQ(s.Key(kPopupKeyDown), 0);
    EXPECT_EQ(s.Key(kPopupKeyEnter), 0);
    EXPECT_EQ(s.owner.answers, (std::vector<Answer>{{main, kMain, 3000000103}}));
}

TEST(CTZ2PopupManager, MenusAndSubmenusExtendFromTheirAnchorsAsTheDirectionSays)
{
    for (int32_t direction = kPopupRightDown; direction <= kPopupLeftUp; ++direction) {
        SCOPED_TRACE(direction);
        PopupStage s;
        ASSERT_EQ(s.Open(kMain, 400, 300, direction), kResultSuccess);
        const bool left = direction == kPopupLeftDown || direction == kPopupLeftUp;
        const bool up = direction == kPopupRightUp || direction == kPopupLeftUp;
        const gCRect menu = PopupStage::LayerRect(s.Menu(0));
        EXPECT_EQ(left ? menu.right : menu.left, 400);
        EXPECT_EQ(up ? menu.bottom : menu.top, 300);

        EXPECT_EQ(s.Key(kPopupKeyDown), 0);
        EXPECT_EQ(s.Key(kPopupKeyDown), 0);
        // The wrong way closes nothing and opens nothing.
        EXPECT_EQ(s.Key(left ? kPopupKeyRight : kPopupKeyLeft), 0);
        EXPECT_EQ(s.manager.GetOpenCount(), 1);
        EXPECT_EQ(s.Key(left ? kPopupKeyLeft : kPopupKeyRight), 0);
        ASSERT_EQ(s.manager.GetOpenCount(), 2);
        const gCRect item = PopupStage::LayerRect(s.Menu(0)->GetItem(1));
        const gCRect sub = PopupStage::LayerRect(s.Menu(1));
        EXPECT_EQ(left ? sub.right : sub.left, left ? item.left - 5 : item.right + 5);
        EXPECT_EQ(up ? sub.bottom : sub.top, up ? item.bottom + 10 : item.top - 10);
    }
}

// A popup opened at a window corner, towards that corner (the colour picker's mode button near the
// top-left edge opens left and up), is pushed back inside the window instead of being cut off.
TEST(CTZ2PopupManager, AMenuOpenedTowardsAWindowEdgeStaysInsideTheWindow)
{
    for (int32_t direction = kPopupRightDown; direction <= kPopupLeftUp; ++direction) {
        SCOPED_TRACE(direction);
        PopupStage s;
        const gCRect layer = s.manager.GetLayer()->frameRect;
        const bool left = direction == kPopupLeftDown || direction == kPopupLeftUp;
        const bool up = direction == kPopupRightUp || direction == kPopupLeftUp;
        ASSERT_EQ(s.Open(kMain, left ? 10 : layer.GetSize().x - 10, up ? 10 : layer.GetSize().y - 10, direction),
                  kResultSuccess);
        const gCRect menu = PopupStage::LayerRect(s.Menu(0));
        EXPECT_EQ(left ? menu.left : menu.right, left ? 0 : layer.GetSize().x);
        EXPECT_EQ(up ? menu.top : menu.bottom, up ? 0 : layer.GetSize().y);
        EXPECT_GT(menu.GetSize().x, 20);
    }
}

TEST(CTZ2PopupManager, EscapeAndPressesOutsideTheItemsEndThePopupWithoutAChoice)
{
    enum class How { kEscape, kPressOutside, kPressOnSeparator };
    for (How how : {How::kEscape, How::kPressOutside, How::kPressOnSeparator}) {
        PopupStage s;
        ASSERT_EQ(s.Open(kMain, 100, 50), kResultSuccess);
        // A submenu open too.
        EXPECT_EQ(s.Key(kPopupKeyDown), 0);
        EXPECT_EQ(s.Key(kPopupKeyDown), 0);
        EXPECT_EQ(s.Key(kPopupKeyRight), 0);
        ASSERT_EQ(s.manager.GetOpenCount(), 2);
        if (how == How::kEscape) {
            EXPECT_EQ(s.Key(kPopupKeyEscape), 0);
        } else {
            const gCRect main = PopupStage::LayerRect(s.Menu(0));
            gCPoint at = how == How::kPressOutside ? gCPoint{700, 500} : gCPoint{main.left + 50, main.top + 10 + 22 + 4};
            CWidget* handledBy = nullptr;
            EXPECT_EQ(s.stage.backdrop->DispatchLButtonDown(&handledBy, &at), 0);
            EXPECT_EQ(handledBy, s.manager.GetLayer());
        }
        EXPECT_EQ(s.owner.answers, (std::vector<Answer>{{nullptr, -1, -1}})) << int(how);
        EXPECT_FALSE(s.manager.IsOpen());
        EXPECT_EQ(s.manager.GetLoadedCount(), 0);
        EXPECT_EQ(s.stage.backdrop->CaptureTopWidget(), nullptr);
        // Another key or press afterwards finds no popup to end.
        EXPECT_EQ(s.Key(kPopupKeyEscape), 0);
        EXPECT_EQ(s.manager.Finish(nullptr, -1), 0);
        EXPECT_EQ(s.owner.answers.size(), 1u);
    }
}

TEST(CTZ2PopupManager, AClickOnALeafAnswersOnceWithItsMenuAndTheMenusGoAfterwards)
{
    PopupStage s;
    ASSERT_EQ(s.Open(kMain, 100, 50), kResultSuccess);
    CTZ2PopupMenu* main = s.Menu(0);
    CWidget* quit = main->GetItem(2)->GetWidget();
    const gCPoint at = PopupStage::LayerRect(main->GetItem(2)).Centre();
    s.stage.app.steps = {{at.x, at.y, true}, {at.x, at.y, true}};
    s.stage.app.index = 0;
    s.stage.backdrop->rolloverWidget = quit;
    gCPoint press = at;
    CWidget* handledBy = nullptr;
    EXPECT_EQ(s.stage.backdrop->DispatchLButtonDown(&handledBy, &press), 0);
    EXPECT_EQ(s.owner.answers, (std::vector<Answer>{{main, kMain, 3000000103}}));
    EXPECT_EQ(s.manager.GetLoadedCount(), 0);
    EXPECT_EQ(s.stage.backdrop->rolloverWidget, nullptr);
    EXPECT_EQ(s.stage.backdrop->CaptureTopWidget(), nullptr);
}

TEST(CTZ2PopupManager, AnOwnerErrorComesBackAndLeavesTheMenusForTheNextPopup)
{
    PopupStage s;
    s.owner.answer = kResultBusy;
    ASSERT_EQ(s.Open(kMain, 100, 50), kResultSuccess);
    EXPECT_EQ(s.Key(kPopupKeyDown), 0);
    EXPECT_EQ(s.Key(kPopupKeyEnter), kResultBusy);
    EXPECT_EQ(s.manager.GetLoadedCount(), 3);
    EXPECT_FALSE(s.manager.IsOpen());
    EXPECT_FALSE(s.manager.GetLayer()->IsShown());
}

TEST(CTZ2PopupManager, AnOwnersAnswerIsAFailureOnlyForAChosenRowAndNeverWhenHandled)
{
    // What the manager hands back to the window, which reports any non-zero code in a box.
    const struct {
        int32_t answer;
        int32_t chosen;
    } cases[] = {
        {kResultSuccess, kResultSuccess},
        // Handled, not the owner's, vetoed, a dialog the user cancelled: all 2, none a failure.
        {kResultHandled, kResultSuccess},
        {kResultGenericFailure, kResultGenericFailure},
        {kResultBusy, kResultBusy},
        {kResultCreateFailed, kResultCreateFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        PopupStage s;
        s.owner.answer = c.answer;
        // Closed without a choice, by Escape or a press outside the menus: nothing ran, nothing to report.
        ASSERT_EQ(s.Open(kMain, 100, 50), kResultSuccess);
        EXPECT_EQ(s.Key(kPopupKeyEscape), kResultSuccess);
        ASSERT_EQ(s.Open(kMain, 100, 50), kResultSuccess);
        gCPoint outside{700, 500};
        CWidget* handledBy = nullptr;
        EXPECT_EQ(s.stage.backdrop->DispatchLButtonDown(&handledBy, &outside), kResultSuccess);
        // A chosen row.
        ASSERT_EQ(s.Open(kMain, 100, 50), kResultSuccess);
        EXPECT_EQ(s.Key(kPopupKeyDown), kResultSuccess);
        EXPECT_EQ(s.Key(kPopupKeyEnter), c.chosen);
        EXPECT_EQ(s.owner.answers.size(), 3u);
        EXPECT_FALSE(s.manager.IsOpen());
    }
}

TEST(CTZ2PopupManager, ASecondPopupEndsTheFirstDeletesItsMenusAndReusesThePooledLists)
{
    PopupStage s;
    ASSERT_EQ(s.Open(kMain, 100, 50), kResultSuccess);
    CAppBase* app = CAppBase::Get();
    gCResourceObject* mainList = app->FindResourceByID(kPoolTextLists, kMain);
    gCResourceObject* recentList = app->FindResourceByName(kPoolTextLists, gCString(u"TestRecent"));
    ASSERT_NE(mainList, nullptr);
    ASSERT_NE(recentList, nullptr);
    const int32_t pooled = app->pools[kPoolTextLists].Count();

    ASSERT_EQ(s.Open(kRecent, 300, 50), kResultSuccess);
    EXPECT_EQ(s.owner.answers, (std::vector<Answer>{{nullptr, -1, -1}}));
    ASSERT_EQ(s.manager.GetLoadedCount(), 1);
    EXPECT_EQ(s.manager.GetLoadedMenu(0)->GetResourceId(), kRecent);
    EXPECT_EQ(s.stage.backdrop->captureStack.Count(), 1);
    // The first popup's menu widgets are gone from the layer: one panel is left.
    EXPECT_EQ(s.manager.GetLayer()->GetChildCount(), 1);

    EXPECT_EQ(s.Key(kPopupKeyEscape), 0);
    ASSERT_EQ(s.Open(kMain, 100, 50), kResultSuccess);
    EXPECT_EQ(app->FindResourceByID(kPoolTextLists, kMain), mainList);
    EXPECT_EQ(app->FindResourceByName(kPoolTextLists, gCString(u"TestRecent")), recentList);
    EXPECT_EQ(app->pools[kPoolTextLists].Count(), pooled);
    EXPECT_EQ(s.owner.answers.size(), 2u);
}

TEST(CTZ2PopupManager, HoveringOpensASubmenuThatClosesWhenThePointerRestsOnAnotherItem)
{
    PopupStage s;
    ASSERT_EQ(s.Open(kMain, 100, 50), kResultSuccess);
    CTZ2PopupMenu* main = s.Menu(0);
    auto pointAt = [&](CWidget* over, gCPoint at) {
        s.stage.app.steps = {{at.x, at.y, false}};
        s.stage.app.index = 0;
        s.stage.backdrop->rolloverWidget = over;
        s.stage.Run(30);
    };
    CTZ2Control* recent = main->GetItem(1);
    pointAt(recent->GetWidget(), PopupStage::LayerRect(recent).Centre());
    ASSERT_EQ(s.manager.GetOpenCount(), 2);
    CTZ2PopupMenu* sub = s.Menu(1);

    // The pointer already in the submenu while the rollover widget still names the parent's item (the
    // move not handled yet): it stays.
    CTZ2Control* first = sub->GetItem(0);
    pointAt(recent->GetWidget(), PopupStage::LayerRect(first).Centre());
    EXPECT_EQ(s.manager.GetOpenCount(), 2);

    // Into the submenu: it stays, and its parent's item stays marked.
    pointAt(first->GetWidget(), PopupStage::LayerRect(first).Centre());
    EXPECT_EQ(s.manager.GetOpenCount(), 2);
    EXPECT_EQ(recent->GetWidget()->GetOpacity(), 90);

    // Onto a leaf of the parent: closed on the next heartbeat.
    CTZ2Control* open = main->GetItem(0);
    pointAt(open->GetWidget(), PopupStage::LayerRect(open).Centre());
    EXPECT_EQ(s.manager.GetOpenCount(), 1);
    EXPECT_FALSE(sub->GetRoot()->IsShown());
    EXPECT_EQ(main->GetOpenSubmenuItem(), nullptr);
    EXPECT_TRUE(s.owner.answers.empty());
}
