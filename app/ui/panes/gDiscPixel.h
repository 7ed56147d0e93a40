#pragma once
// The pixel arithmetic shared by the generated discs of the dial and the radial selector: the disc's
// coverage and angle at a pixel, the softness of its edges, and the channel blends they mix with.
#include <cmath>
#include <cstdint>

namespace discpixel {

// A + ((B - A) * k >> 8) on every channel (floored), k in 0..255: the red-blue and alpha-green
// pairs are blended in one multiply each.
inline uint32_t Blend(uint32_t a, uint32_t b, int32_t k)
{
    constexpr uint32_t kPairs = 0x00FF00FFu;
    const uint32_t f = uint32_t(k);
    const uint32_t rbA = a & kPairs, agA = (a >> 8) & kPairs;
    const uint32_t rb = (rbA + ((((b & kPairs) - rbA) * f) >> 8)) & kPairs;
    const uint32_t ag = (agA + (((((b >> 8) & kPairs) - agA) * f) >> 8)) & kPairs;
    return rb | (ag << 8);
}

// The colour with its alpha replaced by the top byte of (c >> 8) * (scale + 1); scale 255 keeps it.
inline uint32_t ScaleAlpha(uint32_t c, int32_t scale)
{
    const uint64_t alpha = (uint64_t(c >> 8) * uint64_t(scale + 1)) >> 24;
    return (c & 0x00FFFFFFu) | (uint32_t(alpha > 255 ? 255 : alpha) << 24);
}

// The nearest integer to a blend weight, kept to 0..limit.
inline int32_t Weight(float v, int32_t limit)
{
    const float k = std::nearbyint(v);
    if (!(k > 0.0f)) return 0;
    return k >= float(limit) ? limit : int32_t(k);
}

// One pixel of a disc of radius r centred in a W x H image.
struct Sample {
    float dx = 0.0f;
    float dy = 0.0f;
    bool inside = false;  // within the disc or its one-pixel rim
    int32_t coverage = 0;
    float angle = 0.0f;   // 0 at the top, clockwise, 1 back at the top
    float softness = 0.0f; // half the width of an edge between two colours, in turns
};

constexpr float kTwoPi = 6.28318530717958647692f;

// Coverage, angle and softness at column j, row i.
inline Sample At(int32_t j, int32_t i, float halfW, float halfH, float r)
{
    Sample s;
    s.dx = halfW - float(j);
    s.dy = halfH - float(i);
    const float d2 = s.dx * s.dx + s.dy * s.dy;
    if (d2 > (r + 1.0f) * (r + 1.0f)) return s;
    s.inside = true;
    const float d = std::sqrt(d2);
    s.coverage = d2 < r * r ? 255 : Weight(255.0f - (d - r) * 255.0f, 255);
    s.angle = std::atan2(s.dx, -s.dy) / kTwoPi + 0.5f;
    s.softness = d == 0.0f ? 0.0f : 0.008f / std::exp(d / r);
    return s;
}

// The angle of a point of a W x H widget: 0 at the top of the disc, clockwise, 1 back at the top.
inline float AngleAtPoint(int32_t x, int32_t y, int32_t w, int32_t h)
{
    return std::atan2(float(w) * 0.5f - float(x), float(y) - float(h) * 0.5f) / kTwoPi + 0.5f;
}

} // namespace discpixel
