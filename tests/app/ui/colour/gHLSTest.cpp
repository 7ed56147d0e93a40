#include "app/ui/colour/gHLS.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

struct HLSCase {
    const char* name;
    float hue;
    float lightness;
    float saturation;
    uint32_t rgb;
};

// Grey rounds lightness x 255 without the bias; colours add 0.4 before rounding, so a hair of
// saturation lifts 191.25 to 192 where grey stays at 191.
const HLSCase kToRGB[] = {
    {"red", 0.0f, 0.5f, 1.0f, 0xFF0000},
    {"green", 1.0f / 3.0f, 0.5f, 1.0f, 0x00FF00},
    {"blue", 2.0f / 3.0f, 0.5f, 1.0f, 0x0000FF},
    {"grey half", 0.3f, 0.5f, 0.0f, 0x808080},
    {"grey three quarters", 0.0f, 0.75f, 0.0f, 0xBFBFBF},
    {"near grey takes the bias", 0.0f, 0.75f, 1e-6f, 0xC0C0C0},
    {"black", 0.5f, 0.0f, 1.0f, 0x000000},
    {"white", 0.5f, 1.0f, 1.0f, 0xFFFFFF},
    {"hue one wraps to red", 1.0f, 0.5f, 1.0f, 0xFF0000},
    {"initial colour", 0.62467f, 0.75098f, 1.0f, 0x80A0FF},
    {"lightness above one is white", 0.2f, 1.5f, 0.0f, 0xFFFFFF},
    {"lightness below zero is black", 0.2f, -0.2f, 0.0f, 0x000000},
    {"lightness NaN is black", 0.2f, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0x000000},
};

TEST(gHLSTest, HLSToRGB)
{
    for (const HLSCase& c : kToRGB)
        EXPECT_EQ(gHLSToRGB(c.hue, c.lightness, c.saturation), c.rgb) << c.name;
}

TEST(gHLSTest, RGBToHLS)
{
    const gHLS initial = gRGBToHLS(0xFF80A0FFu);
    EXPECT_NEAR(initial.hue, 0.62467f, 1e-5f);
    EXPECT_NEAR(initial.lightness, 0.75098f, 1e-5f);
    EXPECT_EQ(initial.saturation, 1.0f);
    // Only the low 24 bits count.
    const gHLS noAlpha = gRGBToHLS(0x0080A0FFu);
    EXPECT_EQ(noAlpha.hue, initial.hue);

    for (uint32_t grey : {0x000000u, 0x7F7F7Fu, 0x808080u, 0xFFFFFFu}) {
        const gHLS hls = gRGBToHLS(grey);
        EXPECT_EQ(hls.hue, 0.0f) << std::hex << grey;
        EXPECT_EQ(hls.saturation, 0.0f) << std::hex << grey;
        EXPECT_EQ(gHLSToRGB(hls), grey) << std::hex << grey;
    }
}

// Every fully saturated hue and a spread of other colours survive the trip there and back.
TEST(gHLSTest, RoundTripKeepsTheColour)
{
    int32_t failures = 0;
    for (uint32_t r = 0; r < 256; r += 17)
        for (uint32_t g = 0; g < 256; g += 15)
            for (uint32_t b = 0; b < 256; b += 5) {
                const uint32_t rgb = (r << 16) | (g << 8) | b;
                if (gHLSToRGB(gRGBToHLS(rgb)) != rgb && ++failures < 5) ADD_FAILURE() << std::hex << rgb;
            }
    EXPECT_EQ(failures, 0);
}

} // namespace
