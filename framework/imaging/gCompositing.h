#pragma once
// Shared rectangle and pixel routines of the drawing code: a per-pixel multiply of images,
// rectangle subtraction for dirty regions and an anti-aliased line. The pixel procedures themselves
// are in gPixelProc.h; the bounds of a rotated rectangle are gCRect::GetRotatedBounds.
#include <cstdint>

#include "framework/core/gCRect.h"
#include "framework/imaging/CImNav.h"

// dst = base multiplied by factor, weighted by the factor's alpha; alpha stays the base's.
[[nodiscard]] int32_t gMultiplyNavs(CImNav* dst, CImNav* factor, CImNav* base);
[[nodiscard]] int32_t gMultiplyImages(CImageBase* dst, CImageBase* factor, CImageBase* base);

// The multiply of one pixel: base t times factor f per colour, (t x (f + 1)) >> 8, moved towards t
// as f's alpha falls (t itself at alpha 0); alpha stays t's.
inline uint32_t gMultiplyRule(uint32_t f, uint32_t t)
{
    const uint32_t fa = f >> 24;
    if (fa == 0) return t;
    uint32_t out = t & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t tc = int32_t((t >> shift) & 0xFF);
        const int32_t m = (tc * int32_t(((f >> shift) & 0xFF) + 1)) >> 8;
        const int32_t v = fa == 255 ? m : tc + (((m - tc) * int32_t(fa)) >> 8);
        out |= uint32_t(v) << shift;
    }
    return out;
}

// d[i] = gMultiplyRule(factor[i], base[i]) for i below n; d may be either input.
void gMultiplySpan(uint32_t* d, const uint32_t* factor, const uint32_t* base, int32_t n);

// The parts of a outside b (top, bottom, left, right strips, only the non-empty ones); returns
// their number (0 when b covers a).
int32_t gSubtractRect(const gCRect& a, const gCRect& b, gCRect out[4]);

// An anti-aliased line (8-bit coverage, mix rule: the pixel keeps its alpha, full coverage stores
// the colour word) in the navigator's pixel coordinates. Pixels outside the navigator are skipped.
void gDrawLineAA(float x0, float y0, float x1, float y1, uint32_t colour, CImNav* dst);
