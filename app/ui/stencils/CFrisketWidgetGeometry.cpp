// The stencil's geometry: its place on the canvas and in the view, the coverage of a ruler in the
// canvas mask, and the invalidation that follows a turned stencil band by band.
#include <algorithm>
#include <cmath>

#include "app/ui/stencils/CFrisketWidget.h"
#include "framework/core/gGeometry.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage8.h"

namespace {

// Starting value for the min/max scans below, so that the first real coordinate always replaces
// it.
constexpr float kFar = 1e20f;
// A ruler is this many canvas pixels thick at scale 1; it never shows thinner or shorter than this
// many view pixels.
constexpr float kRulerThickness = 65.0f;
constexpr float kMinViewThickness = 2.0f;
constexpr float kMinViewLength = 10.0f;
// Side of a shape stencil in canvas pixels at scale 1; its height is this times aspect.
constexpr float kShapeSide = 300.0f;
// The part of the effect margin the outline keeps for invalidation.
constexpr float kEffectShare = 0.7f;
// View pixels added on every side of the outline's rounded box to make the widget frame.
constexpr int32_t kFrameMargin = 2;
// The frame is clipped to the view frame grown by this many pixels on each side.
constexpr int32_t kAllowedMargin = 200;
// End zones of a ruler: within this distance of the centre line, this close to an end.
constexpr float kEndZoneHalfWidth = 38.0f / 2.0f;
constexpr float kEndZoneDepth = 12.0f;
// InvalidateQuad splits a quad's height into this many bands, so a turned stencil invalidates a
// staircase rather than its whole bounding box.
constexpr int32_t kInvalidateBands = 10;

// Rounded to the nearest int; the stored ranges keep coordinates far inside int, and what is not (or
// is not a number) is held at a bound rather than converted out of range.
int32_t RoundToInt(float v)
{
    constexpr float kBound = 1.0e9f;
    // NaN fails the test and is not below zero, so it becomes 0; minus infinity becomes -1e9.
    if (!(v > -kBound)) return v < 0.0f ? -int32_t(kBound) : 0;
    return v < kBound ? int32_t(std::nearbyint(v)) : int32_t(kBound);
}
// Rounds to nearest and holds the result in 0..255, with NaN and negatives giving 0; for example
// 254.6 gives 255 and -3 gives 0.
int32_t Clamp255(float v)
{
    const float r = std::nearbyint(v);
    if (!(r > 0.0f)) return 0;
    return r >= 255.0f ? 255 : int32_t(r);
}
// gSegmentXAtY returns kNoIntersection for a row the segment does not reach.
bool Met(float x) { return x != kNoIntersection; }
// |dx / dy| of a direction, 0 for a horizontal one.
float Slope(gCFPoint d) { return d.y == 0.0f ? 0.0f : std::fabs(d.x / d.y); }

} // namespace

// Size in canvas pixels. A ruler's length and thickness are held to a minimum in view pixels and
// then divided back by zoom: at zoom 0.01 and scale 1, 65 × 0.01 = 0.65 < 2, so h = 2 / 0.01 =
// 200. For any other kind it returns false and leaves w and h unset.
bool CFrisketWidget::CanvasSize(const CanvasView& view, float* w, float* h) const
{
    const float zs = view.zoom * scale;
    switch (kind) {
    case kKindImage:
        *w = float(maskBounds.right - maskBounds.left) * scale;
        *h = float(maskBounds.bottom - maskBounds.top) * scale;
        return true;
    case kKindRuler:
        *w = std::max(kMinViewLength, rulerLength * zs) / view.zoom;
        *h = std::max(kMinViewThickness, kRulerThickness * zs) / view.zoom;
        return true;
    default: return false;
    }
}

