/*
 * Builds and draws the cutout effect. Prepare and PrepareFromImage encode a shape mask over the
 * owner's rectangle, either full coverage or the image's alpha, then BuildCutout blurs that shape,
 * shifts it by offset and encodes per-pixel strength into the cutout mask that Render blends in
 * the colour. Both masks are owned here and replaced on each preparation; SetOffset rebuilds only
 * the cutout mask, while SetRadius asks for a full preparation.
 */
#include "framework/widgets/effects/CWidgetEffectCutout.h"

#include <new>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/CRLE.h"
#include "framework/imaging/gBlurImage.h"
#include "framework/imaging/gPixelProc.h"
#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/effects/gEffectDraw.h"
#include "framework/widgets/effects/gEffectFrame.h"

namespace {

bool IsEmptyFrame(const CWidget* owner)
{
    const gCRect& f = owner->frameRect;
    return f.left >= f.right || f.top >= f.bottom;
}

} // namespace

CWidgetEffectCutout::~CWidgetEffectCutout()
{
    delete cutoutMask;
    delete shapeMask;
}

// Drops both masks: a half-made preparation must leave nothing of the old size to draw.
void CWidgetEffectCutout::DropMasks()
{
    delete cutoutMask;
    cutoutMask = nullptr;
    delete shapeMask;
    shapeMask = nullptr;
}

int32_t CWidgetEffectCutout::Prepare()
{
    // An owner with an empty frame keeps the old masks and rect and still reports success.
    if (!owner || IsEmptyFrame(owner)) return kResultSuccess;
    const int32_t w = owner->GetWidth();
    const int32_t h = owner->GetHeight();
    rect = gCRect{0, 0, w, h};
    DropMasks();
    shapeMask = new CRLE8();
    if (!shapeMask) return kResultNoMemory;
    CImage8 full(w, h);
    if (!full.allocated) return kResultNoMemory;
    CImNav8 nav(&full, nullptr);
    nav.Fill(255);
    if (int32_t rc = shapeMask->Encode(&full)) {
        DropMasks();
        return rc;
    }
    return BuildCutout();
}

int32_t CWidgetEffectCutout::PrepareFromImage(CImageBase* image)
{
    // Without an image or an owner, or with an opaque owner, the shape is the full rectangle.
    if (!image || !owner || owner->IsOpaque()) return Prepare();
    if (IsEmptyFrame(owner)) return kResultSuccess;
    rect = gCRect{0, 0, owner->GetWidth(), owner->GetHeight()};
    DropMasks();
    shapeMask = new CRLE8();
    if (!shapeMask) return kResultNoMemory;
    if (int32_t rc = shapeMask->EncodeChannel(image, true)) {
        DropMasks();
        return rc;
    }
    return BuildCutout();
}

int32_t CWidgetEffectCutout::BuildCutout()
{
    if (!shapeMask) return kResultSuccess;
    const int32_t w = rect.right - rect.left;
    const int32_t h = rect.bottom - rect.top;
    // The old cutout mask goes before any early return, so a skipped or failed build leaves
    // nothing to draw.
    delete cutoutMask;
    cutoutMask = nullptr;
    if (w <= 0 || h <= 0) return kResultSuccess;
    // The margin pads the work image on each side so the blur can spread past the widget's edges:
    // w = 10 and e = 3 give ww = 16.
    const int64_t e = gEffectMargin(radius);
    const int64_t ww = w + 2 * e;
    const int64_t wh = h + 2 * e;
    // Sizes are checked in 64 bits before allocation, at four bytes per work pixel.
    if (ww > INT32_MAX || wh > INT32_MAX || ww * wh > kImageMaxBytes / 4) return kResultNoMemory;
    CImage work{int32_t(ww), int32_t(wh)};
    CImage8 strength(w, h);
    if (!work.allocated || !strength.allocated) return kResultNoMemory;
    CImNav wnav(&work, nullptr);
    CImNav8 snav(&strength, nullptr);
    if (!wnav.Row(0) || !snav.Row(0)) return kResultNoMemory;
    // An image shape may not cover the whole widget: the rest has no shape.
    const int32_t sw = shapeMask->width < w ? shapeMask->width : w;
    const int32_t sh = shapeMask->height < h ? shapeMask->height : h;
    for (int32_t y = 0; y < sh; ++y) {
        uint8_t* s = snav.Row(y);
        uint32_t* d = wnav.Row(int32_t(y + e)) + e;
        shapeMask->Seek(0, y);
        for (int32_t x = 0; x < sw; ++x) {
            s[x] = shapeMask->Read();
            // Scales 0..255 into the low 16 bits (255 * 257 = 65535) for the 16-bit blur.
            d[x] = uint32_t(s[x]) * 257;
        }
    }
    if (!gBlurImage16(&work, radius, false)) return kResultNoMemory;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* s = snav.Row(y);
        // Reads the blurred shape at the position minus the offset; pixels whose sample falls
        // outside the work image get full strength 255.
        const int64_t v = int64_t(y) - offset.y + e;
        const uint32_t* row = v >= 0 && v < wh ? wnav.Row(int32_t(v)) : nullptr;
        for (int32_t x = 0; x < w; ++x) {
            const int64_t u = int64_t(x) - offset.x + e;
            if (!row || u < 0 || u >= ww) {
                s[x] = 255;
                continue;
            }
            // Strength is the shape times the absence of the shifted blurred shape: shape 255 and
            // blurred 32768 give (256 * 32767) >> 16 = 127.
            s[x] = uint8_t(((uint32_t(s[x]) + 1) * (65535u - (row[u] & 0xFFFFu))) >> 16);
        }
    }
    cutoutMask = new CRLE8();
    if (!cutoutMask) return kResultNoMemory;
    if (int32_t rc = cutoutMask->Encode(&strength)) {
        delete cutoutMask;
        cutoutMask = nullptr;
        return rc;
    }
    return kResultSuccess;
}

int32_t CWidgetEffectCutout::Render(const gCRect* area, CImageBase* target, uint32_t opacity)
{
    // No cutout mask, because it was never prepared or its build failed, draws nothing.
    if (opacity == 0 || !cutoutMask) return kResultSuccess;
    if (!area) return kResultBadParameter;
    const uint32_t o = opacity + 1;
    // When the current alpha rule is the mixing one, gMixRule is applied inline instead of through
    // the pointer.
    const bool mix = gPixelProcAlpha == gMixPixelAlpha;
    return gForEachMaskPixel(target, *area, cutoutMask, 0, 0, [&](uint32_t* p, uint32_t c) {
        // o runs 1..256, so opacity 255 leaves the mask value unchanged: (256 * c) >> 8 = c.
        const uint32_t a = (o * c) >> 8;
        if (mix) *p = gMixRule(*p, a, colour);
        else gPixelProcAlpha(p, a, colour);
    });
}

int32_t CWidgetEffectCutout::SetColour(uint32_t value, int32_t update)
{
    // Only a repaint follows: the colour is read at render time, so no mask depends on it.
    colour = gKeepAlpha(colour, value);
    if (owner) owner->Invalidate(update);
    return 0;
}

int32_t CWidgetEffectCutout::SetRadius(float value, int32_t update)
{
    radius = value;
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectCutout::SetOffset(const gCPoint& value, int32_t update)
{
    offset = value;
    // The offset affects only the cutout mask, so the shape mask is reused and no full preparation
    // is asked for.
    if (int32_t rc = BuildCutout()) return rc;
    if (owner) owner->Invalidate(update);
    return 0;
}
