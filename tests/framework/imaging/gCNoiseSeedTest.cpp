#include "framework/imaging/gCNoiseSeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Reference values computed independently from the lattice definitions.
TEST(gCNoiseSeed, LatticePointsGiveTheHashValueExactly)
{
    struct Point {
        int32_t i, j;
        uint32_t seed0, seed12345;
    };
    const Point points[] = {
        {0, 0, 17236, 43362},   {1, 0, 62336, 29437},    {0, 1, 23151, 32132},
        {-1, 2, 38078, 11205},  {-3, -7, 45087, 48526},  {100, -1, 24499, 58543},
    };
    for (const Point& p : points) {
        EXPECT_EQ(gCNoiseSeed{0}.ValueNoise(p.i * 65536, p.j * 65536), p.seed0) << p.i << "," << p.j;
        EXPECT_EQ(gCNoiseSeed{12345}.ValueNoise(p.i * 65536, p.j * 65536), p.seed12345) << p.i << "," << p.j;
        EXPECT_EQ(gNoiseMath::Value(12345, p.i, p.j), p.seed12345);
    }
}

TEST(gCNoiseSeed, BetweenLatticePointsAndOctaves)
{
    const gCNoiseSeed noise{12345};
    EXPECT_EQ(noise.ValueNoise(0x8000, 0x4000), 34362u);
    EXPECT_EQ(noise.ValueNoise(-0x18000, 0x12345), 35192u);
    EXPECT_EQ(noise.ValueNoise(-1, -1), 43361u);
    EXPECT_EQ(noise.FractalNoise(123456, -654321), 25562u);
    EXPECT_EQ(noise.MarbleNoise(123456, -654321), 32678u);
    // The same seed and point always give the same value; another seed another field.
    int32_t differ = 0;
    for (int32_t k = 0; k < 100; ++k) {
        const int32_t x = k * 7919 - 300000, y = k * 104729 - 5000000;
        EXPECT_EQ(noise.ValueNoise(x, y), gCNoiseSeed{12345}.ValueNoise(x, y));
        differ += noise.ValueNoise(x, y) != gCNoiseSeed{12346}.ValueNoise(x, y);
    }
    EXPECT_GT(differ, 90);
}

TEST(gCNoiseSeed, ContinuousThroughZero)
{
    const gCNoiseSeed noise{777};
    // The fade's slope is at most 1.5, so neighbouring 16.16 steps differ by at most 2 units.
    for (int32_t y : {-0x30000, -1, 0, 0x8123}) {
        uint32_t previous = noise.ValueNoise(-0x30000, y);
        for (int32_t x = -0x30000 + 64; x <= 0x30000; x += 64) {
            const uint32_t v = noise.ValueNoise(x, y);
            EXPECT_LE(std::abs(int32_t(v) - int32_t(previous)), 2 * 64) << x << "," << y;
            previous = v;
        }
    }
    // Negative coordinates shift arithmetically: -1 lies in cell -1 at fraction 65535.
    EXPECT_EQ(noise.ValueNoise(-65536, 0), gNoiseMath::Value(777, -1, 0));
    EXPECT_NE(noise.ValueNoise(-65536, 0), noise.ValueNoise(65536, 0));
}

TEST(gCNoiseSeed, FractalNoiseCanExceed16Bits)
{
    // At the origin every octave reads lattice point (0, 0): the sum is 31 V(0, 0).
    const gCNoiseSeed noise{27};
    const uint32_t v = gNoiseMath::Value(27, 0, 0);
    ASSERT_EQ(v, 64237u);
    EXPECT_EQ(noise.FractalNoise(0, 0), 66118u);
    EXPECT_GT(noise.FractalNoise(0, 0), 65535u);
    // Bound over a wide sample, and the marble curve's range.
    for (int32_t k = 0; k < 20000; ++k) {
        const int32_t x = int32_t(uint32_t(k) * 2654435u - 7u), y = int32_t(uint32_t(k) * 40503u + 11u);
        EXPECT_LE(noise.FractalNoise(x, y), 67454u);
        EXPECT_LE(noise.MarbleNoise(x, y), 65280u);
    }
}

TEST(gCNoiseSeed, GradientTableIsFilledOnce)
{
    for (gCNoiseGradient& g : gNoiseGradients) g = {};
    gFillNoiseGradients();
    // The first step of a generator at {10000, 0}.
    gCRandom random;
    random.s1 = 10000;
    const float theta = float(random.Next()) / 65535.0f * 6.2831855f;
    EXPECT_NEAR(gNoiseGradients[0].x, std::sin(theta) * 32767.0f, 1.0f);
    EXPECT_NEAR(gNoiseGradients[0].y, std::cos(theta) * 32767.0f, 1.0f);
    for (const gCNoiseGradient& g : gNoiseGradients) {
        const double length = std::sqrt(double(g.x) * g.x + double(g.y) * g.y);
        EXPECT_NEAR(length, 32767.0, 2.0);
    }
    const gCNoiseGradient five = gNoiseGradients[5];
    gNoiseGradients[5].x += 1; // a refill would undo this
    gFillNoiseGradients();
    EXPECT_EQ(gNoiseGradients[5].x, five.x + 1);
    EXPECT_EQ(gNoiseGradients[5].y, five.y);
}

} // namespace