// Axis-aligned box, in canvas pixels, around the turned stencil centred at canvas centre plus
// position. Each half extent sums the projections of both half sides: w 100, h 20 at a quarter
// turn gives ex 10 and ey 50. The box is then grown by 2 on every side.
gCRect* CFrisketWidget::GetCanvasBounds(gCRect* out) const
{
    if (!out) return out;
    *out = {};
    CanvasView view;
    float w = 0.0f, h = 0.0f;
    // Without a canvas, or for a kind CanvasSize does not size, the result stays an empty rect.
    if (!CanvasNow(&view) || !CanvasSize(view, &w, &h)) return out;
    const float a = w / 2.0f, b = h / 2.0f;
    const float theta = rotation * kTwoPi;
    const float c = std::cos(theta), s = std::sin(theta);
    const float ex = std::fabs(a * c) + std::fabs(b * s);
    const float ey = std::fabs(a * s) + std::fabs(b * c);
    const float cx = float(view.width) / 2.0f + position.x;
    const float cy = float(view.height) / 2.0f + position.y;
    *out = {RoundToInt(cx - ex - 2.0f), RoundToInt(cy - ey - 2.0f), RoundToInt(cx + ex + 2.0f),
            RoundToInt(cy + ey + 2.0f)};
    return out;
}

// Writes the ruler's antialiased coverage into the mask, limited to the clip rect given.
// Non-rulers and a missing canvas draw nothing and succeed; a mask without pixels gives
// kResultNoMemory.
int32_t CFrisketWidget::RasterizeRulerMask(CImage8* mask, int32_t left, int32_t top, int32_t right,
                                           int32_t bottom) const
{
    CanvasView view;
    float w = 0.0f, h = 0.0f;
    if (kind != kKindRuler || !CanvasNow(&view) || !CanvasSize(view, &w, &h)) return kResultSuccess;
    if (!mask || !mask->pixels) return kResultNoMemory;

    // The bar looks the same after half a turn.
    float r = std::fmod(rotation, 0.5f);
    if (r < 0.0f) r += 0.5f;
    // Values within 1e-5 of 0 or of half a turn snap to 0, so FillBarCoverage takes its
    // axis-aligned path; 0.499995 becomes 0.
    if (r >= 0.49999f || r < 0.00001f) r = 0.0f;
    const float theta = r * kTwoPi;
    const gCFPoint centre{float(view.width) / 2.0f + position.x, float(view.height) / 2.0f + position.y};
    const gCFPoint tl = RotatePoint({-w / 2.0f, -h / 2.0f}, theta) + centre;
    const gCFPoint tr = RotatePoint({w / 2.0f, -h / 2.0f}, theta) + centre;
    const gCFPoint bl = RotatePoint({-w / 2.0f, h / 2.0f}, theta) + centre;
    const gCFPoint br = RotatePoint({w / 2.0f, h / 2.0f}, theta) + centre;
    float minX = kFar, maxX = -kFar, minY = kFar, maxY = -kFar;
    for (const gCFPoint& p : {tl, tr, bl, br}) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }

    // Within the clip and the mask, so that navigator columns are canvas columns.
    gCRect work{RoundToInt(minX - 2.0f), RoundToInt(minY - 2.0f), RoundToInt(maxX + 2.0f), RoundToInt(maxY + 2.0f)};
    work.left = std::max({work.left, left, 0});
    work.top = std::max({work.top, top, 0});
    work.right = std::min({work.right, right, mask->width});
    work.bottom = std::min({work.bottom, bottom, mask->height});
    if (work.right <= work.left || work.bottom <= work.top) return kResultSuccess;

    // The navigator covers only work, so its row 0 is work.top and its column 0 is work.left.
    CImNav8 nav(mask, &work);
    if (!nav.pixels) return kResultNoMemory;
    const gCFPoint bar[4] = {tl, tr, bl, br};
    FillBarCoverage(nav, work, bar, r);
    return kResultSuccess;
}

