// The renderer's layer-transform record: its word layout and its copy.
#include <cstring>

#include <gtest/gtest.h>

#include "app/canvas/TransformState.h"

TEST(TransformState, WordsCopyAndViewPoint)
{
    TransformState reset;
    EXPECT_EQ(reset.angle, 0.0f);
    EXPECT_EQ(reset.scale, 1.0f);
    TransformState a, b;
    a.angle = 0.25f;
    a.x = 3.5f;
    a.y = -2.0f;
    a.flag1 = 7;
    b.Assign(a);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    gCFPoint v{};
    EXPECT_EQ(b.GetViewPoint(&v), &v);
    EXPECT_EQ(v.x, 3.5f);
    EXPECT_EQ(v.y, -2.0f);
    // The first word is the angle as a float, then scale and the offset.
    float words[4];
    std::memcpy(words, &a, sizeof words);
    EXPECT_EQ(words[0], 0.25f);
    EXPECT_EQ(words[1], 1.0f);
    EXPECT_EQ(words[2], 3.5f);
}
