/*
 * Answers questions about the stroke mask for the stencil manager: whether a mask point lies
 * inside or is blocked, how far a point is from a ruler's long edge, where the nearest free pixel
 * lies, and how a stroke slides along blocked pixels toward a target. gRefineFreePoint is the
 * shared last stage: gFindFreePoint passes a found pixel through it and gWalkTowards each
 * candidate, so the points they choose sit inside a free pixel, pulled away from blocked
 * neighbours by PixelOffset.
 */
#include "app/ui/stencils/gStencilStroke.h"

#include <cmath>

#include "framework/core/gResult.h"
#include "framework/imaging/CImNav.h"

namespace {

// Conversion goes toward zero, so a mask point's pixel is its integer part, as the stroke mask's
// rule says: (3.9, 0.2) lies in pixel (3, 0).
int32_t Trunc(float v) { return int32_t(v); }

bool Inside(const CImNav8& mask, int32_t x, int32_t y)
{
    return x >= 0 && y >= 0 && x < mask.width && y < mask.height;
}

uint8_t At(const CImNav8& mask, int32_t x, int32_t y) { return mask.Row(y)[x]; }

bool Blocked(const CImNav8& mask, int32_t x, int32_t y) { return At(mask, x, y) >= kBlockedLevel; }

float Squared(float dx, float dy) { return dx * dx + dy * dy; }

// The offset inside a pixel of value v along one axis, from its lower neighbour l and upper neighbour
// r (either missing at the mask's edge): the point keeps away from the neighbour that is more blocked.
float PixelOffset(int32_t v, bool hasLow, int32_t l, bool hasHigh, int32_t r)
{
    if (hasLow) {
        if (l > v) {
            const float f = l - v > 128 ? float(l - v - 128) / 256.0f : 0.5f;
            if (!hasHigh) return f;
            if (r > v) return 0.5f;
            // With both neighbours, a darker high side holds the point at the middle; otherwise f
            // is pushed toward 1 by how much lighter r is than v: v - r = 64 adds half of the
            // remaining 1 - f.
            return f + (1.0f - f) * float(v - r) / 128.0f;
        }
        if (!hasHigh) return 0.5f * (1.0f - float(v - l) / 128.0f);
        if (r < v) return 0.5f + float(l - r) / 128.0f;
        const float g = r - v > 128 ? 1.0f - float(r - v - 128) / 256.0f : 0.5f;
        return g * (1.0f - float(v - l) / 128.0f);
    }
    if (!hasHigh) return 0.5f;
    if (r < v) return 0.5f + float(v - r) / 256.0f;
    return r - v > 128 ? 1.0f - float(r - v - 128) / 256.0f : 0.5f;
}

} // namespace

bool gMaskHoldsPoint(const CImNav8& mask, gCFPoint p) { return mask.pixels && Inside(mask, Trunc(p.x), Trunc(p.y)); }

bool gMaskBlocksPoint(const CImNav8& mask, gCFPoint p)
{
    return gMaskHoldsPoint(mask, p) && Blocked(mask, Trunc(p.x), Trunc(p.y));
}

float gRulerEdgeDistance(const StencilRulerBand& ruler, gCFPoint p, int32_t checkLength)
{
    const gCRect& f = ruler.frame;
    if (p.x < float(f.left) || p.x > float(f.right) || p.y < float(f.top) || p.y > float(f.bottom)) return -1.0f;
    // The point is taken into the ruler's own axes: u along its length from the centre, w across
    // it. With unit, perpendicular along and across, e is the foot of p on the nearer long edge,
    // so the result is (half - |w|)²: thickness 10 and w = 3 give 4.
    const gCFPoint d = p - ruler.centre;
    const float u = d.x * ruler.along.x + d.y * ruler.along.y;
    const float w = d.x * ruler.across.x + d.y * ruler.across.y;
    if (checkLength && std::fabs(u) > ruler.length / 2.0f) return -1.0f;
    const float half = ruler.thickness / 2.0f;
    if (std::fabs(w) > half) return -1.0f;
    const float side = w < 0.0f ? -half : half;
    const gCFPoint e = ruler.centre + ruler.along * u + ruler.across * side;
    return Squared(p.x - e.x, p.y - e.y);
}

void gRefineFreePoint(gCFPoint* p, const CImNav8& mask)
{
    // The point's old fraction is dropped: it is rebuilt from its pixel's corner plus the two
    // offsets.
    if (!p || !mask.pixels) return;
    const int32_t x = Trunc(p->x);
    const int32_t y = Trunc(p->y);
    if (!Inside(mask, x, y) || Blocked(mask, x, y)) return;
    const int32_t v = At(mask, x, y);
    const bool left = x > 0;
    const bool right = x < mask.width - 1;
    const bool up = y > 0;
    const bool down = y < mask.height - 1;
    // A neighbour missing at the mask's edge passes 0 but is flagged absent, so that 0 is never
    // read as a free neighbour.
    const float fx = PixelOffset(v, left, left ? At(mask, x - 1, y) : 0, right, right ? At(mask, x + 1, y) : 0);
    const float fy = PixelOffset(v, up, up ? At(mask, x, y - 1) : 0, down, down ? At(mask, x, y + 1) : 0);
    *p = {float(x) + fx, float(y) + fy};
}

