/*
 * Draws one image into another in two ways. Nine-slice and three-slice copy the corners or caps at
 * 1:1 and stretch or tile the edges and centre, using gCopyNav, gScaleNav and gTileNav on
 * navigators over sub-rectangles; the first failing region stops the draw and its result is
 * returned. The transformed draw first finds the destination rectangle that the rotated, scaled
 * source can touch. It then walks that rectangle with 16.16 source coordinates stepped per column
 * and per row, sampling through gMaskedBilinear. Each sample is written directly, composited per
 * pixel, or gathered into a row that is composited as one span.
 */
#include "framework/imaging/gSliceDraw.h"

#include <cmath>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CPixel.h"
#include "framework/imaging/CScratch.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/imaging/gPixelSpan.h"
#include "framework/imaging/gScaleNav.h"

namespace {

inline int32_t Min(int32_t a, int32_t b) { return b < a ? b : a; }

// Copies a region when both sides have one pixel size; otherwise the 1:1 scale converts exactly.
int32_t CopyRegion(CImageBase* dst, const gCRect& to, CImageBase* src, const gCRect& from)
{
    CImNav d(dst, &to);
    CImNav s(src, &from);
    if (d.locked && s.locked && d.bytesPerPixel != s.bytesPerPixel) return gScaleNav(&d, &s, false);
    return gCopyNav(&d, &s);
}

int32_t StretchRegion(CImageBase* dst, const gCRect& to, CImageBase* src, const gCRect& from, bool tile,
                      bool box)
{
    // A destination region with no area is skipped before anything is locked; for example, when w
    // is exactly 2 * cw the top and bottom edges have zero width.
    if (to.right <= to.left || to.bottom <= to.top) return kResultSuccess;
    CImNav d(dst, &to);
    CImNav s(src, &from);
    if (tile) return gTileNav(&d, &s, 0);
    return gScaleNav(&d, &s, box);
}

} // namespace

int32_t gDrawNineSlice(CImageBase* dst, CImageBase* src, bool tile)
{
    if (!dst || !src) return kResultBadParameter;
    const int32_t W = src->width, H = src->height, w = dst->width, h = dst->height;
    // Corners are at most a third of the source and half of the destination. For example, a 30x30
    // source into a 10x40 destination gives cw = min(10, 5) = 5 and ch = min(10, 20) = 10.
    const int32_t cw = Min(W / 3, w / 2), ch = Min(H / 3, h / 2);
    const gCRect corners[4][2] = {
        {{0, 0, cw, ch}, {0, 0, cw, ch}},
        {{w - cw, 0, w, ch}, {W - cw, 0, W, ch}},
        {{0, h - ch, cw, h}, {0, H - ch, cw, H}},
        {{w - cw, h - ch, w, h}, {W - cw, H - ch, W, H}},
    };
    // Each corner pair has the same size, so the corners are copied without scaling.
    for (const auto& c : corners) {
        const int32_t result = CopyRegion(dst, c[0], src, c[1]);
        if (result != kResultSuccess) return result;
    }
    const gCRect regions[5][2] = {
        {{cw, 0, w - cw, ch}, {cw, 0, W - cw, ch}},
        {{cw, h - ch, w - cw, h}, {cw, H - ch, W - cw, H}},
        {{w - cw, ch, w, h - ch}, {W - cw, ch, W, H - ch}},
        {{0, ch, cw, h - ch}, {0, ch, cw, H - ch}},
        // The centre always comes from the middle third, even when the corners were cut smaller.
        {{cw, ch, w - cw, h - ch}, {W / 3, H / 3, W - W / 3, H - H / 3}},
    };
    for (const auto& r : regions) {
        // Edges and centre are either tiled from the top-left or bilinear-scaled without box
        // averaging.
        const int32_t result = StretchRegion(dst, r[0], src, r[1], tile, false);
        if (result != kResultSuccess) return result;
    }
    return kResultSuccess;
}

