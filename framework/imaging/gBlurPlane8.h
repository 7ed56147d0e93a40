#pragma once
// A quick blur of a raw 8-bit plane (a CRLE8 held raw, rows of exactly `width` bytes): in-place
// a-trous passes along the rows and then the columns, one weighted pass at the top step carrying the
// fractional part of the radius, then [1 2 1] / 4 passes at halving steps down to 1. The soft shadow
// of a stencil being dragged is blurred this way at a quarter of its resolution.
#include <cstdint>

class CRLE8;

// 1 when done (also when the radius is below 0.000001 and nothing changes); 0 for a missing plane
// or one held run-length coded.
[[nodiscard]] int32_t gBlurPlane8(CRLE8* plane, float radius);

