// Stroke points kept off the stencils that guide strokes: the start of a stroke moves to the nearest
// free pixel of the stroke mask, and further points slide along a stencil's edge instead of crossing
// it. Mask coordinates are the canvas's own view mapping plus half a pixel.
#include <algorithm>
#include <cmath>

#include "app/canvas/CCanvas.h"
#include "app/ui/stencils/CTZ3FrisketManager.h"
#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage8.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kRulerThickness = 65.0f;
constexpr float kMinRulerThickness = 2.0f;
constexpr float kMinRulerLength = 10.0f;
// A blocking ruler is one whose band lies nearer than this (squared view pixels).
constexpr float kFarAway = 1e8f;
const gCFPoint kHalfPixel{0.5f, 0.5f};

gCFPoint Unit(gCFPoint v)
{
    const float n = std::sqrt(v.x * v.x + v.y * v.y);
    return n > 0.0f ? v / n : gCFPoint{1.0f, 0.0f};
}

} // namespace

bool CTZ3FrisketManager::GetRulerBand(const CFrisketWidget* stencil, StencilRulerBand* out) const
{
    if (!stencil || !canvas || stencil->kind != CFrisketWidget::kKindRuler || !stencil->GuidesStrokes()) return false;
    const float s = stencil->scale * canvas->zoom;
    const gCFPoint centre = stencil->position + gCFPoint{float(canvas->width) * 0.5f, float(canvas->height) * 0.5f};
    const float a = stencil->rotation * kTwoPi;
    const gCFPoint along{std::cos(a), std::sin(a)};
    const gCFPoint across{-along.y, along.x};
    // The directions as the view shows them: turned with the view and mirrored by its flips.
    const gCFPoint c = CanvasToView(centre);
    if (out) {
        out->frame = stencil->frameRect;
        out->centre = c;
        out->along = Unit(CanvasToView(centre + along) - c);
        out->across = Unit(CanvasToView(centre + across) - c);
        out->thickness = std::max(kMinRulerThickness, kRulerThickness * s);
        out->length = std::max(kMinRulerLength, stencil->rulerLength * s);
    }
    return true;
}

float CTZ3FrisketManager::RulerEdgeDistance(const CFrisketWidget* stencil, gCFPoint viewPoint, int32_t checkLength) const
{
    StencilRulerBand band;
    if (!GetRulerBand(stencil, &band)) return -1.0f;
    return gRulerEdgeDistance(band, viewPoint, checkLength);
}

void CTZ3FrisketManager::SnapPointOutOfStencil(gCFPoint& point)
{
    CImage8* mask = StrokeMask();
    if (!canvas || !canvas->view || !mask) return;
    CImNav8 nav(mask, nullptr);
    if (!nav.pixels) return;
    const gCFPoint q = CanvasToView(point) + kHalfPixel;
    lastPoint = q;
    if (!gMaskBlocksPoint(nav, q)) return;

    // A ruler under the point is left sideways, by its nearer long edge.
    const CFrisketWidget* ruler = nullptr;
    float nearest = kFarAway;
    for (const CFrisketWidget* stencil : stencils) {
        const float v = RulerEdgeDistance(stencil, q, 1);
        if (v >= 0.0f && v < nearest) {
            nearest = v;
            ruler = stencil;
        }
    }
    StencilRulerBand band;
    const bool haveBand = ruler && GetRulerBand(ruler, &band);
    gCFPoint best{};
    (void)gFindFreePoint(nav, q, haveBand ? &band : nullptr, &best);
    lastPoint = best;
    point = ViewToCanvas(best - kHalfPixel);
}

int32_t CTZ3FrisketManager::ConstrainStrokePoint(const gCFPoint& point, gCArray<gCFPoint>& points)
{
    CImage8* mask = StrokeMask();
    if (!canvas || !canvas->view || !mask) return kResultSuccess;
    const gCFPoint p = point; // point may live in the list
    const int32_t start = points.Count();
    bool lastBlocked = false;
    {
        CImNav8 nav(mask, nullptr);
        if (!nav.pixels || !gMaskHoldsPoint(nav, lastPoint)) return kResultSuccess;
        if (!gMaskBlocksPoint(nav, lastPoint)) {
            const gCFPoint target = CanvasToView(p) + kHalfPixel;
            const int32_t rc = gWalkTowards(nav, &lastPoint, target, &points, &lastBlocked);
            for (int32_t i = start; i < points.Count(); ++i) points[i] = ViewToCanvas(points[i] - kHalfPixel);
            if (rc) return rc;
            // A walk that came free of every edge reached the point itself, after any slide along an edge.
            if (!lastBlocked) {
                lastPoint = target;
                return points.Add(p);
            }
            if (points.Count() > start) return kResultSuccess;
            // Against an edge with not a pixel gained: the stroke stays where it was.
            return points.Add(ViewToCanvas(lastPoint - kHalfPixel));
        }
    }
    // A stencil moved over the last point: it is pushed out, and the new point waits.
    gCFPoint pushed = ViewToCanvas(lastPoint - kHalfPixel);
    SnapPointOutOfStencil(pushed);
    return points.Add(pushed);
}
