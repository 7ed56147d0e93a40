// The canvas <-> view mapping, zoom, rotation and placement, invalidation under rotation, the drop
// shadow and the binding to the view widget.
#include "app/canvas/CCanvas.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/CTZ3Renderer.h"
#include "app/tools/cursor/CTZ2CursorManager.h"
#include "framework/core/gGeometry.h"
#include "framework/core/gMessages.h"
#include "framework/core/gResult.h"
#include "framework/shell/CAppBase.h"
#include "framework/shell/CWindowBase.h"
#include "framework/shell/gCTablet.h"
#include "framework/widgets/core/CBackdrop.h"
#include "framework/widgets/core/CRegion.h"
#include "framework/widgets/core/CWidget.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr int32_t kCoverBands = 10;

int32_t Nearest(float v) { return int32_t(std::nearbyint(v)); }

// Turns p by (cos, sin) about c.
gCFPoint Turn(gCFPoint p, gCFPoint c, float cosA, float sinA)
{
    const float dx = p.x - c.x;
    const float dy = p.y - c.y;
    return {c.x + dx * cosA - dy * sinA, c.y + dx * sinA + dy * cosA};
}

// The centre the view turns about, absolute view coordinates.
gCFPoint RectCentre(const gCRect& r)
{
    const gCPoint c = r.Centre();
    return {float(c.x), float(c.y)};
}

// The widget whose centre the canvas is placed about: the view's parent, else the view.
CWidget* PlacementParent(CWidget* view) { return view->parent ? view->parent : view; }

} // namespace

float CCanvas::Angle() const { return rotation * kTwoPi; }

CWidget* CCanvas::RootWidget() const
{
    if (CWindowBase* window = CAppBase::GetMainWindow())
        if (CBackdrop* root = gBackdropOf(window)) return root;
    return view ? view->GetRoot() : nullptr;
}

void CCanvas::FlushRoot()
{
    if (CWidget* root = RootWidget()) root->Flush();
}

void CCanvas::MoveCanvasRectTo(int32_t x, int32_t y)
{
    const gCPoint size = canvasRect.GetSize();
    canvasRect = gCRect{x, y, x + size.x, y + size.y};
}

// ---- Mapping ----

void CCanvas::CanvasToView(gCFPoint& p) const
{
    // Points map in the order flip, zoom, turn about the zoomed rectangle's centre, then offset by
    // canvasRect's top-left. Example: width 100, flipX, zoom 2, no rotation and canvasRect.left 10
    // take x 30 to 70, then 140, then 150.
    if (flipX) p.x = float(width) - p.x;
    if (flipY) p.y = float(height) - p.y;
    p.x *= zoom;
    p.y *= zoom;
    const float a = Angle();
    // The pivot is the canvasRect centre relative to its own top-left, which is half the zoomed
    // size, so the turn happens before the final offset.
    const gCPoint c = canvasRect.Centre() - canvasRect.TopLeft();
    p = Turn(p, {float(c.x), float(c.y)}, std::cos(a), std::sin(a));
    p.x += float(canvasRect.left);
    p.y += float(canvasRect.top);
}

void CCanvas::ViewToCanvas(gCFPoint& p) const
{
    gCPoint o{};
    // The view's origin goes through LocalToRootPoint and is removed together with canvasRect's
    // top-left. Without a view only the top-left is removed. The remaining steps undo CanvasToView
    // in reverse order.
    if (view) view->LocalToRootPoint(o);
    o = o + canvasRect.TopLeft();
    p.x -= float(o.x);
    p.y -= float(o.y);
    const float a = -Angle();
    const gCPoint c = canvasRect.Centre() - canvasRect.TopLeft();
    p = Turn(p, {float(c.x), float(c.y)}, std::cos(a), std::sin(a));
    p.x /= zoom;
    p.y /= zoom;
    if (flipX) p.x = float(width) - p.x;
    if (flipY) p.y = float(height) - p.y;
}

