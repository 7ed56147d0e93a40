/*
 * Keeps shapedImage filled with the texture repeated from the top-left corner at the owner's size,
 * and Render only blends that image by blend. Prepare tiles it over the whole rectangle.
 * PrepareFromImage tiles it and cuts it to the image's alpha, so pixels beyond the image become
 * transparent. Tile wraps the texture's column and row indices independently.
 */
#include "framework/widgets/effects/CWidgetEffectTexture.h"

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/widgets/core/CWidget.h"
#include "framework/widgets/effects/gEffectDraw.h"
#include "framework/widgets/effects/gEffectFrame.h"

CWidgetEffectTexture::~CWidgetEffectTexture()
{
    delete shapedImage;
}

int32_t CWidgetEffectTexture::Prepare()
{
    if (int32_t rc = gPrepareShapedEffectFrame(this, shapedImage)) return rc;
    // Without a texture, the shaped image is left as gPrepareShapedEffectFrame made it.
    if (!textureImage.allocated) return kResultSuccess;
    bool sized = false;
    if (int32_t rc = gSizeShapedToOwner(this, shapedImage, &sized)) return rc;
    return sized ? Tile(nullptr) : kResultSuccess;
}

int32_t CWidgetEffectTexture::PrepareFromImage(CImageBase* image)
{
    if (!image || !owner || owner->IsOpaque()) return Prepare();
    bool sized = false;
    if (int32_t rc = gSizeShapedToOwner(this, shapedImage, &sized)) return rc;
    if (!sized) return kResultSuccess;
    CImNav snav(shapedImage, nullptr);
    CImNav inav(image, nullptr);
    if (!snav.Row(0) || !inav.Row(0)) return kResultNoMemory;
    // With no texture, the shaped image was only resized, not filled.
    return textureImage.allocated ? Tile(image) : kResultSuccess;
}

int32_t CWidgetEffectTexture::Tile(CImageBase* shape)
{
    CImNav snav(shapedImage, nullptr);
    CImNav tnav(&textureImage, nullptr);
    if (!snav.Row(0) || !tnav.Row(0)) return kResultNoMemory;
    if (tnav.width <= 0 || tnav.height <= 0) return kResultSuccess;
    CImNav inav(shape, nullptr);
    // inav is only read when shape is non-null.
    if (shape && !inav.Row(0)) return kResultNoMemory;
    for (int32_t y = 0; y < snav.height; ++y) {
        uint32_t* out = snav.Row(y);
        // Row y of a 7-pixel-high texture repeats at y 7, 14 and so on; columns wrap the same way
        // through tx.
        const uint32_t* tile = tnav.Row(y % tnav.height);
        for (int32_t x = 0, tx = 0; x < snav.width; ++x) {
            out[x] = tile[tx];
            if (++tx == tnav.width) tx = 0;
        }
        if (!shape) continue;
        // Pixels the shape does not cover stay transparent.
        const uint32_t* alpha = y < inav.height ? inav.Row(y) : nullptr;
        for (int32_t x = 0; x < snav.width; ++x)
            out[x] = alpha && x < inav.width ? gShapeColour(out[x], alpha[x] >> 24) : 0;
    }
    return kResultSuccess;
}

int32_t CWidgetEffectTexture::Render(const gCRect* area, CImageBase* target, uint32_t opacity)
{
    if (opacity == 0) return kResultSuccess;
    if (!area) return kResultBadParameter;
    if (!shapedImage) {
        // Without a shaped image nothing is drawn; only whether the target can be walked decides
        // the result.
        CImNav nav(target, area);
        return nav.Row(0) ? kResultSuccess : kResultNoMemory;
    }
    return gBlendShapedImage(target, *area, shapedImage, opacity, blend);
}

int32_t CWidgetEffectTexture::SetTexture(CImageBase* image, int32_t update)
{
    if (!image || !image->allocated || image->width <= 0 || image->height <= 0) {
        textureImage.Free();
        return gReprepareEffect(this, update);
    }
    // The texture itself cannot be the source, since textureImage is resized before the copy.
    if (image->bitsPerPixel != 32 || image == &textureImage) return kResultBadParameter;
    if (int32_t rc = textureImage.SetSize(image->width, image->height)) return rc;
    {
        CImNav from(image, nullptr);
        CImNav to(&textureImage, nullptr);
        if (!from.Row(0) || !to.Row(0)) {
            // A failed copy frees the texture so that a half-filled one is never tiled.
            textureImage.Free();
            return kResultNoMemory;
        }
        for (int32_t y = 0; y < to.height; ++y)
            for (int32_t x = 0; x < to.width; ++x) to.Row(y)[x] = from.Row(y)[x];
    }
    return gReprepareEffect(this, update);
}

int32_t CWidgetEffectTexture::SetBlend(int32_t value, int32_t update)
{
    blend = value;
    // blend is only read in Render, so a repaint is enough.
    if (owner) owner->Invalidate(update);
    return kResultSuccess;
}
