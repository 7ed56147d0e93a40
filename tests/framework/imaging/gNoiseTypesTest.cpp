/*
 * Tests the table of noise types and the noise blend modes. gNoiseTypeFunction maps a type index
 * to a function of (x, y) that returns a 16-bit value. gGetNoiseBlendFunction maps a mode to a
 * function that mixes an intensity into a 16-bit value by an amount out of 65536. The NoiseTypes
 * fixture saves gNoiseSeed, seeds s1 with 12345 and refills the shared gradients before each test,
 * so the lattice values checked are repeatable.
 */
#include "framework/imaging/gNoiseTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "framework/imaging/gCNoiseSeed.h"

namespace {

class NoiseTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSeed_ = gNoiseSeed;
        gNoiseSeed.s1 = 12345;
        // The gradients are refilled after seeding so that they follow the new seed.
        gFillNoiseGradients();
    }
    void TearDown() override { gNoiseSeed = savedSeed_; }

    gCRandom savedSeed_;
};

TEST_F(NoiseTypes, EveryTypeStaysWithin16BitsAndVaries)
{
    // Indexes outside 0 to kNoiseTypeCount - 1 give no function.
    ASSERT_EQ(gNoiseTypeFunction(-1), nullptr);
    ASSERT_EQ(gNoiseTypeFunction(kNoiseTypeCount), nullptr);
    for (int32_t type = 0; type < kNoiseTypeCount; ++type) {
        gNoiseFunction f = gNoiseTypeFunction(type);
        ASSERT_NE(f, nullptr) << type;
        int32_t low = 65536, high = -1;
        for (int32_t k = 0; k < 6000; ++k) {
            // A 100 × 60 grid from about -1900 to 1790 in x and -1300 to 1160 in y, crossing both
            // axes.
            const float x = float(k % 100) * 37.3f - 1900.0f;
            const float y = float(k / 100) * 41.7f - 1300.0f;
            const int32_t v = f(x, y);
            // The name table is shifted by one ("No Noise" first), so type t's name is at t + 1.
            EXPECT_GE(v, 0) << gNoiseTypeNames[type + 1] << " at " << x << "," << y;
            EXPECT_LE(v, 65535) << gNoiseTypeNames[type + 1] << " at " << x << "," << y;
            low = std::min(low, v);
            high = std::max(high, v);
            EXPECT_EQ(v, f(x, y)); // deterministic
        }
        // A range above 4000 rules out a type that is nearly constant.
        EXPECT_GT(high - low, 4000) << gNoiseTypeNames[type + 1];
    }
    EXPECT_STREQ(gNoiseTypeNames[0], "No Noise");
    EXPECT_STREQ(gNoiseTypeNames[13], "Perlin Noise");
    EXPECT_STREQ(gNoiseTypeNames[38], "Balls");
    EXPECT_STREQ(gNoiseTypeNames[39], "Noise Count");
}

TEST_F(NoiseTypes, ExtremeInputsAreSafe)
{
    // Far, infinite and undefined coordinates saturate instead of overflowing (the sanitizers watch).
    const float inf = std::numeric_limits<float>::infinity();
    const float points[] = {0.0f, -0.0f, 1e9f, -1e9f, 3e38f, -3e38f, inf, -inf, std::nanf("")};
    for (int32_t type = 0; type < kNoiseTypeCount; ++type)
        for (float x : points)
            for (float y : points) {
                // Only repeatability is checked; a crash or a sanitizer report at any of these
                // points fails the test.
                const int32_t v = gNoiseTypeFunction(type)(x, y);
                EXPECT_EQ(v, gNoiseTypeFunction(type)(x, y)) << gNoiseTypeNames[type + 1];
            }
}

TEST_F(NoiseTypes, ClosedFormTypes)
{
    EXPECT_EQ(gNoiseTypeFunction(1)(0.0f, 0.0f), 32767);        // egg carton
    EXPECT_EQ(gNoiseTypeFunction(27)(0.0f, 0.0f), 65534);       // circular wave
    EXPECT_EQ(gNoiseTypeFunction(28)(0.0f, 123.0f), 32767);     // sine wave
    // Simple noise reads the lattice at Round(1024 x).
    EXPECT_EQ(gNoiseTypeFunction(2)(64.0f, -128.0f), int32_t(gNoiseMath::Value(12345, 1, -2)));
    // Every Perlin lattice corner sits at 0x7FFF.
    EXPECT_EQ(gNoiseTypeFunction(12)(0.0f, 0.0f), 0x7FFF);
    // A second lattice corner, away from the origin and on the negative side of y.
    EXPECT_EQ(gNoiseTypeFunction(12)(32768.0f / 204.0f, -65536.0f / 204.0f), 0x7FFF);
}

TEST_F(NoiseTypes, CheckersChangeAtMultiplesOf200)
{
    gNoiseFunction checkers = gNoiseTypeFunction(0);
    for (float edge : {-400.0f, -200.0f, 200.0f, 400.0f}) {
        // Values just either side of each multiple of 200 differ, while one cell stays constant
        // for 199 units past its edge.
        EXPECT_NE(checkers(edge - 0.01f, 50.0f), checkers(edge + 0.01f, 50.0f)) << edge;
        EXPECT_EQ(checkers(edge + 0.01f, 50.0f), checkers(edge + 199.0f, 50.0f)) << edge;
    }
    // Across the axes the pattern continues: cell (-1, 0) differs from (0, 0) and from (-1, -1).
    EXPECT_EQ(checkers(10.0f, 10.0f), 0);
    // Negative x flips the value, so cells keep alternating across the axis instead of repeating
    // cell 0.
    EXPECT_EQ(checkers(-10.0f, 10.0f), 65535);
    EXPECT_EQ(checkers(-10.0f, -10.0f), 0);
    EXPECT_EQ(checkers(10.0f, -10.0f), 65535);
}