// Row by row, finds where the row enters and leaves the bar and fills that span. The middle gets
// 255, each end ramps over a width set by its side's slope, and rows within 2 pixels of the top or
// bottom are also scaled by vertical coverage. Ramped pixels only ever raise what the mask already
// holds.
void CFrisketWidget::FillBarCoverage(CImNav8& nav, const gCRect& work, const gCFPoint bar[4], float halfTurn)
{
    const gCFPoint& tl = bar[0];
    const gCFPoint& tr = bar[1];
    const gCFPoint& bl = bar[2];
    const gCFPoint& br = bar[3];
    const float r = halfTurn;
    float minX = kFar, maxX = -kFar, minY = kFar, maxY = -kFar;
    for (int32_t k = 0; k < 4; ++k) {
        minX = std::min(minX, bar[k].x);
        maxX = std::max(maxX, bar[k].x);
        minY = std::min(minY, bar[k].y);
        maxY = std::max(maxY, bar[k].y);
    }
    // sL is the slope of the long sides tl-tr and bl-br, and sT that of the short sides tl-bl and
    // tr-br. A side near horizontal has a large slope and so a wider ramp.
    const float sL = Slope(tr - tl);
    const float sT = Slope(bl - tl);
    // At 0 or a quarter turn, the span is the whole corner box with zero slopes.
    const bool axisAligned = r == 0.0f || r == 0.25f;
    const int32_t yFirst = int32_t(minY), yLast = int32_t(maxY);

    for (int32_t row = 0; row < nav.height; ++row) {
        const int32_t y = row + work.top;
        if (y < yFirst || y > yLast) continue;
        const float fy = float(y);
        float spanLeft = minX, spanRight = maxX, slopeLeft = 0.0f, slopeRight = 0.0f;
        if (!axisAligned) {
            // The span runs from the leftmost to the rightmost side the row meets; each end ramps by
            // the slope of its side. Taking the extremes keeps a mirrored outline right too.
            const float crossing[4] = {gSegmentXAtY(tl, tr, fy), gSegmentXAtY(tr, br, fy), gSegmentXAtY(tl, bl, fy),
                                       gSegmentXAtY(bl, br, fy)};
            const float slope[4] = {sL, sT, sT, sL};
            spanLeft = kFar;
            spanRight = -kFar;
            for (int32_t k = 0; k < 4; ++k) {
                if (!Met(crossing[k])) continue;
                if (crossing[k] < spanLeft) spanLeft = crossing[k], slopeLeft = slope[k];
                if (crossing[k] > spanRight) spanRight = crossing[k], slopeRight = slope[k];
            }
            // No side meets this row, so nothing is drawn on it.
            if (spanLeft > spanRight) continue;
        }
        const int32_t xs = std::max(0, int32_t(spanLeft) - work.left);
        // xe is exclusive, so the column holding spanRight is included.
        const int32_t xe = std::min(nav.width, int32_t(spanRight) - work.left + 1);
        uint8_t* out = nav.Row(row);
        const auto keep = [out](int32_t x, int32_t coverage) {
            if (coverage > out[x]) out[x] = uint8_t(coverage);
        };

        // For an edge row v is its covered fraction: with minY 10.25 the row y=10 gets 255 - 64 =
        // 191, and with maxY 20.75 the row y=20 gets 191. Then p*q*v>>16 combines three 0..255
        // factors; all at 255 give 253.
        if (fy < minY + 2.0f || fy > maxY - 2.0f) {
            int32_t v = 255;
            if (y == yFirst) v = 255 - RoundToInt((minY - fy) * 255.0f);
            else if (y == yLast) v = RoundToInt((maxY - fy) * 255.0f);
            v = std::clamp(v, 0, 255);
            for (int32_t x = xs; x < xe; ++x) {
                const float fx = float(x + work.left);
                const int32_t p = Clamp255((spanRight - fx) * 256.0f / (slopeRight + 1.0f));
                const int32_t q = Clamp255((fx - spanLeft) * 256.0f / (slopeLeft + 1.0f));
                keep(x, (p * q * v) >> 16);
            }
            continue;
        }
        // m1..m2 is the fully covered middle, kept 2 pixels plus the slope inside each end. With
        // slopes 0, spanLeft 10.3, spanRight 40.7 and work.left 0: columns 12..37 are 255, and
        // 10..11 and 38..40 ramp, so column 11 gets about 0.7 of 255.
        const int32_t m2 = std::clamp(int32_t(spanRight - slopeRight) - 2 - work.left, 0, std::max(xe, 0));
        const int32_t m1 = std::max(std::min(int32_t(spanLeft + slopeLeft) + 2 - work.left, m2), xs);
        for (int32_t x = xs; x < m1; ++x)
            keep(x, Clamp255((float(x + work.left) - spanLeft) * 255.0f / (slopeLeft + 1.0f)));
        for (int32_t x = m1; x < m2; ++x) out[x] = 255;
        for (int32_t x = std::max(m2, xs); x < xe; ++x)
            keep(x, Clamp255((spanRight - float(x + work.left)) * 255.0f / (slopeRight + 1.0f)));
    }
}

