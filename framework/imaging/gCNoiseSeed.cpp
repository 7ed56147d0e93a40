/*
 * Evaluates the seeded value noise declared in the header: ValueNoise blends four faded lattice
 * values, OctaveSum stacks five scales of it, and FractalNoise and MarbleNoise map that sum to
 * their ranges, while gFillNoiseGradients fills the shared gradient table from a fixed seed.
 */
#include "framework/imaging/gCNoiseSeed.h"

#include <cmath>

using namespace gNoiseMath;

gCRandom gNoiseSeed;
gCNoiseGradient gNoiseGradients[kNoiseGradientCount];

uint32_t gCNoiseSeed::ValueNoise(int32_t x, int32_t y) const
{
    // The arithmetic shift floors negatives: -0.5 (0xFFFF8000) lands in cell -1 with fraction
    // 0x8000, and Fade(0x8000) is 0x8000, the midpoint.
    const int32_t ix = x >> 16;
    const int32_t iy = y >> 16;
    const uint32_t sx = Fade(uint32_t(x) & 0xFFFFu);
    const uint32_t sy = Fade(uint32_t(y) & 0xFFFFu);
    // ix + 1 and iy + 1 cannot overflow: a 16.16 integer part is at most 32767.
    const uint32_t left = Lerp(Value(s, ix, iy), Value(s, ix, iy + 1), sy);
    const uint32_t right = Lerp(Value(s, ix + 1, iy), Value(s, ix + 1, iy + 1), sy);
    return Lerp(left, right, sx);
}

uint32_t gCNoiseSeed::OctaveSum(int32_t x, int32_t y) const
{
    // Octave k samples coordinates divided by 2^k and weighs 2^k, so coarse features dominate and
    // the sum stays below 31 * 65536.
    return 16u * ValueNoise(x >> 4, y >> 4) + 8u * ValueNoise(x >> 3, y >> 3) + 4u * ValueNoise(x >> 2, y >> 2) +
           2u * ValueNoise(x >> 1, y >> 1) + ValueNoise(x, y);
}

uint32_t gCNoiseSeed::FractalNoise(int32_t x, int32_t y) const { return (OctaveSum(x, y) * 17u) >> 9; }

uint32_t gCNoiseSeed::MarbleNoise(int32_t x, int32_t y) const
{
    static constexpr uint32_t kCurve[17] = {255, 180, 165, 170, 128, 120, 128, 160, 255,
                                            115, 118, 0,   70,  160, 180, 245, 255};
    const uint32_t t = OctaveSum(x, y) >> 1;
    const uint32_t i = t >> 16; // the sum is below 32 * 65536, so i is 0..15
    const uint32_t u = Fade(t & 0xFFFFu);
    return ((65536u - u) * kCurve[i] + u * kCurve[i + 1]) >> 8;
}

void gFillNoiseGradients()
{
    if (gNoiseGradients[0].x != 0 || gNoiseGradients[0].y != 0) return;
    // A local generator with fixed seeds makes the table the same on every run and leaves
    // gNoiseSeed untouched.
    gCRandom random;
    random.s1 = 10000;
    random.s2 = 0;
    const float twoPi = 6.2831855f;
    for (gCNoiseGradient& g : gNoiseGradients) {
        const float r = float(random.Next()) / 65535.0f;
        const float theta = r * twoPi;
        g.x = int32_t(std::nearbyint(std::sin(theta) * 32767.0f));
        g.y = int32_t(std::nearbyint(std::cos(theta) * 32767.0f));
    }
}
