#include <gtest/gtest.h>

#include "tests/support/WidgetTrees.h"

TEST(WidgetEffectBase, WithoutOwnerOnlyTheHiddenAreaChanges)
{
    TestEffect effect({0, 0, 10, 10}, 0);
    EXPECT_EQ(effect.InvalidateRect({2, 2, 5, 5}, 1), 0);
    ASSERT_EQ(effect.hiddenRegion.Count(), 1);
    EXPECT_EQ(effect.hiddenRegion.GetRect(0), (gCRect{2, 2, 5, 5}));
    EXPECT_EQ(effect.SetOpacity(17, 1), 0);
    EXPECT_EQ(effect.GetOpacity(), 17);
    effect.Invalidate(1);
    EXPECT_TRUE(effect.hiddenRegion.IsEmpty());
}

TEST(WidgetEffectBase, OwnerRepaintsWhatTheEffectChanges)
{
    RecordingRoot root(100, 100);
    CWidget* owner = AddWidget(&root, {20, 20, 40, 40});
    auto* effect = new TestEffect({-5, -5, 25, 25}, 0);
    ASSERT_EQ(owner->AttachEffectOver(effect, 0, 0), 0);
    root.Forget();

    // Hiding a part repaints that part, clipped to the owner's extent.
    EXPECT_EQ(effect->InvalidateRect({-20, 10, 10, 50}, 1), 0);
    EXPECT_EQ(root.dirty, (std::vector<gCRect>{{15, 30, 30, 45}}));
    EXPECT_EQ(root.flushes, 1);
    EXPECT_EQ(effect->hiddenRegion.Count(), 1);

    // Opacity and a full invalidation repaint the owner's whole area; the latter shows it all again.
    root.Forget();
    EXPECT_EQ(effect->SetOpacity(90, 0), 0);
    EXPECT_EQ(root.dirty, (std::vector<gCRect>{{15, 15, 45, 45}}));
    EXPECT_EQ(root.flushes, 0);
    root.Forget();
    effect->Invalidate(1);
    EXPECT_TRUE(effect->hiddenRegion.IsEmpty());
    EXPECT_EQ(root.dirty, (std::vector<gCRect>{{15, 15, 45, 45}}));
    EXPECT_EQ(root.flushes, 1);
}
