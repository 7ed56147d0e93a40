#include "app/tools/engine/CHeadSlotWindow.h"

#include <gtest/gtest.h>

namespace {

// A profile whose first values rise with the slot and whose second values are constant.
struct Profile {
    float values[2 * CHeadSlotWindow::kSlots];
    Profile()
    {
        for (int32_t k = 0; k < CHeadSlotWindow::kSlots; ++k) {
            values[2 * k] = float(k);
            values[2 * k + 1] = 1.0f;
        }
    }
    float First(float across, float width) const
    {
        float first = 0.0f;
        gHeadProfileLookup(values, 2, across, width, &first, nullptr);
        return first;
    }
    float Second(float across, float width) const
    {
        float first = 0.0f, second = 0.0f;
        gHeadProfileLookup(values, 2, across, width, &first, &second);
        return second;
    }
};

TEST(HeadProfileLookup, LongHeadInterpolatesBetweenSlots)
{
    const Profile p;
    EXPECT_EQ(p.First(0.0f, 200.0f), 0.0f);                       // slot 0 exactly
    EXPECT_FLOAT_EQ(p.First(1.0f, 200.0f), 118.0f + 128.0f / 255.0f); // between 118 and 119, not 119
    EXPECT_FLOAT_EQ(p.First(0.5f, 200.0f), 59.0f);
    EXPECT_EQ(p.Second(0.3f, 200.0f), 1.0f);
}

TEST(HeadProfileLookup, ThresholdBetweenInterpolatingAndAveraging)
{
    // A head exactly 120 / 1.7 cells long still interpolates; one cell shorter averages over a window,
    // which on the rising profile gives the window's mean instead of the interpolated value.
    const float atLimit = 120.0f / 1.7f;
    ASSERT_EQ(120.0f / atLimit, 1.7f);
    const Profile p;
    const float across = 0.25f;
    const float lerp = 29.75f - 0.5f; // p - 0.5 with p = across x 119
    EXPECT_NEAR(p.First(across, atLimit), lerp, 1.0f / 255.0f);
    const float shorter = p.First(across, atLimit - 1.0f);
    EXPECT_NEAR(shorter, 29.25f, 0.05f); // the window's mean: slot k covers [k, k + 1)
}

TEST(HeadProfileLookup, ShortHeadFallsOffTowardsItsEnds)
{
    // Averaging divides by the slots a cell covers even where the window is clipped by the head's
    // ends: a constant profile reads 1 in the middle and less near either end.
    const Profile p;
    const float width = 40.0f; // 3 slots per cell
    EXPECT_EQ(p.Second(0.5f, width), 1.0f);
    EXPECT_FLOAT_EQ(p.Second(0.0f, width), 1.5f / 3.0f);
    EXPECT_FLOAT_EQ(p.Second(1.0f, width), 2.5f / 3.0f);
    EXPECT_FLOAT_EQ(p.Second(0.01f, width), (1.19f + 1.5f) / 3.0f);
}

TEST(HeadProfileLookup, OutsideArgumentsStayInsideTheProfile)
{
    const Profile p;
    for (float across : {-5.0f, 7.0f}) {
        for (float width : {0.0f, -3.0f, 2.0f, 500.0f}) {
            const float v = p.First(across, width);
            EXPECT_TRUE(v >= 0.0f && v <= 240.0f) << across << " " << width << " " << v;
        }
    }
}

} // namespace
