#include "app/ui/stencils/gStencilCoverageRow.h"

#include <cmath>

namespace {

// Inside this range an int conversion with a correction is the floor; beyond it a point lies far
// outside any picture, where the coverage is 0 (and NaN gives 0 too).
constexpr float kFastRange = 1073741824.0f; // 2^30

int32_t Blend(int32_t a, int32_t b, int32_t c, int32_t d, int32_t tx, int32_t ty)
{
    const int32_t top = a * (256 - tx) + b * tx;
    const int32_t bottom = c * (256 - tx) + d * tx;
    return (top * (256 - ty) + bottom * ty) >> 16;
}

int32_t At(const CImNav8& nav, int32_t px, int32_t py)
{
    if (px < 0 || py < 0 || px >= nav.width || py >= nav.height) return 0;
    return nav.RowBytes(py)[px];
}

} // namespace

int32_t gStencilCoverageAt(const CImNav8& cover, float x, float y)
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t x0 = int32_t(fx), y0 = int32_t(fy);
    const int32_t tx = int32_t((x - fx) * 256.0f), ty = int32_t((y - fy) * 256.0f);
    return Blend(At(cover, x0, y0), At(cover, x0 + 1, y0), At(cover, x0, y0 + 1), At(cover, x0 + 1, y0 + 1), tx,
                 ty);
}

void gStencilCoverageRow(const CImNav8& cover, gCFPoint p, gCFPoint step, uint32_t tint, uint32_t* out, int32_t n)
{
    const int32_t w = cover.width, h = cover.height;
    const int64_t stride = cover.strideBytes;
    for (int32_t i = 0; i < n; ++i, p = p + step) {
        const float x = p.x, y = p.y;
        out[i] = 0;
        if (!(x > -kFastRange && x < kFastRange && y > -kFastRange && y < kFastRange)) continue;
        int32_t x0 = int32_t(x), y0 = int32_t(y);
        x0 -= float(x0) > x;
        y0 -= float(y0) > y;
        // Points whose four texels all lie outside have no coverage (x0 < -1 or x0 >= w).
        if (uint32_t(x0 + 1) > uint32_t(w) || uint32_t(y0 + 1) > uint32_t(h)) continue;
        const int32_t tx = int32_t((x - float(x0)) * 256.0f), ty = int32_t((y - float(y0)) * 256.0f);
        int32_t c = 0;
        if (x0 >= 0 && y0 >= 0 && x0 < w - 1 && y0 < h - 1) {
            const uint8_t* r0 = cover.pixels + int64_t(y0) * stride + x0;
            const uint8_t* r1 = r0 + stride;
            c = Blend(r0[0], r0[1], r1[0], r1[1], tx, ty);
        } else {
            c = Blend(At(cover, x0, y0), At(cover, x0 + 1, y0), At(cover, x0, y0 + 1), At(cover, x0 + 1, y0 + 1), tx,
                      ty);
        }
        out[i] = gStencilTintPixel(c, tint);
    }
}
