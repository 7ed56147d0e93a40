/*
 * Geometry and drawing for a miniature of the canvas with the tracing image laid over it, working
 * on plain images. FitRect sizes the image for the stretch, fit and cover modes. For the placed
 * and tiled modes, Place turns the canvas-space scale and offset into a CPlacement in miniature
 * pixels, which DrawPlaced or DrawTiled then consumes. DrawTiled builds one lookup table per axis
 * with CTiledAxis, so the inner loop only indexes and blends.
 */
#include "app/ui/layers/CTZ2TraceMiniature.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gScaleNav.h"

namespace {

// Floor division into 0 .. n - 1, for positions left of or above the image too.
inline int32_t Wrap(int64_t v, int32_t n)
{
    // The % operator truncates toward zero, so a negative remainder is moved up by n: Wrap(-6, 4)
    // gives 2, not -2.
    const int64_t m = v % n;
    return int32_t(m < 0 ? m + n : m);
}

// One axis of the tiled sampling: for every destination pixel its texel, the next texel (wrapping to
// 0 after the last) and the 8-bit fraction between them.
struct CTiledAxis {
    // Indexed by destination pixel and filled together by Build; each array holds count entries.
    std::unique_ptr<int32_t[]> first;
    std::unique_ptr<int32_t[]> second;
    std::unique_ptr<int32_t[]> fraction;

    // Maps destination pixel i back to image coordinate (i - origin) / k. With origin 10.5, k 2
    // and i 0, that is -5.25: p >> 16 floors to -6, which wraps to texel 2 for an extent of 4, and
    // the fraction is 192/256. Returns false if any table cannot be allocated.
    bool Build(int32_t count, int32_t extent, double origin, double k)
    {
        first.reset(new (std::nothrow) int32_t[size_t(count)]);
        second.reset(new (std::nothrow) int32_t[size_t(count)]);
        fraction.reset(new (std::nothrow) int32_t[size_t(count)]);
        if (!first || !second || !fraction) return false;
        for (int32_t i = 0; i < count; ++i) {
            // 16.16 fixed point; beyond the range of 64 bits only a scale far from any use could go.
            const int64_t p = std::llrint((double(i) - origin) / k * 65536.0);
            const int32_t a = Wrap(p >> 16, extent);
            first[size_t(i)] = a;
            // The neighbour of the last texel is texel 0, so bilinear blending across a tile seam
            // mixes opposite edges of the image.
            second[size_t(i)] = a + 1 == extent ? 0 : a + 1;
            // Bits 8 to 15 of the 16.16 value are the top 8 bits of the fractional part.
            fraction[size_t(i)] = int32_t((p >> 8) & 0xFF);
        }
        return true;
    }
};

} // namespace

float CTZ2TraceMiniature::ScaleFactor(float value)
{
    const float sq = value * value;
    // Two pieces in value squared that meet at 1 when value is 0.5: 0.25 gives 0.625, 0.75 gives 1
    // + 3 × 0.3125 / 0.75 = 2.25.
    if (sq < 0.25f) return 2.0f * sq + 0.5f;
    return 1.0f + 3.0f * (sq - 0.25f) / 0.75f;
}

gCRect CTZ2TraceMiniature::FitRect(int32_t mode, int32_t pw, int32_t ph, int32_t iw, int32_t ih)
{
    if (pw <= 0 || ph <= 0 || iw <= 0 || ih <= 0) return {};
    // Stretch, placed, tiled and any other mode fill the whole area.
    if (mode != kTracingFit && mode != kTracingCover) return {0, 0, pw, ph};
    const float kx = float(pw) / float(iw);
    const float ky = float(ph) / float(ih);
    const float k = mode == kTracingFit ? std::min(kx, ky) : std::max(kx, ky);
    // Example: area 100 x 60, image 200 x 100. Fit takes k 0.5, giving {0, 5, 100, 55}. Cover
    // takes 0.6, giving 120 x 60 at {-10, 0, 110, 60}, which reaches outside the area.
    const int32_t w = int32_t(std::nearbyint(k * float(iw)));
    const int32_t h = int32_t(std::nearbyint(k * float(ih)));
    const int32_t x = pw / 2 - w / 2;
    const int32_t y = ph / 2 - h / 2;
    return {x, y, x + w, y + h};
}