gCRect CCanvas::CanvasAreaUnder(const gCRect& viewArea) const
{
    // The negated test also rejects a NaN zoom. An empty view area or a zoom that is not positive
    // gives an empty rectangle, so the divisions by zoom below never see zero.
    if (!(zoom > 0.0f) || viewArea.right <= viewArea.left || viewArea.bottom <= viewArea.top) return {};
    const float a = -Angle();
    const float cosA = std::cos(a), sinA = std::sin(a);
    const gCPoint c = canvasRect.Centre() - canvasRect.TopLeft();
    // The bounds begin at the far ends of the canvas range: width and height for the minima, zero
    // for the maxima. Each turned corner of the view area then widens them.
    float x0 = float(width), y0 = float(height), x1 = 0.0f, y1 = 0.0f;
    const gCPoint corners[4] = {viewArea.TopLeft(), viewArea.TopRight(), viewArea.BottomLeft(), viewArea.BottomRight()};
    for (const gCPoint& corner : corners) {
        gCFPoint p{float(corner.x - canvasRect.left), float(corner.y - canvasRect.top)};
        p = Turn(p, {float(c.x), float(c.y)}, cosA, sinA);
        p.x /= zoom;
        p.y /= zoom;
        if (flipX) p.x = float(width) - p.x;
        if (flipY) p.y = float(height) - p.y;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // A margin: the view's smoothing reads the next cells, and below 100 % a view pixel averages a
    // box of cells as wide as 1 / zoom.
    const float margin = 2.0f + (zoom < 1.0f ? std::ceil(1.0f / zoom) : 0.0f);
    // Each edge is clamped into [0, width] or [0, height], so the result never reaches outside the
    // canvas.
    const auto clampTo = [](float v, int32_t hi) { return int32_t(std::clamp(v, 0.0f, float(hi))); };
    return {clampTo(std::floor(x0) - margin, width), clampTo(std::floor(y0) - margin, height),
            clampTo(std::ceil(x1) + margin + 1.0f, width), clampTo(std::ceil(y1) + margin + 1.0f, height)};
}

// Only x and y are mapped; every other field of the sample is left as it was.
void CCanvas::ViewToCanvas(gCPenSample& sample) const
{
    gCFPoint p{sample.x, sample.y};
    ViewToCanvas(p);
    sample.x = p.x;
    sample.y = p.y;
}

// ---- Zoom, rotation, placement ----

void CCanvas::SetZoom(float z, int32_t flush)
{
    // zoom is stored even without a view; the placement below runs only with one.
    zoom = z;
    if (view) {
        // New zoomed size in view pixels; for example, width 1000 at zoom 0.5 gives 500.
        const int32_t w = Nearest(zoom * float(width));
        const int32_t h = Nearest(zoom * float(height));
        UpdateShadow(0);
        CWidget* parentWidget = PlacementParent(view);
        const gCPoint q{parentWidget->GetWidth() / 2, parentWidget->GetHeight() / 2};
        const gCRect& r = canvasRect;
        // When the parent's centre lies on the canvas, its relative position is kept. For
        // canvasRect {0,0,1000,800}, centre (400,300) and new size 2000x1600, fx is 0.4 and fy is
        // 0.375, so the new top-left is (400-800, 300-600) = (-400,-300). A zero-width side falls
        // back to 0.5.
        if (r.left <= q.x && q.x <= r.right && r.top <= q.y && q.y <= r.bottom) {
            // The canvas point under the centre stays there.
            const float fx = r.right > r.left ? float(q.x - r.left) / float(r.right - r.left) : 0.5f;
            const float fy = r.bottom > r.top ? float(q.y - r.top) / float(r.bottom - r.top) : 0.5f;
            const int32_t left = q.x - Nearest(fx * float(w));
            const int32_t top = q.y - Nearest(fy * float(h));
            canvasRect = gCRect{left, top, left + w, top + h};
        } else {
            // Otherwise the rectangle is resized about its own centre, keeping the exact width w
            // and height h.
            const gCPoint m = canvasRect.Centre();
            canvasRect = gCRect{m.x - w / 2, m.y - h / 2, m.x - w / 2 + w, m.y - h / 2 + h};
        }
        // The UpdateShadow call above repaints the old shadow area. The one inside ClampScroll,
        // after this flag, rebuilds the profiles for the new size and repaints the new area.
        shadowStale = 1;
        ClampScroll(0);
    }
    if (flush) FlushRoot();
}

void CCanvas::SetRotation(float turns, int32_t flush)
{
    // Only applies while navigating with a root widget. The test fires when the root is narrower
    // or shorter than about 10/9 of the canvas; for example, a 900-pixel canvas needs a root of at
    // least 1000 to skip it.
    CWidget* root = RootWidget();
    if (navigating && root) {
        const gCPoint size = canvasRect.GetSize();
        if (root->GetWidth() < size.x * 10 / 9 || root->GetHeight() < size.y * 10 / 9) {
            // A canvas larger than the window turns about the window's centre.
            const float d = (turns - rotation) * kTwoPi;
            const gCPoint rc{root->GetWidth() >> 1, root->GetHeight() >> 1};
            const gCPoint v = rc - canvasRect.Centre();
            const float cosD = std::cos(d);
            const float sinD = std::sin(d);
            const gCPoint turned{Nearest(float(v.x) * cosD - float(v.y) * sinD),
                                 Nearest(float(v.x) * sinD + float(v.y) * cosD)};
            // The canvas centre is turned by the difference d about the root centre, and the
            // top-left follows from half the size. Example: a quarter-turn difference with v =
            // (100, 0) gives turned (0, 100), so the centre lands at rc - (0, 100).
            const gCPoint centre = rc - turned;
            MoveCanvasRectTo(centre.x - (size.x >> 1), centre.y - (size.y >> 1));
        }
    }
    // fmod keeps the sign of turns: -0.25 stays -0.25 and then becomes 0.75, while 1.25 becomes
    // 0.25.
    float r = std::fmod(turns, 1.0f);
    if (r < 0.0f) r += 1.0f;
    // A tiny negative remainder plus one rounds to 1 in floats; the field stays below one turn.
    if (!(r < 1.0f)) r = 0.0f;
    rotation = r;
    // Without a view only the field changes; with one, UpdateShadow repaints the turned canvas and
    // its shadow.
    if (view) UpdateShadow(0);
    if (flush) FlushRoot();
}

void CCanvas::KeepReachable()
{
    // The turned bounding box limits how far the canvas may leave the parent. ew and eh are how
    // much wider and taller that box is than the rectangle, and half of each shifts the limits
    // back to the rectangle's own edges.
    CWidget* parentWidget = PlacementParent(view);
    const int32_t W = parentWidget->GetWidth();
    const int32_t H = parentWidget->GetHeight();
    gCRect bounds{};
    canvasRect.GetRotatedBounds(&bounds, Angle());
    const int32_t bw = bounds.right - bounds.left;
    const int32_t bh = bounds.bottom - bounds.top;
    const int32_t ew = bw - (canvasRect.right - canvasRect.left);
    const int32_t eh = bh - (canvasRect.bottom - canvasRect.top);
    // Example with no rotation and parent width 1000: a 400-wide canvas gets maxLeft 600 and
    // minRight 400, so it stays wholly inside. A 1600-wide canvas gets 500 for both, so it always
    // covers the parent's middle column.
    const int32_t maxLeft = ew / 2 + (W / 2 < W - bw ? W - bw : W / 2);
    const int32_t minRight = (bw < W / 2 ? bw : W / 2) - ew / 2;
    const int32_t maxTop = eh / 2 + (H / 2 < H - bh ? H - bh : H / 2);
    const int32_t minBottom = (bh < H / 2 ? bh : H / 2) - eh / 2;
    // Each axis is corrected at most once; if both limits on an axis are broken, only the first
    // test's move is applied.
    const gCPoint size = canvasRect.GetSize();
    if (maxLeft < canvasRect.left)
        MoveCanvasRectTo(maxLeft, canvasRect.top);
    else if (canvasRect.right < minRight)
        MoveCanvasRectTo(minRight - size.x, canvasRect.top);
    if (maxTop < canvasRect.top)
        MoveCanvasRectTo(canvasRect.left, maxTop);
    else if (canvasRect.bottom < minBottom)
        MoveCanvasRectTo(canvasRect.left, minBottom - size.y);
}

void CCanvas::ClampScroll(int32_t flush)
{
    if (!view) return;
    // KeepReachable must move the rectangle before UpdateShadow places the shadow around it.
    KeepReachable();
    UpdateShadow(0);
    if (flush) FlushRoot();
}

void CCanvas::MoveViewTo(int32_t x, int32_t y)
{
    if (!view) return;
    // The shadow is placed first so that redrawRect spans canvas and shadow at the old position.
    PlaceShadowRect();
    canvasRect.Union(&redrawRect, shadowRect);
    CRegion edges;
    CRegion inside;
    // Both covers are taken at the old position: the outer one of canvas plus shadow, the inner
    // one of the canvas only. If either fails, nothing moves and only the Flush below runs.
    if (CoverRotatedRect(redrawRect, edges, 1) == kResultSuccess &&
        CoverRotatedRect(canvasRect, inside, 0) == kResultSuccess) {
        const gCPoint old = canvasRect.TopLeft();
        MoveCanvasRectTo(x, y);
        // The requested position is clamped, so delta is the shift actually made and may be zero.
        KeepReachable();
        const gCPoint delta = canvasRect.TopLeft() - old;
        redrawRect = redrawRect + delta;
        shadowRect = shadowRect + delta;
        // The inside of the canvas is shifted as it stands, where it shows in the view before and
        // after the shift (the rest is repainted with the edges). MoveRegion takes its region in the
        // coordinates of the view's parent.
        const gCRect own{0, 0, view->GetWidth(), view->GetHeight()};
        // inside keeps only pixels that lie within the view both before and after the shift. An
        // empty intersection at either step empties it, so nothing is moved.
        if (!inside.IntersectRect(own) || !inside.IntersectRect(own - delta)) inside.Empty();
        inside.Offset(view->GetPosition());
        (void)view->MoveRegion(&inside, &delta);
        inside.Offset(view->GetPosition().Negate());
        // The rest of the outer cover, which includes the shadow and what the bands over-reach, is
        // invalidated at both the old and the shifted place. This happens only when Subtract
        // succeeds.
        if (edges.Subtract(inside) == kResultSuccess) {
            for (int32_t i = 0; i < edges.Count(); ++i) {
                const gCRect r = edges.GetRect(i);
                const gCRect shifted = r + delta;
                view->InvalidateChildRect(&r, 0);
                view->InvalidateChildRect(&shifted, 0);
            }
        }
    }
    // Flush runs even when the covers failed or nothing moved.
    view->Flush();
}

// ---- Invalidation ----

void CCanvas::InvalidateRect(const gCRect& zoomedRect, int32_t flush)
{
    // zoomedRect is relative to canvasRect's top-left in zoomed pixels. An empty canvasRect
    // returns here without flushing.
    if (gRectIsEmpty(canvasRect)) return;
    if (view) {
        gCRect q = zoomedRect;
        const gCPoint size = canvasRect.GetSize();
        // Flipping mirrors within the zoomed size: with size 200, a span [10, 30) becomes [170,
        // 190).
        if (flipX) {
            q.left = size.x - zoomedRect.right;
            q.right = size.x - zoomedRect.left;
        }
        if (flipY) {
            q.top = size.y - zoomedRect.bottom;
            q.bottom = size.y - zoomedRect.top;
        }
        // The rectangle is offset into view coordinates and clipped to canvasRect, both before any
        // turn.
        q = (q + canvasRect.TopLeft()) & canvasRect;
        if (!gRectIsEmpty(q)) {
            const float a = Angle();
            // An exact zero angle skips the trigonometry; any other angle invalidates the bounding
            // box of the four turned corners.
            if (a == 0.0f) {
                view->InvalidateChildRect(&q, 0);
            } else {
                const gCFPoint c = RectCentre(canvasRect);
                const float cosA = std::cos(a);
                const float sinA = std::sin(a);
                const gCFPoint corners[4] = {{float(q.left), float(q.top)},
                                             {float(q.right), float(q.top)},
                                             {float(q.right), float(q.bottom)},
                                             {float(q.left), float(q.bottom)}};
                // lo and hi start at the first turned corner, so repeating that corner in the loop
                // changes nothing.
                gCFPoint lo = Turn(corners[0], c, cosA, sinA);
                gCFPoint hi = lo;
                for (const gCFPoint& k : corners) {
                    const gCFPoint t = Turn(k, c, cosA, sinA);
                    lo.x = std::fmin(lo.x, t.x);
                    lo.y = std::fmin(lo.y, t.y);
                    hi.x = std::fmax(hi.x, t.x);
                    hi.y = std::fmax(hi.y, t.y);
                }
                // Clamped to the view's own size, so that its last column and row are reached too.
                const float vw = float(view->GetWidth());
                const float vh = float(view->GetHeight());
                // The box grows by half a pixel at the top-left and one pixel at the bottom-right,
                // then is clamped into [0, view size].
                const gCRect r{Nearest(std::fmin(std::fmax(lo.x - 0.5f, 0.0f), vw)),
                               Nearest(std::fmin(std::fmax(lo.y - 0.5f, 0.0f), vh)),
                               Nearest(std::fmin(std::fmax(hi.x + 1.0f, 0.0f), vw)),
                               Nearest(std::fmin(std::fmax(hi.y + 1.0f, 0.0f), vh))};
                view->InvalidateChildRect(&r, 0);
            }
        }
    }
    if (flush) FlushRoot();
}

int32_t CCanvas::CoverRotatedRect(const gCRect& viewRect, CRegion& out, int32_t outer) const
{
    // out is emptied first, so it holds only this call's rectangles. Without a view it stays empty
    // and success is returned.
    out.Empty();
    if (!view) return kResultSuccess;
    const float a = Angle();
    // With no turn, both modes give the rectangle itself, or nothing when it is empty.
    if (a == 0.0f) return gRectIsEmpty(viewRect) ? kResultSuccess : out.AddRect(viewRect);

    const gCFPoint c = RectCentre(canvasRect);
    const float cosA = std::cos(a);
    const float sinA = std::sin(a);
    gCFPoint k[4] = {{float(viewRect.left), float(viewRect.top)},
                     {float(viewRect.right), float(viewRect.top)},
                     {float(viewRect.right), float(viewRect.bottom)},
                     {float(viewRect.left), float(viewRect.bottom)}};
    float minY = 0.0f;
    float maxY = 0.0f;
    for (int32_t i = 0; i < 4; ++i) {
        k[i] = Turn(k[i], c, cosA, sinA);
        if (i == 0 || k[i].y < minY) minY = k[i].y;
        if (i == 0 || k[i].y > maxY) maxY = k[i].y;
    }
    // Bands reach the view's last row (clamping to height - 1 would leave it unpainted).
    const float vh = float(view->GetHeight());
    // The band lines run from half a pixel above the turned top to one pixel below the turned
    // bottom, clamped into the view's rows.
    const float top = std::fmin(std::fmax(minY - 0.5f, 0.0f), vh);
    const float bottom = std::fmin(std::fmax(maxY + 1.0f, 0.0f), vh);

    // The smallest and largest x where the outline crosses the line at y; false when it does not.
    const auto spanAt = [&k](float y, float& lo, float& hi) {
        bool any = false;
        for (int32_t i = 0; i < 4; ++i) {
            // The & 3 wraps edge 3 back to corner 0, which closes the outline.
            const float x = gSegmentXAtY(k[i], k[(i + 1) & 3], y);
            if (x == kNoIntersection) continue;
            lo = any ? std::fmin(lo, x) : x;
            hi = any ? std::fmax(hi, x) : x;
            any = true;
        }
        return any;
    };

    for (int32_t j = 0; j < kCoverBands; ++j) {
        // Ten band lines split the height evenly, with truncation; for example, top 0 and bottom
        // 95 give bands starting at 0, 9, 19, 28 and so on.
        const int32_t y0 = int32_t(top + (bottom - top) * float(j) / float(kCoverBands));
        const int32_t y1 = int32_t(top + (bottom - top) * float(j + 1) / float(kCoverBands));
        float lo0 = 0.0f, hi0 = 0.0f, lo1 = 0.0f, hi1 = 0.0f;
        const bool at0 = spanAt(float(y0), lo0, hi0);
        const bool at1 = spanAt(float(y1), lo1, hi1);
        int32_t x0 = 0;
        int32_t x1 = 0;
        // The outer cover joins the spans at both band lines with any corner lying inside the
        // band, then widens by a pixel on each side. A corner poking out between two lines is
        // therefore still covered.
        if (outer) {
            bool any = false;
            float lo = 0.0f, hi = 0.0f;
            const auto take = [&](float l, float h) {
                lo = any ? std::fmin(lo, l) : l;
                hi = any ? std::fmax(hi, h) : h;
                any = true;
            };
            if (at0) take(lo0, hi0);
            if (at1) take(lo1, hi1);
            for (const gCFPoint& p : k)
                if (p.y >= float(y0) && p.y <= float(y1)) take(p.x, p.x);
            if (!any) continue;
            x0 = int32_t(lo - 1.0f);
            x1 = int32_t(hi + 1.0f);
        } else {
            // The inner cover needs the outline on both lines. It takes the overlap of the two
            // spans shrunk inward, so it never reaches past the outline.
            if (!at0 || !at1) continue;
            // The columns whose pixels lie wholly between the edges on both lines (a convex outline
            // holds the rows between them too).
            x0 = int32_t(std::fmax(lo0, lo1) + 1.0f);
            x1 = int32_t(std::floor(std::fmin(hi0, hi1)));
        }
        // Empty bands are skipped. The first failing AddRect code is returned at once, leaving out
        // partly filled.
        if (x0 < x1 && y0 < y1) {
            if (int32_t rc = out.AddRect(gCRect{x0, y0, x1, y1})) return rc;
        }
    }
    return kResultSuccess;
}

void CCanvas::InvalidateRotatedRect(const gCRect& viewRect, int32_t flush)
{
    if (view) {
        CRegion cover;
        // Each band is invalidated on its own, so a turned rectangle repaints less than its whole
        // bounding box.
        if (CoverRotatedRect(viewRect, cover, 1) == kResultSuccess) {
            for (int32_t i = 0; i < cover.Count(); ++i) {
                const gCRect r = cover.GetRect(i);
                view->InvalidateChildRect(&r, 0);
            }
        } else {
            // Without memory for the bands the whole bounding box is repainted.
            gCRect bounds{};
            viewRect.GetRotatedBounds(&bounds, Angle());
            // The fallback box is grown by one pixel before the bounds and two after.
            const gCRect grown{bounds.left - 1, bounds.top - 1, bounds.right + 2, bounds.bottom + 2};
            view->InvalidateChildRect(&grown, 0);
        }
    }
    if (flush) FlushRoot();
}

void CCanvas::Refresh(int32_t flush)
{
    // The rotated path is used even at zero angle, where CoverRotatedRect gives the rectangle
    // itself.
    if (view && !gRectIsEmpty(canvasRect)) InvalidateRotatedRect(canvasRect, 0);
    if (flush) FlushRoot();
}

// ---- Shadow ----

void CCanvas::PlaceShadowRect()
{
    const float a = -Angle();
    const float ox = float(shadowOffset[0]);
    const float oy = float(shadowOffset[1]);
    // The shadow offset is turned by the negative canvas angle before it moves canvasRect; at zero
    // rotation it is used as given.
    const gCPoint o{Nearest(ox * std::cos(a) - oy * std::sin(a)), Nearest(ox * std::sin(a) + oy * std::cos(a))};
    // This is the margin on each side, truncated: shadowSize 5 gives g = 12.
    const int32_t g = int32_t(shadowSize * 2.4f);
    const gCRect moved = canvasRect + o;
    shadowRect = gCRect{moved.left - g, moved.top - g, moved.right + g, moved.bottom + g};
}

bool CCanvas::BuildShadowProfile(CMemBlockT<uint32_t>& profile, int32_t w, float softness, uint32_t full)
{
    // profile holds w entries. The middle ones are full, and n entries at each end follow a
    // Gaussian fall-off, mirrored so both ends fade outward.
    if (!profile.SetSize(w, false)) return false;
    const float reach = 3.5f * softness;
    // step maps an index to standard deviations so that the fade spans 3.5 of them; reach is
    // floored at 0.5 before dividing. Example: softness 2 gives reach 7, step 0.5 and n 7, and the
    // outermost entry at s = 3 is about 1.1 % of full.
    const float step = 3.5f / (reach > 0.5f ? reach : 0.5f);
    int32_t n = Nearest(reach);
    // n is capped at half of w rounded up, so the two fades meet without overrunning the array.
    // With odd w, both loops write the middle entry with the same value.
    if (n > w / 2 + (w & 1)) n = w / 2 + (w & 1);
    if (n < 0) n = 0;
    for (int32_t i = n; i < w - n; ++i) profile.data[i] = full;
    for (int32_t i = 0; i < n; ++i) {
        const float s = float(i) * step;
        const float v = std::exp(-(s * s) / 2.0f);
        const uint32_t value = uint32_t(Nearest(v * float(full)));
        profile.data[w - n + i] = value;
        profile.data[n - 1 - i] = value;
    }
    return true;
}

void CCanvas::UpdateShadow(int32_t flush)
{
    if (gRectIsEmpty(canvasRect)) return;
    PlaceShadowRect();
    const gCPoint size = shadowRect.GetSize();
    // Profiles of another length than the rectangle are stale too: the drawing walks them by it.
    if (shadowStale || shadowColumns.count != size.x || shadowRows.count != size.y) {
        // A degenerate shadow rectangle returns with nothing invalidated and the stale flag still
        // set.
        if (size.x < 1 || size.y < 1) return;
        // The column profile peaks at 65536. The row profile peaks at the shadow colour's top byte
        // times 257, so 255 becomes 65535.
        if (!BuildShadowProfile(shadowColumns, size.x, shadowSize, 65536u) ||
            !BuildShadowProfile(shadowRows, size.y, shadowSize, (shadowColour >> 24) * 257u)) {
            // On allocation failure the shadow collapses onto the canvas and shadowStale stays
            // set, so the next call tries again.
            shadowRect = canvasRect;
            return;
        }
        shadowStale = 0;
    }
    // redrawRect becomes canvas plus shadow and is repainted through the rotated cover.
    canvasRect.Union(&redrawRect, shadowRect);
    InvalidateRotatedRect(redrawRect, 0);
    if (flush) FlushRoot();
}

// ---- The view widget ----

int32_t CCanvas::AttachView(CWidget* widget)
{
    if (view) {
        // Bound already: fit the canvas into the view again.
        CWidget* p = view->parent;
        if (!p) return kResultSuccess;
        // The refit uses the image's size when there is one, else the canvas size, and the zoom
        // never exceeds 1. Example: parent 800x600 and image 1600x800 give z = min(1, 0.75, 0.5) =
        // 0.5.
        const int32_t iw = image ? image->width : width;
        const int32_t ih = image ? image->height : height;
        float z = 1.0f;
        if (ih > 0) z = std::fmin(z, float(p->GetHeight()) / float(ih));
        if (iw > 0) z = std::fmin(z, float(p->GetWidth()) / float(iw));
        SetRotation(0.0f, 0);
        // topLeft centres the unzoomed size on the parent. Placement is sent before the zoom
        // message.
        int32_t topLeft[2] = {p->GetWidth() / 2 - iw / 2, p->GetHeight() / 2 - ih / 2};
        flipX = 0;
        flipY = 0;
        (void)SendToBackbone(kMsgCanvasPlacement, this, gMessageValue(topLeft));
        (void)SendToBackbone(kMsgZoom, this, gMessageValue(&z));
        return kResultSuccess;
    }
    // With no widget given, the one with kCanvasViewId under the root is used. If none is found,
    // kResultBadParameter is returned and view stays null.
    if (!widget) {
        CWidget* root = RootWidget();
        widget = root ? root->FindById(kCanvasViewId) : nullptr;
        if (!widget) return kResultBadParameter;
    }
    view = widget;
    // Every handler below receives this canvas packed as its user value, which OnDraw unpacks with
    // gMessagePointer.
    const int64_t user = gMessageValue(this);
    gCTablet* tablet = host ? host->GetTabletInput() : nullptr;
    if (tablet && tablet->ink)
        view->EnableEvents(eLButtonEvent, 0); // pen-down arrives as a message
    else
        view->SetLButtonDownHandler(&CCanvas::OnButtonDown, user);
    view->SetMouseMoveHandler(&CCanvas::OnHover, user);
    view->SetRButtonDownHandler(&CCanvas::NavigateDrag, user);
    view->SetWheelHandler(&CCanvas::OnWheel, user);
    view->SetGestureHandler(&CCanvas::OnGesture, user);
    view->SetDrawHandler(&CCanvas::OnDraw, user);
    view->SetShown(1, 0);
    // A render failure returns its code before the Redraw, with the view already bound and shown.
    if (image) {
        if (CTZ3Renderer* renderer = GetRenderer()) {
            if (int32_t rc = renderer->RenderCanvas(image, this, 1, kRenderAllChecker, nullptr, 0)) return rc;
        }
    }
    view->Redraw(0);
    return kResultSuccess;
}

void CCanvas::FitToView()
{
    // Needs a bound view that has a parent; otherwise nothing changes.
    if (!view || !view->parent) return;
    CWidget* p = view->parent;
    CBackdrop* root = dynamic_cast<CBackdrop*>(RootWidget());
    // The root's guard value is held at 1 for the refit and then restored. The two kMsgViewChange
    // messages, 0 first and 1 last, bracket the whole change.
    const int32_t saved = root ? root->GetGuardValue() : 0;
    if (root) root->SetGuardValue(1);
    (void)SendToBackbone(kMsgViewChange, this, 0);
    UpdateShadow(0);
    // This fit uses the canvas size and never goes above 1. For a parent of 800x600 and a canvas
    // of 2000x1000, z is 0.4 and topLeft is (400-400, 300-200) = (0,100).
    float z = 1.0f;
    if (width > 0 && height > 0)
        z = std::fmin(1.0f, std::fmin(float(p->GetHeight()) / float(height), float(p->GetWidth()) / float(width)));
    SetRotation(0.0f, 0);
    int32_t topLeft[2] = {p->GetWidth() / 2 - Nearest(float(width) * z / 2.0f),
                          p->GetHeight() / 2 - Nearest(float(height) * z / 2.0f)};
    (void)SendToBackbone(kMsgZoom, this, gMessageValue(&z));
    (void)SendToBackbone(kMsgCanvasPlacement, this, gMessageValue(topLeft));
    flipX = 0;
    flipY = 0;
    if (root) root->SetGuardValue(saved);
    (void)SendToBackbone(kMsgViewChange, this, 1);
    view->Flush();
}

int32_t CCanvas::OnDraw(int64_t user, CWidget* widget, const gCRect* area, CImageBase* target, int32_t alpha)
{
    (void)widget;
    (void)alpha;
    CCanvas* canvas = gMessagePointer<CCanvas>(user);
    // With no canvas, no image or no area, nothing is drawn and 0 is returned.
    if (!canvas || !canvas->image || !area) return 0;
    // Cells a shown-first render left for later are rendered before the view shows them.
    if (canvas->HasPendingRender()) (void)canvas->RenderPendingUnder(*area);
    // Only an exact zero rotation takes the unrotated path.
    if (canvas->rotation == 0.0f)
        (void)canvas->DrawUnrotated(*area, target);
    else
        (void)canvas->DrawRotated(*area, target);
    // The tool outline is drawn last, over the canvas pixels of the same area.
    if (CTZ2CursorManager* cursors = canvas->host ? canvas->host->GetCursorManager() : nullptr)
        cursors->DrawToolOutline(target, area);
    return 0;
}

// ---- What the tools and the cursor manager use of the view ----

void CCanvas::UpdateToolCursor(const gCPenSample* sample, int32_t flush)
{
    // Needs both a view and a host; the cursor manager may still be absent.
    if (!view || !host) return;
    if (CTZ2CursorManager* cursors = host->GetCursorManager()) cursors->UpdateCursor(this, sample, flush);
}

void CCanvas::InvalidateChildRect(const gCRect* rect, int32_t flag)
{
    if (view && rect) view->InvalidateChildRect(rect, flag);
}

void CCanvas::Flush()
{
    if (view) view->Flush();
}

gCRect CCanvas::GetViewRect() const
{
    // Gives the view's own area at the local origin, or an empty rectangle without a view.
    return view ? gCRect{0, 0, view->GetWidth(), view->GetHeight()} : gCRect{};
}
