/*
 * Checks the tube's size against pen pressure and the 120-slot head profile rebuilt when the size
 * changes; the Tube subclass makes the protected profile readable.
 */
#include "app/tools/brushes/CTubeNew.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// The using-declaration makes mHeadProfile public for the tests.
struct Tube : CTubeNew {
    using CTubeNew::mHeadProfile;
};

TEST(CTubeNewTest, SizeGrowsWithPressure)
{
    Tube tube;
    tube.SetSize(1.0f);
    // At size 1, full pressure gives 75; zero pressure gives 4 + 71 × 0.4 = 32.4; and 0.8 gives 4
    // + 71 × 0.64 = 49.44.
    EXPECT_FLOAT_EQ(tube.GetActualSize(1.0f), 75.0f);
    EXPECT_FLOAT_EQ(tube.GetActualSize(0.0f), 4.0f + 71.0f * 0.4f);
    EXPECT_FLOAT_EQ(tube.GetActualSize(0.8f), 4.0f + 71.0f * (0.4f * 30.0f + 20.0f) / 50.0f);
}

TEST(CTubeNewTest, ProfileIsAHalfCircleWithEndsRampedBySize)
{
    const struct {
        float size;
        int32_t ramp; // n = round((b / 120) x (b / 10)), b the full-pressure size capped at 110
    } cases[] = {{1.0f, 5}, {0.01f, 0}, {0.2f, 0}, {0.5f, 1}, {10.0f, 10}};
    for (const auto& c : cases) {
        Tube tube;
        tube.SetSize(c.size); // marks dirty, which rebuilds the profile
        const CHeadProfilePair* p = tube.mHeadProfile;
        for (int32_t i = 0; i < 120; ++i) {
            // A ramp of 0 selects 1.0 for every slot before either division is reached.
            const float expected = i < c.ramp ? float(i) / float(c.ramp)
                                   : i > 119 - c.ramp ? float(119 - i) / float(c.ramp) : 1.0f;
            EXPECT_FLOAT_EQ(p[i].first, expected) << c.size << " slot " << i;
        }
        // The second value is a half circle of radius 60 over the slots: 0 at slot 0, 1 at slot
        // 60, and about 0.18 at slot 119, since sqrt(3600 − 3481) / 60 = 0.1818.
        EXPECT_EQ(p[0].second, 0.0f);
        EXPECT_EQ(p[60].second, 1.0f);
        EXPECT_FLOAT_EQ(p[119].second, std::sqrt(3600.0f - 59.0f * 59.0f) / 60.0f);
    }
}

} // namespace