int32_t gDrawThreeSlice(CImageBase* dst, CImageBase* src, bool horizontal, bool tile)
{
    if (!dst || !src) return kResultBadParameter;
    const int32_t W = src->width, H = src->height, w = dst->width, h = dst->height;
    gCRect parts[3][2];
    if (horizontal) {
        const int32_t cw = Min(W / 3, w / 2);
        parts[0][0] = {0, 0, cw, h};
        parts[0][1] = {0, 0, cw, h};
        parts[1][0] = {w - cw, 0, w, h};
        parts[1][1] = {W - cw, 0, W, h};
        parts[2][0] = {cw, 0, w - cw, h};
        parts[2][1] = {cw, 0, W - cw, h};
    } else {
        const int32_t ch = Min(H / 3, h / 2);
        parts[0][0] = {0, 0, w, ch};
        parts[0][1] = {0, 0, w, ch};
        parts[1][0] = {0, h - ch, w, h};
        parts[1][1] = {0, H - ch, w, H};
        parts[2][0] = {0, ch, w, h - ch};
        parts[2][1] = {0, ch, w, H - ch};
    }
    for (int i = 0; i < 3; ++i) {
        CImNav d(dst, &parts[i][0]);
        CImNav s(src, &parts[i][1]);
        // A region that cannot be locked ends the draw with kResultCreateFailed rather than the
        // scaler's own result.
        if (!d.locked || !s.locked) return kResultCreateFailed;
        // The caps are scaled with box averaging allowed; the middle part is tiled only when tile
        // is set.
        const int32_t result = (i == 2 && tile) ? gTileNav(&d, &s, 0) : gScaleNav(&d, &s, true);
        if (result != kResultSuccess) return result;
    }
    return kResultSuccess;
}

namespace {

// Clamps to the range 0 to limit and rounds to nearest; for example, -3.2 becomes 0 and 101.7 with
// a limit of 100 becomes 100.
inline int32_t ToBound(float v, float limit)
{
    if (!(v > 0.0f)) v = 0.0f; // NaN too
    if (!(v < limit)) v = limit;
    return int32_t(std::nearbyint(v));
}

// Converts to 16.16 with rounding; for example, 1.5 becomes 98304. NaN gives 0, and values past
// plus or minus 2^46 saturate.
inline int64_t ToFixed(float v)
{
    const double d = std::nearbyint(double(v) * 65536.0);
    // Saturate: steps of absurd scales must not overflow the accumulators.
    constexpr double kLimit = 4611686018427387904.0 / 65536.0; // 2^62 / 2^16
    if (!(d > -kLimit)) return d < 0 ? -int64_t(kLimit) : 0;
    if (d > kLimit) return int64_t(kLimit);
    return int64_t(d);
}

} // namespace

