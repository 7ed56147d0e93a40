/*
 * Checks that a plain widget, a backdrop, a shadow widget and a frame widget each report their own
 * type code, and that the backdrop's event mask has every bit set.
 */
#include <gtest/gtest.h>

#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CFrameWidget.h"
#include "framework/widgets/core/CShadWidget.h"

TEST(WidgetTypes, EachClassReportsItsTypeCode)
{
    CWidget plain;
    CBackdrop root;
    CShadWidget shadow;
    CFrameWidget frame;
    EXPECT_EQ(plain.GetTypeCode(), 0x77646774u);
    EXPECT_EQ(root.GetTypeCode(), 0x626B6470u);
    EXPECT_EQ(shadow.GetTypeCode(), gFourCC("shwg"));
    EXPECT_EQ(frame.GetTypeCode(), gFourCC("fmwg"));
    // All 32 bits set, so no event kind is masked out for the backdrop.
    EXPECT_EQ(root.GetEventMask(), 0xFFFFFFFFu);
}
