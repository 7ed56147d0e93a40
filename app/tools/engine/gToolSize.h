#pragma once
// The size a tool takes (1.0 shows as 100 %) and the steps by which the size controls change it. A
// step is a share of the size, so a large tool grows as quickly as a small one; it is never less than
// one (a coarse step: ten) percent, and lands on a whole percent.
#include <algorithm>
#include <cmath>
#include <cstdint>

constexpr float kToolSmallestSize = 0.01f;
constexpr float kToolLargestSize = 10.0f;

inline float gClampToolSize(float size)
{
    if (!(size >= kToolSmallestSize)) return kToolSmallestSize; // also NaN
    return std::min(size, kToolLargestSize);
}

// The size one step (direction +1 larger, -1 smaller) away from size.
inline float gSteppedToolSize(float size, int32_t direction, bool coarse)
{
    const float share = coarse ? 0.25f : 0.05f;
    const float least = coarse ? 0.1f : 0.01f;
    const float from = gClampToolSize(size);
    const float step = std::max(least, from * share);
    const float percent = std::nearbyint((from + float(direction) * step) * 100.0f);
    return gClampToolSize(percent / 100.0f);
}
