// The stencil's pictures: an image stencil's tinted coverage and the thumbnail the stencil picker
// shows (a ruler's picture has its own file).
#include <algorithm>
#include <cmath>

#include "app/ui/stencils/CFrisketWidget.h"
#include "app/ui/stencils/gStencilCoverageRow.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gCompositing.h"
#include "framework/imaging/gScaleNav.h"

// Only empties the current picture; the next drawing pass fills it again.
int32_t CFrisketWidget::RebuildImage()
{
    if (image) image->Clear();
    return kResultSuccess;
}

int32_t CFrisketWidget::PrepareImageCache(float viewScale)
{
    CImage8* source = GetSourceImage();
    // Slot 1 of images holds the reduced, inverted copy of the source, so the list needs at least
    // two entries.
    if (!source || !source->pixels || images.Count() < 2) return kResultBadParameter;
    // Reduced to the view's scale once, so that a far zoomed-out stencil draws from few pixels.
    const float f = std::min(1.0f, viewScale);
    // The copy is reused while the factor is unchanged. Any other factor builds a new copy.
    if (images[1] && cacheScale == f) return kResultSuccess;
    // For example, a 1000-pixel-wide source at factor 0.25 gives 250. The max keeps at least one
    // pixel.
    const int32_t w = std::max(1, int32_t(std::nearbyint(float(source->width) * f)));
    const int32_t h = std::max(1, int32_t(std::nearbyint(float(source->height) * f)));
    auto* cache = new CImage8(w, h);
    if (!cache || !cache->pixels) {
        delete cache;
        return kResultNoMemory;
    }
    CImNav to(cache, nullptr);
    CImNav from(source, nullptr);
    // Equal sizes (factor 1, or a rounding back to the full size) copy the pixels; any other size
    // is scaled.
    int32_t rc = (w == source->width && h == source->height) ? gCopyNav(&to, &from) : gScaleNav(&to, &from, true);
    if (rc) {
        delete cache;
        return rc;
    }
    // Dark parts of the source are the stencil.
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = to.RowBytes(y);
        // Inverts the copy: a source value of 0 becomes coverage 255, and 255 becomes 0.
        for (int32_t x = 0; x < w; ++x) row[x] = uint8_t(255 - row[x]);
    }
    // The old copy is freed only after the new one is built, so any failure above keeps the old
    // copy and factor.
    delete images[1];
    images[1] = cache;
    cacheScale = f;
    return kResultSuccess;
}

int32_t CFrisketWidget::DrawImageStencil()
{
    CanvasView view;
    CImage8* source = GetSourceImage();
    if (!image || !image->pixels || !source || !CanvasNow(&view)) return kResultSuccess;
    // The cache is built at the stencil's own scale times the canvas zoom, capped at 1.
    if (int32_t rc = PrepareImageCache(scale * view.zoom)) return rc;
    auto* cache = static_cast<CImage8*>(images[1]);
    CImNav out(image, nullptr);
    CImNav8 cover(cache, nullptr);
    if (!out.Row(0) || !cover.pixels) return kResultNoMemory;

    // Picture pixel -> canvas point is affine; three points give it.
    const gCFPoint topLeft{float(frameRect.left) + 0.5f, float(frameRect.top) + 0.5f};
    const gCFPoint c0 = manager->ViewToCanvas(topLeft);
    const gCFPoint cx = manager->ViewToCanvas(topLeft + gCFPoint{1.0f, 0.0f}) - c0;
    const gCFPoint cy = manager->ViewToCanvas(topLeft + gCFPoint{0.0f, 1.0f}) - c0;
    const gCFPoint centre{float(view.width) / 2.0f + position.x, float(view.height) / 2.0f + position.y};
    const float theta = -rotation * kTwoPi;
    // Canvas offset from the centre -> cache pixel: turn back, unscale, move to the cache's pixels.
    const float toCache = float(cache->width) / (float(source->width) * scale);
    const gCFPoint ux = RotatePoint(cx, theta) * toCache;
    const gCFPoint uy = RotatePoint(cy, theta) * toCache;
    // Adding half the cache size minus 0.5 maps the stencil centre to the cache's middle, in
    // pixel-centre terms.
    const gCFPoint origin = RotatePoint(c0 - centre, theta) * toCache +
                            gCFPoint{float(cache->width) / 2.0f - 0.5f, float(cache->height) / 2.0f - 0.5f};
    for (int32_t y = 0; y < out.height; ++y)
        gStencilCoverageRow(cover, origin + uy * float(y), ux, colour, out.Row(y), out.width);
    (void)RefreshEffects(0);
    return kResultSuccess;
}

void CFrisketWidget::SetMaskFromImage(CImageBase* target)
{
    if (!target || !target->pixels || !image || !image->pixels) return;
    const int32_t pw = image->width, ph = image->height, tw = target->width, th = target->height;
    if (pw <= 0 || ph <= 0 || tw <= 0 || th <= 0) return;
    gCRect fit = (pw / tw < ph / th) ? gCRect{0, 0, int32_t(int64_t(pw) * th / ph), th}
                                     : gCRect{0, 0, tw, int32_t(int64_t(ph) * tw / pw)};
    const int32_t w = fit.right, h = fit.bottom;
    fit.left = (tw >> 1) - (w >> 1);
    fit.top = (th >> 1) - (h >> 1);
    fit.right = fit.left + w;
    fit.bottom = fit.top + h;
    // Cleared first, so the target outside the fitted rectangle stays empty.
    target->Clear();
    // A very thin picture can round a side to 0, leaving the target only cleared.
    if (w <= 0 || h <= 0) return;
    CImNav to(target, &fit);
    CImNav from(image, nullptr);
    (void)gScaleNavMasked(&to, &from);
}
