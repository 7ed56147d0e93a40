#include <gtest/gtest.h>

#include "app/ui/stencils/CFrisketWidget.h"

TEST(FrisketWidget, SerialsFollowEachOther)
{
    CFrisketWidget a;
    CFrisketWidget b;
    EXPECT_EQ(b.GetSerial(), a.GetSerial() + 1);
}
