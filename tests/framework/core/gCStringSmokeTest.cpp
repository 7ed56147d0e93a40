/*
 * Checks that assigning an empty wide text to a bufferless string allocates sixteen units.
 */
#include <gtest/gtest.h>

#include "framework/core/gCString.h"

TEST(gCStringSmoke, EmptyAssignmentAllocatesSixteen)
{
    gCString s;
    EXPECT_EQ(s.Buffer(), nullptr);
    ASSERT_EQ(s.SetWide(u""), 0);
    EXPECT_EQ(s.Capacity(), 16);
    EXPECT_EQ(s.Length(), 0);
}
