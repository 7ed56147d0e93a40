// The twirl: the snapshots spin and scale about centres that circle the middle of the widget.
#include <cmath>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"
#include "framework/imaging/CImage.h"
#include "framework/imaging/gSliceDraw.h"
#include "framework/widgets/classes/CTransitionWidget.h"
#include "framework/widgets/core/CRegion.h"

namespace {

constexpr float kPi = 3.1415927f;

// One transformed draw; a source scaled to nothing draws nothing (the drawing routine refuses it).
int32_t Place(CImageBase* target, CImage* source, float angle, float scale, float cx, float cy, bool blend,
              gCRect* bounds)
{
    *bounds = {};
    // The negated test also turns away a NaN scale.
    if (!(scale > 0.0f)) return kResultSuccess;
    return gDrawImageTransformed(target, source, angle, scale, cx, cy, bounds, blend);
}

// An empty rectangle is ignored rather than joined into the union.
gCRect Cover(const gCRect& a, const gCRect& b)
{
    if (gRectIsEmpty(a)) return b;
    if (gRectIsEmpty(b)) return a;
    gCRect out{};
    (void)a.Union(&out, b);
    return out;
}

} // namespace

int32_t gTransitionTwirl(int32_t, CTransitionWidget* widget, float progress)
{
    if (!widget || !widget->image || (!widget->sourceOne && !widget->sourceTwo)) return kResultBadParameter;
    CImageBase* target = widget->image;
    const float x = progress;
    // The area drawn in the previous frame is cleared to 0 first, because the transformed draws
    // need not cover everything drawn before.
    if (!gRectIsEmpty(widget->drawnRect)) {
        CImNav clear(target, &widget->drawnRect);
        clear.Fill(0);
    }
    if (widget->sourceOne && widget->sourceTwo) {
        // h runs from 0 to 1 within each half and s smooths it. g rises from 0 to 1 by progress
        // 0.5 and falls back to 0, so the two centres part and meet again while circling through
        // an angle of 3π × progress.
        const float h = x < 0.5f ? 2.0f * x : 2.0f * (x - 0.5f);
        const float s = h * h * (3.0f - 2.0f * h);
        const float g = x < 0.5f ? s : 1.0f - s;
        const float a = 3.0f * kPi * x;
        const float dx = 0.25f * g * std::cos(a), dy = 0.25f * g * std::sin(a);
        gCRect b1{}, b2{};
        auto one = [&] { return Place(target, widget->sourceOne, x * 4.0f * kPi, 1.0f - x, 0.5f - dx, 0.5f - dy, true, &b1); };
        auto two = [&] {
            return Place(target, widget->sourceTwo, (1.0f - x) * 4.0f * kPi, x, 0.5f + dx, 0.5f + dy, true, &b2);
        };
        // The larger picture goes on top.
        if (x < 0.5f) {
            // Before the midpoint the first snapshot is the larger, so the second is drawn first
            // and then covered.
            if (int32_t rc = two()) return rc;
            if (int32_t rc = one()) return rc;
        } else {
            if (int32_t rc = one()) return rc;
            if (int32_t rc = two()) return rc;
        }
        widget->InvalidateDrawn(Cover(b1, b2));
        return kResultSuccess;
    }
    const bool second = widget->sourceTwo != nullptr;
    // For a lone first snapshot t is the progress, so it spins and shrinks to nothing. A lone
    // second snapshot grows from nothing, and scale 0 draws nothing.
    const float t = second ? 1.0f - x : x;
    gCRect bounds{};
    if (int32_t rc = Place(target, second ? widget->sourceTwo : widget->sourceOne, t * 4.0f * kPi, 1.0f - t, 0.5f,
                           0.5f, false, &bounds))
        return rc;
    widget->InvalidateDrawn(bounds);
    return kResultSuccess;
}
