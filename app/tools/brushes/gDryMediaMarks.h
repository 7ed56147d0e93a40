#pragma once
// What the dry media (pencil, crayon, chalk) share in their per-cell routines: the taper that shapes
// the ends, corners and dots of a stroke, the paper-grain band the mark settles in, the pen pressure
// across a dab, and the stick-shaped head of crayon and chalk. They run per cell, so they are inline;
// every real value is a 32-bit float so that strokes replay to the byte.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <immintrin.h>

#include "app/tools/engine/CToolBase.h"

namespace drymedia {

// Nearest integer, ties to even, in a few branch-free instructions (the per-cell routines round
// several times per cell): NaN gives 0 and values beyond the int32 range saturate at the float
// nearest to its ends. Equal to gLayerRound inside the range.
inline int32_t Round(float value)
{
    __m128 v = _mm_set_ss(value);
    v = _mm_and_ps(v, _mm_cmpord_ss(v, v));
    v = _mm_min_ss(_mm_max_ss(v, _mm_set_ss(-2147483648.0f)), _mm_set_ss(2147483520.0f));
    return _mm_cvtss_si32(v);
}

// exp(-(3.5 x)^2 / 2): a bell that is about 0.22 at x = 0.5.
inline float Bell(float x)
{
    const float s = 3.5f * x;
    return std::exp(-(s * s) / 2.0f);
}

// The amount m at (along, across) of a dab of the given kind: ordinary segments keep it; the first
// dab, the end cap and the two corner dabs fade it out along the stroke and towards both sides; a dot
// keeps only a round middle.
inline float DabKindTaper(float m, float along, float across, int32_t dabKind)
{
    if (dabKind == kDabSegment) return m;
    float t = 0.0f;
    float lo = 0.0f;
    float hi = 0.3f;
    if (dabKind == kDabDot) {
        t = Bell(along - 0.5f) * Bell(across - 0.5f);
        lo = 0.3f;
        hi = 0.63f;
    } else {
        float x = along;
        if (dabKind == kDabFirst) x = std::min(1.0f, std::max(0.0f, 1.35f - 1.5f * along));
        else if (dabKind == kDabEndCap) x = std::max(0.0f, 1.5f * along - 0.35f);
        else if (dabKind == kDabReturn) x = 1.0f - along;
        t = Bell(across - 0.5f) * Bell(x);
    }
    if (t <= lo) return 0.0f;
    if (t < hi) return m * (t - lo) / (hi - lo);
    return m;
}

// The band of paper heights between the dab's two grain ranges at `along`, and the grain under a cell
// held inside it.
struct CGrainBand {
    int32_t lo = 0;
    int32_t hi = 0;
    int32_t g = 0;

    CGrainBand(const CHeadState& start, const CHeadState& end, float along, int32_t grain)
    {
        const int32_t s = Round(along * 256.0f);
        lo = start.mGrainLow + (((end.mGrainLow - start.mGrainLow) * s) >> 8);
        hi = start.mGrainHigh + (((end.mGrainHigh - start.mGrainHigh) * s) >> 8);
        g = std::min(std::max(grain, lo), hi);
    }
    bool Flat() const { return hi == lo; }
    // How high the grain stands in the band: 0 at its bottom, 1 at its top (not for a flat band).
    float Rise() const { return float(g - lo) / float(hi - lo); }
};

// The pen pressure at `along` between the dab's two ends.
inline float PressureAt(const CHeadState& start, const CHeadState& end, float along)
{
    const float p0 = start.mPoint.pressure;
    return p0 + (end.mPoint.pressure - p0) * along;
}

// Drying: the cell loses the share k / 256 of its wetness.
inline void Dry(CPaintCell* cell, int32_t k)
{
    const int32_t wetness = cell->wetness;
    cell->wetness = uint16_t(wetness - ((wetness * k) >> 8));
}

// Wiping: the cell loses the share f (0..1) of its relief.
inline void WipeRelief(CPaintCell* cell, float f)
{
    const int32_t thickness = cell->thickness;
    cell->thickness = uint16_t(thickness - Round(f * float(thickness)));
}

// A colour with its alpha replaced.
inline uint32_t WithAlpha(uint32_t colour, int32_t alpha)
{
    return (colour & 0x00FFFFFFu) | (uint32_t(alpha) << 24);
}

// A colour with its alpha scaled by factor / 256, on the packed value.
inline uint32_t WithAlphaScaled(uint32_t colour, uint32_t factor)
{
    return (colour & 0x00FFFFFFu) | (((colour >> 8) * factor) & 0xFF000000u);
}

// The stick head of crayon and chalk: a parabola across the head, 0.9025 in the middle, 0 at the ends.
inline float StickProfile(int32_t slot)
{
    const float x = 0.95f * float(slot - 60) / 60.0f;
    return 0.9025f - x * x;
}

// The stick's length in cells at pen pressure p: 80 % of the full size with a light touch, all of it
// only at full pressure.
inline float StickSize(float pressure, float size, float minSize, float maxSize)
{
    const float s = 1.0f - std::sqrt(1.0f - pressure * pressure);
    return minSize + (maxSize - minSize) * ((s * 10.0f + 40.0f) * size / 50.0f);
}

// Colour value 0..1 as a byte.
inline int32_t ColourValueByte(float value)
{
    return Round(value * 255.0f);
}

} // namespace drymedia
