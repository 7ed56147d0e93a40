#pragma once
// A fast blur of adjustable radius for 32-bit images: repeated [1, 2, 1] / 4 passes at strides that
// halve from a top stride down to 1, with one extra weighted pass at the top stride so the radius
// varies smoothly between powers of two. All arithmetic is integer on 16-bit samples held two to a
// word, so a 32-bit image serves as two planes of 16-bit data.
#include <cstdint>

#include "framework/core/gCRect.h"

class CImageBase;

// The top stride S (a power of two) and top weight a (16.16, 0..65536) of a radius; false when the
// radius is below 0.000001 (or not a number) and nothing is blurred.
bool gBlurLevels(float radius, int32_t* topStride, int32_t* topWeight);

// Blurs the chosen 16-bit half of every word of the whole image, rows first, then columns.
// 1 on success (also when nothing is blurred); 0 when the image cannot be locked as 32-bit words.
[[nodiscard]] int32_t gBlurImage16(CImageBase* image, float radius, bool highHalf);

// Blurs red, green and blue of the pixels in rect (the whole image when null; clipped like a
// navigator) along columns only; alpha is never written. 1 on success; 0 when the image or the work
// image cannot be locked or allocated.
[[nodiscard]] int32_t gBlurImage(CImageBase* image, float radius, const gCRect* rect);

// As gBlurImage, but along rows as well as columns: a soft copy of the rectangle with no streaks in
// either direction (the frosted backgrounds behind the dialogs).
[[nodiscard]] int32_t gBlurImageSoft(CImageBase* image, float radius, const gCRect* rect);