bool gFindFreePoint(const CImNav8& mask, gCFPoint q, const StencilRulerBand* ruler, gCFPoint* out)
{
    // When nothing is found best stays at (kNoFreePoint, kNoFreePoint), which is what out
    // receives.
    gCFPoint best{kNoFreePoint, kNoFreePoint};
    float bestD = 1e20f;
    bool found = false;
    if (mask.pixels && mask.width > 0 && mask.height > 0) {
        const int32_t x0 = Trunc(q.x);
        const int32_t y0 = Trunc(q.y);
        // The first ring is the 3×3 square round q's pixel; each pass widens it by one pixel per
        // side, and rows or columns wholly outside the mask are skipped while the others are
        // clamped to it.
        int32_t left = x0 - 1, top = y0 - 1, right = x0 + 1, bottom = y0 + 1;
        auto column = [&](int32_t c) { return c < 0 ? 0 : (c >= mask.width ? mask.width - 1 : c); };
        auto row = [&](int32_t r) { return r < 0 ? 0 : (r >= mask.height ? mask.height - 1 : r); };
        auto visit = [&](int32_t c, int32_t w) {
            if (Blocked(mask, c, w)) return;
            // With checkLength 0 the length is not checked: any pixel in the frame and within the
            // band's thickness is refused, past the ruler's ends too.
            if (ruler && gRulerEdgeDistance(*ruler, {float(c), float(w)}, 0) >= 0.0f) return;
            found = true;
            // Distance is measured to the pixel's corner coordinates, before refinement.
            const float d = Squared(q.x - float(c), q.y - float(w));
            if (d < bestD) {
                bestD = d;
                best = {float(c), float(w)};
            }
        };
        bool done = false;
        for (int32_t r = 0; !(found && done); ++r) {
            if (top >= 0 && top < mask.height)
                for (int32_t c = column(left); c <= column(right); ++c) visit(c, top);
            if (left >= 0 && left < mask.width)
                for (int32_t w = row(top); w <= row(bottom); ++w) visit(left, w);
            if (bottom >= 0 && bottom < mask.height)
                for (int32_t c = column(left); c <= column(right); ++c) visit(c, bottom);
            if (right >= 0 && right < mask.width)
                for (int32_t w = row(top); w <= row(bottom); ++w) visit(right, w);
            --top;
            ++bottom;
            --left;
            ++right;
            // The search stops once the best squared distance is below r² after ring r: q = (5.5,
            // 5.5) with a free pixel at 0.5 found in ring 0 goes on through ring 1, where 0.5 < 1
            // ends it.
            if (found && bestD < float(r) * float(r)) done = true;
            // Once the square covers the whole mask the search ends, found or not.
            if (top < 0 && left < 0 && bottom >= mask.height && right >= mask.width) break;
        }
    }
    if (found) gRefineFreePoint(&best, mask);
    if (out) *out = best;
    return found;
}

// Each pass looks at the eight refined neighbours of the pixel it starts from and moves to the one
// nearest target, if any beats the best so far; bestD falls strictly on each move, so no pixel is
// revisited and the walk ends.
int32_t gWalkTowards(const CImNav8& mask, gCFPoint* last, gCFPoint target, gCArray<gCFPoint>* steps, bool* lastBlocked)
{
    bool endBlocked = false;
    int32_t cx = Trunc(last->x);
    int32_t cy = Trunc(last->y);
    float bestD = Squared(target.x - last->x, target.y - last->y);
    gCFPoint best = *last;
    for (;;) {
        bool improved = false;
        bool blocked = false;
        // The window of the pixel this step starts from, even when the current pixel moves.
        const int32_t sx = cx;
        const int32_t sy = cy;
        for (int32_t w = sy - 1; w <= sy + 1; ++w) {
            for (int32_t c = sx - 1; c <= sx + 1; ++c) {
                if ((c == sx && w == sy) || !Inside(mask, c, w)) continue;
                if (Blocked(mask, c, w)) {
                    // blocked is set by any blocked neighbour in the window, not only beside the
                    // one chosen.
                    blocked = true;
                    continue;
                }
                gCFPoint s{float(c), float(w)};
                gRefineFreePoint(&s, mask);
                const float d = Squared(target.x - s.x, target.y - s.y);
                if (d < bestD) {
                    improved = true;
                    cx = c;
                    cy = w;
                    best = s;
                    bestD = d;
                }
            }
        }
        // A move from a window that touches a blocked pixel is an edge step and is kept at once; a
        // free move is only remembered in best.
        if (improved && blocked) {
            *last = best;
            endBlocked = true;
            if (steps) {
                // When steps cannot grow, *last has already moved to this step.
                if (int32_t rc = steps->Add(best)) {
                    if (lastBlocked) *lastBlocked = endBlocked;
                    return rc;
                }
            }
            continue;
        }
        if (improved) {
            endBlocked = false;
            continue;
        }
        // The walk ends blocked when its last window, the one no neighbour improved on, touched a
        // blocked pixel.
        endBlocked = blocked;
        break;
    }
    // Free steps that came up against an edge without a step along it still count: the stroke goes
    // as far as it got, beside the edge, whatever the size of the move.
    int32_t rc = kResultSuccess;
    if (endBlocked && !(best == *last)) {
        *last = best;
        if (steps) rc = steps->Add(best);
    }
    if (lastBlocked) *lastBlocked = endBlocked;
    return rc;
}
