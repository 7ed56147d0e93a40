#pragma once
// Image-to-image draws built on the scaling routines: nine-slice and three-slice stretches that
// keep a framed image's corners or caps, and a rotated, scaled draw about a point of the
// destination with transparency-aware bilinear sampling.
#include <cstdint>

#include "framework/core/gCRect.h"

class CImageBase;

[[nodiscard]] int32_t gDrawNineSlice(CImageBase* dst, CImageBase* src, bool tile);
[[nodiscard]] int32_t gDrawThreeSlice(CImageBase* dst, CImageBase* src, bool horizontal, bool tile);
// angle in radians, scale > 0, (cx, cy) the centre as fractions of the destination's size. bounds
// receives the destination rectangle touched, before anything is locked. Without blend the whole
// bounds rectangle is overwritten (transparent black outside the image); with blend the samples are
// composited with the over rule.
[[nodiscard]] int32_t gDrawImageTransformed(CImageBase* dst, CImageBase* src, float angle, float scale, float cx,
                                            float cy, gCRect* bounds, bool blend);
[[nodiscard]] int32_t gBlendImageTransformed(CImageBase* dst, CImageBase* src, float angle, float scale, float cx,
                                             float cy, gCRect* bounds);
