#include "framework/widgets/classes/CRotaterWidget.h"

#include <cmath>
#include <cstdint>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/widgets/classes/gBlendQuad.h"
#include "framework/widgets/classes/gImageContentLoad.h"

namespace {

bool HasPixels(const CImageBase* img) { return img && img->allocated; }

// A float in 16.16 fixed point, nearest with halves to even. The walk adds the steps in 64 bits, so
// any finite value within this bound stays exact; beyond it (or not a number) there is no picture.
bool ToFixed(float v, int64_t* out)
{
    const double fixed = std::nearbyint(double(v) * 65536.0);
    if (!(std::fabs(fixed) < 0x1p52)) return false;
    *out = int64_t(fixed);
    return true;
}

// A box edge rounded after the limit was applied; not a number takes the limit.
int32_t LowEdge(float v) { return v > 0.0f ? int32_t(std::nearbyint(v)) : 0; }
int32_t HighEdge(float v, int32_t limit) { return v < float(limit) ? int32_t(std::nearbyint(v)) : limit; }

} // namespace

CRotaterWidget::CRotaterWidget() { SetTypeCode(kRotaterWidgetTypeCode); }

CRotaterWidget::~CRotaterWidget()
{
    gDeleteUnlessPooled(source);
    source = nullptr;
}

int32_t CRotaterWidget::SetImage(CImageBase* img, int32_t flush)
{
    if (source != img) gDeleteUnlessPooled(source);
    source = img;
    if (!img) {
        // No source: the old picture must not stay on show.
        pyramid.FreeLevels();
        if (HasPixels(image)) image->Clear();
        dirty = 1;
        Redraw(0);
        if (flush) Flush();
        return kResultSuccess;
    }
    if (img->IsCompressed()) {
        if (int32_t rc = img->Decompress()) return rc;
    }
    return Rebuild(flush);
}

int32_t CRotaterWidget::Rebuild(int32_t flush)
{
    if (HasPixels(source)) {
        // Only a 32-bit source can be reduced; a half-built pyramid is never sampled.
        CImage* argb = dynamic_cast<CImage*>(source);
        const int32_t rc = argb ? pyramid.Build(argb) : kResultBadParameter;
        if (rc) {
            pyramid.FreeLevels();
            return rc;
        }
        dirty = 1;
        Redraw(0);
    }
    if (flush) Flush();
    return kResultSuccess;
}

int32_t CRotaterWidget::Draw(const gCRect* local, CImageBase* target, int32_t alpha)
{
    if (dirty) {
        if (int32_t rc = RebuildImage()) return rc;
    }
    return CImWidget::Draw(local, target, alpha);
}

int32_t CRotaterWidget::RebuildImage()
{
    if (!HasPixels(image) || !HasPixels(source)) return kResultSuccess;
    const int32_t rc = Render();
    if (rc == kResultSuccess) dirty = 0;
    return rc;
}

int32_t CRotaterWidget::Render()
{
    if (!HasPixels(image) || !HasPixels(source)) return kResultSuccess;
    image->Clear();
    const int32_t sw = source->width, sh = source->height;
    const int32_t dw = image->width, dh = image->height;
    if (sw <= 0 || sh <= 0) return kResultSuccess;
    const float s = float(dw) / float(sw) * scale;

    // Reductions to half or less walk a pyramid level, with steps of half a pixel to one pixel.
    CImageBase* sample = source;
    float ux = 1.0f / s, uy = ux;
    if (!(s > 0.5f)) {
        CImage* level = pyramid.GetLevel(s);
        if (!level) return kResultSuccess;
        sample = level;
        ux = (1.0f / s) * float(level->width) / float(sw);
        uy = (1.0f / s) * float(level->height) / float(sh);
    }
    const int32_t pw = sample->width, ph = sample->height;

    const float c = std::cos(-angle), n = std::sin(-angle);
    const float hw = float(sw) * 0.5f * s, hh = float(sh) * 0.5f * s;
    const float ex = std::fmax(std::fabs(hw * c - hh * n), std::fabs(hw * c + hh * n));
    const float ey = std::fmax(std::fabs(hw * n + hh * c), std::fabs(hh * c - hw * n));
    const float cx = float(dw) * 0.5f, cy = float(dh) * 0.5f;
    // Finite edges stay between 0 and the limit: ex and ey are never negative.
    const int32_t left = LowEdge(cx - ex - 2.0f), right = HighEdge(cx + ex + 2.0f, dw);
    const int32_t top = LowEdge(cy - ey - 2.0f), bottom = HighEdge(cy + ey + 2.0f, dh);
    if (left >= right || top >= bottom) return kResultSuccess;

    CImNav dst(image, nullptr);
    CImNav src(sample, nullptr);
    if (!dst.Row(0) || !src.Row(0)) return kResultNoMemory;

    // Inverse mapping: D's pixel corners are measured from D's centre, P's centre lies between pixel
    // centres.
    const float a = cx - float(left), b = cy - float(top);
    const float pcx = float(pw) * 0.5f - 0.5f, pcy = float(ph) * 0.5f - 0.5f;
    int64_t x0 = 0, y0 = 0, colX = 0, colY = 0, rowX = 0, rowY = 0;
    if (!ToFixed(pcx - ux * (c * a - n * b), &x0) || !ToFixed(pcy - uy * (n * a + c * b), &y0) ||
        !ToFixed(c * ux, &colX) || !ToFixed(n * uy, &colY) || !ToFixed(-n * ux, &rowX) ||
        !ToFixed(c * uy, &rowY))
        return kResultSuccess;

    // Outside P reads as transparent black, so a one-pixel band around the picture fades out.
    auto at = [&](int64_t x, int64_t y) -> uint32_t {
        return x < 0 || y < 0 || x >= pw || y >= ph ? 0u : src.Row(int32_t(y))[x];
    };
    for (int32_t j = top; j < bottom; ++j) {
        uint32_t* d = dst.Row(j);
        int64_t x = x0 + (j - top) * rowX, y = y0 + (j - top) * rowY;
        for (int32_t i = left; i < right; ++i, x += colX, y += colY) {
            const int64_t ix = x >> 16, iy = y >> 16;
            if (ix < -1 || iy < -1 || ix >= pw || iy >= ph) continue; // already clear
            const int32_t wx = int32_t((x >> 8) & 255), wy = int32_t((y >> 8) & 255);
            if (ix >= 0 && iy >= 0 && ix + 1 < pw && iy + 1 < ph) {
                const uint32_t* r0 = src.Row(int32_t(iy)) + ix;
                const uint32_t* r1 = src.Row(int32_t(iy) + 1) + ix;
                d[i] = gBlendQuad(r0[0], r0[1], r1[0], r1[1], wx, wy);
            } else {
                d[i] = gBlendQuad(at(ix, iy), at(ix + 1, iy), at(ix, iy + 1), at(ix + 1, iy + 1), wx, wy);
            }
        }
    }
    (void)RefreshEffects(0);
    return kResultSuccess;
}
