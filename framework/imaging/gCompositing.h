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

// The parts of a outside b (top, bottom, left, right strips, only the non-empty ones); returns
// their number (0 when b covers a).
int32_t gSubtractRect(const gCRect& a, const gCRect& b, gCRect out[4]);

// An anti-aliased line (8-bit coverage, mix rule: the pixel keeps its alpha, full coverage stores
// the colour word) in the navigator's pixel coordinates. Pixels outside the navigator are skipped.
void gDrawLineAA(float x0, float y0, float x1, float y1, uint32_t colour, CImNav* dst);
