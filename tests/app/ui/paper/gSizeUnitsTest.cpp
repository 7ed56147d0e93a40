/*
 * Checks UnitsToPixels and PixelsToUnits. By these cases, unit 0 is pixels and ignores the
 * resolution, and unit 1 maps one unit to the resolution's number of pixels. Units 2 and 3 divide
 * by 25.4 and 2.54 first, and any other unit gives 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "app/ui/paper/gSizeUnits.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct ToPixels {
    float value;
    float resolution;
    int32_t unit;
    int32_t pixels;
};

TEST(gSizeUnits, UnitsToPixels)
{
    // 210 in unit 2 at 300 is 210 / 25.4 × 300 ≈ 2480.3, rounded to 2480; 8.5 in unit 1 at 300 is
    // 2550.
    const ToPixels cases[] = {
        {2.5f, 72.0f, 0, 2}, // ties go to the even neighbour
        {3.5f, 72.0f, 0, 4},
        {-2.5f, 72.0f, 0, -2},
        {1.0f, 72.0f, 1, 72},
        {25.4f, 72.0f, 2, 72},
        {2.54f, 72.0f, 3, 72},
        {210.0f, 300.0f, 2, 2480},
        {8.5f, 300.0f, 1, 2550},
        {8.5f, 150.0f, 1, 1275},
        {1.0f, 72.0f, 4, 0}, // unknown units
        {1.0f, 72.0f, -1, 0},
        {5.0f, 0.0f, 1, 0}, // a resolution of 0 gives no pixels
        {5.0f, 0.0f, 2, 0},
        {5.0f, 0.0f, 3, 0},
        // Values from files saturate; NaN gives 0.
        {1e30f, 72.0f, 0, INT32_MAX},
        {-1e30f, 72.0f, 0, INT32_MIN},
        {1e30f, 300.0f, 1, INT32_MAX},
        {1e30f, 300.0f, 2, INT32_MAX},
        {1e30f, 300.0f, 3, INT32_MAX},
        {kInf, 0.0f, 1, 0},
        {kNaN, 72.0f, 0, 0},
        {kNaN, 72.0f, 1, 0},
        {10.0f, kNaN, 3, 0},
    };
    for (const ToPixels& c : cases)
        EXPECT_EQ(UnitsToPixels(c.value, c.resolution, c.unit), c.pixels)
            << c.value << " at " << c.resolution << " in unit " << c.unit;
}

struct ToUnits {
    int32_t pixels;
    float resolution;
    int32_t unit;
    double value;
};

TEST(gSizeUnits, PixelsToUnits)
{
    // 2480 pixels back to unit 2 at 300 is 2480 / 300 × 25.4 ≈ 209.973, compared as the float it
    // becomes, so the round trip does not return 210.
    const ToUnits cases[] = {
        {72, 72.0f, 0, 72.0},
        {72, 72.0f, 1, 1.0},
        {72, 72.0f, 2, 25.399999618530273}, // the single-precision factor, not 25.4
        {72, 72.0f, 3, 2.5399999618530273},
        {2480, 300.0f, 2, double(209.97333f)},
        {1275, 150.0f, 1, 8.5},
        {72, 72.0f, 4, 0.0},
        {72, 72.0f, -1, 0.0},
    };
    for (const ToUnits& c : cases)
        EXPECT_EQ(double(PixelsToUnits(c.pixels, c.resolution, c.unit)), c.value)
            << c.pixels << " at " << c.resolution << " in unit " << c.unit;

    // A resolution of 0 divides in floating point: an infinite size, no trap.
    EXPECT_EQ(PixelsToUnits(100, 0.0f, 1), kInf);
    EXPECT_EQ(PixelsToUnits(100, 0.0f, 3), kInf);
    // Unit 0 does not use the resolution, so 100 stays 100.
    EXPECT_EQ(PixelsToUnits(100, 0.0f, 0), 100.0f);
}

} // namespace
