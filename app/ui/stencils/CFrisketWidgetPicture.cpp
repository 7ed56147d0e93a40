// The stencil's pictures: an image stencil's tinted coverage, a ruler's bar with its scales and end
// marks, and the thumbnail the stencil picker shows.
#include <algorithm>
#include <cmath>

#include "app/ui/stencils/CFrisketWidget.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/CImage8.h"
#include "framework/imaging/gCompositing.h"
#include "framework/imaging/gScaleNav.h"

namespace {

constexpr uint32_t kRimColour = 0xFF969696u;
constexpr uint32_t kTickColour = 0xFF202020u;
constexpr float kRimWidth = 1.5f;
constexpr float kEndMargin = 20.0f;
constexpr float kDefaultResolution = 75.0f;
constexpr float kMinTickSpacing = 20.0f;
constexpr float kSecondScaleThickness = 50.0f;
constexpr float kSteps[] = {0.001f, 0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.25f, 0.5f, 1.0f, 2.0f,
                            4.0f,   5.0f,   10.0f,  20.0f, 25.0f, 40.0f, 50.0f, 100.0f, 200.0f, 250.0f, 500.0f, 1000.0f};

// (a x (256 - w) + b x w) / 256 per colour channel; a's alpha stays.
uint32_t Mix(uint32_t a, uint32_t b, int32_t w)
{
    uint32_t out = a & 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t ca = int32_t((a >> shift) & 0xFF), cb = int32_t((b >> shift) & 0xFF);
        out |= uint32_t((ca * (256 - w) + cb * w) >> 8) << shift;
    }
    return out;
}

gCFPoint Normalised(gCFPoint d)
{
    const float n = std::sqrt(d.x * d.x + d.y * d.y);
    return n > 0.0f ? d / n : gCFPoint{};
}

// Canvas pixels per unit of a scale; 0 for a unit without a conversion.
float PixelsPerUnit(int32_t unit, float resolution)
{
    switch (unit) {
    case 0: return 1.0f;
    case 1: return resolution;
    case 2: return resolution / 25.4f;
    case 3: return resolution / 2.54f;
    default: return 0.0f;
    }
}

// The bilinear coverage of an 8-bit image at a point in its pixel coordinates (pixel centres at
// integers); 0 outside.
int32_t SampleCoverage(const CImNav8& nav, float x, float y)
{
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t x0 = int32_t(fx), y0 = int32_t(fy);
    const int32_t tx = int32_t((x - fx) * 256.0f), ty = int32_t((y - fy) * 256.0f);
    const auto at = [&nav](int32_t px, int32_t py) -> int32_t {
        if (px < 0 || py < 0 || px >= nav.width || py >= nav.height) return 0;
        return nav.RowBytes(py)[px];
    };
    const int32_t top = at(x0, y0) * (256 - tx) + at(x0 + 1, y0) * tx;
    const int32_t bottom = at(x0, y0 + 1) * (256 - tx) + at(x0 + 1, y0 + 1) * tx;
    return (top * (256 - ty) + bottom * ty) >> 16;
}

} // namespace

int32_t CFrisketWidget::RebuildImage()
{
    if (image) image->Clear();
    return kResultSuccess;
}

