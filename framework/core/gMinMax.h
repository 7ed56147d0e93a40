#pragma once
// Minimum and maximum of two values; on a tie (or an unordered float pair) the first argument wins.
#include <cmath>
#include <cstdint>

constexpr int32_t gMinInt(int32_t a, int32_t b) { return b < a ? b : a; }
constexpr int32_t gMaxInt(int32_t a, int32_t b) { return b > a ? b : a; }
constexpr float gMinFloat(float a, float b) { return b < a ? b : a; }
constexpr float gMaxFloat(float a, float b) { return b > a ? b : a; }
constexpr uint8_t gMinByte(uint8_t a, uint8_t b) { return b < a ? b : a; }
constexpr uint32_t MinUnsigned(uint32_t a, uint32_t b) { return b < a ? b : a; }

// v rounded to the nearest integer (ties to even), saturated to the int32 range; NaN gives 0.
inline int32_t gRoundSaturated(float v)
{
    const float r = std::nearbyint(v);
    if (!(r >= -2147483648.0f)) return r < 0.0f ? INT32_MIN : 0;
    if (r >= 2147483648.0f) return INT32_MAX;
    return int32_t(r);
}
