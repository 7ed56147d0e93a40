/*
 * Checks the global gamma table in both directions. It must be filled before main runs, hold fixed
 * sample entries, and rise steadily. An 8-bit round trip must give back every value but 1. toGamma
 * must sit right after toLinear in the record, and an unusable exponent must saturate instead of
 * overflowing.
 */
#include "app/paint/CGammaTable.h"

#include <gtest/gtest.h>

namespace {

// Runs first in this file: the table is ready before anything asks for it.
TEST(GammaTableStatic, BuiltBeforeMain)
{
    EXPECT_EQ(gGammaTable.toLinear[128], 1269);
    EXPECT_EQ(gGammaTable.toLinear[255], 4095);
    EXPECT_EQ(gGammaTable.toGamma[2048], 170);
}

class GammaTableTest : public ::testing::Test {
protected:
    // Rebuilding the table before each test keeps the expected values independent of test order.
    void SetUp() override { gInitGammaTable(); }
};

TEST_F(GammaTableTest, TellingValues)
{
    struct Case {
        int32_t linearIndex, linear, gammaIndex, gamma;
    };
    const Case cases[] = {
        {0, 0, 0, 0},         {1, 0, 1, 2},         {2, 1, 2, 3},         {3, 2, 3, 4},
        {4, 4, 4, 4},         {64, 391, 1024, 113}, {128, 1269, 2048, 170}, {192, 2528, 3072, 215},
        {254, 4068, 4094, 255}, {255, 4095, 4095, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gGammaTable.toLinear[c.linearIndex], c.linear) << "toLinear[" << c.linearIndex << "]";
        EXPECT_EQ(gGammaTable.toGamma[c.gammaIndex], c.gamma) << "toGamma[" << c.gammaIndex << "]";
    }
}

TEST_F(GammaTableTest, MonotonicAndRoundTripLosesOnlyTheDarkestValue)
{
    for (int32_t i = 1; i < CGammaTable::kLinearSize; ++i)
        EXPECT_LE(gGammaTable.toLinear[i - 1], gGammaTable.toLinear[i]) << i;
    for (int32_t j = 1; j < CGammaTable::kGammaSize; ++j)
        EXPECT_LE(gGammaTable.toGamma[j - 1], gGammaTable.toGamma[j]) << j;
    // The cases put toLinear[1] at 0, so value 1 comes back as toGamma[0] = 0; every other byte
    // survives the round trip.
    for (int32_t v = 0; v < 256; ++v)
        EXPECT_EQ(gGammaTable.toGamma[gGammaTable.toLinear[v]], v == 1 ? 0 : v) << v;
}

TEST_F(GammaTableTest, ToGammaLiesRightBehindToLinear)
{
    // The blend functions rely on the record's layout.
    const auto* base = reinterpret_cast<const uint8_t*>(&gGammaTable);
    // toLinear takes kLinearSize two-byte entries from the start of the record, so toGamma must
    // begin exactly at that offset.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(gGammaTable.toGamma), base + 2 * CGammaTable::kLinearSize);
}

TEST(GammaTable, UnusableExponentStaysInRange)
{
    // 0^-1 is infinite; the entries saturate instead of overflowing the conversion.
    CGammaTable table;
    table.Build(-1.0);
    for (int32_t i = 0; i < CGammaTable::kLinearSize; ++i) EXPECT_LE(table.toLinear[i], 4095) << i;
    // With exponent -1, entry 0 is infinite and saturates to the top linear value 4095; toGamma[0]
    // likewise saturates to the top gamma value 255.
    EXPECT_EQ(table.toLinear[0], 4095);
    EXPECT_EQ(table.toGamma[0], 255);
}

} // namespace
