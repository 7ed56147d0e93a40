#pragma once
// The badge the extractor puts into a thumbnail's bottom-right corner (its resource id and size),
// drawn by code: a small palette with three paint dabs and a brush across it.
#include <cstdint>

inline constexpr int32_t kThumbBadgeId = 2008;
inline constexpr int32_t kThumbBadgeSide = 18;
// Distance of the badge from the right and bottom edges.
inline constexpr int32_t kThumbBadgeMargin = 3;

// The 18 x 18 opaque pixels, 0xFFRRGGBB, top row first.
const uint32_t* gThumbBadgePixels();