// For each band, collects the x of the corners inside it and of each side's crossings at the
// band's top and bottom. It then invalidates that range in the parent, widened by 1 on the left
// and 2 on the right. It does nothing without a parent or quad, and sides run corner k to k+1, so
// the corners must be in perimeter order.
void CFrisketWidget::InvalidateQuad(const gCFPoint quad[4])
{
    if (!parent || !quad) return;
    float minY = kFar, maxY = -kFar;
    for (int32_t k = 0; k < 4; ++k) {
        minY = std::min(minY, quad[k].y);
        maxY = std::max(maxY, quad[k].y);
    }
    // Half a pixel above and one below cover the rows that the truncation of the edges would lose.
    const float start = minY - 0.5f, end = maxY + 1.0f;
    for (int32_t i = 0; i < kInvalidateBands; ++i) {
        const int32_t y0 = int32_t(start + (end - start) * float(i) / float(kInvalidateBands));
        const int32_t y1 = int32_t(start + (end - start) * float(i + 1) / float(kInvalidateBands));
        float minX = kFar, maxX = -kFar;
        const auto widen = [&](float x) {
            if (!Met(x)) return;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
        };
        for (int32_t k = 0; k < 4; ++k) {
            // A corner counts, because a side's extreme x can lie between the band's top and
            // bottom rows.
            if (float(y0) <= quad[k].y && quad[k].y <= float(y1)) widen(quad[k].x);
            const gCFPoint& a = quad[k];
            const gCFPoint& b = quad[(k + 1) % 4];
            widen(gSegmentXAtY(a, b, float(y0)));
            widen(gSegmentXAtY(a, b, float(y1)));
        }
        if (minX > maxX) continue;
        const gCRect band{int32_t(minX - 1.0f), y0, int32_t(maxX + 2.0f), y1};
        if (band.left < band.right && band.top < band.bottom) parent->InvalidateRect(&band, 0);
    }
}

void CFrisketWidget::InvalidateMove(const gCFPoint oldCorners[4], const gCFPoint newCorners[4], int32_t flush)
{
    InvalidateQuad(oldCorners);
    InvalidateQuad(newCorners);
    if (flush) Flush();
}