int32_t CFrisketWidget::PrepareImageCache(float viewScale)
{
    CImage8* source = GetSourceImage();
    if (!source || !source->pixels || images.Count() < 2) return kResultBadParameter;
    // Reduced to the view's scale once, so that a far zoomed-out stencil draws from few pixels.
    const float f = std::min(1.0f, viewScale);
    if (images[1] && cacheScale == f) return kResultSuccess;
    const int32_t w = std::max(1, int32_t(std::nearbyint(float(source->width) * f)));
    const int32_t h = std::max(1, int32_t(std::nearbyint(float(source->height) * f)));
    auto* cache = new CImage8(w, h);
    if (!cache || !cache->pixels) {
        delete cache;
        return kResultNoMemory;
    }
    CImNav to(cache, nullptr);
    CImNav from(source, nullptr);
    int32_t rc = (w == source->width && h == source->height) ? gCopyNav(&to, &from) : gScaleNav(&to, &from, true);
    if (rc) {
        delete cache;
        return rc;
    }
    // Dark parts of the source are the stencil.
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = to.RowBytes(y);
        for (int32_t x = 0; x < w; ++x) row[x] = uint8_t(255 - row[x]);
    }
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
    const gCFPoint origin = RotatePoint(c0 - centre, theta) * toCache +
                            gCFPoint{float(cache->width) / 2.0f - 0.5f, float(cache->height) / 2.0f - 0.5f};
    const uint32_t rgb = colour & 0x00FFFFFFu;
    const int32_t tintAlpha = int32_t(colour >> 24);
    for (int32_t y = 0; y < out.height; ++y) {
        uint32_t* row = out.Row(y);
        gCFPoint p = origin + uy * float(y);
        for (int32_t x = 0; x < out.width; ++x, p = p + ux) {
            const int32_t c = SampleCoverage(cover, p.x, p.y) * tintAlpha / 255;
            row[x] = c ? (uint32_t(c) << 24) | rgb : 0u;
        }
    }
    (void)RefreshEffects(0);
    return kResultSuccess;
}