int32_t gDrawImageTransformed(CImageBase* dst, CImageBase* src, float angle, float scale, float cx, float cy,
                              gCRect* bounds, bool blend)
{
    gCRect b{};
    if (bounds) *bounds = b;
    if (!dst || !src) return kResultBadParameter;
    // Only a finite, positive scale and a finite angle are accepted, so 1 / scale and sin/cos stay
    // finite.
    if (!(scale > 0.0f) || !std::isfinite(scale) || !std::isfinite(angle)) return kResultBadParameter;
    const float k = 1.0f / scale;
    const float S = std::sin(angle), C = std::cos(angle);
    const int32_t W = src->width, H = src->height, w = dst->width, h = dst->height;
    const float hw = scale * float(W) * 0.5f, hh = scale * float(H) * 0.5f;
    // These are two rotated corners of the scaled source; the other two are their negations, so
    // the larger absolute x and y of the pair bound all four. For example, W = H = 10, scale 1 and
    // angle 0 give ex = ey = 5.
    const float x1 = hw * C - hh * S, y1 = hh * C + hw * S;
    const float x2 = -hw * C - hh * S, y2 = hh * C - hw * S;
    const float ex = std::fabs(x1) > std::fabs(x2) ? std::fabs(x1) : std::fabs(x2);
    const float ey = std::fabs(y1) > std::fabs(y2) ? std::fabs(y1) : std::fabs(y2);
    const float px = cx * float(w), py = cy * float(h);
    // The 2-pixel margin covers the bilinear fringe around the image; all bounds are clamped to
    // the destination.
    b.left = ToBound(px - ex - 2.0f, float(w));
    b.top = ToBound(py - ey - 2.0f, float(h));
    b.right = ToBound(px + ex + 2.0f, float(w));
    b.bottom = ToBound(py + ey + 2.0f, float(h));
    if (bounds) *bounds = b;
    // If the image lies wholly outside the destination, nothing is drawn and the empty bounds
    // already stored stand.
    if (b.left >= b.right || b.top >= b.bottom) return kResultSuccess;

    CImNav d(dst, &b);
    CImNav s(src, nullptr);
    if (!d.locked || !s.locked) return kResultNoMemory;

    // This maps the bounds' top-left pixel into the source. The offset from the centre point is
    // rotated and divided by scale, then the source centre less half a texel is added, so integer
    // positions fall on texel centres.
    const float fx0 = float(b.left) - px, fy0 = float(b.top) - py;
    const float u0 = float(W) / 2.0f - 0.5f + (fx0 * C - fy0 * S) * k;
    const float v0 = float(H) / 2.0f - 0.5f + (fx0 * S + fy0 * C) * k;
    int64_t rowU = ToFixed(u0), rowV = ToFixed(v0);
    // These are the same map's increments for one step right and one step down. Adding them avoids
    // computing trigonometry per pixel.
    const int64_t duX = ToFixed(C * k), dvX = ToFixed(S * k);
    const int64_t duY = ToFixed(-S * k), dvY = ToFixed(C * k);
    const int32_t sb = s.bytesPerPixel, db = d.bytesPerPixel;
    // A texel outside the source counts as transparent black.
    auto texel = [&](int64_t col, int64_t row) -> uint32_t {
        if (col < 0 || row < 0 || col >= W || row >= H) return 0;
        return gGetARGB(sb, s.RowBytes(int32_t(row)), col);
    };
    // Blending into 32-bit pixels gathers a row of samples and composites it as one span.
    const bool spans = blend && db == 4;
    // Scratch space for one destination row is only allocated in span mode.
    CScratch<uint32_t> samples(spans ? d.width : 0);
    if (spans && !samples.data) return kResultNoMemory;
    for (int32_t y = 0; y < d.height; ++y) {
        int64_t u = rowU, v = rowV;
        uint8_t* out = d.RowBytes(y);
        for (int32_t x = 0; x < d.width; ++x, u += duX, v += dvX) {
            uint32_t sample = 0;
            // Samples are taken where any of the 2x2 texels lies in the source. u down to -65536
            // lets column -1 pair with column 0. For example, u = -16384 (-0.25) gives cu = -1 and
            // fx = 192, weighting mostly column 0.
            if (u >= -65536 && v >= -65536 && (u >> 16) < W && (v >> 16) < H) {
                const int64_t cu = u >> 16, cv = v >> 16;
                // The weights are the top 8 bits of each 16-bit fraction, 0 to 255.
                const int32_t fx = int32_t((u >> 8) & 0xFF), fy = int32_t((v >> 8) & 0xFF);
                sample = gMaskedBilinear(texel(cu, cv), texel(cu + 1, cv), texel(cu, cv + 1), texel(cu + 1, cv + 1),
                                         fx, fy);
            }
            if (!blend) {
                gPutARGB(db, out, x, sample);
            } else if (spans) {
                samples[x] = sample;
            } else {
                uint32_t p = gGetARGB(db, out, x);
                gOverPixel(&p, sample);
                gPutARGB(db, out, x, p);
            }
        }
        // The row is composited only after all of its samples are gathered; db == 4 makes the row
        // bytes 32-bit pixels.
        if (spans) gOverSpan(reinterpret_cast<uint32_t*>(out), samples.data, d.width);
        rowU += duY;
        rowV += dvY;
    }
    return kResultSuccess;
}

int32_t gBlendImageTransformed(CImageBase* dst, CImageBase* src, float angle, float scale, float cx, float cy,
                               gCRect* bounds)
{
    // Same draw with blend forced on.
    return gDrawImageTransformed(dst, src, angle, scale, cx, cy, bounds, true);
}