// Sizes the stencil by kind, turns its outline into view pixels, and moves or resizes the widget
// to fit. It redraws when dirty, invalidates the area drawn last time and the new one, and places
// the pivot handle. The new grown quad is stored in corners at the end, so the next call
// invalidates exactly what this one showed.
int32_t CFrisketWidget::UpdateGeometry(int32_t flush)
{
    const gCRect oldFrame = frameRect;
    CanvasView view;
    const bool haveCanvas = CanvasNow(&view);
    float w = 0.0f, h = 0.0f;
    if (kind == kKindImage) {
        // An image stencil with fewer than two images, or no canvas, is only flushed when asked.
        if (images.Count() < 2 || !haveCanvas) {
            if (flush) Flush();
            return kResultSuccess;
        }
        CanvasSize(view, &w, &h);
    } else if (!haveCanvas) {
        // Nothing to place the stencil against yet.
        if (flush) Flush();
        return kResultSuccess;
    } else if (kind == kKindRuler) {
        CanvasSize(view, &w, &h);
    } else if (kind == kKindShape) {
        // Zoom cancels out, so w = kShapeSide × scale and h = w × aspect; scale 0.5 with aspect 2
        // gives 150 by 300.
        const float s = scale * view.zoom;
        w = kShapeSide * s / view.zoom;
        h = kShapeSide * s * aspect / view.zoom;
    }

    // The outline grows by most of what the effects draw around the frame.
    const float zoom = view.zoom;
    // Growth per side, in canvas pixels, from how far the effect extent exceeds the old frame. An
    // extent 40 view pixels wider at zoom 2 gives 40 × 0.7 / 2 = 14.
    const float dx = float(std::max(0, (extentRect.right - extentRect.left) - (oldFrame.right - oldFrame.left))) *
                     double(kEffectShare) / zoom;
    const float dy = float(std::max(0, (extentRect.bottom - extentRect.top) - (oldFrame.bottom - oldFrame.top))) *
                     double(kEffectShare) / zoom;
    gCFPoint effectOffset{};
    // The extended quad is also shifted by the offset of the extent's centre from the frame's
    // centre, but only when the extent has width.
    if (extentRect.right > extentRect.left) {
        const float ex = (float(extentRect.left) + float(extentRect.right)) / 2.0f;
        const float ey = (float(extentRect.top) + float(extentRect.bottom)) / 2.0f;
        const float fx = (float(oldFrame.left) + float(oldFrame.right)) / 2.0f;
        const float fy = (float(oldFrame.top) + float(oldFrame.bottom)) / 2.0f;
        effectOffset = gCFPoint{ex - fx, ey - fy} / zoom;
    }

    const float theta = rotation * kTwoPi;
    const gCFPoint centre{float(view.width) / 2.0f + position.x, float(view.height) / 2.0f + position.y};
    // The order goes round the perimeter, as InvalidateQuad needs.
    const gCFPoint unit[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    gCFPoint outline[4];
    gCFPoint extended[4];
    float minX = kFar, maxX = -kFar, minY = kFar, maxY = -kFar;
    for (int32_t k = 0; k < 4; ++k) {
        const gCFPoint r{unit[k].x * w, unit[k].y * h};
        const gCFPoint e{unit[k].x * (w + 2.0f * dx), unit[k].y * (h + 2.0f * dy)};
        outline[k] = manager->CanvasToView(RotatePoint(r, theta) + centre);
        extended[k] = manager->CanvasToView(RotatePoint(e, theta) + centre + effectOffset);
        minX = std::min(minX, outline[k].x);
        maxX = std::max(maxX, outline[k].x);
        minY = std::min(minY, outline[k].y);
        maxY = std::max(maxY, outline[k].y);
    }
    gCRect frame{RoundToInt(minX) - kFrameMargin, RoundToInt(minY) - kFrameMargin, RoundToInt(maxX) + kFrameMargin,
                 RoundToInt(maxY) + kFrameMargin};

    // Never larger than the view with a margin: a stencil far outside or zoomed far in stays small.
    const gCRect allowed{view.viewFrame.left - kAllowedMargin, view.viewFrame.top - kAllowedMargin,
                         view.viewFrame.right + kAllowedMargin, view.viewFrame.bottom + kAllowedMargin};
    if (frame.left < allowed.left || frame.top < allowed.top || frame.right > allowed.right ||
        frame.bottom > allowed.bottom) {
        dirty = 1;
        frame = {std::max(frame.left, allowed.left), std::max(frame.top, allowed.top),
                 std::min(frame.right, allowed.right), std::min(frame.bottom, allowed.bottom)};
        // If clipping leaves nothing, a 2 by 2 frame at the allowed area's top-left is used. In
        // either case dirty forces a redraw.
        if (frame.right <= frame.left || frame.bottom <= frame.top)
            frame = {allowed.left, allowed.top, allowed.left + 2, allowed.top + 2};
    }

    // Hidden while it changes, so that moving and resizing paint nothing half done.
    const int32_t wasShown = shown;
    shown = 0;
    bool changed = dirty != 0;
    const int32_t fw = frame.right - frame.left, fh = frame.bottom - frame.top;
    // A change of size or a missing image forces a redraw. On any failure below, shown is restored
    // before the error is returned.
    if (fw != oldFrame.right - oldFrame.left || fh != oldFrame.bottom - oldFrame.top || !image) {
        dirty = 1;
        changed = true;
        if (int32_t rc = SetSize(fw, fh, 0)) {
            shown = wasShown;
            return rc;
        }
    }
    // Compared against frameRect as it stands after SetSize, not against oldFrame.
    if (frame.left != frameRect.left || frame.top != frameRect.top) {
        changed = true;
        if (int32_t rc = SetPositionPoint(frame.TopLeft(), 0)) {
            shown = wasShown;
            return rc;
        }
    }

    if (dirty) {
        int32_t rc = kResultSuccess;
        if (kind == kKindImage) rc = DrawImageStencil();
        else if (kind == kKindRuler) rc = DrawRuler();
        // The backdrop hears of the new picture only while the stencil is not suspended;
        // kMessageNotMine from it counts as success.
        if (rc == kResultSuccess && suspended == 0) {
            rc = SendToBackdrop(kMsgStencilPictureRebuilt, this, gMessageValue(this));
            if (rc == kMessageNotMine) rc = kResultSuccess;
        }
        if (rc != kResultSuccess) {
            shown = wasShown;
            return rc;
        }
    }
    shown = wasShown;
    if (changed) InvalidateMove(corners, extended, 0);

    if (pivotHandle) {
        const gCFPoint v = manager->CanvasToView(pivotOffset + centre);
        // The pivot handle is placed so that its kPivotPin point lies over the pivot in view
        // pixels.
        const gCPoint at{RoundToInt(v.x - float(kPivotPin.x)), RoundToInt(v.y - float(kPivotPin.y))};
        if (at.x != pivotHandle->frameRect.left || at.y != pivotHandle->frameRect.top)
            (void)pivotHandle->SetPositionPoint(at, 0);
    }
    if (flush) Flush();
    dirty = 0;
    for (int32_t k = 0; k < 4; ++k) corners[k] = extended[k];
    return kResultSuccess;
}

// Tells whether a widget-local point hits near an end of a ruler. The point is taken to parent
// pixels, measured from the ruler's centre in the view, and turned back by the stencil's plus the
// view's rotation, so x runs along the ruler. At length 200, |y| ≤ 19 with x 95 gives kEndFar, and
// x -90 gives kEndStart.
int32_t CFrisketWidget::RulerEndAt(const gCPoint* local)
{
    CanvasView view;
    if (kind != kKindRuler || !local || !CanvasNow(&view)) return kEndNone;
    if (!HitTest(local)) return kEndNone;
    // Length in view pixels, with the same minimum as CanvasSize.
    const float length = std::max(kMinViewLength, rulerLength * view.zoom * scale);
    gCPoint p = *local;
    LocalToParentPoint(p);
    const gCFPoint centre{float(view.width) / 2.0f + position.x, float(view.height) / 2.0f + position.y};
    const gCFPoint c = manager->CanvasToView(centre);
    const gCFPoint d = RotatePoint(gCFPoint{float(p.x), float(p.y)} - c, -(rotation + view.rotation) * kTwoPi);
    if (std::fabs(d.y) <= kEndZoneHalfWidth && std::fabs(d.x) >= length / 2.0f - kEndZoneDepth)
        return d.x > 0.0f ? kEndFar : kEndStart;
    return kEndNone;
}