int32_t CFrisketWidget::DrawRuler()
{
    CanvasView view;
    if (!image || !image->pixels || !CanvasNow(&view)) return kResultSuccess;
    const float z = view.zoom, zs = z * scale;
    const float thick = std::max(2.0f, 65.0f * zs);
    const float length = std::max(10.0f, rulerLength * zs);
    const float scaleLength = std::max(10.0f, (rulerLength - 2.0f * kEndMargin) * zs);

    float a = std::fmod(rotation + view.rotation, 1.0f);
    if (a < 0.0f) a += 1.0f;
    if (a >= 0.99999f || a < 0.00001f) a = 0.0f;
    float b = std::fmod(a, 0.5f);
    if (b >= 0.49999f || b < 0.00001f) b = 0.0f;

    const gCFPoint centre{float(view.width) / 2.0f + position.x, float(view.height) / 2.0f + position.y};
    const gCFPoint frameTopLeft{float(frameRect.left), float(frameRect.top)};
    const float theta = rotation * kTwoPi;
    // The bar's corners in picture pixels, {TL, TR, BL, BR} of the ruler's own frame; inset > 0 gives
    // the bar inside its rim.
    const auto cornersOf = [&](float inset, gCFPoint out[4]) {
        const float w = (length - 2.0f * inset) / z, h = (thick - 2.0f * inset) / z;
        const gCFPoint local[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}};
        for (int32_t k = 0; k < 4; ++k) out[k] = manager->CanvasToView(RotatePoint(local[k], theta) + centre) - frameTopLeft;
    };
    gCFPoint own[4];
    cornersOf(0.0f, own);
    // The filler wants the corners as a turn of less than half a turn would place them.
    const auto forFill = [a](const gCFPoint in[4], gCFPoint out[4]) {
        const bool swap = a >= 0.5f;
        out[0] = swap ? in[3] : in[0];
        out[1] = swap ? in[2] : in[1];
        out[2] = swap ? in[1] : in[2];
        out[3] = swap ? in[0] : in[3];
    };

    const gCRect whole{0, 0, image->width, image->height};
    CImage8 outer(image->width, image->height);
    CImage8 inner(image->width, image->height);
    if (!outer.pixels || !inner.pixels) return kResultNoMemory;
    {
        CImNav8 outerNav(&outer, nullptr);
        CImNav8 innerNav(&inner, nullptr);
        if (!outerNav.pixels || !innerNav.pixels) return kResultNoMemory;
        gCFPoint bar[4];
        forFill(own, bar);
        FillBarCoverage(outerNav, whole, bar, b);
        if (thick > 2.0f * kRimWidth + 1.0f && length > 2.0f * kRimWidth + 1.0f) {
            gCFPoint insetCorners[4];
            cornersOf(kRimWidth, insetCorners);
            forFill(insetCorners, bar);
            FillBarCoverage(innerNav, whole, bar, b);
        }
    }

    CImNav out(image, nullptr);
    CImNav8 outerNav(&outer, nullptr);
    CImNav8 innerNav(&inner, nullptr);
    if (!out.Row(0) || !outerNav.pixels || !innerNav.pixels) return kResultNoMemory;
    const int32_t tintAlpha = int32_t(colour >> 24);
    for (int32_t y = 0; y < out.height; ++y) {
        // Light at the top, dark at the bottom: a quarter of grey over the tint.
        const uint32_t g = uint32_t(255 - (y * 255) / out.height) & 0xFFu;
        const uint32_t rowColour = Mix(colour, g * 0x010101u, 64);
        uint32_t* row = out.Row(y);
        const uint8_t* cover = outerNav.RowBytes(y);
        const uint8_t* body = innerNav.RowBytes(y);
        for (int32_t x = 0; x < out.width; ++x) {
            const int32_t alpha = cover[x] * tintAlpha / 255;
            if (!alpha) {
                row[x] = 0;
                continue;
            }
            const uint32_t c = Mix(kRimColour, rowColour, body[x] + (body[x] >> 7));
            row[x] = (uint32_t(alpha) << 24) | (c & 0x00FFFFFFu);
        }
    }

    // The scales: side 0 along the top edge from its left end, side 1 along the bottom edge from its
    // right end, each with its normal into the bar.
    float resolution = 0.0f;
    if (QueryBackbone(kMsgResolution, this, gMessageValue(&resolution)) != kResultSuccess || !(resolution > 0.0f))
        resolution = kDefaultResolution;
    const float longTick = std::min(7.0f, thick / 2.0f), shortTick = std::min(4.0f, thick / 3.0f);
    const gCFPoint along = Normalised(own[1] - own[0]);
    const gCFPoint across = Normalised(own[2] - own[0]);
    struct Side {
        gCFPoint start, direction, normal;
        int32_t unit;
    };
    const Side sides[2] = {{own[0], along, across, std::clamp(firstEdgeUnit, 0, 4)},
                           {own[3], along * -1.0f, across * -1.0f, std::clamp(secondEdgeUnit, 0, 4)}};
    for (int32_t i = 0; i < 2; ++i) {
        if (i == 1 && thick < kSecondScaleThickness) break;
        const float perUnit = PixelsPerUnit(sides[i].unit, resolution);
        if (!(perUnit > 0.0f)) continue;
        const float d20 = kMinTickSpacing / z / perUnit;
        const float units = scaleLength / z / perUnit;
        float step = 1000.0f;
        for (float s : kSteps)
            if (s >= d20) {
                step = s;
                break;
            }
        const float n = units / step;
        if (!(n > 0.0f)) continue;
        const float half = (scaleLength / z) / n / 2.0f * z;
        const int32_t count = 2 * int32_t(std::min(n, 100000.0f));
        const gCFPoint zero = sides[i].start + sides[i].direction * (kEndMargin * zs);
        for (int32_t k = 0; k <= count; ++k) {
            const gCFPoint q1 = zero + sides[i].direction * (float(k) * half);
            const gCFPoint q2 = q1 + sides[i].normal * ((k % 2) ? shortTick : longTick);
            const auto inside = [&out](gCFPoint p) {
                return p.x >= 0.0f && p.y >= 0.0f && p.x <= float(out.width - 1) && p.y <= float(out.height - 1);
            };
            if (inside(q1) && inside(q2)) gDrawLineAA(q1.x, q1.y, q2.x, q2.y, kTickColour, &out);
        }
    }

    // An end mark across the bar at each end.
    if (CImage* mark = gGetImageResource(kEndMarkResource, nullptr, nullptr); mark && mark->pixels) {
        for (int32_t i = 0; i < 2; ++i) {
            const gCFPoint at = sides[i].start + sides[i].direction * (float(mark->height) / 2.0f) +
                                sides[i].normal * (thick / 2.0f);
            (void)DrawRotatedImage(&out, mark, &at, &sides[i].normal);
        }
    }

    redrawPending = suspended;
    (void)RefreshEffects(0);
    return kResultSuccess;
}

