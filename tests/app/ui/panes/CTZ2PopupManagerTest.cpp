#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/gResult.h"
#include "framework/shell/CTextList.h"
#include "tests/app/ui/panes/PopupKit.h"

using popuptest::Answer;
using popuptest::PopupStage;

namespace {

constexpr int32_t kMain = 7001;
constexpr int32_t kRecent = 7002;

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
