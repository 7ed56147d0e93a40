#pragma once
// Small arithmetic shared by row compositing, the layer merge and image import.
#include <cmath>
#include <cstdint>

#include "framework/imaging/CPixel.h"

// Nearest integer, ties to even; NaN gives 0 and out-of-range values saturate.
inline int32_t gLayerRound(float value)
{
    if (!(value == value)) return 0;
    if (value >= 2147483520.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return int32_t(std::nearbyint(value));
}

// The colour with its alpha replaced by the top byte of the 32-bit product (colour >> 8) x factor;
// red, green and blue are kept.
inline CPixel gScaleAlphaBy(CPixel colour, uint32_t factor)
{
    return (colour & 0x00FFFFFFu) | ((((colour >> 8) * factor) >> 24) << 24);
}
