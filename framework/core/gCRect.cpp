/*
 * Computes the integer bounding box of a rectangle turned about its Centre: each corner offset is
 * rotated with the shared sine table and rounded to whole units.
 */
#include "framework/core/gCRect.h"

#include "framework/core/gSinCosTable.h"

void gCRect::GetRotatedBounds(gCRect* out, float angle) const
{
    if (!out) return;
    // The table is filled at start-up; code that runs without the application fills it here.
    if (gSinCosTable[0].cosine != 1.0f) gInitSinCosTable();
    const gCPoint c = Centre();
    constexpr float kTwoPi = 6.2831855f;
    float a = std::fmod(angle, kTwoPi);
    if (a < 0.0f) a += kTwoPi;
    const gSinCosEntry sc = gSinCosLookup(a);
    const float xs[4] = {float(left - c.x), float(right - c.x), float(right - c.x), float(left - c.x)};
    const float ys[4] = {float(top - c.y), float(top - c.y), float(bottom - c.y), float(bottom - c.y)};
    // Extents start at 0, the centre. For example, {0,0,10,4} at a quarter turn has centre (5,2),
    // and its offsets x ±5, y ±2 become x ±2, y ±5, giving {3,-3,7,7}.
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const float rx = xs[i] * sc.cosine - ys[i] * sc.sine;
        const float ry = ys[i] * sc.cosine + xs[i] * sc.sine;
        const int32_t ix = int32_t(std::nearbyint(rx));
        const int32_t iy = int32_t(std::nearbyint(ry));
        if (ix < minX) minX = ix;
        if (ix > maxX) maxX = ix;
        if (iy < minY) minY = iy;
        if (iy > maxY) maxY = iy;
    }
    *out = gCRect{c.x + minX, c.y + minY, c.x + maxX, c.y + maxY};
}
