/*
 * Shared drawing helpers for the effects. They cover the blur margin, eight-bit blend modes
 * applied per colour channel, and span blending that turns a source pixel's alpha and the opacity
 * into a coverage. They also size the owner-sized shaped image and blend it. gEffectBlendSpan
 * keeps the target's alpha byte.
 */
#include "framework/widgets/effects/gEffectDraw.h"

#include <cmath>
#include <new>

#include "framework/imaging/CImage.h"
#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/effects/CWidgetEffectBase.h"

int32_t gEffectMargin(float radius)
{
    // Radius 7 gives trunc(15.4) = 15; a NaN, zero or negative radius gives 0.
    const float m = std::trunc(radius * 2.2f);
    if (!(m > 0.0f)) return 0;
    // A margin this wide could never be allocated; the preparation then fails cleanly.
    if (m >= 1073741824.0f) return 1073741824;
    return int32_t(m);
}

// t is the target channel, s the source channel and c the coverage 0..255; the result is clamped
// to 0..255.
int32_t gEffectBlendChannel(int32_t t, int32_t s, int32_t c, int32_t mode)
{
    int32_t v = t;
    switch (mode) {
    case kEffectBlendNormal:
        if (c == 0) return t;
        // Normal: t 0, s 255, c 128 gives 0 + (128 * 256 >> 8) = 128.
        v = c == 255 ? s : t + ((c * (s - t + 1)) >> 8);
        break;
    case kEffectBlendMultiply:
    case kEffectBlendOverlay: {
        // Multiply: t 200, s 128 gives 200 * 129 >> 8 = 100; overlay doubles the product below 128
        // and mirrors it above.
        int32_t m = (t * (s + 1)) >> 8;
        if (mode == kEffectBlendOverlay) m = t < 128 ? (t * (s + 1)) >> 7 : 255 - (((255 - t) * (256 - s)) >> 7);
        if (c == 0) return t;
        v = c == 255 ? m : t + (((m - t) * c) >> 8);
        break;
    }
    case kEffectBlendScreen: {
        if (c == 0) return t;
        const int32_t i = 255 - t;
        const int32_t n = ((255 - t) * (256 - s)) >> 8;
        v = c == 255 ? 255 - n : 255 - (i + (((n - i) * c) >> 8));
        break;
    }
    case kEffectBlendWeightedScreen:
        if (c == 0) return t;
        v = t + ((c * (s + 1) * (256 - t)) >> 16);
        break;
    case kEffectBlendWeightedMultiply:
        if (c == 0) return t;
        v = (t * (65536 - (256 - s) * c)) >> 16;
        break;
    case kEffectBlendSoftLight:
        // Acts even at zero coverage: the +1 nudges some channels by one.
        v = t - (((t - ((t * (t + 1)) >> 8)) * ((128 - s) * (c + 1) + 1)) >> 15);
        break;
    default:
        return t;
    }
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

void gEffectBlendSpan(uint32_t* target, const uint32_t* source, int32_t n, uint32_t opacity, int32_t mode)
{
    if (mode < kEffectBlendNormal || mode > kEffectBlendSoftLight) return;
    const uint32_t o = opacity + 1;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t s = source[i];
        // Coverage is about source alpha times (opacity + 1) / 256: alpha 255 at opacity 255 gives
        // 255.
        const int32_t c = int32_t(((s >> 8) * o) >> 24);
        // Transparent source pixels are skipped except in soft light.
        if (c == 0 && mode != kEffectBlendSoftLight) continue;
        const uint32_t t = target[i];
        uint32_t out = t & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const int32_t v = gEffectBlendChannel(int32_t((t >> shift) & 0xFF), int32_t((s >> shift) & 0xFF), c, mode);
            out |= uint32_t(v) << shift;
        }
        target[i] = out;
    }
}

int32_t gSizeShapedImage(CImage*& shaped, int32_t w, int32_t h)
{
    if (!shaped) shaped = new CImage();
    if (!shaped) return 5;
    return shaped->SetSize(w, h);
}

int32_t gBlendShapedImage(CImageBase* target, const gCRect& area, CImage* shaped, uint32_t opacity, int32_t mode)
{
    CImNav snav(shaped, nullptr);
    if (!snav.Row(0)) return 5;
    const int64_t sw = snav.width;
    const int64_t sh = snav.height;
    return gForEachEffectRow(target, area, [&](uint32_t* row, int32_t x, int32_t y, int32_t n) {
        // Shaped-image pixels line up with target pixels of the same x and y; parts outside the
        // shaped image are skipped.
        if (y < 0 || y >= sh) return;
        const int64_t from = x < 0 ? -int64_t(x) : 0;
        const int64_t end = int64_t(x) + n > sw ? sw - x : n;
        if (from >= end) return;
        gEffectBlendSpan(row + from, snav.Row(y) + x + from, int32_t(end - from), opacity, mode);
    });
}

int32_t gSizeShapedToOwner(CWidgetEffectBase* effect, CImage*& shaped, bool* sized)
{
    *sized = false;
    const CWidget* owner = effect->owner;
    // A zero-size or missing owner leaves rect and the shaped image as they were, with sized
    // false.
    if (!owner || owner->GetWidth() <= 0 || owner->GetHeight() <= 0) return 0;
    effect->rect = gCRect{0, 0, owner->GetWidth(), owner->GetHeight()};
    if (int32_t rc = gSizeShapedImage(shaped, owner->GetWidth(), owner->GetHeight())) return rc;
    *sized = true;
    return 0;
}