TEST_F(NoiseTypes, BubblesAndSparseBubblesShareTheirDistance)
{
    // Bubbles is 65535 - F1/1024 and Sparse Bubbles 65535 - F1/512: sparse ones vanish already where
    // the distance reaches about 0.71 of a cell (Bubbles at half its range).
    gNoiseFunction bubbles = gNoiseTypeFunction(8);
    gNoiseFunction sparse = gNoiseTypeFunction(9);
    int32_t zeros = 0;
    for (int32_t k = 0; k < 20000; ++k) {
        const float x = float(k % 200) * 11.3f - 900.0f, y = float(k / 200) * 9.7f - 500.0f;
        const int32_t b = bubbles(x, y), s = sparse(x, y);
        // If Bubbles ≤ 32767, then F1/1024 ≥ 32768, so F1/512 ≥ 65536 and Sparse Bubbles clamps to
        // 0.
        if (b <= 32767) {
            EXPECT_EQ(s, 0);
            ++zeros;
        } else {
            // Otherwise Sparse's drop from 65535 is twice Bubbles' drop, give or take 1 from
            // separate rounding.
            const int32_t gap = 2 * (65535 - b);
            EXPECT_GE(65535 - s, gap);
            EXPECT_LE(65535 - s, gap + 1);
        }
    }
    EXPECT_GT(zeros, 0);
}

TEST_F(NoiseTypes, PerlinTypesAreFlatWithoutGradients)
{
    gCNoiseGradient saved[kNoiseGradientCount];
    std::copy(std::begin(gNoiseGradients), std::end(gNoiseGradients), saved);
    // With every gradient zeroed, types 12 and 16 sit at 0x7FFF and type 13 at (31 × 32767) >> 5 =
    // 31743.
    for (gCNoiseGradient& g : gNoiseGradients) g = {};
    for (float x : {-777.5f, 0.0f, 13.25f, 5000.0f}) {
        EXPECT_EQ(gNoiseTypeFunction(12)(x, x * 0.5f), 0x7FFF);
        EXPECT_EQ(gNoiseTypeFunction(13)(x, x * 0.5f), (31 * 0x7FFF) >> 5);
        EXPECT_EQ(gNoiseTypeFunction(16)(x, x * 0.5f), 0x7FFF);
    }
    // The shared table is restored because later tests read the same gradients.
    std::copy(std::begin(saved), std::end(saved), gNoiseGradients);
}

TEST(gNoiseBlend, TableOfModes)
{
    struct Case {
        int32_t mode;
        uint16_t c;
        uint32_t a;
        uint16_t expected; // at full amount
    };
    // Sample rows: mode 1 adds and clamps (40000 + 30000 → 65535), mode 2 subtracts down to 0 (200
    // - 300 → 0), and mode 3 scales by 65536 (32768 × 50000 / 65536 = 25000). Modes 12 and -3 give
    // the intensity, as mode 0 does.
    const Case cases[] = {
        {0, 1000, 50000, 50000},   {1, 40000, 30000, 65535},  {1, 100, 200, 300},
        {2, 300, 200, 100},        {2, 200, 300, 0},          {3, 32768, 50000, 25000},
        {4, 100, 300, 200},        {4, 300, 100, 200},        {5, 100, 300, 65335},
        {6, 101, 200, 150},        {7, 10, 20, 20},           {8, 10, 20, 10},
        {9, 0x4000, 0x8000, 0x4000}, {9, 0xC000, 0x8000, 0xC001}, {12, 5, 7, 7},
        {-3, 5, 7, 7},             {0, 1000, 0x15000, 0x5000}, // the intensity is taken modulo 65536
    };
    for (const Case& c : cases) {
        gNoiseBlendFunction f = gGetNoiseBlendFunction(c.mode);
        ASSERT_NE(f, nullptr) << c.mode;
        uint16_t value = c.c;
        f(&value, c.a, 65536);
        EXPECT_EQ(value, c.expected) << "mode " << c.mode;
    }
    // Modes 10 and 11 have no function, even though 12 and -3 do.
    EXPECT_EQ(gGetNoiseBlendFunction(10), nullptr);
    EXPECT_EQ(gGetNoiseBlendFunction(11), nullptr);
}

TEST(gNoiseBlend, AmountMixesTowardTheResult)
{
    uint16_t value = 1000;
    gGetNoiseBlendFunction(0)(&value, 50000, 0);
    EXPECT_EQ(value, 1000);
    // Half the amount moves 1000 halfway toward 3000, which gives 2000.
    gGetNoiseBlendFunction(0)(&value, 3000, 32768);
    EXPECT_EQ(value, 2000);
    // The average shifts its two products separately.
    value = 1;
    gGetNoiseBlendFunction(6)(&value, 1, 32768); // op = 1; one shift of the sum would give 1
    EXPECT_EQ(value, 0);
    // Replacing modes ignore the amount.
    value = 9;
    gGetNoiseBlendFunction(20)(&value, 70000, 0);
    // 70000 taken modulo 65536 is 4464.
    EXPECT_EQ(value, 70000 - 65536);
}

} // namespace
