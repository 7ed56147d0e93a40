#pragma once
// The paint-mixing helpers every painting tool's per-cell, pickup and head routines share. They run
// per cell, so they are inline. Colours mix in 12-bit linear light through gGammaTable; the integer
// arithmetic is exact so that strokes replay to the byte.
#include <cstdint>

#include "app/paint/CGammaTable.h"
#include "app/paint/CPaintCell.h"

// a / ((1 / b - 2) x (1 - a) + 1) in single precision: b = 0.5 leaves a, b above 0.5 pushes it up, b
// below pulls it down. a in 0..1, b in (0, 1].
inline float BiasCurve(float a, float b)
{
    return a / ((1.0f / b - 2.0f) * (1.0f - a) + 1.0f);
}

namespace paintmix {

inline uint32_t Channel(uint32_t colour, int shift)
{
    return (colour >> shift) & 255u;
}

// Each of red, green and blue of dst moved toward src by sa/65536 in linear light; alpha 255.
inline uint32_t OverOpaque(uint32_t dst, uint32_t src, int32_t sa)
{
    uint32_t result = 0xFF000000u;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const int32_t ls = gGammaTable.toLinear[Channel(src, shift)];
        const int32_t ld = gGammaTable.toLinear[Channel(dst, shift)];
        result |= uint32_t(gGammaTable.toGamma[ld + (((ls - ld) * sa) >> 16)]) << shift;
    }
    return result;
}

// The alpha-weighted mix of src (weight sa) and dst (weight wd) over the union alpha `out`.
inline uint32_t OverPartial(uint32_t dst, uint32_t src, uint32_t sa, uint32_t wd, uint32_t out)
{
    uint32_t result = (out >> 8) << 24;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const uint32_t ls = gGammaTable.toLinear[Channel(src, shift)];
        const uint32_t ld = gGammaTable.toLinear[Channel(dst, shift)];
        result |= uint32_t(gGammaTable.toGamma[(ls * sa + ld * wd) / out]) << shift;
    }
    return result;
}

// 65535 - (65535 - da)(65535 - sa) / 65536: the alpha of one paint laid over another.
inline uint32_t UnionAlpha(uint32_t sa, uint32_t da)
{
    return 65535u - (((65535u - da) * (65535u - sa)) >> 16);
}

} // namespace paintmix

// Lays src (its alpha the opacity of the paint) onto the cell in linear light and moves shine and
// colour value toward the targets by the same weight. Thickness and wetness are left alone. The
// fields are copied out and back: the cell is packed.
inline void PaintCellOver(CPaintCell* cell, uint32_t src, int32_t shineTarget, int32_t colourValueTarget)
{
    const uint32_t sa = (src >> 24) * 257u;
    if (sa == 0) return;
    const uint32_t dst = cell->colour;
    const uint32_t da = (dst >> 24) * 257u;
    if (sa == 65535u || da == 0) {
        cell->colour = src;
        cell->shine = uint8_t(shineTarget);
        cell->colourValue = uint8_t(colourValueTarget);
        return;
    }
    const int32_t shine = cell->shine;
    const int32_t colourValue = cell->colourValue;
    if (da == 65535u) {
        cell->colour = paintmix::OverOpaque(dst, src, int32_t(sa));
        cell->shine = uint8_t(shine + (((shineTarget - shine) * int32_t(sa)) >> 16));
        cell->colourValue = uint8_t(colourValue + (((colourValueTarget - colourValue) * int32_t(sa)) >> 16));
        return;
    }
    const uint32_t out = paintmix::UnionAlpha(sa, da);
    const uint32_t wd = ((65535u - sa) * da) >> 16;
    cell->colour = paintmix::OverPartial(dst, src, sa, wd, out);
    cell->shine = uint8_t((uint32_t(shineTarget) * sa + uint32_t(shine) * wd) / out);
    cell->colourValue = uint8_t((uint32_t(colourValueTarget) * sa + uint32_t(colourValue) * wd) / out);
}

// The colour-only form of PaintCellOver for the colours a tool head carries. The destination weight
// uses 65536 - sa (not 65535 - sa), so half-transparent mixes differ slightly from PaintCellOver's.
inline uint32_t HeadColourOver(uint32_t dst, uint32_t src)
{
    const uint32_t sa = (src >> 24) * 257u;
    if (sa == 0) return dst;
    const uint32_t da = (dst >> 24) * 257u;
    if (sa == 65535u || da == 0) return src;
    if (da == 65535u) return paintmix::OverOpaque(dst, src, int32_t(sa));
    const uint32_t out = paintmix::UnionAlpha(sa, da);
    const uint32_t wd = ((65536u - sa) * da) >> 16;
    return paintmix::OverPartial(dst, src, sa, wd, out);
}