int32_t CFrisketWidget::DrawRotatedImage(CImNav* dst, CImageBase* src, const gCFPoint* centre, const gCFPoint* direction)
{
    if (!dst || !src || !src->pixels || !centre || !direction) return kResultSuccess;
    CImNav from(src, nullptr);
    if (!from.pixels) return kResultNoMemory;
    const gCFPoint u = Normalised(*direction);
    const gCFPoint v{-u.y, u.x};
    const float hw = float(src->width) / 2.0f, hh = float(src->height) / 2.0f;
    const float reach = std::sqrt(hw * hw + hh * hh) + 1.0f;
    const int32_t x0 = std::max(0, int32_t(std::floor(centre->x - reach)));
    const int32_t x1 = std::min(dst->width, int32_t(std::ceil(centre->x + reach)) + 1);
    const int32_t y0 = std::max(0, int32_t(std::floor(centre->y - reach)));
    const int32_t y1 = std::min(dst->height, int32_t(std::ceil(centre->y + reach)) + 1);
    const bool grey = from.bytesPerPixel != 4;
    for (int32_t y = y0; y < y1; ++y) {
        uint32_t* row = dst->Row(y);
        if (!row) return kResultNoMemory;
        for (int32_t x = x0; x < x1; ++x) {
            const gCFPoint d{float(x) - centre->x, float(y) - centre->y};
            // Source pixel centres at integers.
            const float sx = d.x * u.x + d.y * u.y + hw - 0.5f;
            const float sy = d.x * v.x + d.y * v.y + hh - 0.5f;
            const float fx = std::floor(sx), fy = std::floor(sy);
            const int32_t ix = int32_t(fx), iy = int32_t(fy);
            if (ix < -1 || iy < -1 || ix >= src->width || iy >= src->height) continue;
            const int32_t tx = int32_t((sx - fx) * 256.0f), ty = int32_t((sy - fy) * 256.0f);
            // Each channel filtered separately; outside texels are transparent.
            uint32_t texel[4] = {0, 0, 0, 0};
            const int32_t xs[2] = {ix, ix + 1}, ys[2] = {iy, iy + 1};
            for (int32_t j = 0; j < 4; ++j) {
                const int32_t px = xs[j & 1], py = ys[j >> 1];
                if (px < 0 || py < 0 || px >= src->width || py >= src->height) continue;
                const uint8_t* bytes = from.RowBytes(py);
                texel[j] = grey ? uint32_t(bytes[px]) << 24 : reinterpret_cast<const uint32_t*>(bytes)[px];
            }
            uint32_t mixed = 0;
            for (int32_t shift = 0; shift < 32; shift += 8) {
                const auto ch = [&](int32_t j) { return int32_t((texel[j] >> shift) & 0xFF); };
                const int32_t top = ch(0) * (256 - tx) + ch(1) * tx;
                const int32_t bottom = ch(2) * (256 - tx) + ch(3) * tx;
                mixed |= uint32_t((top * (256 - ty) + bottom * ty) >> 16) << shift;
            }
            const int32_t alpha = int32_t(mixed >> 24);
            if (!alpha) continue;
            // Over the bar: the colour mixes in by its coverage, the bar keeps its own alpha.
            row[x] = (row[x] & 0xFF000000u) | (Mix(row[x], mixed, alpha + (alpha >> 7)) & 0x00FFFFFFu);
        }
    }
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
    target->Clear();
    if (w <= 0 || h <= 0) return;
    CImNav to(target, &fit);
    CImNav from(image, nullptr);
    (void)gScaleNavMasked(&to, &from);
}
