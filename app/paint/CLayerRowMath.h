#pragma once
// Small arithmetic shared by row compositing, the layer merge and image import.
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "framework/imaging/CPixel.h"

// Nearest integer, ties to even; NaN gives 0 and values beyond the int32 range saturate. Every
// float-to-int rounding of the layers goes through here. Adding and taking away 2^23 (2^52) rounds
// in the current mode like nearbyint, without the library call that saves and restores the
// floating-point environment each time.
template <class Real> inline int32_t gLayerRound(Real value)
{
    static_assert(std::is_same_v<Real, float> || std::is_same_v<Real, double>);
    constexpr Real kWhole = std::is_same_v<Real, float> ? Real(8388608.0f) : Real(4503599627370496.0);
    if (!(value == value)) return 0;
    if (value >= Real(2147483648.0)) return INT32_MAX;
    if (value <= Real(-2147483648.0)) return INT32_MIN;
    if (!(std::fabs(value) < kWhole)) return int32_t(value); // already whole
    const Real shift = value < Real(0) ? -kWhole : kWhole;
    return int32_t((value + shift) - shift);
}

// The colour with its alpha replaced by the top byte of the 32-bit product (colour >> 8) x factor;
// red, green and blue are kept.
inline CPixel gScaleAlphaBy(CPixel colour, uint32_t factor)
{
    return (colour & 0x00FFFFFFu) | ((((colour >> 8) * factor) >> 24) << 24);
}
