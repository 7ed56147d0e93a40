#include "app/paint/CLayerRowMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The one rounding of the layers: ties to even, NaN to 0, saturation beyond the int32 range; a value
// that is already a representable integer is returned as it is (2^31 - 128 is the largest float
// below 2^31 and was once taken for the limit).
TEST(LayerRound, TiesToEvenNaNAndSaturation)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float in;
        int32_t out;
    } cases[] = {
        {0.5f, 0},          {1.5f, 2},          {2.5f, 2},         {-0.5f, 0},          {-1.5f, -2},
        {-2.5f, -2},        {0.49999997f, 0},   {254.5f, 254},     {255.5f, 256},       {8388607.5f, 8388608},
        {-8388607.5f, -8388608}, {16777216.0f, 16777216}, {2147483520.0f, 2147483520}, {2147483648.0f, INT32_MAX},
        {-2147483648.0f, INT32_MIN}, {inf, INT32_MAX}, {-inf, INT32_MIN}, {nan, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gLayerRound(c.in), c.out) << c.in;
        if (c.in == c.in && std::fabs(c.in) < 2147483520.0f) {
            EXPECT_EQ(gLayerRound(c.in), int32_t(std::nearbyint(c.in)));
        }
    }
    EXPECT_EQ(gLayerRound(2.5), 2);
    EXPECT_EQ(gLayerRound(4094.5), 4094);
    EXPECT_EQ(gLayerRound(-1e300), INT32_MIN);
    EXPECT_EQ(gLayerRound(std::numeric_limits<double>::quiet_NaN()), 0);
}

} // namespace