bool CTZ2TraceMiniature::Place(int32_t canvasWidth, int32_t pw, int32_t ph, int32_t iw, int32_t ih, float factor,
                               gCPoint offset, CPlacement* out)
{
    // Before a painting exists the canvas is 0 wide, and an area not sized yet is 0 wide: either
    // would make the ratio below 0 or infinite.
    if (canvasWidth <= 0 || pw <= 0 || ph <= 0 || iw <= 0 || ih <= 0) return false;
    // A NaN factor fails the > 0 test.
    if (!(factor > 0.0f) || !std::isfinite(factor)) return false;
    // r is canvas pixels per miniature pixel, taken from the width and used for both axes. With
    // canvas 2000 and pw 200, r is 10, so factor 1 gives k 0.1.
    const double r = double(canvasWidth) / double(pw);
    const double k = double(factor) / r;
    out->k = k;
    // Continuing that example with a 500 x 300 image, an offset of (100, -50) and ph 150: left =
    // 75 + 10 = 85, top = 60 - 5 = 55.
    out->left = (double(pw) - k * double(iw)) / 2.0 + double(offset.x) / r;
    out->top = (double(ph) - k * double(ih)) / 2.0 + double(offset.y) / r;
    return true;
}

int32_t CTZ2TraceMiniature::DrawPlaced(CImage* dst, CImage* src, const CPlacement& at)
{
    if (!dst || !src || src->width <= 0 || src->height <= 0 || !(at.k > 0.0)) return kResultSuccess;
    const double right = at.left + at.k * double(src->width);
    const double bottom = at.top + at.k * double(src->height);
    // The copy is clipped to dst, and each clipped edge is mapped back into image pixels. With
    // left -20 and k 0.5, image columns 40 onward fill destination column 0 onward.
    const double cl = std::max(at.left, 0.0);
    const double ct = std::max(at.top, 0.0);
    const double cr = std::min(right, double(dst->width));
    const double cb = std::min(bottom, double(dst->height));
    if (cl >= cr || ct >= cb) return kResultSuccess;
    const double sl = (cl - at.left) / at.k;
    const double st = (ct - at.top) / at.k;
    const double sr = double(src->width) - (right - cr) / at.k;
    const double sb = double(src->height) - (bottom - cb) / at.k;
    const gCRect d{int32_t(std::nearbyint(cl)), int32_t(std::nearbyint(ct)), int32_t(std::nearbyint(cr)),
                   int32_t(std::nearbyint(cb))};
    const gCRect s{int32_t(std::nearbyint(sl)), int32_t(std::nearbyint(st)), int32_t(std::nearbyint(sr)),
                   int32_t(std::nearbyint(sb))};
    // Rounding can collapse a thin sliver to nothing; such a copy is skipped rather than handed to
    // the scaler.
    if (d.left >= d.right || d.top >= d.bottom || s.left >= s.right || s.top >= s.bottom) return kResultSuccess;
    CImNav to(dst, &d);
    CImNav from(src, &s);
    return gScaleNav(&to, &from, true);
}

int32_t CTZ2TraceMiniature::DrawTiled(CImage* dst, CImage* src, const CPlacement& at)
{
    if (!dst || !src || src->width <= 0 || src->height <= 0 || !(at.k > 0.0)) return kResultSuccess;
    CImNav to(dst, nullptr);
    CImNav from(src, nullptr);
    // Returns kResultBadParameter when either image yields no row 0.
    if (!to.Row(0) || !from.Row(0)) return kResultBadParameter;
    CTiledAxis xs, ys;
    if (!xs.Build(to.width, from.width, at.left, at.k) || !ys.Build(to.height, from.height, at.top, at.k))
        return kResultNoMemory;
    // Each destination row blends two image rows, both chosen from the y table.
    for (int32_t y = 0; y < to.height; ++y) {
        const uint32_t* r0 = from.Row(ys.first[size_t(y)]);
        const uint32_t* r1 = from.Row(ys.second[size_t(y)]);
        const int32_t fy = ys.fraction[size_t(y)];
        uint32_t* o = to.Row(y);
        for (int32_t x = 0; x < to.width; ++x) {
            const int32_t a = xs.first[size_t(x)];
            const int32_t b = xs.second[size_t(x)];
            o[x] = gMaskedBilinear(r0[a], r0[b], r1[a], r1[b], xs.fraction[size_t(x)], fy);
        }
    }
    return kResultSuccess;
}
