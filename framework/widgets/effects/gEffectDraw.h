#pragma once
// Drawing steps the effect classes share: walking the rows of an owner-local area of a target, the
// effect margin of a blur radius, and the seven blend rows of the gradient and texture effects.
#include <cstdint>

#include "framework/core/gCRect.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CRLE.h"

// Calls row(pixels, x, y, n) for each row of area inside target, where pixels is the first of n
// target pixels and (x, y) its owner-local position (target's origin maps owner-local to image
// coordinates). 5 when target cannot be navigated as 32-bit pixels.
template <class Row>
int32_t gForEachEffectRow(CImageBase* target, const gCRect& area, Row row)
{
    CImNav nav(target, &area);
    if (!nav.Row(0)) return 5;
    const int32_t x = nav.clip.left - target->origin.x;
    const int32_t y = nav.clip.top - target->origin.y;
    for (int32_t j = 0; j < nav.height; ++j) row(nav.Row(j), x, y + j, nav.width);
    return 0;
}

// Calls put(pixel, byte) for each pixel of area inside target that has a byte in mask, the byte at
// the pixel's owner-local position moved by (dx, dy); read sequentially along each row.
template <class Put>
int32_t gForEachMaskPixel(CImageBase* target, const gCRect& area, CRLE8* mask, int64_t dx, int64_t dy, Put put)
{
    return gForEachEffectRow(target, area, [&](uint32_t* row, int32_t x, int32_t y, int32_t n) {
        const int64_t my = y + dy;
        if (my < 0 || my >= mask->height) return;
        const int64_t mx = x + dx;
        int64_t i = mx < 0 ? -mx : 0;
        const int64_t end = mx + n > mask->width ? mask->width - mx : n;
        if (i >= end) return;
        mask->Seek(int32_t(mx + i), int32_t(my));
        for (; i < end; ++i) put(row + i, uint32_t(mask->Read()));
    });
}

// trunc(radius x 2.2) in single precision, saturated; NaN and negative radii give 0.
int32_t gEffectMargin(float radius);

// The blend modes of the gradient and texture effects.
enum eEffectBlend : int32_t {
    kEffectBlendNormal = 0,
    kEffectBlendMultiply = 1,
    kEffectBlendScreen = 2,
    kEffectBlendOverlay = 3,
    kEffectBlendWeightedScreen = 4,
    kEffectBlendWeightedMultiply = 5,
    kEffectBlendSoftLight = 6,
};

// Blends n source pixels onto n target pixels: the source alpha scaled by opacity + 1 is the
// coverage c of each colour channel, combined by mode; the target's alpha never changes and an
// unknown mode changes nothing.
void gEffectBlendSpan(uint32_t* target, const uint32_t* source, int32_t n, uint32_t opacity, int32_t mode);
// One channel: target t, source s, coverage c (0 to 255).
int32_t gEffectBlendChannel(int32_t t, int32_t s, int32_t c, int32_t mode);

class CImage;

// colour with its alpha scaled by a shape alpha a (0 to 255): ((a + 1) x alpha) >> 8.
constexpr uint32_t gShapeColour(uint32_t colour, uint32_t a)
{
    return (colour & 0x00FFFFFFu) | ((((a + 1) * (colour >> 8)) >> 24) << 24);
}

class CWidgetEffectBase;

// Creates shaped when there is none and sizes it w x h, which clears it: 5 when it cannot be
// created, else the sizing code.
[[nodiscard]] int32_t gSizeShapedImage(CImage*& shaped, int32_t w, int32_t h);
// The same at the size of the effect's owner, after setting the effect's rect to the owner's
// rectangle; *sized is false (and the result 0) when there is no owner or its rectangle is empty.
[[nodiscard]] int32_t gSizeShapedToOwner(CWidgetEffectBase* effect, CImage*& shaped, bool* sized);

// Blends the pixels of shaped (a W x H image over the owner's rectangle, owner-local) inside area
// onto target with gEffectBlendSpan. 5 when either image cannot be navigated.
[[nodiscard]] int32_t gBlendShapedImage(CImageBase* target, const gCRect& area, CImage* shaped, uint32_t opacity,
                                        int32_t mode);
