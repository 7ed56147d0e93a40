#include "app/ui/colour/gHLS.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kByte = 1.0f / 255.0f;
constexpr float kThird = 1.0f / 3.0f;
constexpr float kSixth = 1.0f / 6.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;
constexpr float kBias = 0.4f;

inline float ChannelValue(float m1, float m2, float h)
{
    if (h > 1.0f)
        h -= 1.0f;
    else if (h < 0.0f)
        h += 1.0f;
    if (h < kSixth) return m1 + (m2 - m1) * h * 6.0f;
    if (h < 0.5f) return m2;
    if (h < kTwoThirds) return m1 + (m2 - m1) * (kTwoThirds - h) * 6.0f;
    return m1;
}

// Nearest integer, ties to even, as lrintf gives it in the default rounding mode but without the
// library call, which would cost more than the rest of a conversion: adding and taking away
// 1.5 x 2^23 leaves no fraction bits (exact for |v| < 2^22; larger values end clamped anyway).
inline uint32_t RoundedByte(float v)
{
    constexpr float kMagic = 12582912.0f;
    const float r = (v + kMagic) - kMagic;
    if (!(r > 0.0f)) return 0;
    return r < 255.0f ? uint32_t(r) : 255u;
}

inline uint32_t ChannelByte(float value) { return RoundedByte(value * 255.0f + kBias); }

} // namespace

gHLS gRGBToHLS(uint32_t colour)
{
    const float r = float((colour >> 16) & 0xFF) * kByte;
    const float g = float((colour >> 8) & 0xFF) * kByte;
    const float b = float(colour & 0xFF) * kByte;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    gHLS out;
    out.lightness = (max + min) * 0.5f;
    if (max == min) return out;
    const float d = max - min;
    out.saturation = out.lightness < 0.5f ? d / (max + min) : d / (2.0f - max - min);
    float hue = 0.0f;
    if (max == r)
        hue = (g - b) / d;
    else if (max == g)
        hue = (b - r) / d + 2.0f;
    else
        hue = (r - g) / d + 4.0f;
    hue *= kSixth;
    if (hue < 0.0f) hue += 1.0f;
    out.hue = hue;
    return out;
}

uint32_t gHLSToRGB(float hue, float lightness, float saturation)
{
    if (saturation == 0.0f) {
        return RoundedByte(lightness * 255.0f) * 0x010101u;
    }
    const float m2 = lightness <= 0.5f ? lightness * (1.0f + saturation)
                                       : lightness + saturation - lightness * saturation;
    const float m1 = 2.0f * lightness - m2;
    const uint32_t r = ChannelByte(ChannelValue(m1, m2, hue + kThird));
    const uint32_t g = ChannelByte(ChannelValue(m1, m2, hue));
    const uint32_t b = ChannelByte(ChannelValue(m1, m2, hue - kThird));
    return (r << 16) | (g << 8) | b;
}
