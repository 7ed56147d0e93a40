/*
 * Builds the falloff table, then checks that it starts at exactly 1 and ends at exactly 0, matches
 * four sampled values to within 5e-6, and falls strictly at every step.
 */
#include "app/tools/engine/gFalloffTable.h"

#include <gtest/gtest.h>

namespace {

TEST(FalloffTable, EndsAreExactAndTellingValuesHold)
{
    gBuildFalloffTable();
    EXPECT_EQ(gFalloffTable[0], 1.0f);
    EXPECT_EQ(gFalloffTable[kFalloffTableSize - 1], 0.0f);
    const struct {
        int32_t index;
        double value;
    } cases[] = {{100, 0.95776}, {2500, 0.33585}, {5000, 0.10652}, {9000, 0.0076381}};
    for (const auto& c : cases) EXPECT_NEAR(gFalloffTable[c.index], c.value, 5e-6) << c.index;
    for (int32_t i = 1; i < kFalloffTableSize; ++i) ASSERT_LT(gFalloffTable[i], gFalloffTable[i - 1]) << i;
}

} // namespace
