// The coverage of an image stencil's 8-bit picture, sampled bilinearly at points of the stencil's own
// picture (pixel centres at integers, nothing outside the image), and tinted.
//
// gStencilCoverageAt is the one-point form. gStencilCoverageRow walks a row: its points are p,
// p + step, p + step + step, ..., each summed from the one before in single precision, so every
// pixel of the row is bit for bit the one-point form at the same point. The row form only skips the
// work the one-point form does for nothing (points far outside, bounds checks inside the image).
#pragma once

#include <cstdint>

#include "framework/core/gCPoint.h"
#include "framework/imaging/CImNav.h"

// Coverage 0..255 at (x, y).
[[nodiscard]] int32_t gStencilCoverageAt(const CImNav8& cover, float x, float y);

// The tinted pixel of coverage c: alpha c x (tint alpha) / 255 in the top byte, the tint's colour
// below it; 0 where that alpha is 0.
inline uint32_t gStencilTintPixel(int32_t c, uint32_t tint)
{
    const int32_t a = c * int32_t(tint >> 24) / 255;
    return a ? (uint32_t(a) << 24) | (tint & 0x00FFFFFFu) : 0u;
}

// n tinted pixels into out, the first at p, then one step further each.
void gStencilCoverageRow(const CImNav8& cover, gCFPoint p, gCFPoint step, uint32_t tint, uint32_t* out, int32_t n);
